#pragma once
// The phases of a run, each recognised by the scene loaded, the scene mode, the timers that
// run and the controls the player can use.
#include "screen/Fom.h"

#include <QFileInfo>
#include <QString>

enum class Phase { Opening, Waiting, BattleScene, Battle, Victory, BadEnding, Ending };

// The scene whose text file is open: "opn", "0", "3_", "badend", "end"...
inline QString openScene(Fom& fom)
{
    return fom.files.openCount() == 0 ? QString() : QFileInfo(fom.files.path(fom.fileNo)).completeBaseName();
}

// Empty when the window is in `phase`; otherwise what differs.
QString phaseMismatch(Fom& fom, Phase phase);
