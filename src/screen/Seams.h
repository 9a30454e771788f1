#pragma once
// What the window is handed from outside, so that tests can hand it something else.
#include "game/RunSeams.h"
#include "screen/ScreenSeam.h"

#include <QString>
#include <functional>

namespace olvenna {

struct Seams {
    RunSeams run; // the game folder, the random source, the sound
    ScreenSeam screen;
    std::function<void(const QString&)> fatal; // reports a fatal failure; the program then ends
};

} // namespace olvenna
