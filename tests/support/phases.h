#pragma once
// The phases of a run, each recognised by the scene loaded, the scene mode, the timers that
// run and the controls the player can use.
#include "game/Run.h"

#include <QFileInfo>
#include <QString>

namespace olvenna {

enum class Phase { Opening, Waiting, BattleScene, Battle, Victory, BadEnding, Ending };

// The scene whose text file is open: "opn", "0", "3_", "badend", "end"...
inline QString openScene(const Run& run)
{
    return run.text().files().openCount() == 0
        ? QString()
        : QFileInfo(run.text().files().path(run.text().fileNo())).completeBaseName();
}

// Empty when the run is in `phase`; otherwise what differs.
QString phaseMismatch(const Run& run, Phase phase);

} // namespace olvenna
