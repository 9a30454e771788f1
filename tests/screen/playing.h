#pragma once
// The window's tests reach a run's states by playing to them: each step runs the handlers as
// the event loop would, with the draws scripted where the rules draw.
#include "support/GameFolder.h"

namespace olvenna::playing {

// One tick of the scroller.
inline void tick(Run& run)
{
    run.dispatch([&run] { run.text().LblTim_Timer(); });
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
    run.dispatch([&run] { run.battle().TaiTime_Timer(); });
}

// From a scene of the wait, through the wait and the battle scene, into the battle's round:
// the action buttons, the gauges and the opponent's attacks on.
inline void toBattleRound(Run& run, ScriptedRandom& random)
{
    advance(run);
    endWait(run, random);
    advance(run);
}

// The opponent attacks once, taking floor(30 × draw) from the player's gauge.
inline void attack(Run& run, ScriptedRandom& random, float draw)
{
    random.script({draw});
    run.dispatch([&run] { run.battle().BtlTime_Timer(); });
}

// In the round: the player's gauge brought from full to 300 by the opponent's attacks (ten of
// 29, one of 10), then the opponent's emptied by the correct action, which loads the victory
// scene with the player's gauge at half.
inline void winAtHalf(Run& run, ScriptedRandom& random)
{
    for (int i = 0; i < 10; ++i)
        attack(run, random, 0.99f);
    attack(run, random, 0.34f);
    random.otherwise = 0.99f; // the largest bonus and hit: three clicks empty the opponent
    const auto correct = int16_t(run.battle().correctAction());
    for (int i = 0; i < 3 && run.sceneMode() == ModeBattle; ++i)
        run.dispatch([&run, correct] { run.battle().Com_Click(correct); });
}

} // namespace olvenna::playing
