#pragma once
// What the window is handed from outside, so that tests can hand it something else.
#include "game/Run.h"

#include <QRect>
#include <QString>
#include <functional>

struct Screen {
    int width = 0;    // of the primary screen, in pixels
    QRect available;  // its area less panels and docks
};

struct Seams {
    RunSeams run;                                // the game folder, the random source, the sound
    Screen screen;
    std::function<void(const QString&)> fatal;   // reports a fatal failure; the program then ends
};
