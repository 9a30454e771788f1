// Fuzzes the reading of the music file: libsndfile's parsing of the header through our
// opening (the format checks, the "fact" length) and our decoding of the loop a piece at a
// time, over the bytes in memory.
//
// Every input either is refused with a reason that names the file, or opens as a sound the
// player can take (a WAV of 1 to 8 channels, a rate in range, at least one frame). Its loop is
// then read in pieces of odd sizes past its end: every read either gives all that was asked,
// the position going round the loop, or fails with a reason that names the file.
#include "music/MusicFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace olvenna;

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "property broken: %s (%s)\n", what, detail.c_str());
    std::abort();
}

bool names(const std::string& message) { return message.rfind("bgm.wav: ", 0) == 0 && message.size() > 9; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MusicFile::Fault fault;
    const std::unique_ptr<MusicFile> file = MusicFile::fromMemory(data, size, "bgm.wav", fault);
    if (!file) {
        if (!names(fault.message) || fault.result == 0)
            fail("a refusal names the file and gives a result", fault.message);
        return 0;
    }
    if (file->channels() < 1 || file->channels() > MusicFile::MaxChannels || file->rate() < MusicFile::MinRate
        || file->rate() > MusicFile::MaxRate || file->frames() < 1)
        fail("an opened sound is one that plays", std::to_string(file->frames()));
    (void)file->encoding();

    // A bounded amount of decoding per input, whatever the header claims.
    const int64_t frames = file->frames();
    const int64_t total = std::min<int64_t>(frames + 77, 1 << 16);
    std::vector<int16_t> samples;
    std::vector<float> floats;
    int64_t read = 0;
    for (int64_t piece = 1; read < total; piece = piece * 3 + 1) {
        const int64_t count = std::min(piece, total - read);
        bool ok = false;
        if (file->isFloatingPoint()) {
            floats.resize(size_t(count * file->channels()));
            ok = file->readLoop(floats.data(), count);
        } else {
            samples.resize(size_t(count * file->channels()));
            ok = file->readLoop(samples.data(), count);
        }
        if (!ok) {
            if (!names(file->error()))
                fail("a failure while reading names the file", file->error());
            return 0;
        }
        read += count;
        if (file->position() != read % frames)
            fail("the position goes round the loop", std::to_string(file->position()));
    }
    return 0;
}
