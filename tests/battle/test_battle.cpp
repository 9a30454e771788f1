// The random source, the waiting phase, the gauges and the battle round, and whole runs, on
// the run; the bars as the window shows them.
#include "battle/gauges.h"
#include "battle/round.h"
#include "support/GameFolder.h"
#include "support/phases.h"

#include <QtTest>
#include <cmath>

using namespace olvenna;

namespace {

const float LargestDraw = std::nextafter(1.0f, 0.0f);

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

} // namespace

class BattleTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameFolder> folder = battleFolder();

    // A run in the battle of `stage`, with the opponent full.
    std::unique_ptr<Game> inBattle(int stage = 0)
    {
        auto game = std::make_unique<Game>(folder->path());
        game->startUp();
        game->run.stageNo = int16_t(stage);
        game->run.LoadScene(int16_t(stage), ModeBattle);
        game->run.BtlStrCom_Click();
        return game;
    }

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

    // A seeded source draws the engine's values through drawFrom, so it repeats its sequence
    // for the same seed; seeded from the clock, a million draws reach both ends and stay in
    // [0, 1).
    void seededDraws()
    {
        const uint32_t seed = clockSeed();
        SeededRandom first(seed), second(seed);
        std::mt19937 engine(seed);
        for (int i = 0; i < 1000; ++i) {
            const float r = first.draw();
            QCOMPARE(second.draw(), r);
            QCOMPARE(r, SeededRandom::drawFrom(engine()));
        }
        SeededRandom random(seed + 1);
        float lowest = 1, highest = 0;
        for (int i = 0; i < 1'000'000; ++i) {
            const float r = random.draw();
            lowest = std::min(lowest, r);
            highest = std::max(highest, r);
        }
        QVERIFY(lowest >= 0.0f && lowest < 0.001f);
        QVERIFY(highest < 1.0f && highest > 0.999f);
    }

    void wait()
    {
        auto game = std::make_unique<Game>(folder->path());
        game->startUp();
        Run& run = game->run;
        run.BtlStrCom_Click();
        QCOMPARE(run.stageNo, int16_t(0));
        QVERIFY(phaseMismatch(run, Phase::Waiting).isEmpty());
        QCOMPARE(game->random.drawn, 0); // the first draw comes with the first tick
        game->random.script({0.31f, LargestDraw, 0.5f});
        for (int tick = 0; tick < 3; ++tick) {
            run.TaiTime_Timer();
            QVERIFY(run.TaiTime.enabled);
        }
        const int opened = run.files.openings();
        game->random.script({0.30f});
        run.TaiTime_Timer();
        QVERIFY(!run.TaiTime.enabled);
        QCOMPARE(run.files.openings(), opened + 1);
        QCOMPARE(openScene(run), QStringLiteral("0"));
        QCOMPARE(run.stageNo, int16_t(0)); // moved on once per wait
        QVERIFY2(phaseMismatch(run, Phase::BattleScene).isEmpty(), qPrintable(phaseMismatch(run, Phase::BattleScene)));
    }

    void startBattle()
    {
        auto game = std::make_unique<Game>(folder->path());
        game->startUp();
        Run& run = game->run;
        run.gauge[0] = 123;
        run.LoadScene(int16_t(1), ModeBattle);
        QCOMPARE(run.correctAction, uint8_t(1));
        game->random.script({LargestDraw});
        run.BtlStrCom_Click();
        QCOMPARE(run.gauge[1], int16_t(600));
        QCOMPARE(run.gauge[0], int16_t(123)); // the player's gauge is not refilled
        QCOMPARE(run.BtlTime.interval, 1099);
        QVERIFY2(phaseMismatch(run, Phase::Battle).isEmpty(), qPrintable(phaseMismatch(run, Phase::Battle)));
        QCOMPARE(run.Strtes[1].place, run.StrtesBak[1].place);
        game->random.script({LargestDraw});
        run.BtlTime_Timer();
        QCOMPARE(run.gauge[0], int16_t(123 - 29));
    }

    // ChangeGauge on one slot: the value stored, the bar drawn, whether the battle ends.
    void changeGauge_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("amount");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("loads"); // the scene loaded when the battle ends
        QTest::newRow("550 + 99") << 0 << 550 << 99 << false << 600 << QString();
        QTest::newRow("599 + 0") << 1 << 599 << 0 << false << 599 << QString();
        QTest::newRow("600 + 0") << 0 << 600 << 0 << false << 600 << QString();
        QTest::newRow("set 700") << 1 << 5 << 700 << true << 600 << QString();
        QTest::newRow("2 - 1") << 1 << 2 << -1 << false << 1 << QString();
        QTest::newRow("25 - 25") << 1 << 25 << -25 << false << 0 << QStringLiteral("4_");
        QTest::newRow("player to -12") << 0 << 10 << -22 << false << -12 << QStringLiteral("badend");
        QTest::newRow("opponent at -40 again") << 1 << -40 << -7 << false << -47 << QStringLiteral("4_");
        QTest::newRow("player at 0 healed by 0") << 0 << 0 << 0 << false << 0 << QStringLiteral("badend");
    }
    void changeGauge()
    {
        QFETCH(int, index);
        QFETCH(int, before);
        QFETCH(int, amount);
        QFETCH(bool, replace);
        QFETCH(int, after);
        QFETCH(QString, loads);
        auto game = inBattle(4);
        Run& run = game->run;
        run.gauge[size_t(index)] = int16_t(before);
        const QRectF bar = run.Strtes[size_t(index)].place;
        const int opened = run.files.openings();
        run.ChangeGauge(int16_t(amount), index, replace);
        QCOMPARE(int(run.gauge[size_t(index)]), after);
        if (loads.isEmpty()) {
            const QRectF frame = run.StrtesBak[size_t(index)].place;
            const QRectF drawn = run.Strtes[size_t(index)].place;
            QCOMPARE(drawn.topLeft(), frame.topLeft());
            QCOMPARE(drawn.height(), frame.height());
            QVERIFY2(std::abs(drawn.width() - frame.width() * after / 600.0) < 1e-5,
                qPrintable(QString::number(drawn.width())));
            QVERIFY(run.BtlTime.enabled);
            QCOMPARE(run.files.openings(), opened);
        } else {
            QCOMPARE(openScene(run), loads);
            QCOMPARE(run.files.openings(), opened + 1);
            QCOMPARE(run.Strtes[size_t(index)].place, bar); // not redrawn on this path
            const Phase phase = loads == QLatin1String("badend") ? Phase::BadEnding : Phase::Victory;
            QVERIFY2(phaseMismatch(run, phase).isEmpty(), qPrintable(phaseMismatch(run, phase)));
        }
    }

    // A slot at 1 draws a bar of 1/600 of the frame, which the window still shows a pixel
    // wide; the bar follows its frame only at the next redraw.
    void barArithmetic()
    {
        QCOMPARE(barWidth(9.0f, 600), 9.0f);
        QCOMPARE(barWidth(9.0f, 1), float(9.0 / 600.0));
        QCOMPARE(barWidth(461.0f, 300), 230.5f);
        auto game = inBattle();
        Run& run = game->run;
        run.ChangeGauge(1, 1, true);
        QCOMPARE(run.Strtes[1].place.width(), double(barWidth(float(run.StrtesBak[1].place.width()), 1)));
        const QRectF old = run.Strtes[1].place;
        run.StrtesBak[1].place = QRectF(1, 8, 6, 1);
        QCOMPARE(run.Strtes[1].place, old);
        run.ChangeGauge(600, 1, true);
        QCOMPARE(run.Strtes[1].place, QRectF(1, 8, 6, 1));

        Window window(folder->path());
        window.startUp();
        window.run().LoadScene(int16_t(0), ModeBattle);
        window.run().BtlStrCom_Click();
        Fom& fom = *window.fom;
        window.run().ChangeGauge(1, 1, true);
        QCOMPARE(fom.Strtes[1]->width(), 1);
        const QRect shown = fom.Strtes[1]->geometry();
        window.run().StrtesBak[1].place = QRectF(1, 8, 6, 1);
        fom.Form_Resize(); // the layout moves the frame; the bar stays
        QVERIFY(fom.StrtesBak[1]->geometry() != shown);
        QCOMPARE(fom.Strtes[1]->geometry(), shown);
        window.run().ChangeGauge(600, 1, true);
        QCOMPARE(fom.Strtes[1]->geometry(), fom.StrtesBak[1]->geometry());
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
        auto game = inBattle();
        Run& run = game->run;
        if (index >= 0 && index < 3)
            run.gauge[size_t(index)] = int16_t(before);
        const auto gauges = run.gauge;
        QVERIFY_THROWS_EXCEPTION(Failure, run.ChangeGauge(int16_t(amount), index, false));
        QCOMPARE(run.gauge, gauges); // raised before anything is stored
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
        QTest::addColumn<int>("loads"); // scene loads the click made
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
        QFETCH(int, loads);
        auto game = inBattle(2);
        Run& run = game->run;
        run.correctAction = uint8_t(correct);
        run.gauge[1] = int16_t(opponent);
        run.gauge[0] = int16_t(player);
        const int opened = run.files.openings();
        if (button == correct)
            game->random.script({LargestDraw});
        game->random.otherwise = 0.5f;
        run.Com_Click(int16_t(button));
        QCOMPARE(int(run.gauge[1]), opponentAfter);
        QCOMPARE(int(run.gauge[0]), playerAfter);
        QCOMPARE(run.files.openings() - opened, loads);
        if (loads > 0) {
            QCOMPARE(openScene(run), QStringLiteral("2_"));
            QVERIFY2(phaseMismatch(run, Phase::Victory).isEmpty(), qPrintable(phaseMismatch(run, Phase::Victory)));
        }
    }

    // Whole runs through the window: every phase in order, every scene in the order of a run.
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
                QCOMPARE(int(run.correctAction), stage % 3);
                run.BtlStrCom_Click();
                check(Phase::Battle);
                if (stage == loseAt) {
                    game.random.otherwise = LargestDraw;
                    while (run.BtlTime.enabled)
                        run.BtlTime_Timer();
                    seen();
                    check(Phase::BadEnding);
                    break;
                }
                game.random.otherwise = 0.99f;
                run.BtlTime_Timer(); // an attack between the clicks
                for (int click = 0; click < 100 && run.BtlTime.enabled; ++click)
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
                QCOMPARE(run.stageNo, int16_t(6));
            }
            run.BtlStrCom_Click();
            seen();
            check(Phase::Opening);
            QCOMPARE(run.stageNo, int16_t(-1));
            QCOMPARE(run.gauge[0], int16_t(600));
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

    // The player's gauge carries from one battle into the next.
    void playerGaugeCarries()
    {
        auto game = inBattle(0);
        Run& run = game->run;
        game->random.otherwise = LargestDraw;
        for (int attack = 0; attack < 5; ++attack)
            run.BtlTime_Timer();
        QCOMPARE(run.gauge[0], int16_t(600 - 5 * 29));
        run.ChangeGauge(-600, 1, false); // won
        run.BtlStrCom_Click();
        game->random.script({0.0f});
        run.TaiTime_Timer();
        run.BtlStrCom_Click();
        QCOMPARE(run.gauge[0], int16_t(600 - 5 * 29));
        QCOMPARE(run.gauge[1], int16_t(600));
    }
};

QTEST_MAIN(BattleTest)
#include "test_battle.moc"
