/*
 * Describes damaged game folders as data: each case pairs a function that damages a folder with
 * the two messages expected to follow. hostileCases() stores these functions without running them,
 * so the disk is touched when a case's setup is called on a GameFolder, whose img and txt folders
 * must already exist. The helpers report success as a bool and must() turns a failure into an
 * abort, so that a fixture that was not made cannot pass for a reader's result. Test rows carry an
 * index into the list, which each call rebuilds in the same order.
 */
#include "hostile.h"

#include "base/FileMemory.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTest>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace olvenna {

namespace {

QByteArray at(const GameFolder& folder, const char* relative)
{
    return QFile::encodeName(folder.path()) + '/' + relative;
}

void must(bool done, const char* what)
{
    if (!done)
        qFatal("cannot make the fixture: %s", what);
}

// The old entry goes first because mkfifo, symlink and mkdir fail on a name that is taken. The
// result of unlink is ignored: if the entry remains, those calls fail in `make` and must() stops
// the run.
void replaceWith(GameFolder& folder, const char* relative, const std::function<bool(const QByteArray&)>& make)
{
    const QByteArray path = at(folder, relative);
    (void)::unlink(path.constData());
    must(make(path), relative);
}

bool makePipe(const QByteArray& path) { return ::mkfifo(path.constData(), 0600) == 0; }

bool symlinkTo(const QByteArray& target, const QByteArray& path)
{
    return ::symlink(target.constData(), path.constData()) == 0;
}

// A file of `size` bytes that holds only `start`: the rest is a hole, taking no disk.
bool sparse(const QByteArray& path, const QByteArray& start, qint64 size)
{
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::WriteOnly) && file.write(start) == start.size() && file.resize(size);
}

bool write(const QByteArray& path, const QByteArray& bytes)
{
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A JPEG of noise, so that it stays large: about 200 KB.
QByteArray noisyJpeg()
{
    QImage image(256, 256, QImage::Format_RGB32);
    // A fixed seed gives the same picture on each run. The product wraps at 32 bits, and the shift
    // keeps the upper 24 bits, one byte for each colour.
    quint32 x = 12345;
    for (int y = 0; y < image.height(); ++y)
        for (int i = 0; i < image.width(); ++i) {
            x = x * 1103515245 + 12345;
            image.setPixel(i, y, x >> 8);
        }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 100);
    return buffer.data();
}

// Widened before the shift, since 4 << 30 does not fit in an int.
constexpr qint64 FourGiB = qint64(4) << 30;
const QString atLoad = QStringLiteral("; the game stops with a fatal error when it loads this scene");
const QString whenReached = QStringLiteral("; the game stops with a fatal error when the scene's text reaches it");

} // namespace

