// The music's one sound, looping without a seam.
//
// The whole file is decoded at load time by SDL's own WAV reader, which reads every encoding
// SDL knows. A compressed sound then ends at the sample count its "fact" chunk declares, not
// after the encoder's padding of its last block. The cut is made here, on the decoded
// samples, rather than by SDL (SDL_HINT_WAVE_FACT_CHUNK), whose own cut decodes the last few
// samples of the second channel of IMA ADPCM from the wrong bytes. The sound is converted
// once to the output's format, 44100 Hz, signed 16-bit, stereo. A change of rate is made over
// the sound with a copy of its own end before it and of its own start after it, cut off again
// afterwards: the resampler then sees across the seam the music that follows in the loop, not
// silence at both edges. The converted sound is one SDL_mixer chunk played on one channel
// with endless loops; the mixer carries on from its last sample to its first inside the same
// output buffer, so nothing is inserted at the seam and nothing waits on the music timer. The
// channel therefore plays until a seek or a close halts it, and the timer's restart is left
// for a sound that stopped for any other reason.
#include "Mixer.h"

#include "API定義用.h"
#include "wavchunk.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <new>
#include <numeric>

using namespace API定義用;

namespace {

constexpr int Channel = 0;
// About 46 ms per pass of the mixer: background music needs no lower latency, and fewer
// passes cost less.
constexpr int BufferFrames = 2048;
constexpr int OutputFrameBytes = int(sizeof(int16_t)) * Mixer::Channels;
// Frames copied across the seam on each side of a sound to be resampled: more than the
// resampler reaches (a few frames at the source's rate).
constexpr uint64_t SeamFrames = 64;
// Frames of the source converted at a time, about a second: the conversion's float work space
// is then small beside the sound.
constexpr uint64_t PieceFrames = 32768;

// SDL_mixer's state is global, so only one Mixer at a time may hold the output.
std::atomic<bool> outputHeld{false};

void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// With no sound card, the ALSA library prints its failures to stderr while SDL looks for an
// output. The game must stay quiet, so ALSA's error handler is replaced before SDL loads it
// (the library is loaded once per process, so SDL gets this same copy).
void quietenAlsa()
{
    static void* const library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!library)
        return;
    void* const symbol = dlsym(library, "snd_lib_error_set_handler");
    if (!symbol)
        return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    int (*setHandler)(Handler) = nullptr;
    std::memcpy(&setHandler, &symbol, sizeof setHandler);
    setHandler(quietAlsa);
}

// The sample frames a WAV file's "fact" chunk declares, or 0 when it has none.
uint32_t declaredFrames(const std::string& path)
{
    const std::optional<std::string> fact = readWavChunk(path, "fact", 4);
    return fact && fact->size() == 4 ? littleEndian32(fact->data()) : 0;
}

// The seam copy for a rate: a whole number of the rate's steps, so that the seam's length
// after resampling is a whole number of output frames and the cut falls exactly on it.
uint64_t seamFrames(int rate)
{
    const uint64_t step = uint64_t(rate / std::gcd(rate, Mixer::Rate));
    if (step > 4096)
        return SeamFrames; // an odd rate: the cut may fall within half a frame
    return step * ((SeamFrames + step - 1) / step);
}

// Converts a decoded sound to the output's format into `out`. Returns the fault, or an empty
// text on success. The sound is converted a piece at a time, each with the frames on either
// side of it (wrapping round the loop) so that the resampler sees across the piece's edges
// the music that follows; only the piece's own part of the result is kept. Each piece is a
// whole number of the rate's steps, so it converts to a whole number of output frames.
std::string convert(const SDL_AudioSpec& spec, const Uint8* data, Uint32 length,
                    std::vector<int16_t>& out)
{
    const int frameBytes = int(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    if (frameBytes <= 0 || spec.freq <= 0)
        return "its format is not one of sound";
    const uint64_t frames = length / uint64_t(frameBytes);
    if (frames == 0)
        return "it holds no sound";

    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                                        Mixer::Channels, Mixer::Rate);
    if (built < 0)
        return std::string("its format cannot be converted (") + SDL_GetError() + ")";

    const bool resample = spec.freq != Mixer::Rate;
    const double ratio = double(Mixer::Rate) / spec.freq;
    const double soundBytes = double(frames) * ratio * OutputFrameBytes;
    if (soundBytes > double(Mixer::MaxSoundBytes))
        return "it is too long to load";
    const uint64_t margin = resample ? seamFrames(spec.freq) : 0;
    const uint64_t step = uint64_t(spec.freq / std::gcd(spec.freq, Mixer::Rate));
    // An odd rate has no short step: it is converted whole.
    const uint64_t piece = !resample ? PieceFrames
                           : step <= 4096 ? step * std::max<uint64_t>(1, PieceFrames / step)
                                          : frames;
    const uint64_t workBytes = (std::min(piece, frames) + 2 * margin) * uint64_t(frameBytes) *
                               uint64_t(std::max(cvt.len_mult, 1));
    if (workBytes > uint64_t(INT_MAX))
        return "it is too long to load";

    uint64_t count = resample ? std::max<uint64_t>(1, uint64_t(std::llround(double(frames) * ratio)))
                              : frames;
    out.assign(count * Mixer::Channels, 0);
    std::vector<Uint8> work(workBytes);
    auto frame = [&](uint64_t index) { return data + index % frames * uint64_t(frameBytes); };
    for (uint64_t from = 0; from < frames; from += piece) {
        const uint64_t to = std::min(frames, from + piece);
        // [frames before | the piece | frames after]
        Uint8* at = work.data();
        const uint64_t before = from + frames * (margin / frames + 1) - margin;
        for (uint64_t i = 0; i < margin; ++i, at += frameBytes)
            std::memcpy(at, frame(before + i), size_t(frameBytes));
        std::memcpy(at, frame(from), size_t((to - from) * frameBytes));
        at += (to - from) * frameBytes;
        for (uint64_t i = 0; i < margin; ++i, at += frameBytes)
            std::memcpy(at, frame(to + i), size_t(frameBytes));

        const uint64_t inBytes = uint64_t(at - work.data());
        uint64_t outBytes = inBytes;
        if (built == 1) {
            cvt.buf = work.data();
            cvt.len = int(inBytes);
            if (SDL_ConvertAudio(&cvt) != 0)
                return std::string("its format cannot be converted (") + SDL_GetError() + ")";
            outBytes = uint64_t(cvt.len_cvt);
        }
        const uint64_t outFrames = outBytes / OutputFrameBytes;
        const uint64_t first = uint64_t(std::llround(double(margin) * ratio));
        const uint64_t place = uint64_t(std::llround(double(from) * ratio));
        if (first >= outFrames || place >= count)
            return "it could not be converted to the output's rate";
        const uint64_t wanted = to == frames ? count - place : uint64_t(std::llround(double(to - from) * ratio));
        const uint64_t kept = std::min({wanted, outFrames - first, count - place});
        std::memcpy(out.data() + place * Mixer::Channels, work.data() + first * OutputFrameBytes,
                    size_t(kept * OutputFrameBytes));
        if (to == frames && kept < wanted) {
            count = place + kept;
            out.resize(count * Mixer::Channels);
        }
    }
    return {};
}

} // namespace

