// The battle alone: the random source, the wait, the gauges and the round, with a view that
// records and a flow that notes where the battle hands the game back. No run, no window.
#include "base/SeededRandom.h"
#include "battle/Battle.h"
#include "battle/gauges.h"
#include "battle/round.h"
#include "support/fakes.h"

#include <QtTest>
#include <cmath>

using namespace olvenna;

namespace {

// Where the battle handed the game back, in order: "lost", "won", "wait over".
class NotedFlow final : public BattleFlow {
public:
    QStringList calls;
    void battleLost() override { calls << QStringLiteral("lost"); }
    void battleWon() override { calls << QStringLiteral("won"); }
    void waitOver() override { calls << QStringLiteral("wait over"); }
};

struct Arena {
    FatalRecorder fatal;
    RecordingView view{fatal};
    ScriptedRandom random;
    NotedFlow flow;
    Battle idle() { return Battle(view, random, flow); }
    Battle inRound(int player, int opponent, int correct = 0)
    {
        return Battle::inRound(view, random, flow, int16_t(player), int16_t(opponent), uint8_t(correct));
    }
};

// Empty when the round is on as it should be (or, with `on` false, over); otherwise what differs.
QString roundMismatch(const Battle& battle, bool on)
{
    QStringList wrong;
    if (battle.BtlTime().enabled != on)
        wrong << QStringLiteral("BtlTime is %1").arg(on ? "off" : "on");
    for (const Control& action : battle.Com())
        if (action.visible != on)
            wrong << QStringLiteral("an action button is %1").arg(on ? "hidden" : "shown");
    for (size_t i = 0; i < 2; ++i)
        if (battle.Strtes()[i].visible != on || battle.StrtesBak()[i].visible != on)
            wrong << QStringLiteral("gauge %1 is %2").arg(i).arg(on ? "hidden" : "shown");
    wrong.removeDuplicates();
    return wrong.join(QStringLiteral("; "));
}

} // namespace

class BattleTest : public QObject {
    Q_OBJECT

private slots:
    // The extremes of every quantity come from the extreme draws.
    void quantities_data()
    {
        QTest::addColumn<float>("r");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("attack");
        QTest::addColumn<int>("hit");
        QTest::addColumn<int>("heal");
        QTest::addColumn<int>("bonus");
        QTest::addColumn<bool>("waitEnds");
        QTest::newRow("r = 0") << 0.0f << 100 << 0 << 0 << 0 << -50 << true;
        QTest::newRow("largest below 1") << LargestDraw << 1099 << -29 << -99 << 99 << -149 << false;
        QTest::newRow("0.30: a draw of 30") << 0.30f << 400 << -9 << -30 << 30 << -80 << true;
        QTest::newRow("0.31: a draw of 31") << 0.31f << 410 << -9 << -31 << 31 << -81 << false;
    }
    void quantities()
    {
        QFETCH(float, r);
        QFETCH(int, interval);
        QFETCH(int, attack);
        QFETCH(int, hit);
        QFETCH(int, heal);
        QFETCH(int, bonus);
        QFETCH(bool, waitEnds);
        QCOMPARE(battleInterval(r), interval);
        QCOMPARE(int(attackAmount(r)), attack);
        QCOMPARE(int(hitAmount(r)), hit);
        QCOMPARE(int(healAmount(r)), heal);
        QCOMPARE(int(bonusAmount(r)), bonus);
        QCOMPARE(::waitEnds(r), waitEnds);
    }