QList<HostileCase> hostileCases()
{
    const QString notRegular = QStringLiteral("not a regular file");
    QList<HostileCase> cases;
    // Both messages come from the same two parts: "img/opn.jpg" and "not a regular file" give the
    // report "img/opn.jpg: not a regular file" and a finding with "error: " after the first colon
    // and `outcome` at the end.
    auto add = [&](const char* name, std::function<void(GameFolder&)> setup, const QString& file, const QString& fault,
                   const QString& outcome = atLoad) {
        cases << HostileCase{name, std::move(setup), file + QStringLiteral(": ") + fault,
            file + QStringLiteral(": error: ") + fault + outcome};
    };

    add(
        "pipe as the text", [](GameFolder& f) { replaceWith(f, "txt/opn.txt", makePipe); }, "txt/opn.txt", notRegular);
    add(
        "pipe as the picture", [](GameFolder& f) { replaceWith(f, "img/opn.jpg", makePipe); }, "img/opn.jpg",
        notRegular);
    add(
        "pipe under names in capitals",
        [](GameFolder& f) {
            // The folder is renamed first, so the two steps after it must use the new name.
            must(::rename(at(f, "txt"), at(f, "TXT")) == 0, "TXT");
            must(::unlink(at(f, "TXT/opn.txt")) == 0, "TXT/opn.txt");
            must(makePipe(at(f, "TXT/OPN.TXT")), "TXT/OPN.TXT");
        },
        "TXT/OPN.TXT", notRegular);
    add(
        "/dev/zero linked as the text",
        [](GameFolder& f) {
            replaceWith(f, "txt/opn.txt", [](const QByteArray& p) { return symlinkTo("/dev/zero", p); });
        },
        "txt/opn.txt", notRegular);
    add(
        "folder as the picture",
        [](GameFolder& f) {
            replaceWith(f, "img/opn.jpg", [](const QByteArray& p) { return ::mkdir(p.constData(), 0700) == 0; });
        },
        "img/opn.jpg", notRegular);
    add(
        "4 GiB sparse text",
        [](GameFolder& f) {
            replaceWith(f, "txt/opn.txt", [](const QByteArray& p) { return sparse(p, "x", FourGiB); });
        },
        "txt/opn.txt", QStringLiteral("line 1: line too long (over 1 MiB)"), whenReached);
    add(
        "third line over 1 MiB",
        [](GameFolder& f) {
            // One byte past 1 MiB. The two short lines before it make the reported number 3, which
            // shows that lines are counted up to the fault.
            f.text(QStringLiteral("opn"), "one\r\ntwo\r\n" + QByteArray(1024 * 1024 + 1, 'x') + "\r\nfour\r\n");
        },
        "txt/opn.txt", QStringLiteral("line 3: line too long (over 1 MiB)"), whenReached);
    // Refused by its size, whatever the loader's words for it.
    cases << HostileCase{"4 GiB sparse JPEG",
        [](GameFolder& f) {
            replaceWith(f, "img/opn.jpg",
                [](const QByteArray& p) { return sparse(p, QByteArray("\xFF\xD8\xFF\xE0", 4), FourGiB); });
        },
        QStringLiteral("img/opn.jpg: the picture is too large to load (a file of 4096 MiB"),
        QStringLiteral("img/opn.jpg: error: the picture is too large to load (a file of 4096 MiB")};
    add(
        "symbolic link loop as the picture",
        [](GameFolder& f) {
            // The target is relative to the link's own folder, so the link leads back to itself.
            replaceWith(f, "img/opn.jpg", [](const QByteArray& p) { return symlinkTo("opn.jpg", p); });
        },
        "img/opn.jpg", QStringLiteral("cannot open the file (Too many levels of symbolic links)"));
    add(
        "link to an over-long name as the picture",
        [](GameFolder& f) {
            // The link can be made, as its target is mere text at that point; opening it fails
            // because 300 bytes pass the usual limit of 255 for one name.
            replaceWith(f, "img/opn.jpg", [](const QByteArray& p) { return symlinkTo(QByteArray(300, 'n'), p); });
        },
        "img/opn.jpg", QStringLiteral("cannot open the file (File name too long)"));
    add(
        "unreadable picture", [](GameFolder& f) { must(::chmod(at(f, "img/opn.jpg").constData(), 0) == 0, "chmod"); },
        "img/opn.jpg", QStringLiteral("cannot open the file (Permission denied)"));
    // Changes the case just added, so it has to stay directly after its add().
    cases.back().permissions = true;
    add(
        "memory runs out loading the picture",
        [](GameFolder& f) { must(write(at(f, "img/opn.jpg"), noisyJpeg()), "img/opn.jpg"); }, "img/opn.jpg",
        QStringLiteral("cannot load the picture (not enough memory to load it)"));
    // 100 KiB, about half of what the noisy JPEG takes.
    cases.back().memoryLimit = 100 * 1024;
    add(
        "memory runs out reading a line",
        [](GameFolder& f) { f.text(QStringLiteral("opn"), QByteArray(200 * 1024, 'x') + "\r\n"); }, "txt/opn.txt",
        QStringLiteral("line 1: not enough memory to read the line"), whenReached);
    // The line is 200 KiB: twice this limit, yet well under the 1 MiB at which it would be refused
    // for its length instead.
    cases.back().memoryLimit = 100 * 1024;
    return cases;
}

qint64 peakResidentBytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB.
    return qint64(usage.ru_maxrss) * 1024;
}

void addHostileRows()
{
    QTest::addColumn<int>("index");
    const QList<HostileCase> cases = hostileCases();
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(cases[i].name) << i;
}

} // namespace olvenna
