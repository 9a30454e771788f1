#pragma once
// The "fmt " chunk of a RIFF WAVE file: what the sound is, for a person to read.
#include <QString>
#include <optional>

struct WavFormat {
    int tag = 0; // the format tag; for WAVE_FORMAT_EXTENSIBLE, that of its sub-format
    int channels = 0;
    int rate = 0;
    int bits = 0;
    QString encoding() const; // "16-bit PCM", "IMA ADPCM", ...
};

// The file's "fmt " chunk, read without the sound itself. Empty when the file is not RIFF
// WAVE or has no complete "fmt " chunk.
std::optional<WavFormat> readWavFormat(const QString& path);
