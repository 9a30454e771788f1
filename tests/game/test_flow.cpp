// Start-up, the reset, the advance button, the shutdown, and the loader's recovery and
// fatal failures, on runs of small game folders; the activation after showing on the window.
#include "support/GameFolder.h"
#include "support/phases.h"

#include <QDir>
#include <QtTest>
#include <functional>

using namespace olvenna;

namespace {

// A recording view that also calls `cleared` whenever the scene area is cleared for a
// picture: the start of each of the loader's tries, where a test can mend the folder.
class MendingView final : public View {
public:
    explicit MendingView(FatalRecorder& fatal) : recorded(fatal) {}
    RecordingView recorded;
    std::function<void()> cleared;
    const Run* run = nullptr;

    void rowsChanged() override { recorded.rowsChanged(); }
    void pictureChanged() override
    {
        recorded.pictureChanged();
        if (cleared && run && !run->PicPainted)
            cleared();
    }
    void gaugesChanged() override { recorded.gaugesChanged(); }
    void buttonsChanged() override { recorded.buttonsChanged(); }
    void timersChanged() override { recorded.timersChanged(); }
    void popupSpeedMenu() override { recorded.popupSpeedMenu(); }
    void layOut() override { recorded.layOut(); }
    QSize sceneArea() const override { return recorded.sceneArea(); }
    void fatal(const QString& message) override { recorded.fatal(message); }
};

} // namespace

class FlowTest : public QObject {
    Q_OBJECT

private slots:
    void startUp()
    {
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        Run& run = game.run;
        run.dispatch([&] { run.Form_Load(); });
        // Relative to the game folder's handle: its path is in none of them.
        QCOMPARE(run.appDir, QString());
        QCOMPARE(run.txtDir, QStringLiteral("txt/"));
        QCOMPARE(run.imgDir, QStringLiteral("img/"));
        QCOMPARE(run.bgm.bgmEnabled, int16_t(-1));
        QCOMPARE(run.Lbl.size(), size_t(11));
        QCOMPARE(run.lblBak.size(), size_t(11));
        for (int i = 0; i < 11; ++i)
            QVERIFY(run.Lbl[size_t(i)].visible && run.lblBak[size_t(i)].visible);
        QCOMPARE(run.LblTim.interval, 1000);
        QVERIFY(!run.LblTim.enabled);
        QCOMPARE(game.view.layouts, 1);
        QCOMPARE(game.sound.commands.first(), QByteArray("close MIDI notify"));
        QCOMPARE(game.sound.commands.at(1), QByteArray("open \"bgm.wav\" alias MIDI"));
        QCOMPARE(game.sound.commands.at(2), QByteArray("play MIDI notify"));

        run.dispatch([&] { run.Form_Activate(); });
        QCOMPARE(run.stageNo, int16_t(-1));
        QCOMPARE(run.gauge[0], int16_t(600));
        QCOMPARE(run.sceneMode, uint8_t(ModeWait));
        QVERIFY(run.LblTim.ticking());
        QVERIFY(run.BtlStrCom.visible);
        QVERIFY(!run.Strtes[0].visible && !run.StrtesBak[1].visible);
        QCOMPARE(run.files.openCount(), 1);
        QVERIFY(game.fatal.reports.isEmpty());
    }

    // The reset runs once, after the window is first shown, with no window manager to say
    // it became active; showing it again does not reset the game.
    void activateOnceAfterShow()
    {
        GameFolder folder;
        folder.complete();
        Window window(folder.path());
        window.fom->start();
        QTRY_COMPARE(window.run().files.openCount(), 1);
        window.run().stageNo = 3;
        window.fom->hide();
        window.fom->show();
        window.fom->activateWindow();
        QCoreApplication::processEvents();
        QCOMPARE(window.run().stageNo, int16_t(3));
    }

