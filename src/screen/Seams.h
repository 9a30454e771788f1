#pragma once
// What the window is handed from outside, so that tests can hand it something else.
#include "battle/Random.h"
#include "game/GameDir.h"
#include "music/API定義用.h"

#include <QRect>
#include <QString>
#include <functional>

struct Screen {
    int width = 0;    // of the primary screen, in pixels
    QRect available;  // its area less panels and docks
};

struct Seams {
    const GameDir* programDir = nullptr;    // the game folder, beside the program unless told
    QString startScene;                     // the scene the run starts at; empty: the opening
    RandomSource* random = nullptr;
    Screen screen;
    API定義用::SoundDevice* audio = nullptr;
    std::function<void(const QString&)> fatal; // reports a fatal failure; the program then ends
};
