// The scene on screen following its files (olvenna --watch): a run with no window, its folder
// changed on disk, and the watcher's handlers called as the file system's notices would.
#include "screen/SceneWatcher.h"
#include "playing.h"
#include "presentation/TextFiles.h"
#include "support/GameFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QtTest>
#include <functional>
#include <sys/inotify.h>
#include <unistd.h>

using namespace olvenna;

using Change = std::function<void(GameFolder&)>;
Q_DECLARE_METATYPE(Change)

namespace {

// An editor's save: a new file written beside the old one, then renamed over it.
void saveByRename(GameFolder& folder, const QString& relative, const std::function<void(const QString&)>& write)
{
    const QString path = folder.path() + u'/' + relative;
    write(path + QStringLiteral(".new"));
    if (::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(), QFile::encodeName(path).constData())
        != 0)
        qFatal("cannot rename over %s", qPrintable(path));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QRgb colourShown(const Run& run) { return run.picture().E().pixel(run.picture().E().rect().center()); }

// A JPEG of one colour, as a file would hold it.
QByteArray jpegBytes(QColor colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

// A file written in two parts by one writer that keeps it open between them.
class SlowWriter {
public:
    explicit SlowWriter(const QString& path) : file_(path) { QVERIFY(file_.open(QIODevice::WriteOnly)); }
    void write(const QByteArray& bytes)
    {
        file_.write(bytes);
        file_.flush();
    }
    void close() { file_.close(); }

private:
    QFile file_;
};

} // namespace

class WatchTest : public QObject {
    Q_OBJECT

private slots:
    // What changes, where the run stands: the scene loads again at the same stage and in the
    // same mode, or not at all, or the change that broke a file is the fatal report.
    void followsTheSceneOnScreen_data()
    {
        QTest::addColumn<QString>("scene"); // where the run starts
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("reloads");
        QTest::addColumn<QString>("lastRow"); // what the scene shows at its end, after the change
        QTest::addColumn<QString>("fatal");

        QTest::newRow("text, after a battle")
            << "3_" << Change([](GameFolder& f) { f.text("3_", "changed 1\r\nchanged 2\r\n"); }) << true << "changed 2"
            << "";
        QTest::newRow("text of a battle scene: its first line read again")
            << "3" << Change([](GameFolder& f) { f.text("3", "2\r\nbattle, changed\r\n"); }) << true
            << "battle, changed"
            << "";
        QTest::newRow("text of the ending")
            << "end" << Change([](GameFolder& f) { f.text("end", "the end, changed\r\n"); }) << true
            << "the end, changed"
            << "";
        QTest::newRow("text saved by rename") << "opn" << Change([](GameFolder& f) {
            saveByRename(f, "txt/opn.txt", [](const QString& path) { writeFile(path, "renamed over\r\n"); });
        }) << true << "renamed over"
                                              << "";
        QTest::newRow("text now in capitals") << "opn" << Change([](GameFolder& f) {
            f.remove("txt/opn.txt");
            writeFile(f.path() + "/txt/OPN.TXT", "in capitals\r\n");
        }) << true << "in capitals"
                                              << "";
        QTest::newRow("picture saved by rename") << "2_" << Change([](GameFolder& f) {
            saveByRename(f, "img/2_.jpg", [](const QString& path) {
                QImage image(64, 48, QImage::Format_RGB32);
                image.fill(Qt::red);
                QVERIFY(image.save(path, "JPEG", 95));
            });
        }) << true << "2_ 3"
                                                 << "";
        QTest::newRow("music") << "opn" << Change([](GameFolder& f) {
            writeFile(f.path() + "/bgm.wav", pcmWav(11025, 1, 2000));
        }) << true << "opn 3"
                               << "";
        QTest::newRow("another scene's text")
            << "opn" << Change([](GameFolder& f) { f.text("0", "0\r\nnot on screen\r\n"); }) << false << "opn 3"
            << "";
        QTest::newRow("another scene's picture removed")
            << "opn" << Change([](GameFolder& f) { f.remove("img/0.jpg"); }) << false << "opn 3"
            << "";
        QTest::newRow("picture removed: the fatal report")
            << "opn" << Change([](GameFolder& f) { f.remove("img/opn.jpg"); }) << true << ""
            << "img/opn.jpg: cannot open the file (No such file or directory)";
        QTest::newRow("correct action out of range: the fatal report")
            << "4" << Change([](GameFolder& f) { f.text("4", "300\r\nbattle\r\n"); }) << true << ""
            << "txt/4.txt: line 1: overflow: the correct-action "
               "number 300 lies outside 0 to 255";
    }
    void followsTheSceneOnScreen()
    {
        QFETCH(QString, scene);
        QFETCH(Change, change);
        QFETCH(bool, reloads);
        QFETCH(QString, lastRow);
        QFETCH(QString, fatal);
        GameFolder folder;
        folder.complete();
        {
            QFile music(folder.path() + "/bgm.wav");
            QVERIFY(music.open(QIODevice::WriteOnly));
            music.write(pcmWav(8000, 1, 4000));
        }
        Game game(folder.path(), scene);
        SceneWatcher watcher(game.dir, game.run);
        game.startUp();
        const int16_t stage = game.run.stageNo();
        const uint8_t mode = game.run.sceneMode();
        const QString shown = game.run.scene();
        const QRgb colour = colourShown(game.run);
        game.scrollToEnd();
        const int pictures = game.view.pictures;
        const qsizetype opened = game.sound.commands.count("open bgm.wav");

        change(folder);
        watcher.changed();
        watcher.settle();

        if (!fatal.isEmpty()) {
            QCOMPARE(game.fatal.reports, QStringList{fatal});
            return;
        }
        QVERIFY2(game.fatal.reports.isEmpty(), qPrintable(game.fatal.reports.join(u'\n')));
        QCOMPARE(game.view.pictures > pictures, reloads);
        QCOMPARE(game.run.stageNo(), stage);
        QCOMPARE(game.run.sceneMode(), mode);
        QCOMPARE(game.run.scene(), shown);
        QCOMPARE(game.sound.commands.count("open bgm.wav") > opened, QTest::currentDataTag() == QLatin1String("music"));
        if (reloads) // from its first line again
            QVERIFY(game.run.text().LblTim().enabled);
        game.scrollToEnd();
        QCOMPARE(game.rows().last(), lastRow);
        if (QTest::currentDataTag() == QLatin1String("text of a battle scene: its first line read again"))
            QCOMPARE(game.run.battle().correctAction(), uint8_t(2));
        if (QTest::currentDataTag() == QLatin1String("picture saved by rename")) {
            QVERIFY(colourShown(game.run) != colour);
            QVERIFY(qRed(colourShown(game.run)) > 200 && qBlue(colourShown(game.run)) < 60);
        }
    }

