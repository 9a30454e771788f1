// Odd game folders played on a run: broken or odd pictures, hostile files, a huge scenario
// file, a very long line, bytes that are not code page 932, odd bytes in the folder's path, and
// a missing or unplayable bgm.wav on the real sound device; how the window paints an odd
// picture or a long line. Each plays as it should or ends in one fatal report naming the file
// and the fault; and the game folder is never written to.
#include "screen/PictureBox.h"
#include "screen/TextRow.h"
#include "support/RunProbe.h"
#include "support/GameFolder.h"
#include "support/Watchdog.h"
#include "support/hostile.h"
#include "support/PermissionsHold.h"

#include "presentation/cp932.h"
#include "music/MixerDevice.h"

#include <optional>
#include <QBuffer>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace olvenna;

namespace {

// Every entry under `root`, the root included, with its size and modification time.
QStringList snapshot(const QString& root)
{
    auto entry = [&](const QFileInfo& info) {
        return QStringLiteral("%1 %2 %3")
            .arg(info.filePath().mid(root.size()))
            .arg(info.isDir() ? -1 : info.size())
            .arg(info.lastModified().toMSecsSinceEpoch());
    };
    QStringList entries{entry(QFileInfo(root))};
    QDirIterator it(
        root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries << entry(it.fileInfo());
    }
    entries.sort();
    return entries;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A picture with a mark of a tenth of its size in each corner, or of one colour when it is
// too small for marks.
const QColor Fill(90, 90, 90);
const std::array<QColor, 4> Marks{QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue), QColor(Qt::yellow)};

bool hasMarks(QSize size) { return size.width() >= 10 && size.height() >= 10; }

QImage markedPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Fill);
    if (hasMarks(size)) {
        QPainter painter(&image);
        const int w = size.width() / 10, h = size.height() / 10;
        const QRect corners[] = {{0, 0, w, h}, {size.width() - w, 0, w, h}, {0, size.height() - h, w, h},
            {size.width() - w, size.height() - h, w, h}};
        for (int i = 0; i < 4; ++i)
            painter.fillRect(corners[i], Marks[i]);
    }
    return image;
}

// A real JPEG whose scan data is most of the file: a picture full of detail.
QByteArray detailedJpeg()
{
    QImage image(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x ^ y) % 256));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return buffer.data();
}

bool near(QColor seen, QColor expected)
{
    return std::abs(seen.red() - expected.red()) < 48 && std::abs(seen.green() - expected.green()) < 48
        && std::abs(seen.blue() - expected.blue()) < 48;
}

// A run on the real sound device: the seams of the test helper, but the device that plays.
struct RealSoundGame {
    explicit RealSoundGame(const QString& folder) : RealSoundGame(QFile::encodeName(folder)) {}
    explicit RealSoundGame(const QByteArray& folder)
        : dir(GameDir::open(folder))
        , device(openMixerDevice(dir.fd()))
        , run(RunSeams{dir, random, *device}, view)
    {
    }
    GameDir dir;
    ScriptedRandom random;
    std::unique_ptr<SoundDevice> device;
    FatalRecorder fatal;
    RecordingView view{fatal};
    Run run;
};

// Line k of the huge scenario: code page 932 text with its number, about 100 bytes.
QByteArray hugeLine(int k)
{
    static const QByteArray text = sjis(QStringLiteral("長い台本の一行、番号は"));
    return text + QByteArray::number(k) + QByteArray(60, '.');
}

using Setup = std::function<void(GameFolder&)>;

} // namespace

Q_DECLARE_METATYPE(Setup)

