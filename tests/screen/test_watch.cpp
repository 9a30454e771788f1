// The scene on screen following its files (olvenna --watch): a run with no window, its folder
// changed on disk, and the watcher's handlers called as the file system's notices would.
#include "screen/SceneWatcher.h"
#include "support/GameFolder.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <functional>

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
};

QTEST_MAIN(WatchTest)
#include "test_watch.moc"