    // Changes that leave every file as the game would load it (an editor's swap file, a file
    // written again with the same bytes by rename is still another file) load nothing; one
    // settling after another compares with what the first saw.
    void loadsOnlyWhatDiffers()
    {
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        SceneWatcher watcher(game.dir, game.run);
        game.startUp();
        const int pictures = game.view.pictures;
        writeFile(folder.path() + "/txt/.opn.txt.swp", "swap");
        watcher.changed();
        watcher.settle();
        QCOMPARE(game.view.pictures, pictures);

        folder.text("opn", "once\r\n");
        watcher.changed();
        watcher.settle();
        QVERIFY(game.view.pictures > pictures);
        const int reloaded = game.view.pictures;
        watcher.settle(); // a second notice of the same save
        QCOMPARE(game.view.pictures, reloaded);
    }

    // While the wait before a battle runs, the advance has left the scene: a change loads
    // nothing, and the stage the wait leads to stays.
    void notDuringTheWait()
    {
        GameFolder folder;
        folder.complete();
        Game game(folder.path(), "2_");
        SceneWatcher watcher(game.dir, game.run);
        game.startUp();
        game.run.dispatch([&] { game.run.BtlStrCom_Click(); });
        QVERIFY(game.run.battle().TaiTime().enabled);
        const int pictures = game.view.pictures;
        folder.text("2_", "changed during the wait\r\n");
        watcher.changed();
        watcher.settle();
        QCOMPARE(game.view.pictures, pictures);
        QCOMPARE(game.run.stageNo(), int16_t(3));
        QCOMPARE(game.run.sceneMode(), uint8_t(ModeWait));
    }

    // The folders and every file the game reads are watched, as the folder spells them; a file
    // removed is watched again once it is back.
    void watchesWhatTheGameReads()
    {
        GameFolder folder;
        folder.complete();
        QVERIFY(QDir(folder.path()).rename("img", "IMG"));
        Game game(folder.path());
        SceneWatcher watcher(game.dir, game.run);
        QStringList expected{"", "txt", "IMG"};
        for (const QString& scene : sceneNames())
            expected << "txt/" + scene + ".txt"
                     << "IMG/" + scene + ".jpg";
        QCOMPARE(watcher.watched(), expected);

        folder.remove("txt/5_.txt");
        watcher.changed();
        QVERIFY(!watcher.watched().contains("txt/5_.txt"));
        folder.text("5_", "back\r\n");
        watcher.changed();
        QVERIFY(watcher.watched().contains("txt/5_.txt"));
    }

