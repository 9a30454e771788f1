/*
 * Builds test sounds as complete WAV files in memory, each paired with the samples a decoder
 * should give back. encode() picks the encoding: the PCM, float and G.711 forms are written sample
 * by sample there, the two ADPCM forms go through block encoders that run their own decoder as
 * they write, and GSM 6.10 is left to libsndfile. Except for GSM, the bytes are wrapped by
 * format() and riff(). The decoded samples are kept at 16 bits whatever the encoding, so that a
 * recording can be compared with them directly.
 */
#include "wavfiles.h"

#include <sndfile.h>

#include "support/bytes.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace olvenna {

namespace wav {

namespace {

// The size field counts the body without its pad byte: a body of 3 bytes declares 3 but takes 8 +
// 4 bytes in the file. The padding keeps the next chunk at an even offset. `id` must have four
// characters, hence the blank in "fmt ".
QByteArray chunk(const char* id, const QByteArray& body)
{
    QByteArray out(id, 4);
    le32(out, uint32_t(body.size()));
    out += body;
    if (body.size() % 2)
        out += '\0';
    return out;
}

// The "fmt " chunk; `extra` follows the 16 common bytes, after its own size when there is one.
QByteArray format(
    int tag, int channels, int rate, int blockAlign, int bits, int bytesPerSecond, const QByteArray* extra)
{
    QByteArray out;
    le16(out, tag);
    le16(out, channels);
    le32(out, uint32_t(rate));
    le32(out, uint32_t(bytesPerSecond));
    le16(out, blockAlign);
    le16(out, bits);
    // A null `extra` leaves out the size field altogether, giving a body of 16 bytes; an empty one
    // writes a size of 0, giving 18.
    if (extra) {
        le16(out, int(extra->size()));
        out += *extra;
    }
    return out;
}

// The outer RIFF chunk is made by chunk() too, so its size covers "WAVE" and all the padded chunks
// inside. A negative `factFrames` means no "fact" chunk; 0 would still write one.
QByteArray riff(const QByteArray& fmt, int factFrames, const QByteArray& data)
{
    QByteArray body("WAVE");
    body += chunk("fmt ", fmt);
    if (factFrames >= 0) {
        QByteArray fact;
        le32(fact, uint32_t(factFrames));
        body += chunk("fact", fact);
    }
    body += chunk("data", data);
    return chunk("RIFF", body);
}

int clamp16(int value) { return std::clamp(value, -32768, 32767); }

// ---- G.711, decoded as the standard tables give it; encoded by the nearest code.

int muLawDecode(uint8_t code)
{
    // The code is stored inverted. Code 0xFF becomes 0 and decodes to 0x84 - 0x84 = 0; code 0x00
    // becomes 0xFF, so (120 + 132) << 7 = 32256, and the sign bit gives 132 - 32256 = -32124.
    const int u = ~code & 0xFF;
    int t = ((u & 0x0F) << 3) + 0x84;
    t <<= (u & 0x70) >> 4;
    return (u & 0x80) ? 0x84 - t : t - 0x84;
}

int aLawDecode(uint8_t code)
{
    // No code decodes to 0: 0xD5 becomes 0x80 and gives 8, while 0x55 becomes 0 and gives -8. The
    // largest is 0xAA, which becomes 0xFF: (240 + 264) << 6 = 32256. Here, unlike in mu-law, a set
    // sign bit means positive.
    const int a = code ^ 0x55;
    int t = (a & 0x0F) << 4;
    const int segment = (a & 0x70) >> 4;
    if (segment == 0)
        t += 8;
    else
        t = (t + 0x108) << (segment - 1);
    return (a & 0x80) ? t : -t;
}

// Tries all 256 codes against the decoder itself, so encoder and decoder cannot disagree. A tie
// keeps the lower code: for sample 0 in mu-law both 0x7F and 0xFF decode to 0, and 0x7F is chosen.
template <class Decode>
uint8_t nearestCode(int sample, Decode decode)
{
    int best = 0;
    for (int code = 1; code < 256; ++code)
        if (std::abs(decode(uint8_t(code)) - sample) < std::abs(decode(uint8_t(best)) - sample))
            best = code;
    return uint8_t(best);
}

// ---- IMA ADPCM: each nibble chosen as the one whose decoding comes nearest.

constexpr std::array<int, 16> ImaIndex = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
// Indexed by Ima::index, whose clamp to 0..88 matches these 89 entries; the two must change
// together.
constexpr std::array<int, 89> ImaStep = {7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45,
    50, 55, 60, 66, 73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494,
    544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327,
    3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500,
    20350, 22385, 24623, 27086, 29794, 32767};

// The decoder state of one channel. decode() both returns the sample and moves the state on, so it
// must be called exactly once for each nibble written.
struct Ima {
    int sample = 0;
    int index = 0;
    int decode(int nibble)
    {
        // The difference is summed from shifted steps, each cut to a whole number. From a fresh
        // state the step is 7, so nibble 7 gives 0 + 7 + 3 + 1 = 11 and moves the index to 8;
        // nibble 15 gives -11. Multiplying out the fraction instead would round differently.
        const int step = ImaStep[size_t(index)];
        int delta = step >> 3;
        if (nibble & 4)
            delta += step;
        if (nibble & 2)
            delta += step >> 1;
        if (nibble & 1)
            delta += step >> 2;
        sample = clamp16(nibble & 8 ? sample - delta : sample + delta);
        // The step used above was read before this change: a nibble alters the step for the next
        // sample, not for its own.
        index = std::clamp(index + ImaIndex[size_t(nibble)], 0, 88);
        return sample;
    }
};

// ---- Microsoft ADPCM, the same way.

constexpr std::array<int, 16> MsAdapt
    = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
// Just one pair is used for decoding here, but msAdpcm() writes all seven into the "fmt " chunk,
// and each block names its pair by index.
constexpr std::array<std::array<int, 2>, 7> MsCoefficients
    = {{{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}}};
constexpr int MsPredictor = 1; // the straight line through the last two samples

// The decoder state of one channel; sample1 is the newest sample and sample2 the one before it. As
// with Ima, each call of decode() moves the state on.
struct Ms {
    int sample1 = 0;
    int sample2 = 0;
    int delta = 16;
    int decode(int nibble)
    {
        const auto& c = MsCoefficients[MsPredictor];
        // With the pair 512, -256 this is 2 * sample1 - sample2: after 90 and then 100 it predicts
        // 110. Nibble 7 with a delta of 16 then gives 110 + 112 = 222.
        const int predicted = (sample1 * c[0] + sample2 * c[1]) / 256;
        // The nibble is a signed number of four bits: 7 stays 7, 8 means -8 and 15 means -1.
        const int error = nibble >= 8 ? nibble - 16 : nibble;
        const int value = clamp16(predicted + delta * error);
        // Nibble 7 widens a delta of 16 to 16 * 614 / 256 = 38. Small nibbles shrink it, but not
        // below 16, so the encoder can still follow the sound after a flat stretch.
        delta = std::max(16, delta * MsAdapt[size_t(nibble)] / 256);
        sample2 = sample1;
        sample1 = value;
        return value;
    }
};

// Works for Ima and Ms alike: any state that can be copied and has decode(). Each trial runs on a
// copy, so the caller's state stays put until it decodes the chosen nibble itself. A tie goes to
// the lowest nibble.
template <class State>
int nearestNibble(const State& state, int target)
{
    int best = 0;
    int bestError = INT32_MAX;
    for (int nibble = 0; nibble < 16; ++nibble) {
        State trial = state;
        const int error = std::abs(trial.decode(nibble) - target);
        if (error < bestError) {
            best = nibble;
            bestError = error;
        }
    }
    return best;
}

// The samples an encoder works from, and the decoded sound it builds up as it goes. Past the
// end the encoder pads with silence, as encoders do; the padding is not part of the sound.
struct Encoder {
    // `samples` is held by reference and must outlive the encoder. `decoded` gets its full size
    // here, so keep() can store frames in any order, as the block headers of msAdpcm() need.
    Encoder(int channels, const std::vector<int16_t>& samples)
        : channels(channels)
        , frames(int(samples.size()) / channels)
        , samples(samples)
    {
        sound.frames = frames;
        sound.decoded.assign(samples.size(), 0);
    }
    int target(int frame, int c) const { return frame < frames ? samples[size_t(frame * channels + c)] : 0; }
    // Frames past the end are dropped, so `decoded` has the length of the input and not that of
    // the padded blocks.
    void keep(int frame, int c, int value)
    {
        if (frame < frames)
            sound.decoded[size_t(frame * channels + c)] = int16_t(value);
    }
    const int channels;
    const int frames;
    const std::vector<int16_t>& samples;
    Sound sound;
};

Sound imaAdpcm(int rate, int channels, const std::vector<int16_t>& samples)
{
    Encoder e(channels, samples);
    const int frames = e.frames;
    const int blockAlign = 256 * channels;
    // Each channel has 4 header bytes, which hold one sample, and 252 bytes of two nibbles each:
    // 504 + 1 = 505 frames, for mono and stereo alike. A sound of 8820 frames takes 18 blocks,
    // 9090 frames, so the last 270 are padding.
    const int perBlock = (blockAlign - 4 * channels) * 8 / (4 * channels) + 1;
    auto target = [&e](int frame, int c) { return e.target(frame, c); };
    auto keep = [&e](int frame, int c, int value) { e.keep(frame, c, value); };
    std::vector<Ima> state(static_cast<size_t>(channels));
    QByteArray data;
    for (int first = 0; first < frames; first += perBlock) {
        for (int c = 0; c < channels; ++c) {
            // The sample is set anew from the input, which ends any error built up in the block
            // before. The step index carries over, and the header stores it so that a decoder can
            // begin at any block.
            Ima& s = state[size_t(c)];
            s.sample = target(first, c);
            le16(data, s.sample);
            data += char(s.index);
            data += '\0';
            keep(first, c, s.sample);
        }
        // Channels alternate in runs of 4 bytes, that is 8 samples, not sample by sample. The 504
        // frames after the header make exactly 63 such groups.
        for (int group = 0; group < (perBlock - 1) / 8; ++group)
            for (int c = 0; c < channels; ++c)
                for (int pair = 0; pair < 4; ++pair) {
                    int byte = 0;
                    for (int half = 0; half < 2; ++half) {
                        const int frame = first + 1 + group * 8 + pair * 2 + half;
                        Ima& s = state[size_t(c)];
                        const int nibble = nearestNibble(s, target(frame, c));
                        keep(frame, c, s.decode(nibble));
                        byte |= nibble << (4 * half); // the earlier sample in the low half
                    }
                    data += char(byte);
                }
    }
    QByteArray extra;
    le16(extra, perBlock);
    // The average byte rate is rounded down: 44100 Hz mono gives 44100 * 256 / 505 = 22355.
    // `frames` goes into the "fact" chunk as the true length, without which a reader could not
    // tell the padding from the sound.
    const QByteArray fmt
        = format(0x11, channels, rate, blockAlign, 4, int(int64_t(rate) * blockAlign / perBlock), &extra);
    e.sound.file = riff(fmt, frames, data);
    return e.sound;
}

Sound msAdpcm(int rate, int channels, const std::vector<int16_t>& samples)
{
    Encoder e(channels, samples);
    const int frames = e.frames;
    const int blockAlign = 256 * channels;
    // A header of 7 bytes per channel holds two samples, and the other 249 bytes hold 498 more:
    // 500 frames a block, for mono and stereo alike.
    const int perBlock = (blockAlign - 7 * channels) * 8 / (4 * channels) + 2;
    auto target = [&e](int frame, int c) { return e.target(frame, c); };
    auto keep = [&e](int frame, int c, int value) { e.keep(frame, c, value); };
    std::vector<Ms> state(static_cast<size_t>(channels));
    QByteArray data;
    for (int first = 0; first < frames; first += perBlock) {
        // The header is laid out field by field, not channel by channel: all predictors, then all
        // deltas, then all newer samples, then all older ones. Hence four loops that must not be
        // merged.
        for (int c = 0; c < channels; ++c)
            data += char(MsPredictor);
        for (int c = 0; c < channels; ++c)
            le16(data, state[size_t(c)].delta);
        for (int c = 0; c < channels; ++c) {
            // The newer sample comes first in the header although it is the second frame of the
            // block. Both are stored exactly; the delta goes on from the block before.
            state[size_t(c)].sample1 = target(first + 1, c);
            le16(data, state[size_t(c)].sample1);
            keep(first + 1, c, state[size_t(c)].sample1);
        }
        for (int c = 0; c < channels; ++c) {
            state[size_t(c)].sample2 = target(first, c);
            le16(data, state[size_t(c)].sample2);
            keep(first, c, state[size_t(c)].sample2);
        }
        int byte = 0;
        // Nibbles run on across frames and channels, so a stereo byte holds channel 0 high and
        // channel 1 low. A block has 498 nibbles per channel, an even number, so no half byte is
        // left at its end.
        bool high = true;
        for (int frame = first + 2; frame < first + perBlock; ++frame)
            for (int c = 0; c < channels; ++c) {
                Ms& s = state[size_t(c)];
                const int nibble = nearestNibble(s, target(frame, c));
                keep(frame, c, s.decode(nibble));
                if (high) {
                    byte = nibble << 4; // the earlier sample in the high half
                } else {
                    data += char(byte | nibble);
                }
                high = !high;
            }
    }
    QByteArray extra;
    le16(extra, perBlock);
    le16(extra, int(MsCoefficients.size()));
    for (const auto& pair : MsCoefficients) {
        le16(extra, pair[0]);
        le16(extra, pair[1]);
    }
    const QByteArray fmt
        = format(0x02, channels, rate, blockAlign, 4, int(int64_t(rate) * blockAlign / perBlock), &extra);
    e.sound.file = riff(fmt, frames, data);
    return e.sound;
}

// Mono samples in a WAV of GSM 6.10, written by libsndfile, and what it reads back from them.
Sound gsmWav(int rate, const std::vector<int16_t>& samples)
{
    struct Out {
        QByteArray bytes;
        sf_count_t at = 0;
    } out;
    // File access over the memory in `out`, which libsndfile hands to each callback as `user`. The
    // lambdas capture nothing, as they must to become plain function pointers, and stand in the
    // order of the struct: length, seek, read, write, tell.
    SF_VIRTUAL_IO io{
        [](void* user) -> sf_count_t { return static_cast<Out*>(user)->bytes.size(); },
        [](sf_count_t offset, int whence, void* user) -> sf_count_t {
            auto* o = static_cast<Out*>(user);
            o->at = whence == SEEK_SET ? offset : whence == SEEK_CUR ? o->at + offset : o->bytes.size() + offset;
            return o->at;
        },
        [](void* to, sf_count_t count, void* user) -> sf_count_t {
            auto* o = static_cast<Out*>(user);
            const sf_count_t n = std::clamp<sf_count_t>(o->bytes.size() - o->at, 0, count);
            std::memcpy(to, o->bytes.constData() + o->at, size_t(n));
            o->at += n;
            return n;
        },
        [](const void* from, sf_count_t count, void* user) -> sf_count_t {
            auto* o = static_cast<Out*>(user);
            // The buffer grows only when a write passes its end, so libsndfile can seek back and
            // rewrite the header without cutting off the data.
            if (o->at + count > o->bytes.size())
                o->bytes.resize(qsizetype(o->at + count));
            std::memcpy(o->bytes.data() + o->at, from, size_t(count));
            o->at += count;
            return count;
        },
        [](void* user) -> sf_count_t { return static_cast<Out*>(user)->at; },
    };
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_GSM610;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &out);
    if (!file)
        qFatal("libsndfile cannot write GSM 6.10: %s", sf_strerror(nullptr));
    sf_write_short(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
    // The bytes are taken only after sf_close(), which completes the file. Then the position goes
    // back to 0 and `info` is cleared, because reading starts afresh and fills it from the header.
    Sound sound;
    sound.file = out.bytes;
    out.at = 0;
    info = {};
    file = sf_open_virtual(&io, SFM_READ, &info, &out);
    if (!file)
        qFatal("libsndfile cannot read its GSM 6.10: %s", sf_strerror(nullptr));
    sound.frames = int(samples.size());
    sound.decoded.resize(samples.size());
    // GSM is lossy, so what libsndfile reads back defines the expected samples. Only the input's
    // length is asked for, which leaves out any padding of the last block.
    if (sf_read_short(file, sound.decoded.data(), sf_count_t(samples.size())) != sf_count_t(samples.size()))
        qFatal("libsndfile reads less GSM 6.10 than it wrote");
    sf_close(file);
    return sound;
}

} // namespace

std::vector<int16_t> tone(int rate, int channels, double seconds)
{
    // Rounded, so that a product just under a whole number does not lose a frame. 44100 Hz for 0.2
    // s gives 8820 frames, with 88 periods on channel 0 and 132 on channel 1.
    const int frames = int(std::lround(rate * seconds));
    std::vector<int16_t> out;
    out.reserve(size_t(frames * channels));
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        out.push_back(int16_t(std::lround(8000 + 3000 * std::sin(2 * std::numbers::pi * 440 * t))));
        if (channels > 1)
            out.push_back(int16_t(std::lround(-8000 + 3000 * std::sin(2 * std::numbers::pi * 660 * t + 1.0))));
    }
    return out;
}

