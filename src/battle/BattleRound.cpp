// The battle round: three actions against the opponent's attacks at a pace drawn per battle.
#include "battle/round.h"

#include "battle/gauges.h"

#include "base/RandomSource.h"
#include "battle/Battle.h"

namespace olvenna {

void Battle::StartBattle()
{
    showActions(true);
    ChangeGauge(FullGauge, 1, true);
    setInterval(view_, BtlTime_, battleInterval(random_.draw()));
    setTimer(view_, BtlTime_, true);
    ShowGauges(true);
}

void Battle::BtlTime_Timer() { ChangeGauge(attackAmount(random_.draw()), 0, false); }

void Battle::Com_Click(int16_t index)
{
    if (index == int16_t(correctAction_))
        ChangeGauge(bonusAmount(random_.draw()), 1, false);
    // Applied even when the bonus has already ended the battle.
    if (index == 2)
        ChangeGauge(healAmount(random_.draw()), 0, false);
    else
        ChangeGauge(hitAmount(random_.draw()), 1, false);
}

} // namespace olvenna
