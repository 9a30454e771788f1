#pragma once
// For authors (olvenna --watch): the scene on screen follows its files. When the text or the
// picture of the scene on screen, or bgm.wav, changes on disk, the scene loads again as
// LoadScene loads it, at the same stage and mode, and a changed bgm.wav is opened again; a
// change that breaks a file gives the fatal report, as any load that meets it does.
//
// The file system tells of the changes (inotify, through QFileSystemWatcher): nothing polls.
// The rules know nothing of it: it calls the run's handlers through the run's dispatch, as the
// window's events do, and without --watch it does not exist.
#include "base/GameDir.h"
#include "game/Run.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <sys/types.h>

namespace olvenna {

class SceneWatcher : public QObject {
    Q_OBJECT

public:
    // Changes of one save come in a burst (an editor truncates, writes, renames): the files are
    // compared once none has come for this long.
    static constexpr int SettleMs = 100;

    // Watches every scene's text and picture, the music and the folders that hold them, in
    // `folder`, which `run` plays; both outlive the watcher. What the files are now is what
    // the run will load: a change is a difference from it.
    SceneWatcher(const GameDir& folder, Run& run, QObject* parent = nullptr);

    // The paths watched, relative to the game folder as it spells them ("" is the folder).
    QStringList watched() const;

    // ---- the handlers the file system's notices run
    // Something changed at a watched path. The watches are made anew at once: an editor that
    // saves by renaming a new file over the old one leaves the old one watched, and a file
    // written anew after it was removed is watched again. The files are compared once the
    // changes have settled.
    void changed();
    // The changes have settled: the music opens again if bgm.wav differs from what was last
    // seen, and the scene on screen loads again if one of its files or the music does. Not while
    // the battle or the wait before it runs: the advance has left the scene, and the load that
    // follows reads the files as they are.
    void settle();

private:
    // What tells one version of a file from another; `missing` when the game would not find it.
    struct Stamp {
        bool missing = true;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        qint64 modified = 0; // in nanoseconds
        qint64 changed = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stamp(const QString& name) const;
    // `name` as the folder spells it, or empty when two spellings leave the game no choice.
    QString found(const QString& name) const;
    // The path that reaches a name through the folder's own handle: the folder's path may hold
    // bytes that no string spells.
    QString throughHandle(const QString& relative) const;
    void renew();

    const GameDir& folder_;
    Run& run_;
    QFileSystemWatcher watcher_;
    QTimer settling_;
    QStringList names_;          // every file the game reads, as it asks for it ("txt/3.txt")
    QHash<QString, Stamp> seen_; // each of them when last compared
    QStringList watched_;
};

} // namespace olvenna