    // Watched, a save that breaks a file is never fatal: the report stands where the player
    // reads it, the scene on screen stays as it was, and the save that mends the file plays
    // the scene from its start.
    void keepsGoingOnABrokenSave_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<Change>("breaks");
        QTest::addColumn<QString>("report"); // how the report starts
        QTest::addColumn<Change>("mends");
        QTest::addColumn<QString>("lastRow"); // at the end of the mended scene

        QTest::newRow("picture removed") << "opn" << Change([](GameFolder& f) { f.remove("img/opn.jpg"); })
                                         << "img/opn.jpg: cannot open the file (No such file or directory)"
                                         << Change([](GameFolder& f) { f.picture("opn", QSize(64, 48), Qt::red); })
                                         << "opn 3";
        QTest::newRow("picture cut short")
            << "2_" << Change([](GameFolder& f) { writeFile(f.path() + "/img/2_.jpg", jpegBytes(Qt::red).first(300)); })
            << "img/2_.jpg: " << Change([](GameFolder& f) { writeFile(f.path() + "/img/2_.jpg", jpegBytes(Qt::red)); })
            << "2_ 3";
        QTest::newRow("picture empty, as a writer leaves it at first")
            << "end" << Change([](GameFolder& f) { writeFile(f.path() + "/img/end.jpg", ""); }) << "img/end.jpg: "
            << Change([](GameFolder& f) { writeFile(f.path() + "/img/end.jpg", jpegBytes(Qt::red)); }) << "end 3";
        QTest::newRow("correct action out of range")
            << "4" << Change([](GameFolder& f) { f.text("4", "999\r\nbattle\r\n"); })
            << "txt/4.txt: line 1: overflow: the correct-action number 999 lies outside 0 to 255"
            << Change([](GameFolder& f) { f.text("4", "1\r\nmended\r\n"); }) << "mended";
        QTest::newRow("battle text empty")
            << "1" << Change([](GameFolder& f) { f.text("1", ""); })
            << "txt/1.txt: " << Change([](GameFolder& f) { f.text("1", "0\r\nmended\r\n"); }) << "mended";
        QTest::newRow("a line too long for the scroller, before the end marker") << "opn" << Change([](GameFolder& f) {
            f.text("opn", "first\r\n" + QByteArray(LineReader::MaxLineBytes + 1, 'x') + "\r\n*** end\r\n");
        }) << "txt/opn.txt: line 2: " << Change([](GameFolder& f) { f.text("opn", "first\r\nmended\r\n"); })
                                                                                 << "mended";
        QTest::newRow("text removed") << "0_" << Change([](GameFolder& f) { f.remove("txt/0_.txt"); })
                                      << "txt/0_.txt: cannot open the file (No such file or directory)"
                                      << Change([](GameFolder& f) { f.text("0_", "back\r\n"); }) << "back";
    }
    void keepsGoingOnABrokenSave()
    {
        QFETCH(QString, scene);
        QFETCH(Change, breaks);
        QFETCH(QString, report);
        QFETCH(Change, mends);
        QFETCH(QString, lastRow);
        GameFolder folder;
        folder.complete();
        Game game(folder.path(), scene);
        game.run.keepGoingOnFailure();
        SceneWatcher watcher(game.dir, game.run);
        game.startUp();
        game.scrollToEnd();
        const QStringList rows = game.rows();
        const QRgb colour = colourShown(game.run);
        const uint8_t mode = game.run.sceneMode();
        const int pictures = game.view.pictures;

        breaks(folder);
        watcher.changed();
        watcher.settle();
        QVERIFY2(game.fatal.reports.isEmpty(), qPrintable(game.fatal.reports.join(u'\n')));
        QVERIFY(!game.run.isHalted());
        QVERIFY2(game.run.loadReport().startsWith(report), qPrintable(game.run.loadReport()));
        QCOMPARE(game.view.pictures, pictures); // not even cleared
        QVERIFY(game.run.picture().PicPainted());
        QCOMPARE(colourShown(game.run), colour);
        QCOMPARE(game.rows(), rows);
        QCOMPARE(game.run.scene(), scene);
        QCOMPARE(game.run.sceneMode(), mode);
        QVERIFY(game.run.BtlStrCom().visible);

        mends(folder);
        watcher.changed();
        watcher.settle();
        QCOMPARE(game.run.loadReport(), QString());
        QVERIFY(game.view.pictures > pictures);
        QVERIFY(game.run.text().LblTim().enabled); // from its first line
        game.scrollToEnd();
        QCOMPARE(game.rows().last(), lastRow);
        QCOMPARE(game.run.sceneMode(), mode);
        QVERIFY(game.fatal.reports.isEmpty());
    }

