/*
 * Places the gauges' frames when a battle is built, can start one with chosen values, and switches
 * off its timers when the game fails.
 */
#include "battle/Battle.h"

#include "base/Places.h"

namespace olvenna {

Battle::Battle(View& view, RandomSource& random, BattleFlow& flow) : view_(view), random_(random), flow_(flow)
{
    // Each bar is put onto its frame when drawn.
    for (int i = 0; i < 2; ++i)
        StrtesBak_[size_t(i)].place = places::StrtesBak(i);
}

Battle Battle::inRound(
    View& view, RandomSource& random, BattleFlow& flow, int16_t player, int16_t opponent, uint8_t correctAction)
{
    Battle battle(view, random, flow);
    battle.StartBattle(); // draws the opponent's pace

    // Set after StartBattle, whose refill of slot 1 to 600 would overwrite the opponent's value.
    battle.gauge_ = {player, opponent, 0};
    battle.correctAction_ = correctAction;
    battle.DrawBar(0);
    battle.DrawBar(1);
    return battle;
}

void Battle::showActions(bool visible)
{
    for (Control& action : Com_)
        action.visible = visible;
    view_.buttonsChanged();
}

void Battle::halt()
{
    // Sets the flags directly, without telling the view.
    TaiTime_.enabled = false;
    BtlTime_.enabled = false;
}

} // namespace olvenna
