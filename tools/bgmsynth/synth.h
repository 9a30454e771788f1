// Renders a score as one loop: the buffer is circular, so whatever sounds past the last bar (note
// tails, reverb, echoes) lands on the first bars and the loop repeats without a seam.
#pragma once

#include "score.h"

#include <vector>

struct Loop {
    std::vector<double> samples; // normalised to the score's peak level
    int rate = 0;
    double rawPeak = 0; // peak before normalising, for the report
};

Loop renderLoop(const Score& score);
