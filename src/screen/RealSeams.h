#pragma once
// The program's real seams, built in one place for the program, the benchmarks and the tests
// that run the real thing: a random source seeded from the clock, the sound device, the
// primary screen, and a fatal report in a message box that then ends the program.
#include "Seams.h"
#include "battle/Random.h"
#include "music/API定義用.h"

#include <memory>

class RealSeams {
public:
    explicit RealSeams(QString programDir);
    RealSeams(const RealSeams&) = delete;
    RealSeams& operator=(const RealSeams&) = delete;

    // Refers to this object's random source and sound device, which must outlive it.
    Seams seams();

    SeededRandom random;
    std::unique_ptr<API定義用::SoundDevice> audio;

private:
    QString programDir_;
};
