// The waiting phase: a random number of 100 ms ticks before each battle scene.
#include "battle/gauges.h"
#include "battle/round.h"
#include "game/Run.h"

namespace olvenna {

void Run::StartWait()
{
    stageNo = add16(stageNo, 1);
    setTimer(TaiTime, true);
}

void Run::TaiTime_Timer()
{
    if (!waitEnds(seams_.random.draw()))
        return;
    setTimer(TaiTime, false); // before the load, so that one wait loads one scene
    LoadScene(stageNo, ModeBattle);
}

} // namespace olvenna
