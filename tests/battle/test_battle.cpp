// The waiting phase, the gauges and the battle round, and whole runs through the window.
#include "battle/gauges.h"
#include "battle/round.h"
#include "support/GameFolder.h"
#include "support/phases.h"

#include <QtTest>
#include <cmath>

namespace {

const float LargestDraw = std::nextafter(1.0f, 0.0f);

// A game folder whose battle scene k names the action k % 3.
std::unique_ptr<GameFolder> battleFolder()
{
    auto folder = std::make_unique<GameFolder>();
    folder->complete();
    for (int stage = 0; stage < 6; ++stage)
        folder->text(QString::number(stage), QByteArray::number(stage % 3) + "\r\nbattle " + QByteArray::number(stage) + "\r\n");
    return folder;
}

} // namespace

class BattleTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameFolder> folder = battleFolder();

    // A window in the battle of `stage`, with the opponent full.
    std::unique_ptr<Game> inBattle(int stage = 0)
    {
        auto game = std::make_unique<Game>(folder->path());
        game->startUp();
        game->fom->stageNo = int16_t(stage);
        game->fom->LoadScene(int16_t(stage), ModeBattle);
        game->fom->BtlStrCom_Click();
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

    void clockDrawsStayBelowOne()
    {
        ClockRandom random;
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
        Fom& fom = *game->fom;
        fom.BtlStrCom_Click();
        QCOMPARE(fom.stageNo, int16_t(0));
        QVERIFY(phaseMismatch(fom, Phase::Waiting).isEmpty());
        QCOMPARE(game->random.drawn, 0); // the first draw comes with the first tick
        game->random.script({0.31f, LargestDraw, 0.5f});
        for (int tick = 0; tick < 3; ++tick) {
            fom.TaiTime_Timer();
            QVERIFY(fom.TaiTime.isEnabled());
        }
        const int opened = fom.files.openings();
        game->random.script({0.30f});
        fom.TaiTime_Timer();
        QVERIFY(!fom.TaiTime.isEnabled());
        QCOMPARE(fom.files.openings(), opened + 1);
        QCOMPARE(openScene(fom), QStringLiteral("0"));
        QCOMPARE(fom.stageNo, int16_t(0)); // moved on once per wait
        QVERIFY2(phaseMismatch(fom, Phase::BattleScene).isEmpty(), qPrintable(phaseMismatch(fom, Phase::BattleScene)));
    }

    void startBattle()
    {
        auto game = std::make_unique<Game>(folder->path());
        game->startUp();
        Fom& fom = *game->fom;
        fom.gauge[0] = 123;
        fom.LoadScene(int16_t(1), ModeBattle);
        QCOMPARE(fom.correctAction, uint8_t(1));
        game->random.script({LargestDraw});
        fom.BtlStrCom_Click();
        QCOMPARE(fom.gauge[1], int16_t(600));
        QCOMPARE(fom.gauge[0], int16_t(123)); // the player's gauge is not refilled
        QCOMPARE(fom.BtlTime.interval(), 1099);
        QVERIFY2(phaseMismatch(fom, Phase::Battle).isEmpty(), qPrintable(phaseMismatch(fom, Phase::Battle)));
        QCOMPARE(fom.Strtes[1]->geometry(), fom.StrtesBak[1]->geometry());
        game->random.script({LargestDraw});
        fom.BtlTime_Timer();
        QCOMPARE(fom.gauge[0], int16_t(123 - 29));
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
        Fom& fom = *game->fom;
        fom.gauge[size_t(index)] = int16_t(before);
        const QRect bar = fom.Strtes[size_t(index)]->geometry();
        const int opened = fom.files.openings();
        fom.ChangeGauge(int16_t(amount), index, replace);
        QCOMPARE(int(fom.gauge[size_t(index)]), after);
        if (loads.isEmpty()) {
            const QRect frame = fom.StrtesBak[size_t(index)]->geometry();
            const QRect drawn = fom.Strtes[size_t(index)]->geometry();
            QCOMPARE(drawn.topLeft(), frame.topLeft());
            QCOMPARE(drawn.height(), frame.height());
            QCOMPARE(drawn.width(), qRound(frame.width() * after / 600.0));
            QVERIFY(fom.BtlTime.isEnabled());
            QCOMPARE(fom.files.openings(), opened);
        } else {
            QCOMPARE(openScene(fom), loads);
            QCOMPARE(fom.files.openings(), opened + 1);
            QCOMPARE(fom.Strtes[size_t(index)]->geometry(), bar); // not redrawn on this path
            const Phase phase = loads == QLatin1String("badend") ? Phase::BadEnding : Phase::Victory;
            QVERIFY2(phaseMismatch(fom, phase).isEmpty(), qPrintable(phaseMismatch(fom, phase)));
        }
    }

    // A slot at 1 draws a bar of 1/600 of the frame; the bar follows its frame only at the
    // next redraw.
    void barArithmetic()
    {
        QCOMPARE(barWidth(9.0f, 600), 9.0f);
        QCOMPARE(barWidth(9.0f, 1), float(9.0 / 600.0));
        QCOMPARE(barWidth(461.0f, 300), 230.5f);
        auto game = inBattle();
        Fom& fom = *game->fom;
        fom.Pic->setUserScale(10, 11);
        fom.ChangeGauge(1, 1, true);
        QCOMPARE(fom.Strtes[1]->width(), 1);
        fom.Pic->moveChild(fom.StrtesBak[1], QRectF(1, 8, 6, 1));
        const QRect old = fom.Strtes[1]->geometry();
        fom.Form_Resize(); // the layout puts the frame back; the bar stays
        QCOMPARE(fom.Strtes[1]->geometry(), old);
        fom.Pic->moveChild(fom.StrtesBak[1], QRectF(1, 8, 6, 1));
        fom.ChangeGauge(600, 1, true);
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
        Fom& fom = *game->fom;
        if (index >= 0 && index < 3)
            fom.gauge[size_t(index)] = int16_t(before);
        const auto gauges = fom.gauge;
        QVERIFY_THROWS_EXCEPTION(Failure, fom.ChangeGauge(int16_t(amount), index, false));
        QCOMPARE(fom.gauge, gauges); // raised before anything is stored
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
        Fom& fom = *game->fom;
        fom.correctAction = uint8_t(correct);
        fom.gauge[1] = int16_t(opponent);
        fom.gauge[0] = int16_t(player);
        const int opened = fom.files.openings();
        if (button == correct)
            game->random.script({LargestDraw});
        game->random.otherwise = 0.5f;
        fom.Com_Click(int16_t(button));
        QCOMPARE(int(fom.gauge[1]), opponentAfter);
        QCOMPARE(int(fom.gauge[0]), playerAfter);
        QCOMPARE(fom.files.openings() - opened, loads);
        if (loads > 0) {
            QCOMPARE(openScene(fom), QStringLiteral("2_"));
            QVERIFY2(phaseMismatch(fom, Phase::Victory).isEmpty(), qPrintable(phaseMismatch(fom, Phase::Victory)));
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
        Fom& fom = *game.fom;
        QStringList scenes;
        auto check = [&](Phase phase) {
            const QString wrong = phaseMismatch(fom, phase);
            QVERIFY2(wrong.isEmpty(), qPrintable(scenes.join(u' ') + ": " + wrong));
        };
        auto seen = [&] {
            scenes << openScene(fom);
            game.scrollToEnd();
        };
        game.startUp();
        seen();
        check(Phase::Opening);
        for (int round = 0; round < 2; ++round) { // a second run after the first returns
            int stage = 0;
            for (; stage < 6; ++stage) {
                fom.BtlStrCom_Click();
                check(Phase::Waiting);
                game.random.script({0.9f, 0.0f});
                fom.TaiTime_Timer();
                check(Phase::Waiting);
                fom.TaiTime_Timer();
                check(Phase::BattleScene);
                seen();
                QCOMPARE(int(fom.correctAction), stage % 3);
                fom.BtlStrCom_Click();
                check(Phase::Battle);
                if (stage == loseAt) {
                    game.random.otherwise = LargestDraw;
                    while (fom.BtlTime.isEnabled())
                        fom.BtlTime_Timer();
                    seen();
                    check(Phase::BadEnding);
                    break;
                }
                game.random.otherwise = 0.99f;
                fom.BtlTime_Timer(); // an attack between the clicks
                for (int click = 0; click < 100 && fom.BtlTime.isEnabled(); ++click)
                    fom.Com_Click(int16_t(stage % 3 == 2 ? 0 : stage % 3));
                seen();
                check(Phase::Victory);
            }
            if (stage == 6) {
                fom.BtlStrCom_Click();
                check(Phase::Waiting);
                game.random.script({0.0f});
                fom.TaiTime_Timer();
                seen();
                check(Phase::Ending);
                QCOMPARE(fom.stageNo, int16_t(6));
            }
            fom.BtlStrCom_Click();
            seen();
            check(Phase::Opening);
            QCOMPARE(fom.stageNo, int16_t(-1));
            QCOMPARE(fom.gauge[0], int16_t(600));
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
        Fom& fom = *game->fom;
        game->random.otherwise = LargestDraw;
        for (int attack = 0; attack < 5; ++attack)
            fom.BtlTime_Timer();
        QCOMPARE(fom.gauge[0], int16_t(600 - 5 * 29));
        fom.ChangeGauge(-600, 1, false); // won
        fom.BtlStrCom_Click();
        game->random.script({0.0f});
        fom.TaiTime_Timer();
        fom.BtlStrCom_Click();
        QCOMPARE(fom.gauge[0], int16_t(600 - 5 * 29));
        QCOMPARE(fom.gauge[1], int16_t(600));
    }
};

QTEST_MAIN(BattleTest)
#include "test_battle.moc"
