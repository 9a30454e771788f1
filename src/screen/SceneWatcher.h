#pragma once
// For authors (olvenna --watch): the scene on screen follows its files. When the text or the
// picture of the scene on screen, or bgm.wav, changes on disk, the scene loads again as
// LoadScene loads it, at the same stage and mode, and a changed bgm.wav is opened again. The
// run keeps going on a failure: a save that breaks a file is reported in the window, the scene
// on screen stays, and the next save loads again.
//
// The file system tells of the changes (inotify): nothing polls. A file is compared once its
// writer is done with it: closed after writing, or moved into place; a file written without
// either (a link made, a writer that keeps it open) once its size and times have stayed the
// same for StableMs. The rules know nothing of it: it calls the run's handlers through the
// run's dispatch, as the window's events do, and without --watch it does not exist.
#include "base/FileHandle.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <sys/types.h>

namespace olvenna {

class GameDir;
class Run;

class SceneWatcher : public QObject {
    Q_OBJECT

public:
    // Changes of one save come in a burst (an editor truncates, writes, renames): the files are
    // compared once none has come for this long.
    static constexpr int SettleMs = 100;
    // A file written and not closed is taken as whole once it has stayed the same this long.
    static constexpr int StableMs = 2000;

    // Watches every scene's text and picture, the music, the folders that hold them and the
    // game folder's own name in `folder`, which `run` plays; both outlive the watcher. What the
    // files are now is what the run will load: a change is a difference from it. What cannot be
    // watched is told once, in one line each time something new cannot, through `warn`.
    SceneWatcher(GameDir& folder, Run& run, std::function<void(const QString&)> warn = {}, QObject* parent = nullptr);
    ~SceneWatcher() override;

    // The paths watched, relative to the game folder as it spells them ("" is the folder).
    QStringList watched() const;
    // The files the game reads that are being written, as the folder spells them.
    QStringList beingWritten() const;

    // ---- the handlers the file system's notices run
    // The system told of `path` (as watched(), or a name in a watched folder): `mask` holds
    // inotify's IN_ bits. Written to: the file waits for its writer; closed after writing,
    // moved, removed or changed otherwise: it is done. Then as changed().
    void noticed(const QString& path, quint32 mask);
    // Something changed: the game folder followed to where its path leads now, and the watches
    // made anew at once (an editor that saves by renaming a new file over the old one leaves
    // the old one watched, and a file written anew after it was removed is watched again).
    // The files are compared once the changes have settled.
    void changed();
    // The changes have settled: the music opens again if bgm.wav differs from what was last
    // seen, and the scene on screen loads again if one of its files or the music does; a file
    // still being written is left until it is done. Not while the battle or the wait before it
    // runs: the advance has left the scene, and the load that follows reads the files as they
    // are.
    void settle();
    // StableMs after a write: each file being written whose size and times stayed the same
    // since the last look is taken as done, and the files are compared.
    void checkWriters();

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
    void readNotices();
    // The writer's part of a notice: whether `path` now waits for its writer.
    void note(const QString& path, quint32 mask);
    bool isBeingWritten(const QString& name) const;

    GameDir& folder_;
    Run& run_;
    std::function<void(const QString&)> warn_;
    FileHandle notices_; // the inotify instance
    std::unique_ptr<QSocketNotifier> reader_;
    QTimer settling_;
    QTimer stable_;
    QStringList names_;           // every file the game reads, as it asks for it ("txt/3.txt")
    QHash<QString, Stamp> seen_;  // each of them when last compared
    QHash<int, QString> watches_; // inotify's watch descriptors, and what each watches
    int parentWatch_ = -1;        // the folder that holds the game folder, for its name
    QByteArray folderName_;       // the game folder's name in it
    QStringList watched_;
    QHash<QString, Stamp> writing_; // files being written, as spelt, as last looked at
    QSet<QString> unwatchable_;     // what was told as not watched
};

} // namespace olvenna
