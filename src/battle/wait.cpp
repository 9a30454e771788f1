// The waiting phase: a random number of 100 ms ticks before each battle scene.
#include "battle/round.h"
#include "screen/Fom.h"

void Fom::StartWait()
{
    stageNo = add16(stageNo, 1);
    TaiTime.setEnabled(true);
}

void Fom::TaiTime_Timer()
{
    if (!waitEnds(seams_.random->draw()))
        return;
    TaiTime.setEnabled(false); // before the load, so that one wait loads one scene
    LoadScene(stageNo, ModeBattle);
}