Sound encode(Encoding encoding, int rate, int channels, const std::vector<int16_t>& samples)
{
    Sound sound;
    sound.frames = int(samples.size()) / channels;
    // Starts as a copy of the input. The encodings that keep all 16 bits leave it so; those that
    // lose some overwrite it sample by sample.
    sound.decoded = samples;
    QByteArray data;
    switch (encoding) {
    case Encoding::Pcm8:
        for (size_t i = 0; i < samples.size(); ++i) {
            // Eight-bit WAV samples are unsigned, with 128 as the middle. 8000 / 256 rounds to 31,
            // is stored as 159 and decodes to 7936. 32767 would round to 128, one too many, hence
            // the clamp.
            const int value = std::clamp(int(std::lround(samples[i] / 256.0)), -128, 127);
            data += char(value + 128);
            sound.decoded[i] = int16_t(value * 256);
        }
        sound.file = riff(format(1, channels, rate, channels, 8, rate * channels, nullptr), -1, data);
        return sound;
    case Encoding::Pcm16:
        for (const int16_t s : samples)
            le16(data, s);
        sound.file = riff(format(1, channels, rate, 2 * channels, 16, 2 * rate * channels, nullptr), -1, data);
        return sound;
    case Encoding::Pcm24:
        for (const int16_t s : samples) {
            // The lowest byte is always 0 and the upper two are the 16-bit sample itself, so
            // nothing is lost.
            const int value = s * 256;
            data += char(value & 0xFF);
            le16(data, value >> 8);
        }
        sound.file = riff(format(1, channels, rate, 3 * channels, 24, 3 * rate * channels, nullptr), -1, data);
        return sound;
    case Encoding::Float32: {
        for (const int16_t s : samples) {
            // Dividing by a power of two is exact in a float for every 16-bit value: 8000 becomes
            // 0.244140625. So `decoded` stays equal to the input.
            const float value = float(s) / 32768.0f;
            uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            le32(data, bits);
        }
        const QByteArray none;
        sound.file = riff(format(3, channels, rate, 4 * channels, 32, 4 * rate * channels, &none), sound.frames, data);
        return sound;
    }
    case Encoding::MuLaw:
    case Encoding::ALaw: {
        const bool mu = encoding == Encoding::MuLaw;
        for (size_t i = 0; i < samples.size(); ++i) {
            const uint8_t code = mu ? nearestCode(samples[i], muLawDecode) : nearestCode(samples[i], aLawDecode);
            data += char(code);
            sound.decoded[i] = int16_t(mu ? muLawDecode(code) : aLawDecode(code));
        }
        const QByteArray none;
        sound.file = riff(format(mu ? 7 : 6, channels, rate, channels, 8, rate * channels, &none), sound.frames, data);
        return sound;
    }
    case Encoding::ImaAdpcm:
        return imaAdpcm(rate, channels, samples);
    case Encoding::MsAdpcm:
        return msAdpcm(rate, channels, samples);
    case Encoding::Gsm610:
        if (channels != 1)
            qFatal("GSM 6.10 is mono");
        return gsmWav(rate, samples);
    }
    // Reached only by a value that is no enumerator, as every case returns or ends the program.
    return sound;
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure too. WriteOnly empties an existing file, so no tail of an
    // older, longer one remains.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s: %s", qPrintable(path), qPrintable(file.errorString()));
}

// Any channel count but 2 is taken as mono.
std::vector<int16_t> stereo(const std::vector<int16_t>& samples, int channels)
{
    if (channels == 2)
        return samples;
    std::vector<int16_t> out;
    out.reserve(samples.size() * 2);
    for (const int16_t s : samples) {
        out.push_back(s);
        out.push_back(s);
    }
    return out;
}

} // namespace wav

} // namespace olvenna
