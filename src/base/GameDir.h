#pragma once
// The game folder, opened once from the raw bytes of its path: every file of the game is
// found and opened relative to this handle, so the path's bytes are never decoded or quoted,
// whatever they are. Names inside the folder are given and reported relative to it
// ("img/opn.jpg"), with '/' between their parts.
#include "base/FileHandle.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace olvenna {

// Opens `name` in the folder `dirFd` for reading, only when it is a regular file (symbolic
// links followed) and never in a way that can block: a pipe, a device or a socket could hold
// the open itself, or never end. The name is looked at before it is opened and what was
// opened after, in case the name was replaced in between. On failure the handle is closed and
// `error` holds the errno value, or NotRegularFile.
constexpr int NotRegularFile = -1;
FileHandle openRegularFile(int dirFd, const char* name, int& error);

// A regular file opened for reading, with its name as the folder spells it.
struct GameFile {
    FileHandle handle;
    QString name;
    int fd() const { return handle.fd(); }
};

// The folders of a game folder that hold the scenes' texts and pictures, as names inside it.
inline const QString txtDir = QStringLiteral("txt/");
inline const QString imgDir = QStringLiteral("img/");

class GameDir {
public:
    GameDir() = default;
    // Opens the folder at `path`. Throws Failure "PATH: cannot open the game folder (REASON)".
    static GameDir open(const QByteArray& path);

    int fd() const { return handle_.fd(); }
    bool isOpen() const { return handle_.isOpen(); }
    // The path it was opened from, for messages and for followPath().
    const QByteArray& path() const { return path_; }
    // For authors: when path() now names another folder than the one open (the folder was
    // deleted and made again), that one is opened in its place under the same descriptor, so
    // that whoever holds fd() reaches the new folder, on any thread. Whether it did.
    bool followPath();

    // `name` as the folder spells it, part by part: each part's exact name when the folder
    // holds it, otherwise the one entry that matches it ignoring letter case. From the first
    // part that matches nothing on, the rest stands as given, so that opening it fails.
    // Throws Failure when two entries match a part.
    QString find(const QString& name) const;

    // Finds `name` as find() does and opens it for reading; only a regular file (after
    // symbolic links) is opened, and never in a way that can block. Throws Failure naming the
    // file as the folder holds it: "txt/opn.txt: not a regular file", or
    // "txt/opn.txt: cannot open the file (Permission denied)".
    GameFile openFile(const QString& name) const;

private:
    FileHandle handle_;
    QByteArray path_;
};

// The system's own words for an errno value ("Permission denied"), in the messages' language.
QString systemReason(int error);

// The names in the folder `relative` of the folder `dirFd`, as it holds them, sorted, without
// "." and ".."; none when it cannot be listed. Opened anew (and never blocking), so that a
// listing moves no other reader's position.
std::vector<QByteArray> folderEntries(int dirFd, const QByteArray& relative = ".");

// The folder that holds the running program, as raw bytes (from /proc/self/exe, symbolic
// links resolved). Throws Failure when the system does not say.
QByteArray programFolder();

} // namespace olvenna
