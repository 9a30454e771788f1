/*
 * Builds throwaway game folders on disk and plays them, either as a bare run or through the
 * window. Game and Window open their folder in their constructors, so it must exist by then. Both
 * then need startUp, which dispatches the load before the activation; after that scrollToEnd
 * drives a tick loop that the two share.
 */
#include "GameFolder.h"

#include "base/GameDir.h"
#include "game/scenario.h"
#include "presentation/picture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringEncoder>
#include <QTest>
#include <QtEndian>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace olvenna {

GameFolder::GameFolder()
{
    // Neither QFile nor QImage::save makes missing folders, so both must exist before the first
    // file is written.
    QDir(dir_.path()).mkpath(QStringLiteral("txt"));
    QDir(dir_.path()).mkpath(QStringLiteral("img"));
}

void GameFolder::text(const QString& name, const QByteArray& bytes)
{
    QFile file(dir_.filePath(QStringLiteral("txt/") + name + QStringLiteral(".txt")));
    // WriteOnly truncates, so a second call for a name replaces the first: a test can call
    // complete and then overwrite single scenes.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
}

void GameFolder::picture(const QString& name, QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    if (!image.save(dir_.filePath(QStringLiteral("img/") + name + QStringLiteral(".jpg")), "JPEG", 95))
        qFatal("cannot write the picture %s", qPrintable(name));
}

void GameFolder::complete(int lines, const QByteArray& action)
{
    for (const QString& name : sceneNames()) {
        picture(name);
        // A name of one digit is a battle; "3_" and "opn" are not. With two lines and action "0",
        // scene "3" gets "0", "3 1", "3 2", while "3_" starts straight at "3_ 1".
        const bool battle = name.size() == 1 && name[0].isDigit();
        QByteArray bytes = battle ? action + "\r\n" : QByteArray();
        for (int k = 1; k <= lines; ++k)
            bytes += (name + u' ' + QString::number(k)).toLatin1() + "\r\n";
        text(name, bytes);
    }
}

void GameFolder::remove(const QString& relative) { QFile::remove(dir_.filePath(relative)); }

QByteArray GameFolder::moveInto(const QByteArray& name)
{
    const QByteArray root = QFile::encodeName(dir_.path());
    moved_ = root + '/' + name;
    if (::mkdir(moved_.constData(), 0700) != 0)
        qFatal("cannot make the folder %s", moved_.constData());
    // Listed as bytes, as the game lists a folder: Qt 6.8's listing ends early at a name that
    // is not UTF-8, which would leave the entries after it behind.
    for (const QByteArray& part : folderEntries(AT_FDCWD, root)) {
        // The new folder lies inside the root being listed and is skipped, as a folder cannot be
        // renamed into itself. Afterwards txt and img are gone from the root, so text and picture
        // no longer find their folders.
        if (part != name && ::rename(root + '/' + part, moved_ + '/' + part) != 0)
            qFatal("cannot move %s", part.constData());
    }
    return moved_;
}

GameFolder::~GameFolder()
{
    // Back under a name the temporary folder's own removal can spell.
    if (!moved_.isEmpty())
        (void)::rename(moved_.constData(), QFile::encodeName(dir_.filePath(QStringLiteral("moved"))).constData());
}

QStringList captions(const std::vector<Label>& rows)
{
    QStringList out;
    for (const Label& row : rows)
        out << row.caption;
    return out;
}

namespace {

int scroll(Run& run, int limit)
{
    int ticks = 0;
    // A return value equal to the limit can mean that the text was still running.
    while (run.text().LblTim().enabled && ticks < limit) {
        run.dispatch([&run] { run.LblTim_Timer(); });
        ++ticks;
    }
    return ticks;
}

} // namespace

Game::Game(const QString& folder, const QString& startScene, FileMemory memory, Choices choices, ChoiceStore* store)
    : Game(QFile::encodeName(folder), startScene, memory, choices, store)
{
}

// The run is declared after the seams and the view it is given, so they are built before it and
// destroyed after it.
Game::Game(const QByteArray& folder, const QString& startScene, FileMemory memory, Choices choices, ChoiceStore* store)
    : dir(GameDir::open(folder))
    , run(RunSeams{dir, random, sound, startScene, memory, &ahead, choices, store}, view)
{
}

void Game::startUp()
{
    run.dispatch([this] { run.Form_Load(); });
    run.dispatch([this] { run.Form_Activate(); });
}

int Game::scrollToEnd(int limit) { return scroll(run, limit); }

Window::Window(const QString& folder, int screenWidth, const QString& startScene)
    : Window(QFile::encodeName(folder), screenWidth, startScene)
{
}

Window::Window(const QByteArray& folder, int screenWidth, const QString& startScene)
    : dir(GameDir::open(folder))
    , screen{screenWidth, QRect(0, 0, screenWidth, screenWidth * 3 / 4)}
{
    // The screen is read at each call, so a test's change shows at the next query. Both lambdas
    // hold this, so the Window must stay where it was built.
    fom = std::make_unique<Fom>(Seams{
        RunSeams{dir, random, sound, startScene, {}, &ahead},
        [this](const QWidget&) { return screen; },
        [this](const QString& message) { fatal.reports << message; },
    });
}

void Window::startUp()
{
    run().dispatch([this] { run().Form_Load(); });
    fom->activate();
}

int Window::scrollToEnd(int limit) { return scroll(run(), limit); }

QImage loadPictureFile(const QString& path)
{
    const FileHandle file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen())
        throw Failure(QStringLiteral("%1: cannot open the file (%2)").arg(path, systemReason(errno)));
    return loadPicture(file.fd(), path);
}

QByteArray pcmWav(int rate, int channels, int frames)
{
    auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    auto le16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    const quint32 data = quint32(frames * channels * 2);
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36, plus the samples. For 8000 Hz, 2 channels and 100 frames, data is
    // 400, the size field 436 and the whole file 444 bytes.
    return "RIFF" + le32(36 + data) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(quint16(channels))
        + le32(quint32(rate)) + le32(quint32(rate * channels * 2)) + le16(quint16(channels * 2)) + le16(16) + "data"
        + le32(data) + QByteArray(int(data), '\0');
}

QByteArray sjis(const QString& text)
{
    QStringEncoder encoder("windows-31j");
    return encoder.encode(text);
}

void doubleClick(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
    QTest::mouseDClick(widget, Qt::LeftButton); // sends the double-click event alone
    QTest::mouseRelease(widget, Qt::LeftButton);
}

} // namespace olvenna
