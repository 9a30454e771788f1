// The battles within a run: the wait that leads to each battle scene, the battle that scene
// starts, the scenes that follow, and whole runs from the opening to the end and round again.
#include "support/RunProbe.h"
#include "support/GameFolder.h"
#include "support/fakes.h"
#include "battle/Battle.h"
#include "battle/gauges.h"
#include "battle/round.h"
#include "support/phases.h"

#include <QtTest>

using namespace olvenna;

namespace {

// A game folder whose battle scene k names the action k % 3.
std::unique_ptr<GameFolder> battleFolder()
{
    auto folder = std::make_unique<GameFolder>();
    folder->complete();
    for (int stage = 0; stage < 6; ++stage)
        folder->text(
            QString::number(stage), QByteArray::number(stage % 3) + "\r\nbattle " + QByteArray::number(stage) + "\r\n");
    return folder;
}

#define VERIFY_PHASE(run, phase)                                                                                       \
    do {                                                                                                               \
        const QString wrong = phaseMismatch(run, phase);                                                               \
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));                                                                  \
    } while (false)

} // namespace

class RunsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameFolder> folder = battleFolder();

private slots:
    // The advance counts the stage on once; the wait's end loads that stage's battle scene once.
    void wait()
    {
        Game game(folder->path());
        game.startUp();
        Run& run = game.run;
        run.BtlStrCom_Click();
        QCOMPARE(run.stageNo(), int16_t(0));
        VERIFY_PHASE(run, Phase::Waiting);
        game.random.script({0.31f, LargestDraw, 0.5f});
        for (int tick = 0; tick < 3; ++tick)
            run.TaiTime_Timer();
        VERIFY_PHASE(run, Phase::Waiting);
        const int opened = run.text().files().openings();
        game.random.script({0.30f});
        run.TaiTime_Timer();
        QCOMPARE(run.text().files().openings(), opened + 1);
        QCOMPARE(openScene(run), QStringLiteral("0"));
        QCOMPARE(run.stageNo(), int16_t(0)); // moved on once per wait
        VERIFY_PHASE(run, Phase::BattleScene);
    }

    // A battle scene's first line is the correct action of the battle its advance starts.
    void battleFromScene()
    {
        Game game(folder->path());
        game.startUp();
        Run& run = game.run;
        run.LoadScene(int16_t(1), ModeBattle);
        QCOMPARE(run.battle().correctAction(), uint8_t(1));
        game.random.script({LargestDraw});
        run.BtlStrCom_Click();
        QCOMPARE(run.battle().gauge()[1], FullGauge);
        QCOMPARE(run.battle().BtlTime().interval, 1099);
        VERIFY_PHASE(run, Phase::Battle);
    }

    // Where a battle's end leads: the victory scene of its stage, or the bad ending.
    void battleEnds_data()
    {
        QTest::addColumn<bool>("won");
        QTest::addColumn<QString>("scene");
        QTest::addColumn<int>("phase");
        QTest::newRow("won") << true << "4_" << int(Phase::Victory);
        QTest::newRow("lost") << false << "badend" << int(Phase::BadEnding);
    }
    void battleEnds()
    {
        QFETCH(bool, won);
        QFETCH(QString, scene);
        QFETCH(int, phase);
        Game game(folder->path(), QStringLiteral("4"));
        game.startUp();
        Run& run = game.run;
        run.BtlStrCom_Click();
        const int opened = run.text().files().openings();
        game.random.otherwise = LargestDraw;
        for (int event = 0; event < 100 && run.battle().BtlTime().enabled; ++event) {
            if (won) // not the correct action: a hit alone, so the last click ends it once
                run.Com_Click(0);
            else
                run.BtlTime_Timer();
        }
        QCOMPARE(run.text().files().openings(), opened + 1);
        QCOMPARE(openScene(run), scene);
        VERIFY_PHASE(run, Phase(phase));
        QCOMPARE(run.stageNo(), int16_t(4));
    }

    // Whole runs: every phase in order, every scene in the order of a run.
    void wholeRuns_data()
    {
        QTest::addColumn<int>("loseAt"); // -1: win every battle
        QTest::newRow("winning run") << -1;
        QTest::newRow("lost at stage 0") << 0;
        QTest::newRow("lost at stage 3") << 3;
    }
    void wholeRuns()
    {
        QFETCH(int, loseAt);
        Game game(folder->path());
        Run& run = game.run;
        QStringList scenes;
        auto check = [&](Phase phase) {
            const QString wrong = phaseMismatch(run, phase);
            QVERIFY2(wrong.isEmpty(), qPrintable(scenes.join(u' ') + ": " + wrong));
        };
        auto seen = [&] {
            scenes << openScene(run);
            game.scrollToEnd();
        };
        game.startUp();
        seen();
        check(Phase::Opening);
        for (int round = 0; round < 2; ++round) { // a second run after the first returns
            int stage = 0;
            for (; stage < 6; ++stage) {
                run.BtlStrCom_Click();
                check(Phase::Waiting);
                game.random.script({0.9f, 0.0f});
                run.TaiTime_Timer();
                check(Phase::Waiting);
                run.TaiTime_Timer();
                check(Phase::BattleScene);
                seen();
                QCOMPARE(int(run.battle().correctAction()), stage % 3);
                run.BtlStrCom_Click();
                check(Phase::Battle);
                if (stage == loseAt) {
                    game.random.otherwise = LargestDraw;
                    while (run.battle().BtlTime().enabled)
                        run.BtlTime_Timer();
                    seen();
                    check(Phase::BadEnding);
                    break;
                }
                game.random.otherwise = 0.99f;
                run.BtlTime_Timer(); // an attack between the clicks
                for (int click = 0; click < 100 && run.battle().BtlTime().enabled; ++click)
                    run.Com_Click(int16_t(stage % 3 == 2 ? 0 : stage % 3));
                seen();
                check(Phase::Victory);
            }
            if (stage == 6) {
                run.BtlStrCom_Click();
                check(Phase::Waiting);
                game.random.script({0.0f});
                run.TaiTime_Timer();
                seen();
                check(Phase::Ending);
                QCOMPARE(run.stageNo(), int16_t(6));
            }
            run.BtlStrCom_Click();
            seen();
            check(Phase::Opening);
            QCOMPARE(run.stageNo(), int16_t(-1));
            QCOMPARE(run.battle().gauge()[0], FullGauge);
        }
        const QString win = QStringLiteral("0 0_ 1 1_ 2 2_ 3 3_ 4 4_ 5 5_ end opn");
        QString expected;
        if (loseAt < 0) {
            expected = QStringLiteral("opn ") + win + u' ' + win;
        } else {
            QString oneRun;
            for (int s = 0; s < loseAt; ++s)
                oneRun += QString::number(s) + u' ' + QString::number(s) + QStringLiteral("_ ");
            oneRun += QString::number(loseAt) + QStringLiteral(" badend opn");
            expected = QStringLiteral("opn ") + oneRun + u' ' + oneRun;
        }
        QCOMPARE(scenes.join(u' '), expected);
        QVERIFY(game.fatal.reports.isEmpty());
    }

    // The player's gauge carries from one battle into the next; the opponent's is full again.
    void playerGaugeCarries()
    {
        Game game(folder->path(), QStringLiteral("0"));
        game.startUp();
        Run& run = game.run;
        run.BtlStrCom_Click();
        game.random.otherwise = LargestDraw;
        for (int attack = 0; attack < 5; ++attack)
            run.BtlTime_Timer();
        QCOMPARE(run.battle().gauge()[0], int16_t(FullGauge + 5 * attackAmount(LargestDraw)));
        RunProbe::battle(run).ChangeGauge(-FullGauge, 1, false); // won
        run.BtlStrCom_Click();
        game.random.script({0.0f});
        run.TaiTime_Timer();
        run.BtlStrCom_Click();
        QCOMPARE(run.battle().gauge()[0], int16_t(FullGauge + 5 * attackAmount(LargestDraw)));
        QCOMPARE(run.battle().gauge()[1], FullGauge);
    }
};

QTEST_MAIN(RunsTest)
#include "test_runs.moc"
