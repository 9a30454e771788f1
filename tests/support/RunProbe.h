#pragma once
// The subsystems of a run themselves, for the tests that set a state directly (a battle won at
// a stroke, a picture shown again, a music tick) instead of playing to it. The game hands out
// only their state to read and the window's handlers.
#include "game/Run.h"

namespace olvenna {

class RunProbe {
public:
    static Battle& battle(Run& run) { return *run.battle_; }
    static Text& text(Run& run) { return run.text_; }
    static ScenePicture& picture(Run& run) { return run.picture_; }
    static SharedProcedures& music(Run& run) { return run.bgm_; }
};

} // namespace olvenna