class BadFoldersTest : public QObject {
    Q_OBJECT

private slots:
    // The opening's picture cannot be shown: both passes of the loader fail on it, and the
    // one report names the file and what is wrong with it.
    void badPicture_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fault");
        const QByteArray jpeg = detailedJpeg();
        QTest::newRow("missing") << false << QByteArray() << "cannot open the file (No such file or directory)";
        QTest::newRow("empty") << true << QByteArray() << "cannot load the picture";
        QTest::newRow("first half of a JPEG") << true << jpeg.left(jpeg.size() / 2) << "ends before";
        QTest::newRow("only the JPEG's first bytes") << true << jpeg.left(200) << "cannot load the picture";
        QByteArray huge = jpeg;
        const qsizetype frame = huge.indexOf("\xFF\xC0");
        QVERIFY(frame > 0);
        huge.replace(frame + 5, 4, QByteArray("\x4E\x20\x4E\x20", 4)); // 20000 x 20000
        QTest::newRow("claims 20000 x 20000") << true << huge << "too large to load";
        QTest::newRow("text") << true << QByteArray("これは絵ではない\r\n") << "cannot load the picture";
        QTest::newRow("PNG")
            << true
            << QByteArray::fromBase64(
                   "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==")
            << "not a picture of a kind the game reads";
    }
    void badPicture()
    {
        QFETCH(bool, present);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fault);
        GameFolder folder;
        folder.complete();
        const QString file = QStringLiteral("img/opn.jpg");
        if (present)
            writeFile(folder.path() + u'/' + file, bytes);
        else
            folder.remove(QStringLiteral("img/opn.jpg"));
        const QStringList before = snapshot(folder.path());

        Game game(folder.path());
        game.startUp();
        QCOMPARE(game.fatal.reports.size(), 1);
        const QString report = game.fatal.reports[0];
        QVERIFY2(report.startsWith(file + QStringLiteral(": ")) && report.contains(fault), qPrintable(report));
        QVERIFY(game.run.isHalted());
        QVERIFY(!game.run.picture().PicPainted()); // the scene area is left black
        game.run.Form_Unload();
        QCOMPARE(snapshot(folder.path()), before);
    }

    // Files that would block the reader, hold it for ever or make it run out of memory, and
    // files it may not read: one fatal report, naming the file as the folder holds it with the
    // real reason, and no hang.
    void hostileFile_data() { addHostileRows(); }
    void hostileFile()
    {
        QFETCH(int, index);
        const HostileCase hostile = hostileCases().at(index);
        GameFolder folder;
        folder.complete();
        hostile.setup(folder);
        const qint64 peakBefore = peakResidentBytes();
        {
            const Watchdog watchdog(QStringLiteral("the game on a folder with a %1").arg(hostile.name));
            std::optional<PermissionsHold> permissions;
            if (hostile.permissions)
                permissions.emplace();
            Game game(folder.path(), QString(), FileMemory{hostile.memoryLimit});
            game.startUp();
            game.scrollToEnd(20);
            QCOMPARE(game.fatal.reports.size(), 1);
            QVERIFY2(game.fatal.reports[0].startsWith(hostile.report), qPrintable(game.fatal.reports[0]));
            QVERIFY(game.run.isHalted());
            game.run.Form_Unload();
        }
        // Nothing of a huge file was held: what was read stayed within a few lines' worth.
        QVERIFY2(peakResidentBytes() - peakBefore < 256 * 1024 * 1024,
            qPrintable(QStringLiteral("the peak grew by %1 MB").arg((peakResidentBytes() - peakBefore) >> 20)));
    }

    // The game folder's own path is never decoded or quoted: bytes that are not UTF-8 (a
    // Japanese archive unpacked as Windows named it) and a double quote play, with the music,
    // which is found in any letter case and opened by its name alone.
    void folderPath_data()
    {
        QTest::addColumn<QByteArray>("folderName");
        QTest::addColumn<QString>("music");
        QTest::addColumn<QByteArray>("open");
        const QByteArray shiftJis("\x83\x51\x81\x5B\x83\x80"); // ゲーム
        QTest::newRow("Shift JIS") << shiftJis << "bgm.wav" << QByteArray("open bgm.wav");
        QTest::newRow("double quote") << QByteArray("say \"hi\"") << "bgm.wav" << QByteArray("open bgm.wav");
        QTest::newRow("BGM.WAV") << QByteArray("game") << "BGM.WAV" << QByteArray("open BGM.WAV");
        QTest::newRow("all at once") << shiftJis + " \"" + shiftJis << "Bgm.Wav" << QByteArray("open Bgm.Wav");
    }
    void folderPath()
    {
        QFETCH(QByteArray, folderName);
        QFETCH(QString, music);
        QFETCH(QByteArray, open);
        GameFolder folder;
        folder.complete();
        writeFile(folder.path() + u'/' + music, pcmWav(8000, 1, 8000));
        const QByteArray path = folder.moveInto(folderName);
        const Watchdog watchdog(QStringLiteral("the game in a folder with odd bytes in its path"));
        {
            Game game(path);
            game.startUp();
            QCOMPARE(game.sound.commands.at(1), open);
            game.scrollToEnd();
            QCOMPARE(game.rows().last(), QStringLiteral("opn 3"));
            QCOMPARE(game.fatal.reports, QStringList());
        }
        RealSoundGame game(path);
        Run& run = game.run;
        run.dispatch([&] { run.Form_Load(); });
        run.dispatch([&] { run.Form_Activate(); });
        SoundDevice::Mode mode = SoundDevice::Mode::Stopped;
        QCOMPARE(game.device->status(mode), SoundDevice::Ok);
        QCOMPARE(mode, SoundDevice::Mode::Playing);
        run.dispatch([&] { run.Form_Unload(); });
        QCOMPARE(game.fatal.reports, QStringList());
    }

    // However small or large, the picture covers the scene area corner to corner, as one of a
    // usual size does.
    void oddPictureSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1 x 1") << QSize(1, 1);
        QTest::newRow("usual, 320 x 240") << QSize(320, 240);
        QTest::newRow("8000 x 6000") << QSize(8000, 6000);
    }
    void oddPictureSize()
    {
        QFETCH(QSize, size);
        GameFolder folder;
        folder.complete();
        QVERIFY(markedPicture(size).save(folder.path() + QStringLiteral("/img/opn.jpg"), "JPEG", 90));
        const QStringList before = snapshot(folder.path());

        Window window(folder.path());
        window.startUp();
        QVERIFY2(window.fatal.reports.isEmpty(), qPrintable(window.fatal.reports.join(u'\n')));
        QVERIFY(window.run().picture().PicPainted());
        // E holds the whole picture at the scene area's size, whatever the file's, and the
        // screen's surface is E itself.
        const QImage& surface = window.control<PictureBox>("Pic")->surface();
        QCOMPARE(surface.size(), window.control<PictureBox>("Pic")->size());
        QCOMPARE(window.run().picture().E().size(), surface.size());
        QCOMPARE(window.run().picture().E().constBits(), surface.constBits());
        const int w = surface.width(), h = surface.height();
        const QPoint corners[] = {{3, 3}, {w - 4, 3}, {3, h - 4}, {w - 4, h - 4}};
        for (int i = 0; i < 4; ++i) {
            const QColor expected = hasMarks(size) ? Marks[i] : Fill;
            QVERIFY2(near(surface.pixelColor(corners[i]), expected),
                qPrintable(QStringLiteral("corner %1 is %2").arg(i).arg(surface.pixelColor(corners[i]).name())));
        }
        // Just inside and just outside a tenth of the area each way: the marks were stretched
        // with the picture, none of it cut off.
        QVERIFY(near(surface.pixelColor(w / 2, h / 2), Fill));
        if (hasMarks(size)) {
            QVERIFY(near(surface.pixelColor(w / 10 - 4, h / 10 - 4), Marks[0]));
            QVERIFY(near(surface.pixelColor(w / 10 + 4, h / 10 + 4), Fill));
        }
        window.run().Form_Unload();
        QCOMPARE(snapshot(folder.path()), before);
    }

    // A JPEG whose scans are whole but whose end marker is missing, as some cameras and tools
    // write them, plays, painted exactly as the whole file is. One whose scan data is cut out
    // in the middle, its end marker kept, stops the game naming the file.
    void jpegEnd_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fault");
        const QByteArray jpeg = detailedJpeg();
        QVERIFY(jpeg.endsWith("\xFF\xD9"));
        QTest::newRow("no end marker") << jpeg.chopped(2) << QString();
        const qsizetype sos = jpeg.indexOf("\xFF\xDA");
        const qsizetype data = sos + 2 + ((uchar(jpeg[sos + 2]) << 8) | uchar(jpeg[sos + 3]));
        const qsizetype third = (jpeg.size() - 2 - data) / 3;
        QTest::newRow("scan cut out in the middle, end marker kept")
            << jpeg.left(data + third) + jpeg.mid(data + 2 * third)
            << "cannot load the picture (its data ends before the last line of the image)";
    }
    void jpegEnd()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fault);
        GameFolder folder;
        folder.complete();
        const QString file = folder.path() + QStringLiteral("/img/opn.jpg");
        writeFile(file, bytes);
        Window window(folder.path());
        window.startUp();
        const QImage& surface = window.control<PictureBox>("Pic")->surface();
        if (fault.isEmpty()) {
            QVERIFY2(window.fatal.reports.isEmpty(), qPrintable(window.fatal.reports.join(u'\n')));
            QVERIFY(window.run().picture().PicPainted());
            GameFolder whole;
            whole.complete();
            writeFile(whole.path() + QStringLiteral("/img/opn.jpg"), detailedJpeg());
            Window reference(whole.path());
            reference.startUp();
            QVERIFY(reference.fatal.reports.isEmpty());
            QCOMPARE(window.run().picture().E(), reference.run().picture().E());
            QCOMPARE(surface, reference.control<PictureBox>("Pic")->surface());
        } else {
            QCOMPARE(window.fatal.reports, QStringList{QStringLiteral("img/opn.jpg: ") + fault});
            QVERIFY(!window.run().picture().PicPainted());
            QCOMPARE(surface.pixelColor(surface.width() / 2, surface.height() / 2), QColor(Qt::black));
        }
        window.run().Form_Unload();
    }

    // 50 MB of scenario: every line comes up the rows in its turn, one per tick, read as the
    // scroller goes rather than all at once.
    void hugeScenario()
    {
        GameFolder folder;
        folder.complete();
        const qsizetype target = 50 * 1024 * 1024;
        int lines = 0;
        {
            QFile file(folder.path() + QStringLiteral("/txt/opn.txt"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray chunk;
            qsizetype written = 0;
            while (written + chunk.size() < target) {
                chunk += hugeLine(++lines) + "\r\n";
                if (chunk.size() >= 1 << 20) {
                    QCOMPARE(file.write(chunk), chunk.size());
                    written += chunk.size();
                    chunk.clear();
                }
            }
            QCOMPARE(file.write(chunk), chunk.size());
        }
        const QStringList before = snapshot(folder.path());

        Game game(folder.path());
        game.startUp();
        QVERIFY(game.fatal.reports.isEmpty());
        Run& run = game.run;
        run.LblTim_Timer(); // the empty line that opens every scene
        QCOMPARE(run.text().Lbl().back().caption, QString());
        for (int k = 1; k <= lines; ++k) {
            run.LblTim_Timer();
            if (run.text().Lbl().back().caption != decodeCp932(hugeLine(k)))
                QFAIL(qPrintable(QStringLiteral("tick %1 shows %2").arg(k).arg(run.text().Lbl().back().caption)));
        }
        QVERIFY(run.text().LblTim().enabled);
        run.LblTim_Timer();
        QVERIFY(!run.text().LblTim().enabled);
        QCOMPARE(run.text().Lbl().front().caption, decodeCp932(hugeLine(lines - 10)));
        QVERIFY(game.fatal.reports.isEmpty());
        run.Form_Unload();
        QCOMPARE(snapshot(folder.path()), before);
    }

    // A line of 100,000 characters loads whole, and the window paints with it in its rows.
    void longLine_data()
    {
        QTest::addColumn<QString>("line");
        QString latin, japanese;
        for (int i = 0; i < 100000; ++i) {
            latin += QChar(u'a' + i % 26);
            japanese += QStringLiteral("あいうえお漢字カナ")[i % 9];
        }
        QTest::newRow("Latin letters") << latin;
        QTest::newRow("Japanese") << japanese;
    }
    void longLine()
    {
        QFETCH(QString, line);
        GameFolder folder;
        folder.complete();
        folder.text(QStringLiteral("opn"), sjis(line) + "\r\nafter\r\n");
        const QStringList before = snapshot(folder.path());

        Window window(folder.path());
        window.startUp();
        Fom& fom = *window.fom;
        Run& run = window.run();
        fom.show();
        run.LblTim_Timer();
        run.LblTim_Timer();
        QCOMPARE(run.text().Lbl().back().caption, line);
        QCOMPARE(run.text().lblBak().back().caption, line);
        QCOMPARE(window.control<TextRow>("Lbl10")->text(), line);
        QCOMPARE(window.control<TextRow>("lblBak10")->text(), line);
        QVERIFY(!fom.grab().isNull());
        run.LblTim_Timer(); // the line moves up a row and is painted there
        QCOMPARE(run.text().Lbl()[9].caption, line);
        QCOMPARE(run.text().Lbl().back().caption, QStringLiteral("after"));
        QCOMPARE(window.control<TextRow>("Lbl9")->text(), line);
        QVERIFY(!fom.grab().isNull());
        QVERIFY(window.fatal.reports.isEmpty());
        run.Form_Unload();
        QCOMPARE(snapshot(folder.path()), before);
    }

    // Bytes that are not code page 932 show as U+FFFD, each malformed byte or pair as one, and
    // the text around them as it is.
    void invalidCp932_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        const QString r(QChar::ReplacementCharacter);
        QTest::newRow("undefined single bytes") << QByteArray("a\x80"
                                                              "b\xA0"
                                                              "c\xFD\xFE\xFF"
                                                              "d")
                                                << "a" + r + "b" + r + "c" + r + r + r + "d";
        QTest::newRow("lead byte at the end of the line") << QByteArray("ab\x82") << "ab" + r;
        QTest::newRow("lead byte before a blank") << QByteArray("\x82 x") << r + " x";
        QTest::newRow("lead byte before DEL") << QByteArray("\x88\x7F"
                                                            "z")
                                              << r + "\x7F" + "z";
        QTest::newRow("unassigned pair") << QByteArray("\x85\x40") << r;
        QTest::newRow("among good characters") << (sjis(QStringLiteral("夜の")) + "\x80" + sjis(QStringLiteral("歌")))
                                               << QStringLiteral("夜の") + r + QStringLiteral("歌");
    }
    void invalidCp932()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        GameFolder folder;
        folder.complete();
        folder.text(QStringLiteral("opn"), bytes + "\r\nnext\r\n");
        const QStringList before = snapshot(folder.path());

        Game game(folder.path());
        game.startUp();
        game.run.LblTim_Timer();
        game.run.LblTim_Timer();
        QCOMPARE(game.rows().last(), shown);
        game.run.LblTim_Timer(); // the line's end was found where it stands
        QCOMPARE(game.rows().last(), QStringLiteral("next"));
        QVERIFY(game.fatal.reports.isEmpty());
        game.run.Form_Unload();
        QCOMPARE(snapshot(folder.path()), before);
    }

    // Without music the game plays silent on the real device: nothing is reported, the music
    // timer stays on and restarts nothing, and the scenes play.
    void noMusic_data()
    {
        QTest::addColumn<Setup>("setup");
        auto bytes = [](const QByteArray& bytes) {
            return Setup([bytes](GameFolder& f) { writeFile(f.path() + QStringLiteral("/bgm.wav"), bytes); });
        };
        QTest::newRow("no bgm.wav") << Setup([](GameFolder&) {});
        QTest::newRow("empty") << bytes(QByteArray());
        QTest::newRow("text") << bytes("not a sound\r\n");
        QTest::newRow("RIFF header only") << bytes(QByteArray("RIFF\x24\x00\x00\x00WAVE", 12));
        QTest::newRow("a JPEG") << bytes(detailedJpeg());
        QTest::newRow("a pipe") << Setup([](GameFolder& f) {
            QVERIFY(::mkfifo(QFile::encodeName(f.path() + QStringLiteral("/BGM.WAV")).constData(), 0600) == 0);
        });
        QTest::newRow("a folder") << Setup(
            [](GameFolder& f) { QVERIFY(QDir(f.path()).mkdir(QStringLiteral("bgm.wav"))); });
        QTest::newRow("two names, neither exact") << Setup([](GameFolder& f) {
            writeFile(f.path() + QStringLiteral("/BGM.WAV"), pcmWav(8000, 1, 800));
            writeFile(f.path() + QStringLiteral("/Bgm.wav"), pcmWav(8000, 1, 800));
        });
    }
    void noMusic()
    {
        QFETCH(Setup, setup);
        GameFolder folder;
        folder.complete();
        setup(folder);
        const QStringList before = snapshot(folder.path());
        const Watchdog watchdog(QStringLiteral("the game with music it cannot play"));

        RealSoundGame game(folder.path());
        Run& run = game.run;
        run.dispatch([&] { run.Form_Load(); });
        run.dispatch([&] { run.Form_Activate(); });
        // Its tick is the sound device's notice of a stop: the run's own calls of it, as
        // notices would make them, ask and ask again and restart nothing.
        for (int tick = 0; tick < 5; ++tick)
            run.dispatch([&] { RunProbe::music(run).BgmTim_Timer(); });
        QVERIFY(run.music().BgmTim().enabled);
        SoundDevice::Mode mode = SoundDevice::Mode::Playing;
        QVERIFY(game.device->status(mode) != SoundDevice::Ok);
        QCOMPARE(mode, SoundDevice::Mode::Playing); // no answer: nothing is restarted
        for (int i = 0; i < 5 && run.text().LblTim().enabled; ++i)
            run.dispatch([&] { run.LblTim_Timer(); });
        QCOMPARE(captions(run.text().Lbl()).last(), QStringLiteral("opn 3"));
        QCOMPARE(game.fatal.reports, QStringList());
        QVERIFY(!run.isHalted());
        run.dispatch([&] { run.Form_Unload(); });
        QCOMPARE(game.fatal.reports, QStringList());
        QCOMPARE(snapshot(folder.path()), before);
    }
};

QTEST_MAIN(BadFoldersTest)
#include "test_bad_folders.moc"
