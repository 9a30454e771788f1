#pragma once
// The window's tests reach a run's states by playing to them: each step runs the handlers as
// the event loop would, with the draws scripted where the rules draw.
#include "battle/Battle.h"
#include "battle/gauges.h"
#include "battle/round.h"
#include "support/GameFolder.h"
#include "support/fakes.h"

namespace olvenna::playing {

// One tick of the scroller.
inline void tick(Run& run)
{
    run.dispatch([&run] { run.LblTim_Timer(); });
}

// The advance button, as a click on it runs it: from a scene of the wait, the wait before the
// next battle; from a battle scene, the battle's round; after an ending, the reset.
inline void advance(Run& run)
{
    run.dispatch([&run] { run.BtlStrCom_Click(); });
}

// A tick of the wait whose draw ends it: the next battle scene loads.
inline void endWait(Run& run, ScriptedRandom& random)
{
    random.script({0.0f});
    run.dispatch([&run] { run.TaiTime_Timer(); });
}

// From a scene of the wait, through the wait and the battle scene, into the battle's round:
// the action buttons, the gauges and the opponent's attacks on.
inline void toBattleRound(Run& run, ScriptedRandom& random)
{
    advance(run);
    endWait(run, random);
    advance(run);
}

// The opponent attacks once, taking what the battle's rule takes for `draw`.
inline void attack(Run& run, ScriptedRandom& random, float draw)
{
    random.script({draw});
    run.dispatch([&run] { run.BtlTime_Timer(); });
}

// The player's gauge brought down to `value` by the opponent's attacks, each the largest the
// battle's rule gives but the last, which takes the rest: the draws are found through the rule
// itself, so that a new rule of damage needs no change here. False when it cannot be done.
inline bool attackDownTo(Run& run, ScriptedRandom& random, int16_t value)
{
    const int largest = -attackAmount(LargestDraw);
    for (int attacks = 0; attacks < FullGauge && run.battle().gauge()[0] - value >= largest && largest > 0; ++attacks)
        attack(run, random, LargestDraw);
    const int rest = run.battle().gauge()[0] - value;
    if (rest == 0)
        return true;
    for (int step = 0; step < 100000; ++step) {
        const float draw = float(step) / 100000.0f;
        if (-attackAmount(draw) == rest) {
            attack(run, random, draw);
            return run.battle().gauge()[0] == value;
        }
    }
    return false;
}

// The player's gauge at half.
constexpr int16_t HalfGauge = FullGauge / 2;

// In the round: the player's gauge brought from full to half by the opponent's attacks, then
// the opponent's emptied by the correct action (not the healing one), which loads the victory
// scene with the player's gauge at half. False when it cannot be done.
inline bool winAtHalf(Run& run, ScriptedRandom& random)
{
    if (!attackDownTo(run, random, HalfGauge))
        return false;
    random.otherwise = 0.99f; // the largest bonus and hit
    const auto correct = int16_t(run.battle().correctAction());
    for (int i = 0; i < FullGauge && run.sceneMode() == ModeBattle; ++i)
        run.dispatch([&run, correct] { run.Com_Click(correct); });
    return run.sceneMode() != ModeBattle && run.battle().gauge()[0] == HalfGauge;
}

} // namespace olvenna::playing
