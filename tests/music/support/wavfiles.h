#pragma once
// WAV files written byte by byte for the sound tests, in every encoding the device must play.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace olvenna {

namespace wav {

// Gsm610: mono only, written by libsndfile itself, which reads it from the start but cannot
// seek in it.
enum class Encoding { Pcm8, Pcm16, Pcm24, Float32, MuLaw, ALaw, ImaAdpcm, MsAdpcm, Gsm610 };

// The test tone, interleaved: channel 0 swings round +8000 at 440 Hz, channel 1 round -8000
// at 660 Hz. It never comes near silence, so silence in a recording was inserted; and
// `seconds` of 0.2 hold whole periods of both, so the loop itself has no step.
std::vector<int16_t> tone(int rate, int channels, double seconds = 0.2);

struct Sound {
    QByteArray file;
    std::vector<int16_t> decoded; // what a decoder gets back, at the file's rate
    int frames = 0;
};

// Encodes interleaved samples. The compressed encodings pad their last block, as encoders
// do, and declare the true length in a "fact" chunk.
Sound encode(Encoding encoding, int rate, int channels, const std::vector<int16_t>& samples);

// Writes a file, or fails the program naming it.
void write(const QString& path, const QByteArray& bytes);

// Stereo frames as the output plays them: mono doubled on both channels.
std::vector<int16_t> stereo(const std::vector<int16_t>& samples, int channels);

} // namespace wav

} // namespace olvenna
