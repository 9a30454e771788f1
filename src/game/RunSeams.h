#pragma once
// What a run is handed from outside, once: apart from the run itself, so that what hands it in
// (the window's seams, the program) needs nothing else of the run.
#include "base/FileMemory.h"
#include "game/Choices.h"

#include <QString>

namespace olvenna {

class ChoiceStore;
class GameDir;
class RandomSource;
class SoundDevice;
class Worker;

// The outside world a run touches, handed in once.
struct RunSeams {
    const GameDir& folder; // the game folder, beside the program unless told
    RandomSource& random;
    SoundDevice& audio;
    QString startScene = {};      // the scene the run starts at; empty: the opening
    FileMemory memory = {};       // what a file's contents may take
    Worker* ahead = nullptr;      // where the next scenes' pictures are decoded; none: each at its load
    Choices choices = {};         // the speed and volume the run starts with
    ChoiceStore* store = nullptr; // where the player's changes are kept; none: nowhere
};

} // namespace olvenna