    // A draw takes the engine's top 24 bits: its largest value stays below 1.
    void drawFrom_data()
    {
        QTest::addColumn<quint32>("bits");
        QTest::addColumn<float>("r");
        QTest::newRow("0") << quint32(0) << 0.0f;
        QTest::newRow("the low 8 bits alone") << quint32(0xFF) << 0.0f;
        QTest::newRow("the lowest bit kept") << quint32(0x100) << 0x1p-24f;
        QTest::newRow("half") << quint32(0x80000000) << 0.5f;
        QTest::newRow("the engine's largest") << quint32(0xFFFFFFFF) << LargestDraw;
    }
    void drawFrom()
    {
        QFETCH(quint32, bits);
        QFETCH(float, r);
        const float drawn = SeededRandom::drawFrom(bits);
        QCOMPARE(drawn, r);
        QVERIFY(drawn >= 0.0f && drawn < 1.0f);
    }

    // The first draws of two seeds, from the twister's published first outputs (5489 is its
    // default seed): a seeded run repeats what a soak or a bug report recorded.
    void seededDraws_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<QList<float>>("draws");
        QTest::newRow("5489") << quint32(5489) << QList<float>{0.81472367f, 0.135476947f, 0.905791879f, 0.835008562f};
        QTest::newRow("1") << quint32(1) << QList<float>{0.41702199f, 0.997184753f, 0.720324457f, 0.932557344f};
    }
    void seededDraws()
    {
        QFETCH(quint32, seed);
        QFETCH(QList<float>, draws);
        SeededRandom random(seed);
        for (float expected : draws)
            QCOMPARE(random.draw(), expected);
    }

    // A million draws of one seed reach both ends and stay in [0, 1).
    void drawsSpan()
    {
        SeededRandom random(20261230);
        float lowest = 1, highest = 0;
        for (int i = 0; i < 1'000'000; ++i) {
            const float r = random.draw();
            lowest = std::min(lowest, r);
            highest = std::max(highest, r);
        }
        QVERIFY(lowest >= 0.0f && lowest < 0.001f);
        QVERIFY(highest < 1.0f && highest > 0.999f);
    }

    // The wait draws once a tick and hands back once, on the first draw of 30 or less.
    void wait()
    {
        Arena arena;
        Battle battle = arena.idle();
        battle.StartWait();
        QVERIFY(battle.TaiTime().enabled);
        QCOMPARE(arena.random.drawn, 0); // the first draw comes with the first tick
        arena.random.script({0.31f, LargestDraw, 0.5f});
        for (int tick = 0; tick < 3; ++tick) {
            battle.TaiTime_Timer();
            QVERIFY(battle.TaiTime().enabled);
        }
        QVERIFY(arena.flow.calls.isEmpty());
        arena.random.script({0.30f});
        battle.TaiTime_Timer();
        QVERIFY(!battle.TaiTime().enabled);
        QCOMPARE(arena.flow.calls, QStringList{"wait over"});
        QCOMPARE(arena.random.drawn, 4);
    }

    // The round fills the opponent, leaves the player as it is, and draws the pace once.
    void startBattle()
    {
        Arena arena;
        Battle battle = arena.idle();
        battle.ChangeGauge(123, 0, true);
        battle.ShowGauges(false);
        battle.hideActions();
        arena.random.script({LargestDraw});
        battle.StartBattle();
        QCOMPARE(battle.gauge()[1], int16_t(600));
        QCOMPARE(battle.gauge()[0], int16_t(123)); // the player's gauge is not refilled
        QCOMPARE(battle.BtlTime().interval, 1099);
        QVERIFY2(roundMismatch(battle, true).isEmpty(), qPrintable(roundMismatch(battle, true)));
        QCOMPARE(battle.Strtes()[1].place, battle.StrtesBak()[1].place);
        arena.random.script({LargestDraw});
        battle.BtlTime_Timer();
        QCOMPARE(battle.gauge()[0], int16_t(123 - 29));
        QVERIFY(arena.flow.calls.isEmpty());
    }

    // ChangeGauge on one slot: the value stored, the bar drawn, whether the battle ends.
    void changeGauge_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("amount");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("ends"); // where the battle hands back, when it ends
        QTest::newRow("550 + 99") << 0 << 550 << 99 << false << 600 << QString();
        QTest::newRow("599 + 0") << 1 << 599 << 0 << false << 599 << QString();
        QTest::newRow("600 + 0") << 0 << 600 << 0 << false << 600 << QString();
        QTest::newRow("set 700") << 1 << 5 << 700 << true << 600 << QString();
        QTest::newRow("2 - 1") << 1 << 2 << -1 << false << 1 << QString();
        QTest::newRow("25 - 25") << 1 << 25 << -25 << false << 0 << QStringLiteral("won");
        QTest::newRow("player to -12") << 0 << 10 << -22 << false << -12 << QStringLiteral("lost");
        QTest::newRow("opponent at -40 again") << 1 << -40 << -7 << false << -47 << QStringLiteral("won");
        QTest::newRow("player at 0 healed by 0") << 0 << 0 << 0 << false << 0 << QStringLiteral("lost");
    }
    void changeGauge()
    {
        QFETCH(int, index);
        QFETCH(int, before);
        QFETCH(int, amount);
        QFETCH(bool, replace);
        QFETCH(int, after);
        QFETCH(QString, ends);
        Arena arena;
        Battle battle = arena.inRound(index == 0 ? before : 600, index == 1 ? before : 600);
        const QRectF bar = battle.Strtes()[size_t(index)].place;
        battle.ChangeGauge(int16_t(amount), index, replace);
        QCOMPARE(int(battle.gauge()[size_t(index)]), after);
        if (ends.isEmpty()) {
            const QRectF frame = battle.StrtesBak()[size_t(index)].place;
            const QRectF drawn = battle.Strtes()[size_t(index)].place;
            QCOMPARE(drawn.topLeft(), frame.topLeft());
            QCOMPARE(drawn.height(), frame.height());
            QVERIFY2(std::abs(drawn.width() - frame.width() * after / 600.0) < 1e-5,
                qPrintable(QString::number(drawn.width())));
            QVERIFY2(roundMismatch(battle, true).isEmpty(), qPrintable(roundMismatch(battle, true)));
            QVERIFY(arena.flow.calls.isEmpty());
        } else {
            QCOMPARE(arena.flow.calls, QStringList{ends});
            QCOMPARE(battle.Strtes()[size_t(index)].place, bar); // not redrawn on this path
            QVERIFY2(roundMismatch(battle, false).isEmpty(), qPrintable(roundMismatch(battle, false)));
        }
    }

    // A slot at 1 draws a bar of 1/600 of the frame.
    void barArithmetic()
    {
        QCOMPARE(barWidth(9.0f, 600), 9.0f);
        QCOMPARE(barWidth(9.0f, 1), float(9.0 / 600.0));
        QCOMPARE(barWidth(461.0f, 300), 230.5f);
        Arena arena;
        Battle battle = arena.inRound(600, 600);
        battle.ChangeGauge(1, 1, true);
        QCOMPARE(battle.Strtes()[1].place.width(), double(barWidth(float(battle.StrtesBak()[1].place.width()), 1)));
        battle.ChangeGauge(600, 1, true);
        QCOMPARE(battle.Strtes()[1].place, battle.StrtesBak()[1].place);
    }

    void gaugeFailures_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("amount");
        QTest::newRow("overflow") << 0 << 32767 << 1;
        QTest::newRow("underflow") << 1 << -32768 << -1;
        QTest::newRow("slot 3") << 3 << 0 << 1;
        QTest::newRow("slot -1") << -1 << 0 << 1;
    }
    void gaugeFailures()
    {
        QFETCH(int, index);
        QFETCH(int, before);
        QFETCH(int, amount);
        Arena arena;
        Battle battle = arena.inRound(index == 0 ? before : 600, index == 1 ? before : 600);
        const auto gauges = battle.gauge();
        QVERIFY_THROWS_EXCEPTION(Failure, battle.ChangeGauge(int16_t(amount), index, false));
        QCOMPARE(battle.gauge(), gauges); // raised before anything is stored
        QVERIFY(arena.flow.calls.isEmpty());
    }

    // Slot 2 holds a value but has no bar: drawing it fails instead of reaching past the bars,
    // the value stored first, as the arithmetic went through.
    void slotTwoHasNoBar()
    {
        Arena arena;
        Battle battle = arena.inRound(600, 600);
        const QRectF bars[] = {battle.Strtes()[0].place, battle.Strtes()[1].place};
        QVERIFY_THROWS_EXCEPTION(Failure, battle.ChangeGauge(5, 2, true));
        QCOMPARE(battle.gauge()[2], int16_t(5));
        QVERIFY_THROWS_EXCEPTION(Failure, battle.DrawBar(2));
        QCOMPARE(battle.Strtes()[0].place, bars[0]);
        QCOMPARE(battle.Strtes()[1].place, bars[1]);
        QVERIFY(arena.flow.calls.isEmpty());
    }

    // One click: the bonus first, then the action's own change, even after the bonus won.
    void clicks_data()
    {
        QTest::addColumn<int>("correct");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("opponent");
        QTest::addColumn<int>("player");
        QTest::addColumn<int>("opponentAfter");
        QTest::addColumn<int>("playerAfter");
        QTest::addColumn<int>("wins"); // how often the click handed back a won battle
        // Draws: the bonus (if any) takes LargestDraw, the action 0.5.
        QTest::newRow("Com(1) correct") << 1 << 1 << 600 << 300 << 600 - 149 - 50 << 300 << 0;
        QTest::newRow("Com(0) not correct") << 1 << 0 << 600 << 300 << 550 << 300 << 0;
        QTest::newRow("Com(2) heals only") << 1 << 2 << 600 << 300 << 600 << 350 << 0;
        QTest::newRow("Com(2) correct") << 2 << 2 << 600 << 300 << 451 << 350 << 0;
        QTest::newRow("correct 7: no bonus") << 7 << 1 << 600 << 300 << 550 << 300 << 0;
        QTest::newRow("heal on a full gauge") << 0 << 2 << 600 << 600 << 600 << 600 << 0;
        QTest::newRow("bonus alone wins, Com(0)") << 0 << 0 << 100 << 300 << 100 - 149 - 50 << 300 << 2;
        QTest::newRow("bonus alone wins, Com(2)") << 2 << 2 << 100 << 300 << -49 << 350 << 1;
    }
    void clicks()
    {
        QFETCH(int, correct);
        QFETCH(int, button);
        QFETCH(int, opponent);
        QFETCH(int, player);
        QFETCH(int, opponentAfter);
        QFETCH(int, playerAfter);
        QFETCH(int, wins);
        Arena arena;
        Battle battle = arena.inRound(player, opponent, correct);
        if (button == correct)
            arena.random.script({LargestDraw});
        arena.random.otherwise = 0.5f;
        battle.Com_Click(int16_t(button));
        QCOMPARE(int(battle.gauge()[1]), opponentAfter);
        QCOMPARE(int(battle.gauge()[0]), playerAfter);
        QCOMPARE(arena.flow.calls, QStringList(qsizetype(wins), QStringLiteral("won")));
    }

    // What the view is told: the gauges when a bar moves, the timers only when one changes.
    void toldTheView()
    {
        Arena arena;
        Battle battle = arena.inRound(600, 600);
        const RecordingView before = arena.view;
        arena.random.otherwise = 0.5f;
        battle.BtlTime_Timer();
        QCOMPARE(arena.view.gauges, before.gauges + 1);
        QCOMPARE(arena.view.timers, before.timers);
        battle.ChangeGauge(-600, 0, false);
        QCOMPARE(arena.view.timers, before.timers + 1);
        QVERIFY(arena.view.buttons > before.buttons);
    }
};

QTEST_MAIN(BattleTest)
#include "test_battle.moc"