    void advance_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("stageNo");
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<bool>("battling");
        QTest::newRow("wait") << int(ModeWait) << 0 << true << false;
        QTest::newRow("battle") << int(ModeBattle) << -1 << false << true;
        QTest::newRow("restart") << int(ModeRestart) << -1 << false << false;
        QTest::newRow("other value") << 7 << -1 << false << false;
    }
    void advance()
    {
        QFETCH(int, mode);
        QFETCH(int, stageNo);
        QFETCH(bool, waiting);
        QFETCH(bool, battling);
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        game.startUp();
        Run& run = game.run;
        run.sceneMode = uint8_t(mode);
        run.LblTim_Timer(); // the text is still scrolling
        run.BtlStrCom_Click();
        for (size_t i = 0; i < 11; ++i) // a restart shows the opening's rows again
            QCOMPARE(run.Lbl[i].visible && run.lblBak[i].visible, mode == ModeRestart);
        QCOMPARE(run.stageNo, int16_t(stageNo));
        QCOMPARE(run.TaiTime.enabled, waiting);
        QCOMPARE(run.BtlTime.enabled, battling);
        QCOMPARE(run.Com[0].visible, battling);
        // The advance leaves the text timer and the file alone; a restart loads the opening anew.
        QVERIFY(run.LblTim.enabled);
        QCOMPARE(run.files.openCount(), 1);
        QCOMPARE(run.BtlStrCom.visible, mode == ModeRestart);
    }

    void shutdown()
    {
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        game.startUp();
        game.sound.commands.clear();
        game.run.Form_Unload();
        QCOMPARE(game.run.files.openCount(), 0);
        QCOMPARE(game.sound.commands, QList<QByteArray>{"close MIDI notify"});

        Game never(folder.path()); // no file was ever opened: the music is still closed
        never.run.Form_Unload();
        QCOMPARE(never.sound.commands, QList<QByteArray>{"close MIDI notify"});
    }

    void ending()
    {
        GameFolder folder;
        folder.complete();
        folder.text(QStringLiteral("end"), "ending line\r\n");
        Game game(folder.path());
        game.startUp();
        game.run.LoadScene(int16_t(6), ModeBattle);
        QCOMPARE(game.run.sceneMode, uint8_t(ModeRestart));
        game.run.LblTim_Timer();
        game.run.LblTim_Timer();
        QCOMPARE(game.rows().last(), QStringLiteral("ending line")); // no line was taken as a number
    }

    void loadTwice()
    {
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        game.startUp();
        for (int i = 0; i < 2; ++i) {
            game.run.LoadScene(QStringLiteral("1_"), ModeWait);
            QCOMPARE(game.scrollToEnd(), 5);
            QCOMPARE(game.rows().last(), QStringLiteral("1_ 3"));
            QCOMPARE(game.run.files.openCount(), 1);
        }
        QVERIFY(game.fatal.reports.isEmpty());
    }

    // A letter case made on Windows plays.
    void otherLetterCase()
    {
        GameFolder folder;
        folder.complete();
        QVERIFY(QDir(folder.path()).rename(QStringLiteral("img"), QStringLiteral("IMG")));
        QVERIFY(QFile::rename(folder.path() + "/IMG/opn.jpg", folder.path() + "/IMG/OPN.JPG"));
        QVERIFY(QFile::rename(folder.path() + "/txt/opn.txt", folder.path() + "/txt/Opn.TXT"));
        Game game(folder.path());
        game.startUp();
        QVERIFY2(game.fatal.reports.isEmpty(), qPrintable(game.fatal.reports.join(u'\n')));
        game.scrollToEnd();
        QCOMPARE(game.rows().last(), QStringLiteral("opn 3"));
    }

    // Each of these fails on both passes of the loader: exactly one fatal report, naming the
    // file, with every timer stopped; and nothing runs after it.
    void fatalLoad_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("remove");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("named");
        QTest::newRow("missing picture") << "opn"
                                         << "img/opn.jpg" << QByteArray() << "img/opn.jpg";
        QTest::newRow("missing text") << "opn"
                                      << "txt/opn.txt" << QByteArray() << "txt/opn.txt";
        QTest::newRow("corrupt picture") << "opn" << QString() << QByteArray() << "img/opn.jpg";
        QTest::newRow("empty battle file") << "0" << QString() << QByteArray("") << "txt/0.txt";
        QTest::newRow("number out of range") << "0" << QString() << QByteArray("255.5\r\nx") << "txt/0.txt";
        QTest::newRow("missing text folder") << "opn"
                                             << "txt" << QByteArray() << "txt/opn.txt";
    }
    void fatalLoad()
    {
        QFETCH(QString, scene);
        QFETCH(QString, remove);
        QFETCH(QByteArray, text);
        QFETCH(QString, named);
        GameFolder folder;
        folder.complete();
        if (remove == QLatin1String("txt"))
            QDir(folder.path() + "/txt").removeRecursively();
        else if (!remove.isEmpty())
            folder.remove(remove);
        else if (scene == QLatin1String("opn")) {
            QFile corrupt(folder.path() + "/img/opn.jpg");
            QVERIFY(corrupt.open(QIODevice::WriteOnly));
            corrupt.write("not a picture");
        } else {
            folder.text(scene, text);
        }
        Game game(folder.path());
        Run& run = game.run;
        game.startUp();
        if (scene != QLatin1String("opn")) {
            QVERIFY(game.fatal.reports.isEmpty());
            run.BtlStrCom_Click(); // the wait for stage 0
            game.random.script({0.0f});
            run.dispatch([&] { run.TaiTime_Timer(); });
        }
        QCOMPARE(game.fatal.reports.size(), 1);
        QVERIFY2(game.fatal.reports[0].startsWith(named + QStringLiteral(": ")), qPrintable(game.fatal.reports[0]));
        QVERIFY(run.isHalted());
        // Disabled, not only still: the music timer never ticks on a clock, but a stop notice
        // would run it while it is enabled.
        for (const TimerState* timer : {&run.BgmTim, &run.LblTim, &run.TaiTime, &run.BtlTime})
            QVERIFY(!timer->enabled);
        run.dispatch([&] { run.Form_Activate(); });
        QCOMPARE(game.fatal.reports.size(), 1);
    }

    // A run started at a scene stands as a run that reached it in play: the stage its name
    // implies, both gauges full, the loader's mode for the name; and its advance button leads
    // on to the scene that follows it in play.
    void startAt_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<int>("stageNo");
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("next");
        QTest::newRow("opn") << "opn" << -1 << int(Phase::Opening) << "0";
        for (int stage = 0; stage < 6; ++stage) {
            const QString battle = QString::number(stage);
            const QString victory = battle + u'_';
            QTest::newRow(qPrintable(battle)) << battle << stage << int(Phase::BattleScene) << victory;
            QTest::newRow(qPrintable(victory)) << victory << stage << int(Phase::Victory)
                                               << (stage == 5 ? QStringLiteral("end") : QString::number(stage + 1));
        }
        QTest::newRow("badend") << "badend" << 0 << int(Phase::BadEnding) << "opn";
        QTest::newRow("end") << "end" << 6 << int(Phase::Ending) << "opn";
    }
    void startAt()
    {
        QFETCH(QString, scene);
        QFETCH(int, stageNo);
        QFETCH(int, phase);
        QFETCH(QString, next);
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        Run& run = game.run;
        run.dispatch([&] { run.Form_Load(); });
        run.gauge = {-20, -30, 0}; // what a lost battle leaves
        run.dispatch([&] { run.StartAt(scene); });
        QVERIFY2(game.fatal.reports.isEmpty(), qPrintable(game.fatal.reports.join(u'\n')));
        QCOMPARE(openScene(run), scene);
        QCOMPARE(run.stageNo, int16_t(stageNo));
        QCOMPARE(run.gauge[0], int16_t(600));
        QCOMPARE(run.gauge[1], int16_t(600));
        const QString mismatch = phaseMismatch(run, Phase(phase));
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

        run.dispatch([&] { run.BtlStrCom_Click(); });
        switch (Phase(phase)) {
        case Phase::Opening:
        case Phase::Victory:
            QCOMPARE(run.stageNo, int16_t(stageNo + 1));
            QVERIFY(phaseMismatch(run, Phase::Waiting).isEmpty());
            game.random.script({0.0f});
            run.dispatch([&] { run.TaiTime_Timer(); });
            break;
        case Phase::BattleScene:
            QVERIFY(phaseMismatch(run, Phase::Battle).isEmpty());
            run.dispatch([&] { run.ChangeGauge(-600, 1, false); }); // the battle is won
            break;
        default:
            QCOMPARE(run.stageNo, int16_t(-1));
            break;
        }
        QVERIFY2(game.fatal.reports.isEmpty(), qPrintable(game.fatal.reports.join(u'\n')));
        QCOMPARE(openScene(run), next);
    }

    // Without a scene to start at, the first activation is the reset; with one,
    // the run starts there.
    void activateStartsAtScene_data()
    {
        QTest::addColumn<QString>("startScene");
        QTest::addColumn<QString>("opened");
        QTest::newRow("none") << QString() << "opn";
        QTest::newRow("3") << "3"
                           << "3";
    }
    void activateStartsAtScene()
    {
        QFETCH(QString, startScene);
        QFETCH(QString, opened);
        GameFolder folder;
        folder.complete();
        Game game(folder.path(), startScene);
        game.startUp();
        QVERIFY(game.fatal.reports.isEmpty());
        QCOMPARE(openScene(game.run), opened);
    }

    // The first try of a load fails on a fault that is mended before the second (the one
    // recovery point): the second try shows the scene, under the file number the first try
    // had, and the file the first try opened is closed.
    void recoveryLoadsAgain_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("firstText"); // the scene's text at the first try; null: as made
        QTest::addColumn<bool>("pictureMissing");  // the scene's picture is missing at the first try
        QTest::addColumn<int>("opened");           // files the load opened in all
        QTest::newRow("picture missing") << "2_" << int(ModeWait) << QByteArray() << true << 1;
        QTest::newRow("action out of range") << "3" << int(ModeBattle) << QByteArray("300\r\nx\r\n") << false << 2;
        QTest::newRow("empty battle file") << "3" << int(ModeBattle) << QByteArray("") << false << 2;
    }
    void recoveryLoadsAgain()
    {
        QFETCH(QString, scene);
        QFETCH(int, mode);
        QFETCH(QByteArray, firstText);
        QFETCH(bool, pictureMissing);
        QFETCH(int, opened);
        GameFolder folder;
        folder.complete(3, "1");
        ScriptedRandom random;
        RecordingSound sound;
        FatalRecorder fatal;
        MendingView view(fatal);
        const GameDir dir = GameDir::open(QFile::encodeName(folder.path()));
        Run run(RunSeams{dir, random, sound}, view);
        view.run = &run;
        run.dispatch([&] { run.Form_Load(); });
        run.dispatch([&] { run.Form_Activate(); });
        QVERIFY(fatal.reports.isEmpty());
        QCOMPARE(run.fileNo, 1);

        if (pictureMissing)
            folder.remove(QStringLiteral("img/") + scene + QStringLiteral(".jpg"));
        const QByteArray lastLine = (scene + QStringLiteral(" 3")).toLatin1();
        const QByteArray goodText = mode == ModeBattle ? "1\r\n" + scene.toLatin1() + " 1\r\n" + lastLine + "\r\n"
                                                       : scene.toLatin1() + " 1\r\n" + lastLine + "\r\n";
        if (!firstText.isNull())
            folder.text(scene, firstText);
        int tries = 0;
        view.cleared = [&] {
            if (++tries == 2) { // the second try: the fault is mended
                folder.picture(scene);
                folder.text(scene, goodText);
            }
        };
        const int before = run.files.openings();
        run.dispatch([&] { run.LoadScene(scene, uint8_t(mode)); });
        view.cleared = nullptr;
        QCOMPARE(tries, 2);
        QVERIFY2(fatal.reports.isEmpty(), qPrintable(fatal.reports.join(u'\n')));
        QCOMPARE(run.files.openings() - before, opened);
        QCOMPARE(run.files.openCount(), 1);
        QCOMPARE(run.fileNo, 1);
        QCOMPARE(openScene(run), scene);
        QVERIFY(run.PicPainted && !run.E.isNull());
        QCOMPARE(run.sceneMode, uint8_t(mode));
        if (mode == ModeBattle)
            QCOMPARE(run.correctAction, uint8_t(1));
        QVERIFY(run.LblTim.enabled && run.BtlStrCom.visible);
        int ticks = 0;
        while (run.LblTim.enabled && ticks++ < 100)
            run.dispatch([&] { run.LblTim_Timer(); });
        QCOMPARE(captions(run.Lbl).last(), QString::fromLatin1(lastLine));
        QVERIFY(fatal.reports.isEmpty());
    }
};

QTEST_MAIN(FlowTest)
#include "test_flow.moc"
