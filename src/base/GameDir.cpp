/*
 * Turns a game's file name into an open regular file even when its letter case differs from the
 * disk's. A name is walked part by part from the open game folder, and the spelling found there is
 * what gets opened. Names are raw bytes for the system calls and QString for callers and messages.
 * A failed open is thrown as a Failure with its errno in translated words, while folderEntries()
 * and followPath() report failure only by an empty or false result.
 */
#include "GameDir.h"
#include "Terminal.h"

#include "Failure.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace olvenna {

namespace {

// Windows compares names ignoring the case of ASCII letters; the game's names are ASCII, so
// no byte of another alphabet can make two names equal.
bool sameIgnoringCase(const QByteArray& a, const QByteArray& b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The entries of the folder `dirFd` whose names match `part` ignoring letter case, sorted.
std::vector<QByteArray> matchesIgnoringCase(int dirFd, const QByteArray& part)
{
    std::vector<QByteArray> matches;
    for (QByteArray& name : folderEntries(dirFd))
        if (sameIgnoringCase(name, part))
            matches.push_back(std::move(name));
    return matches;
}

} // namespace

QString systemReason(int error)
{
    // The system's English words for the errors a player meets, to be translated; any other
    // error keeps the system's text.
    static const std::pair<int, const char*> Known[] = {
        {ENOENT, QT_TRANSLATE_NOOP("SystemReason", "No such file or directory")},
        {EACCES, QT_TRANSLATE_NOOP("SystemReason", "Permission denied")},
        {EPERM, QT_TRANSLATE_NOOP("SystemReason", "Operation not permitted")},
        {ELOOP, QT_TRANSLATE_NOOP("SystemReason", "Too many levels of symbolic links")},
        {ENAMETOOLONG, QT_TRANSLATE_NOOP("SystemReason", "File name too long")},
        {ENOTDIR, QT_TRANSLATE_NOOP("SystemReason", "Not a directory")},
        {EISDIR, QT_TRANSLATE_NOOP("SystemReason", "Is a directory")},
        {EIO, QT_TRANSLATE_NOOP("SystemReason", "Input/output error")},
        {ENOMEM, QT_TRANSLATE_NOOP("SystemReason", "Cannot allocate memory")},
        {EMFILE, QT_TRANSLATE_NOOP("SystemReason", "Too many open files")},
        {ENFILE, QT_TRANSLATE_NOOP("SystemReason", "Too many open files in system")},
        {ENXIO, QT_TRANSLATE_NOOP("SystemReason", "No such device or address")},
        {ENODEV, QT_TRANSLATE_NOOP("SystemReason", "No such device")},
        {EINVAL, QT_TRANSLATE_NOOP("SystemReason", "Invalid argument")},
        {EOVERFLOW, QT_TRANSLATE_NOOP("SystemReason", "Value too large for defined data type")},
        {EFBIG, QT_TRANSLATE_NOOP("SystemReason", "File too large")},
        {ESTALE, QT_TRANSLATE_NOOP("SystemReason", "Stale file handle")},
        {EAGAIN, QT_TRANSLATE_NOOP("SystemReason", "Resource temporarily unavailable")},
        {EINTR, QT_TRANSLATE_NOOP("SystemReason", "Interrupted system call")},
    };
    // Null for a number the system does not know, so 9999 becomes "error 9999". A table entry is
    // used only while its English equals this text; otherwise the system's own words are shown
    // untranslated.
    const char* text = ::strerrordesc_np(error);
    for (const auto& [known, english] : Known)
        if (known == error && text && std::strcmp(text, english) == 0)
            return QCoreApplication::translate("SystemReason", english);
    return text ? QString::fromLatin1(text) : QCoreApplication::translate("SystemReason", "error %1").arg(error);
}

GameDir GameDir::open(const QByteArray& path)
{
    GameDir dir;
    dir.path_ = path;
    dir.handle_ = FileHandle(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.handle_.isOpen())
        throw Failure(QCoreApplication::translate("GameDir", "%1: cannot open the game folder (%2)")
                          .arg(fileNameText(path), systemReason(errno)));
    return dir;
}

bool GameDir::followPath()
{
    struct stat open {};
    struct stat named {};
    // Device and inode identify a folder, whatever its name. A path that is missing or no folder
    // at this moment leaves the old one in use, and a later call can try again.
    if (!isOpen() || ::fstat(fd(), &open) != 0 || ::stat(path_.constData(), &named) != 0 || !S_ISDIR(named.st_mode)
        || (named.st_dev == open.st_dev && named.st_ino == open.st_ino))
        return false;
    const FileHandle fresh(::open(path_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // dup3 puts the new folder under the old number in one step, so no other thread finds that
    // number closed or reused. Close-on-exec is asked for again because a duplicate does not
    // inherit it.
    return fresh.isOpen() && ::dup3(fresh.fd(), fd(), O_CLOEXEC) >= 0;
}

QString GameDir::find(const QString& name) const
{
    // With img/opn.jpg on disk, "IMG/Opn.jpg" splits in two: IMG matches img, which is opened, and
    // Opn.jpg is then looked up inside it, giving "img/opn.jpg".
    const QList<QByteArray> parts = fileNameBytes(name).split('/');
    QByteArray found;
    FileHandle held; // the folder of the current part, once below the game folder
    int dirFd = fd();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QByteArray& part = parts[i];
        if (i > 0)
            found += '/';
        QByteArray actual = part;
        struct stat info {};
        // An exact entry wins without a listing, so asking for "a.txt" beside "A.txt" is not
        // ambiguous. Links are not followed, so a dangling one still counts as present. An empty
        // part, as after a trailing slash, is not looked up.
        if (!part.isEmpty() && ::fstatat(dirFd, part.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            const std::vector<QByteArray> matches = matchesIgnoringCase(dirFd, part);
            if (matches.size() > 1) {
                QStringList names;
                for (const QByteArray& match : matches)
                    names << fileNameText(match);
                throw Failure(QCoreApplication::translate("GameDir", "%1: %2 names differ only in letter case: %3")
                                  .arg(fileNameText(found + part))
                                  .arg(matches.size())
                                  .arg(names.join(QStringLiteral(", "))));
            }
            if (matches.empty()) {
                // The slash before part i is already in found; only later parts bring their own.
                for (qsizetype k = i; k < parts.size(); ++k)
                    found += (k > i ? "/" : "") + parts[k];
                return fileNameText(found);
            }
            actual = matches.front();
        }
        found += actual;
        if (i + 1 < parts.size()) {
            FileHandle sub(::openat(dirFd, actual.constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
            if (!sub.isOpen()) {
                // Not a folder, or not one that can be read: opening the name says why.
                for (qsizetype k = i + 1; k < parts.size(); ++k)
                    found += '/' + parts[k];
                return fileNameText(found);
            }
            // The previous folder is closed by this assignment, which must come after sub was
            // opened relative to it; dirFd is then read anew. The game folder's own descriptor is
            // never in held, so it stays open.
            held = std::move(sub);
            dirFd = held.fd();
        }
    }
    return fileNameText(found);
}

FileHandle openRegularFile(int dirFd, const char* name, int& error)
{
    error = 0;
    struct stat info {};
    if (::fstatat(dirFd, name, &info, 0) != 0) {
        error = errno;
        return FileHandle();
    }
    if (!S_ISREG(info.st_mode)) {
        error = NotRegularFile;
        return FileHandle();
    }
    // A pipe put in the file's place since the check would hold a plain open until a writer came;
    // O_NONBLOCK prevents that, and O_NOCTTY keeps a terminal from becoming the controlling one.
    FileHandle file(::openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.isOpen() || ::fstat(file.fd(), &info) != 0) {
        error = errno;
        return FileHandle();
    }
    if (!S_ISREG(info.st_mode)) {
        error = NotRegularFile;
        return FileHandle();
    }
    // Non-blocking mode was wanted for the open alone; it is cleared and the other status flags
    // are kept, so the caller gets an ordinary descriptor.
    const int flags = ::fcntl(file.fd(), F_GETFL);
    if (flags < 0 || ::fcntl(file.fd(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = errno;
        return FileHandle();
    }
    return file;
}

GameFile GameDir::openFile(const QString& name) const
{
    const QString found = find(name);
    const QByteArray bytes = fileNameBytes(found);
    int error = 0;
    FileHandle file = openRegularFile(fd(), bytes.constData(), error);
    // NotRegularFile is no errno value, so it is handled before systemReason() could see it.
    if (error == NotRegularFile)
        throw Failure(QCoreApplication::translate("GameDir", "%1: not a regular file").arg(found));
    if (!file.isOpen())
        throw Failure(
            QCoreApplication::translate("GameDir", "%1: cannot open the file (%2)").arg(found, systemReason(error)));
    return GameFile{std::move(file), found};
}

QByteArray programFolder()
{
    QByteArray target(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", target.data(), size_t(target.size()));
        if (n < 0)
            throw Failure(
                QCoreApplication::translate("GameDir", "cannot find the program's own folder (/proc/self/exe: %1)")
                    .arg(systemReason(errno)));
        // readlink cuts a long target silently, so a full buffer may hold only part of it. A
        // 300-byte path fills 256 bytes, the buffer doubles to 512, and 300 < 512 ends the loop.
        if (n < target.size()) {
            target.truncate(n);
            break;
        }
        target.resize(target.size() * 2);
    }
    const qsizetype slash = target.lastIndexOf('/');
    // "/opt/play" gives "/opt"; for "/play" the slash is at 0 and the root is returned instead of
    // an empty path.
    return slash > 0 ? target.left(slash) : QByteArray("/");
}

std::vector<QByteArray> folderEntries(int dirFd, const QByteArray& relative)
{
    std::vector<QByteArray> names;
    const int fd = ::openat(
        dirFd, relative.isEmpty() ? "." : relative.constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return names;
    // On success the stream owns fd and closedir() closes it; on failure fd still has to be closed
    // here.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    // Byte order puts capitals before small letters. The system's own order is arbitrary, and
    // find() names ambiguous entries in this one.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace olvenna