    // The scene the advance leads to, broken: reported, and it is the one that loads once
    // mended, in the mode the advance gave it. Not watched, the same is fatal as ever.
    void keepsGoingIntoABrokenScene_data()
    {
        QTest::addColumn<bool>("watched");
        QTest::newRow("watched") << true;
        QTest::newRow("not watched: fatal") << false;
    }
    void keepsGoingIntoABrokenScene()
    {
        QFETCH(bool, watched);
        GameFolder folder;
        folder.complete();
        Game game(folder.path(), "2_");
        if (watched)
            game.run.keepGoingOnFailure();
        SceneWatcher watcher(game.dir, game.run);
        game.startUp();
        folder.text("3", "999\r\nbattle 3\r\n");
        playing::advance(game.run);
        playing::endWait(game.run, game.random);
        const QString report = "txt/3.txt: line 1: overflow: the correct-action number 999 lies outside 0 to 255";
        if (!watched) {
            QCOMPARE(game.fatal.reports, QStringList{report});
            return;
        }
        QVERIFY(game.fatal.reports.isEmpty());
        QCOMPARE(game.run.loadReport(), report);
        QCOMPARE(game.run.scene(), QString("3"));

        folder.text("3", "2\r\nbattle 3, mended\r\n");
        watcher.changed();
        watcher.settle();
        QCOMPARE(game.run.loadReport(), QString());
        QCOMPARE(game.run.sceneMode(), uint8_t(ModeBattle));
        QCOMPARE(game.run.battle().correctAction(), uint8_t(2));
        QVERIFY(game.run.BtlStrCom().visible);
        game.scrollToEnd();
        QCOMPARE(game.rows().last(), QString("battle 3, mended"));
    }

    // A file is compared once its writer is done: closed after writing or moved into place;
    // one written and never closed once it has stayed the same between two looks.
    void waitsForTheWriter_data()
    {
        QTest::addColumn<quint32>("done"); // the notice that ends the write; 0: none comes
        QTest::newRow("closed after writing") << quint32(IN_CLOSE_WRITE);
        QTest::newRow("moved into place") << quint32(IN_MOVED_TO);
        QTest::newRow("never closed: the same at two looks") << quint32(0);
    }
    void waitsForTheWriter()
    {
        QFETCH(quint32, done);
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        game.run.keepGoingOnFailure();
        SceneWatcher watcher(game.dir, game.run);
        game.startUp();
        const int pictures = game.view.pictures;

        const QByteArray whole = jpegBytes(Qt::red);
        SlowWriter writer(folder.path() + "/img/opn.jpg");
        writer.write(whole.first(200));
        watcher.noticed("img/opn.jpg", IN_MODIFY);
        watcher.settle();
        QCOMPARE(watcher.beingWritten(), QStringList{"img/opn.jpg"});
        QCOMPARE(game.view.pictures, pictures);
        QCOMPARE(game.run.loadReport(), QString());
        watcher.checkWriters(); // a first look
        writer.write(whole.mid(200, 200));
        watcher.noticed("img/opn.jpg", IN_MODIFY);
        watcher.checkWriters(); // it grew since: still being written
        watcher.settle();
        QCOMPARE(game.view.pictures, pictures);
        writer.write(whole.mid(400));
        if (done) {
            writer.close();
            watcher.noticed("img/opn.jpg", done);
            watcher.settle();
        } else {
            watcher.checkWriters();
            QCOMPARE(game.view.pictures, pictures);
            watcher.checkWriters();
        }
        QCOMPARE(watcher.beingWritten(), QStringList());
        QVERIFY(game.view.pictures > pictures);
        QCOMPARE(game.run.loadReport(), QString());
        QVERIFY(qRed(colourShown(game.run)) > 200);
        const int loaded = game.view.pictures;
        watcher.settle();
        watcher.checkWriters();
        QCOMPARE(game.view.pictures, loaded); // once
    }

