// The battle round: three actions against the opponent's attacks at a pace drawn per battle.
#include "battle/round.h"
#include "game/Run.h"

namespace olvenna {

void Run::StartBattle()
{
    showActions(true);
    ChangeGauge(600, 1, true);
    setInterval(BtlTime, battleInterval(seams_.random.draw()));
    setTimer(BtlTime, true);
    ShowGauges(true);
}

void Run::BtlTime_Timer() { ChangeGauge(attackAmount(seams_.random.draw()), 0, false); }

void Run::Com_Click(int16_t index)
{
    if (index == int16_t(correctAction))
        ChangeGauge(bonusAmount(seams_.random.draw()), 1, false);
    // Applied even when the bonus has already ended the battle.
    if (index == 2)
        ChangeGauge(healAmount(seams_.random.draw()), 0, false);
    else
        ChangeGauge(hitAmount(seams_.random.draw()), 1, false);
}

} // namespace olvenna
