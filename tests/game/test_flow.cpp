// Start-up, the reset, the advance button, the shutdown, and the loader's recovery and
// fatal failures, on runs of small game folders; the activation after showing on the window.
#include "support/RunProbe.h"
#include "support/GameFolder.h"
#include "support/fakes.h"
#include "battle/Battle.h"
#include "battle/gauges.h"
#include "presentation/speed.h"
#include "support/phases.h"
#include "base/Places.h"

#include <QDir>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace olvenna;

namespace {

// What stands when the view is told of `kind`: what the loader's steps change.
QString stateAt(const Run& run, const QString& kind)
{
    const int open = run.text().files().openCount();
    if (kind == QLatin1String("buttons")) {
        bool actions = false;
        for (const Control& action : run.battle().Com())
            actions = actions || action.visible;
        return QStringLiteral("buttons: Com %1, BtlStrCom %2, %3 open")
            .arg(actions ? "shown" : "hidden", run.BtlStrCom().visible ? "shown" : "hidden")
            .arg(open);
    }
    if (kind == QLatin1String("picture"))
        return QStringLiteral("picture: %1, %2 open").arg(run.picture().PicPainted() ? "painted" : "cleared").arg(open);
    if (kind == QLatin1String("rows")) {
        bool blank = true;
        for (size_t i = 0; i < run.text().Lbl().size(); ++i)
            blank = blank && run.text().Lbl()[i].caption.isEmpty() && run.text().Lbl()[i].visible
                && run.text().lblBak()[i].caption.isEmpty() && run.text().lblBak()[i].visible;
        return QStringLiteral("rows: %1, %2 open, mode %3, action %4")
            .arg(blank ? "blank" : "not blank")
            .arg(open)
            .arg(run.sceneMode())
            .arg(run.battle().correctAction());
    }
    if (kind == QLatin1String("timers"))
        return QStringLiteral("timers: LblTim %1").arg(run.text().LblTim().enabled ? "on" : "off");
    return kind;
}

// Plays from the opening into the battle of stage 0 and loses it to the largest attacks.
void loseFirstBattle(Game& game)
{
    Run& run = game.run;
    run.dispatch([&] { run.BtlStrCom_Click(); });
    game.random.script({0.0f});
    run.dispatch([&] { run.TaiTime_Timer(); });
    run.dispatch([&] { run.BtlStrCom_Click(); });
    game.random.script({0.0f, 0.0f}); // the correct action first: the opponent's gauge down by 50
    run.dispatch([&] { run.Com_Click(0); });
    game.random.otherwise = LargestDraw;
    while (run.battle().BtlTime().enabled)
        run.dispatch([&] { run.BtlTime_Timer(); });
    game.random.otherwise = 0.5f;
}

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
        QCOMPARE(run.music().bgmFlag(), SharedProcedures::FlagTrue);
        QCOMPARE(run.text().Lbl().size(), size_t(places::RowCount));
        QCOMPARE(run.text().lblBak().size(), size_t(places::RowCount));
        for (size_t i = 0; i < size_t(places::RowCount); ++i)
            QVERIFY(run.text().Lbl()[i].visible && run.text().lblBak()[i].visible);
        // The game starts at "普", a line a second.
        QCOMPARE(QString::fromUtf16(TextSpeeds[size_t(startSpeed())].label), QStringLiteral("普"));
        QCOMPARE(run.text().LblTim().interval, 1000);
        QVERIFY(!run.text().LblTim().enabled);
        QCOMPARE(game.view.layouts, 1);
        // The music is named relative to the game folder: its path is in no command.
        QCOMPARE(game.sound.commands, (QList<QByteArray>{"close", "open bgm.wav", "play"}));