Mixer::~Mixer()
{
    unload();
    if (output_ == Output::Open) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (holdsOutput_)
        outputHeld = false;
}

int32_t Mixer::fail(int32_t code, std::string message)
{
    error_ = std::move(message);
    return code;
}

int32_t Mixer::openOutput()
{
    static const char* const failed = "no audio output";
    if (output_ == Output::Open)
        return Ok;
    if (output_ == Output::Failed)
        return fail(NoAudioDevice, outputError_.empty() ? failed : outputError_);
    output_ = Output::Failed; // tried once only, whatever comes of it

    if (outputHeld.exchange(true)) {
        outputError_ = "the audio output is held by another sound device";
        return fail(NoAudioDevice, outputError_);
    }
    // SIGINT and SIGTERM must end the game as they do without music, not become SDL events
    // that nothing reads.
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    // The fact chunk is applied by load(), never by SDL.
    SDL_SetHintWithPriority(SDL_HINT_WAVE_FACT_CHUNK, "ignore", SDL_HINT_OVERRIDE);
    quietenAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        outputError_ = std::string(failed) + ": " + SDL_GetError();
        outputHeld = false;
        return fail(NoAudioDevice, outputError_);
    }
    // No changes allowed: SDL converts to whatever the hardware takes, and every sound is
    // converted once to exactly this format.
    if (Mix_OpenAudioDevice(Rate, AUDIO_S16SYS, Channels, BufferFrames, nullptr, 0) != 0) {
        outputError_ = std::string(failed) + ": " + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        outputHeld = false;
        return fail(NoAudioDevice, outputError_);
    }
    Mix_AllocateChannels(1);
    holdsOutput_ = true;
    output_ = Output::Open;
    return Ok;
}

int32_t Mixer::load(const std::string& path)
{
    unload();
    if (const int32_t result = openOutput(); result != Ok)
        return result;

    // Checked first, so that a folder or a pipe under the name neither loads nor blocks.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return fail(FileMissing, path + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return fail(FileUnplayable, path + ": not a file");
    if (uint64_t(info.st_size) > MaxFileBytes)
        return fail(FileUnplayable, path + ": larger than the 1 GiB a sound may have");

    SDL_RWops* const file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file)
        return fail(FileMissing, path + ": " + SDL_GetError());
    SDL_AudioSpec spec{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(file, 1, &spec, &data, &length))
        return fail(FileUnplayable, path + ": not a WAV file that can be played (" +
                                        SDL_GetError() + ")");
    const std::unique_ptr<Uint8, void (*)(Uint8*)> decoded(data, SDL_FreeWAV);
    const uint32_t frameBytes = uint32_t(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    if (const uint32_t declared = declaredFrames(path);
        declared > 0 && frameBytes > 0 && declared < length / frameBytes)
        length = declared * frameBytes;

    std::string fault;
    try {
        fault = convert(spec, data, length, samples_);
    } catch (const std::bad_alloc&) {
        fault = "not enough memory to load it";
    }
    if (!fault.empty()) {
        samples_ = {};
        return fail(FileUnplayable, path + ": " + fault);
    }
    chunk_ = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(samples_.data()),
                               Uint32(samples_.size() * sizeof(int16_t)));
    if (!chunk_) {
        samples_ = {};
        return fail(FileUnplayable, path + ": " + Mix_GetError());
    }
    return Ok;
}

int32_t Mixer::play()
{
    if (!chunk_)
        return fail(NotOpen, "no sound is loaded");
    if (Mix_PlayChannel(Channel, chunk_, -1) < 0)
        return fail(PlaybackFailed, std::string("the sound cannot be played: ") + Mix_GetError());
    return Ok;
}

void Mixer::stop()
{
    if (chunk_)
        Mix_HaltChannel(Channel);
}

bool Mixer::isPlaying() const
{
    return chunk_ && Mix_Playing(Channel) != 0;
}

void Mixer::unload()
{
    if (chunk_) {
        Mix_HaltChannel(Channel);
        // Frees the chunk's header only: the samples are ours.
        Mix_FreeChunk(chunk_);
        chunk_ = nullptr;
    }
    samples_ = {};
}