    // The game folder removed and made again, or renamed away and back, is the game folder
    // still: the scene follows what its path holds.
    void followsTheFolder()
    {
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        game.run.keepGoingOnFailure();
        SceneWatcher watcher(game.dir, game.run);
        game.startUp();
        const int pictures = game.view.pictures;

        QVERIFY(QDir().rename(folder.path(), folder.path() + ".away"));
        watcher.changed();
        watcher.settle();
        QVERIFY(QDir().rename(folder.path() + ".away", folder.path()));
        watcher.changed();
        watcher.settle();
        QCOMPARE(game.view.pictures, pictures); // nothing in it changed
        QCOMPARE(game.run.loadReport(), QString());

        QVERIFY(QDir(folder.path()).removeRecursively());
        watcher.changed();
        watcher.settle();
        QVERIFY(game.run.loadReport().contains("No such file or directory"));
        QVERIFY(QDir().mkpath(folder.path() + "/txt") && QDir().mkpath(folder.path() + "/img"));
        folder.complete();
        folder.text("opn", "made again\r\n");
        watcher.changed();
        QVERIFY(watcher.watched().contains("txt/opn.txt"));
        watcher.settle();
        QCOMPARE(game.run.loadReport(), QString());
        game.scrollToEnd();
        QCOMPARE(game.rows().last(), QString("made again"));
        folder.text("opn", "and changed\r\n");
        watcher.changed();
        watcher.settle();
        game.scrollToEnd();
        QCOMPARE(game.rows().last(), QString("and changed"));
        QVERIFY(game.fatal.reports.isEmpty());
    }

    // What cannot be watched is told once, in the game's words, and Qt says nothing.
    void tellsOnceWhatItCannotWatch()
    {
        QTest::failOnWarning(QRegularExpression(".*"));
        GameFolder folder;
        folder.complete();
        folder.remove("txt/5.txt");
        QVERIFY(::symlink("5.txt", QFile::encodeName(folder.path() + "/txt/5.txt").constData()) == 0);
        Game game(folder.path());
        QStringList told;
        SceneWatcher watcher(game.dir, game.run, [&told](const QString& problem) { told << problem; });
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].startsWith("--watch: cannot watch txt/5.txt ("), qPrintable(told[0]));
        QVERIFY(!watcher.watched().contains("txt/5.txt"));
        folder.text("opn", "changed\r\n");
        watcher.changed();
        watcher.changed();
        QCOMPARE(told.size(), 1);
    }

    // The system's own notices reach the handlers: a save by a writer that pauses halfway is
    // loaded once, whole, after its close (waits bounded by a time-out).
    void followsTheSystemsNotices()
    {
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        game.run.keepGoingOnFailure();
        SceneWatcher watcher(game.dir, game.run);
        game.startUp();
        const int pictures = game.view.pictures;
        const QByteArray whole = jpegBytes(Qt::red);
        SlowWriter writer(folder.path() + "/img/opn.jpg");
        writer.write(whole.first(whole.size() / 2));
        QTRY_COMPARE_WITH_TIMEOUT(watcher.beingWritten(), QStringList{"img/opn.jpg"}, 5000);
        QTest::qWait(3 * SceneWatcher::SettleMs); // past the settling, the writer still busy
        QCOMPARE(game.view.pictures, pictures);
        writer.write(whole.mid(whole.size() / 2));
        writer.close();
        QTRY_VERIFY_WITH_TIMEOUT(game.view.pictures > pictures, 5000);
        QCOMPARE(game.view.pictures, pictures + 2); // cleared and painted: one load
        QCOMPARE(game.run.loadReport(), QString());
        QVERIFY(qRed(colourShown(game.run)) > 200);
    }

    // In the window, the report stands over the scene area while the file is broken.
    void showsTheReportInTheWindow()
    {
        GameFolder folder;
        folder.complete();
        Window window(folder.path());
        window.run().keepGoingOnFailure();
        SceneWatcher watcher(window.dir, window.run());
        window.startUp();
        folder.remove("img/opn.jpg");
        watcher.changed();
        watcher.settle();
        auto* bar = window.control<QLabel>("report");
        QVERIFY(!bar->isHidden());
        QVERIFY(bar->text().startsWith("img/opn.jpg: cannot open the file (No such file or directory)\n"));
        QVERIFY(bar->geometry().width() == bar->parentWidget()->width() && bar->height() > 0);
        QVERIFY(window.fatal.reports.isEmpty());
        folder.picture("opn");
        watcher.changed();
        watcher.settle();
        QVERIFY(bar->isHidden());
    }
};

QTEST_MAIN(WatchTest)
#include "test_watch.moc"