        run.dispatch([&] { run.Form_Activate(); });
        QCOMPARE(run.stageNo(), int16_t(-1));
        QCOMPARE(run.battle().gauge()[0], FullGauge);
        QCOMPARE(run.sceneMode(), uint8_t(ModeWait));
        QVERIFY(run.text().LblTim().ticking());
        QVERIFY(run.BtlStrCom().visible);
        QVERIFY(!run.battle().Strtes()[0].visible && !run.battle().StrtesBak()[1].visible);
        QCOMPARE(run.text().files().openCount(), 1);
        // Relative to the game folder's handle, as every file the game opens.
        QCOMPARE(run.text().scenarioPath(), QStringLiteral("txt/opn.txt"));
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
        QTRY_COMPARE(window.run().text().files().openCount(), 1);
        window.run().BtlStrCom_Click(); // on to the wait for stage 0
        window.fom->hide();
        window.fom->show();
        window.fom->activateWindow();
        QCoreApplication::processEvents();
        QCOMPARE(window.run().stageNo(), int16_t(0));
        QVERIFY(window.run().battle().TaiTime().enabled);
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
        // A scene of each mode; "end" is what the ending rule turns into a restart.
        const QString scene = mode == ModeBattle ? QStringLiteral("0")
            : mode == ModeRestart                ? QStringLiteral("end")
                                                 : QStringLiteral("opn");
        run.LoadScene(scene, uint8_t(mode));
        QCOMPARE(run.sceneMode(), uint8_t(mode));
        run.LblTim_Timer(); // the text is still scrolling
        run.BtlStrCom_Click();
        for (size_t i = 0; i < size_t(places::RowCount); ++i) // a restart shows the opening's rows again
            QCOMPARE(run.text().Lbl()[i].visible && run.text().lblBak()[i].visible, mode == ModeRestart);
        QCOMPARE(run.stageNo(), int16_t(stageNo));
        QCOMPARE(run.battle().TaiTime().enabled, waiting);
        QCOMPARE(run.battle().BtlTime().enabled, battling);
        QCOMPARE(run.battle().Com()[0].visible, battling);
        // The advance leaves the text timer and the file alone; a restart loads the opening anew.
        QVERIFY(run.text().LblTim().enabled);
        QCOMPARE(run.text().files().openCount(), 1);
        QCOMPARE(openScene(run), mode == ModeRestart ? QStringLiteral("opn") : scene);
        QCOMPARE(run.BtlStrCom().visible, mode == ModeRestart);
    }

    // The loader's steps in order, as the view is told of them, with what stands at each: the
    // action buttons hidden first, the previous file closed before the picture is shown, the
    // picture before the text file opens, the rows cleared once it is open and its first line
    // read, the text timer and the advance button last. A text timer that still runs is left
    // to run on its own pace: it is not started again.
    void loadSteps_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("scene");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("steps");
        const QString picture = QStringLiteral("picture: cleared, 0 open");
        const QString painted = QStringLiteral("picture: painted, 0 open");
        const QString shown = QStringLiteral("buttons: Com hidden, BtlStrCom shown, 1 open");
        QTest::newRow("victory, from a battle whose text runs")
            << "battle"
            << "0_" << int(ModeWait)
            << QStringList{"buttons: Com hidden, BtlStrCom hidden, 1 open", picture, painted,
                   "rows: blank, 1 open, mode 0, action 0", shown};
        QTest::newRow("battle scene, after the text ended")
            << "text ended"
            << "1" << int(ModeBattle)
            << QStringList{
                   shown, picture, painted, "rows: blank, 1 open, mode 1, action 1", "timers: LblTim on", shown};
        QTest::newRow("the ending rule, while the text runs")
            << "text running"
            << "6" << int(ModeBattle)
            << QStringList{shown, picture, painted, "rows: blank, 1 open, mode 2, action 0", shown};
    }
    void loadSteps()
    {
        QFETCH(QString, from);
        QFETCH(QString, scene);
        QFETCH(int, mode);
        QFETCH(QStringList, steps);
        GameFolder folder;
        folder.complete(3, "0");
        folder.text(QStringLiteral("1"), "1\r\nbattle 1\r\n");
        Game game(folder.path());
        Run& run = game.run;
        game.startUp();
        if (from == QLatin1String("battle")) {
            run.BtlStrCom_Click();
            game.random.script({0.0f});
            run.TaiTime_Timer();
            run.BtlStrCom_Click();
            QVERIFY(run.battle().Com()[0].visible && run.text().LblTim().enabled);
        } else if (from == QLatin1String("text ended")) {
            game.scrollToEnd();
            QVERIFY(!run.text().LblTim().enabled);
        } else {
            run.LblTim_Timer();
        }
        const int interval = run.text().LblTim().interval;
        QStringList seen;
        game.view.noticed = [&](const QString& kind) { seen << stateAt(run, kind); };
        run.dispatch([&] { run.LoadScene(scene, uint8_t(mode)); });
        game.view.noticed = nullptr;
        QVERIFY2(game.fatal.reports.isEmpty(), qPrintable(game.fatal.reports.join(u'\n')));
        QCOMPARE(seen, steps);
        QVERIFY(run.text().LblTim().enabled);
        QCOMPARE(run.text().LblTim().interval, interval);
    }

    void shutdown()
    {
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        game.startUp();
        game.sound.commands.clear();
        game.run.Form_Unload();
        QCOMPARE(game.run.text().files().openCount(), 0);
        QCOMPARE(game.sound.commands, QList<QByteArray>{"close"});

        Game never(folder.path()); // no file was ever opened: the music is still closed
        never.run.Form_Unload();
        QCOMPARE(never.sound.commands, QList<QByteArray>{"close"});
    }

    void ending()
    {
        GameFolder folder;
        folder.complete();
        folder.text(QStringLiteral("end"), "ending line\r\n");
        Game game(folder.path());
        game.startUp();
        game.run.LoadScene(int16_t(6), ModeBattle);
        QCOMPARE(game.run.sceneMode(), uint8_t(ModeRestart));
        QCOMPARE(game.run.scene(), QStringLiteral("end"));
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
            QCOMPARE(game.run.text().files().openCount(), 1);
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
        for (const TimerState* timer :
            {&run.music().BgmTim(), &run.text().LblTim(), &run.battle().TaiTime(), &run.battle().BtlTime()})
            QVERIFY(!timer->enabled);
        run.dispatch([&] { run.Form_Activate(); });
        QCOMPARE(game.fatal.reports.size(), 1);
    }

    // A fatal failure while the battle's timers run, met by the hidden text that goes on
    // scrolling behind 押 (a line over 1 MiB): during the wait before a battle and during a
    // battle's round. Every timer of the rules is disabled and every real timer of the window
    // stopped behind the one report.
    void fatalWhileTimersRun_data()
    {
        QTest::addColumn<QString>("scene");   // the scene whose text holds the long line
        QTest::addColumn<QString>("running"); // the battle's timer that runs when it is reached
        QTest::newRow("during the wait") << "opn"
                                         << "TaiTime";
        QTest::newRow("during a battle round") << "0"
                                               << "BtlTime";
    }
    void fatalWhileTimersRun()
    {
        QFETCH(QString, scene);
        QFETCH(QString, running);
        GameFolder folder;
        folder.complete();
        const QByteArray longLine(LineReader::MaxLineBytes + 1, 'x');
        folder.text(scene,
            (scene == QLatin1String("0") ? "1\r\n" : "") + QByteArray("one\r\ntwo\r\n") + longLine + "\r\n*** end\r\n");
        Window window(folder.path());
        window.startUp();
        Run& run = window.run();
        run.dispatch([&] { run.BtlStrCom_Click(); }); // the wait, with the opening's text still scrolling
        if (scene == QLatin1String("0")) {
            window.random.script({0.0f});
            run.dispatch([&] { run.TaiTime_Timer(); });
            run.dispatch([&] { run.BtlStrCom_Click(); }); // the round, its text still scrolling
        }
        QVERIFY2(window.fatal.reports.isEmpty(), qPrintable(window.fatal.reports.join(u'\n')));
        QVERIFY(window.control<QTimer>(running)->isActive());
        for (int tick = 0; tick < 10 && !run.isHalted(); ++tick)
            run.dispatch([&] { run.LblTim_Timer(); });
        QCOMPARE(window.fatal.reports.size(), 1);
        QVERIFY2(window.fatal.reports[0].contains(QLatin1String("line too long")), qPrintable(window.fatal.reports[0]));
        for (const TimerState* timer :
            {&run.music().BgmTim(), &run.text().LblTim(), &run.battle().TaiTime(), &run.battle().BtlTime()})
            QVERIFY(!timer->enabled);
        for (const char* name : {"LblTim", "TaiTime", "BtlTime"})
            QVERIFY2(!window.control<QTimer>(QLatin1String(name))->isActive(), name);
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
        game.startUp();
        loseFirstBattle(game); // both gauges drained, as a lost battle leaves them
        QVERIFY(run.battle().gauge()[0] <= 0 && run.battle().gauge()[1] < FullGauge);
        run.dispatch([&] { run.StartAt(scene); });
        QVERIFY2(game.fatal.reports.isEmpty(), qPrintable(game.fatal.reports.join(u'\n')));
        QCOMPARE(openScene(run), scene);
        QCOMPARE(run.stageNo(), int16_t(stageNo));
        QCOMPARE(run.battle().gauge()[0], FullGauge);
        QCOMPARE(run.battle().gauge()[1], FullGauge);
        const QString mismatch = phaseMismatch(run, Phase(phase));
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

        run.dispatch([&] { run.BtlStrCom_Click(); });
        switch (Phase(phase)) {
        case Phase::Opening:
        case Phase::Victory:
            QCOMPARE(run.stageNo(), int16_t(stageNo + 1));
            QVERIFY(phaseMismatch(run, Phase::Waiting).isEmpty());
            game.random.script({0.0f});
            run.dispatch([&] { run.TaiTime_Timer(); });
            break;
        case Phase::BattleScene:
            QVERIFY(phaseMismatch(run, Phase::Battle).isEmpty());
            run.dispatch([&] { RunProbe::battle(run).ChangeGauge(-FullGauge, 1, false); }); // the battle is won
            break;
        default:
            QCOMPARE(run.stageNo(), int16_t(-1));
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
        Game game(folder.path());
        Run& run = game.run;
        const FatalRecorder& fatal = game.fatal;
        game.startUp();
        QVERIFY(fatal.reports.isEmpty());
        QCOMPARE(run.text().fileNo(), 1);

        if (pictureMissing)
            folder.remove(QStringLiteral("img/") + scene + QStringLiteral(".jpg"));
        const QByteArray lastLine = (scene + QStringLiteral(" 3")).toLatin1();
        const QByteArray goodText = mode == ModeBattle ? "1\r\n" + scene.toLatin1() + " 1\r\n" + lastLine + "\r\n"
                                                       : scene.toLatin1() + " 1\r\n" + lastLine + "\r\n";
        if (!firstText.isNull())
            folder.text(scene, firstText);
        // Each try of the loader begins by clearing the scene area; before the second, the
        // fault is mended.
        int tries = 0;
        game.view.noticed = [&](const QString& kind) {
            if (kind == QLatin1String("picture") && !run.picture().PicPainted() && ++tries == 2) {
                folder.picture(scene);
                folder.text(scene, goodText);
            }
        };
        const int before = run.text().files().openings();
        run.dispatch([&] { run.LoadScene(scene, uint8_t(mode)); });
        game.view.noticed = nullptr;
        QCOMPARE(tries, 2);
        QVERIFY2(fatal.reports.isEmpty(), qPrintable(fatal.reports.join(u'\n')));
        QCOMPARE(run.text().files().openings() - before, opened);
        QCOMPARE(run.text().files().openCount(), 1);
        QCOMPARE(run.text().fileNo(), 1);
        QCOMPARE(openScene(run), scene);
        QVERIFY(run.picture().PicPainted() && !run.picture().E().isNull());
        QCOMPARE(run.sceneMode(), uint8_t(mode));
        if (mode == ModeBattle)
            QCOMPARE(run.battle().correctAction(), uint8_t(1));
        QVERIFY(run.text().LblTim().enabled && run.BtlStrCom().visible);
        int ticks = 0;
        while (run.text().LblTim().enabled && ticks++ < 100)
            run.dispatch([&] { run.LblTim_Timer(); });
        QCOMPARE(captions(run.text().Lbl()).last(), QString::fromLatin1(lastLine));
        QVERIFY(fatal.reports.isEmpty());
    }
};

QTEST_MAIN(FlowTest)
#include "test_flow.moc"
