// The waiting phase: a random number of 100 ms ticks before each battle scene.
#include "battle/Battle.h"
#include "base/RandomSource.h"
#include "battle/round.h"

namespace olvenna {

// The stage the wait leads to is the run's: it counts it on before it starts the wait.
void Battle::StartWait() { setTimer(view_, TaiTime_, true); }

void Battle::TaiTime_Timer()
{
    if (!waitEnds(random_.draw()))
        return;
    setTimer(view_, TaiTime_, false); // before the load, so that one wait loads one scene
    flow_.waitOver();
}

} // namespace olvenna
