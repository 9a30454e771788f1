#pragma once
// Recording what the sound device plays, through SDL's disk audio driver, and finding the
// loops of a sound in the recording.
#include <QString>
#include <cstdint>
#include <vector>

namespace olvenna {

namespace wav {

struct Recording {
    std::vector<int16_t> samples; // signed 16-bit stereo frames
    QString fault;                // why nothing usable was recorded, empty otherwise
};

// Opens and plays `wavPath` through a new sound device on the disk driver, writing to
// `outputPath`, until the recording holds `frames` frames after its first sound (or
// `timeoutMs` have passed), then closes it.
Recording record(const QString& wavPath, const QString& outputPath, long frames, int timeoutMs = 30000);

// The disk driver's output file: signed 16-bit stereo frames.
std::vector<int16_t> readRecording(const QString& path);

// What a recording holds of a looping sound.
struct LoopReport {
    long start = -1;    // the sound's first frame in the recording
    int loops = 0;      // whole loops found, each equal frame for frame to the first
    int longestGap = 0; // the longest run of silent frames after a loop, before the next
    int deviation = 0;  // the largest difference of the first loop from `expected`
    QString fault;      // why the loops could not all be found, empty when they were
};

// Looks for `loops` loops of `expected` (stereo, one loop) in a recording. The loop's length
// is taken from `expected`: a loop longer or shorter by one frame is a fault. Silence after a
// loop is counted as a gap and skipped, so that the gap can be measured.
LoopReport findLoops(const std::vector<int16_t>& recording, const std::vector<int16_t>& expected, int loops);

} // namespace wav

} // namespace olvenna
