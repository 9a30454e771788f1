// Fuzzes the checker's reading of a whole game folder: the input becomes the files of a
// temporary folder, which is then checked as olvenna-check checks it.
//
// The input is a run of records, each a selector byte, a 16-bit little-endian length and that
// many bytes. The selector picks one of the names below and what stands under it: a regular
// file of the bytes, a folder, a named pipe, a symbolic link (to the name the first byte
// picks, or to itself), or the bytes followed by a hole up to a size the first byte gives (a
// sparse file of up to 4 GiB). Names in other letter cases are among them, so a folder can
// hold two spellings of a name.
//
// Besides crashes, hangs (a pipe opened in a way that blocks) and memory past libFuzzer's
// limit (a file read without bound), every input checks that
//   - the folder can be checked, and the exit status is 0 or 1;
//   - every finding names a file inside the folder, relative to it, and a finding that stops
//     the game is an error;
//   - nothing in the folder was changed by the check.
#include "Checker.h"
#include "Finding.h"
#include "Report.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const std::array<const char*, 37> Names{
    "txt/opn.txt",
    "txt/0.txt",
    "txt/0_.txt",
    "txt/1.txt",
    "txt/1_.txt",
    "txt/2.txt",
    "txt/2_.txt",
    "txt/3.txt",
    "txt/3_.txt",
    "txt/4.txt",
    "txt/4_.txt",
    "txt/5.txt",
    "txt/5_.txt",
    "txt/end.txt",
    "txt/badend.txt",
    "img/opn.jpg",
    "img/0.jpg",
    "img/0_.jpg",
    "img/1.jpg",
    "img/1_.jpg",
    "img/2.jpg",
    "img/2_.jpg",
    "img/3.jpg",
    "img/3_.jpg",
    "img/4.jpg",
    "img/4_.jpg",
    "img/5.jpg",
    "img/5_.jpg",
    "img/end.jpg",
    "img/badend.jpg",
    "bgm.wav",
    "BGM.WAV",
    "TXT/OPN.TXT",
    "txt/OPN.txt",
    "IMG/opn.JPG",
    "img/OPN.jpg",
    "txt",
};
enum Kind { Regular, Folder, Pipe, Link, Sparse, Kinds };

[[noreturn]] void fail(const char* what, const QString& detail = QString())
{
    std::fprintf(stderr, "property broken: %s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

std::string& root()
{
    static std::string path = [] {
        std::string pattern = "/tmp/olvenna-fuzz-folder-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            fail("cannot make the temporary folder");
        return pattern;
    }();
    return path;
}

void removeTree(int parent, const char* name)
{
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        if (DIR* dir = ::fdopendir(fd)) {
            std::vector<std::string> entries;
            while (const dirent* entry = ::readdir(dir))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    entries.emplace_back(entry->d_name);
            for (const std::string& entry : entries)
                removeTree(::dirfd(dir), entry.c_str());
            ::closedir(dir);
        } else {
            ::close(fd);
        }
        ::unlinkat(parent, name, AT_REMOVEDIR);
    } else {
        ::unlinkat(parent, name, 0);
    }
}

void clear()
{
    removeTree(AT_FDCWD, root().c_str());
    if (::mkdir(root().c_str(), 0700) != 0)
        fail("cannot make the folder again");
}

void makeParents(const std::string& relative)
{
    for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
        ::mkdir((root() + '/' + relative.substr(0, slash)).c_str(), 0700);
}

void writeBytes(const std::string& path, const uint8_t* data, size_t size, off_t total)
{
    // Without blocking on a pipe that already stands there.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return; // a folder, a link or a pipe already stands there
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return;
    }
    if (size > 0 && ::write(fd, data, size) != ssize_t(size))
        fail("cannot write a file");
    if (total > off_t(size) && ::ftruncate(fd, total) != 0)
        fail("cannot make a sparse file");
    ::close(fd);
}

void make(uint8_t selector, const uint8_t* data, size_t size)
{
    const std::string name = Names[selector % Names.size()];
    const auto kind = Kind((selector / Names.size()) % Kinds);
    const std::string path = root() + '/' + name;
    makeParents(name);
    switch (kind) {
    case Regular:
        writeBytes(path, data, size, 0);
        break;
    case Folder:
        ::mkdir(path.c_str(), 0700);
        break;
    case Pipe:
        ::mkfifo(path.c_str(), 0600);
        break;
    case Link: {
        const std::string target = size > 0 ? root() + '/' + Names[data[0] % Names.size()] : path;
        ::symlink(target.c_str(), path.c_str());
        break;
    }
    case Sparse: {
        // Up to 4 GiB of text or picture; the music loader's own limit is a gigabyte of sound,
        // which it may hold, so its files stay small here.
        const bool music = name == "bgm.wav" || name == "BGM.WAV";
        const int shift = size > 0 ? data[0] % (music ? 27 : 33) : 20;
        writeBytes(path, data, size, off_t(1) << shift);
        break;
    }
    default:
        break;
    }
}

// Every entry under the folder with its kind and size, to show that checking changed nothing.
void snapshot(int parent, const char* name, const std::string& prefix, std::string& out)
{
    struct stat info {};
    if (::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    out += prefix + ' ' + std::to_string(info.st_mode) + ' ' + std::to_string(info.st_size) + '\n';
    if (!S_ISDIR(info.st_mode))
        return;
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir)
        return;
    std::vector<std::string> entries;
    while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            entries.emplace_back(entry->d_name);
    std::sort(entries.begin(), entries.end());
    for (const std::string& entry : entries)
        snapshot(::dirfd(dir), entry.c_str(), prefix + '/' + entry, out);
    ::closedir(dir);
}

} // namespace

// Fontconfig keeps its caches of the first font lookup for the life of the process; the
// leak check after each input would report them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    static QGuiApplication app(*argc, *argv); // the checker measures text in the game's font
    std::atexit([] { removeTree(AT_FDCWD, root().c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    clear();
    for (size_t pos = 0; pos + 3 <= size;) {
        const uint8_t selector = data[pos];
        const size_t length = std::min<size_t>(size_t(data[pos + 1]) | size_t(data[pos + 2]) << 8, size - pos - 3);
        make(selector, data + pos + 3, length);
        pos += 3 + length;
    }
    std::string before;
    snapshot(AT_FDCWD, root().c_str(), "", before);

    const Report report = checkFolder(QByteArray::fromStdString(root()));
    if (!report.cannotRun.isEmpty())
        fail("the folder could not be checked:", report.cannotRun);
    if (report.exitStatus() != 0 && report.exitStatus() != 1)
        fail("an exit status other than 0 or 1");
    for (const Finding& finding : report.findings) {
        if (finding.path.isEmpty() || finding.path.startsWith(u'/') || finding.path.contains(QStringLiteral("..")))
            fail("a finding that names no file inside the folder:", finding.text());
    }
    // An error is what stops the game: the exit status says so exactly when there is one.
    if ((report.exitStatus() == 1) != (report.count(Severity::Error) > 0))
        fail("the exit status and the errors disagree:", report.summary());

    std::string after;
    snapshot(AT_FDCWD, root().c_str(), "", after);
    if (before != after)
        fail("the check changed the folder");
    return 0;
}
