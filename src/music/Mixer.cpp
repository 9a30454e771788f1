// The music's one sound, streamed and looping without a seam.
//
// The audio callback decodes the file a piece at a time and puts it into one SDL_AudioStream,
// which converts it to the output's format. At the end of the sound the decoder goes on from
// its first frame into the same stream, so the converter never sees a seam: at every loop
// nothing is inserted and nothing dropped.
//
// SDL's resampler converts each piece put into the stream afresh from a whole output frame,
// and holds back a few frames of every piece to convert with the next. Each piece it
// converts is therefore a whole number of the rate's steps (the frames that make a whole
// number of output frames). When the sound starts, a copy of its own end is put before it
// and the output made of it is dropped: the resampler then sees, before the first frame, the
// music that leads into it in the loop, as it does at every later loop.
#include "Mixer.h"

#include "base/SoundDevice.h"
#include "GainRamp.h"
#include "MusicFile.h"

#include <QCoreApplication>
#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dlfcn.h>
#include <utility>
#include <mutex>
#include <numeric>
#include <vector>

namespace olvenna {

using enum SoundDevice::Result;

namespace {

// About 46 ms per pass of the audio callback: background music needs no lower latency, and
// fewer passes cost less.
constexpr int BufferFrames = 2048;
// The stream gives floating point, which the callback rounds to 16 bits itself: SDL's own
// rounding differs with where a sample falls in its buffer (its vector code rounds, its
// scalar code truncates), and every loop must come out the same.
constexpr int StreamFrameBytes = int(sizeof(float)) * Mixer::Channels;
// Output frames made of each piece decoded, about: the piece is rounded up to whole steps.
constexpr int64_t PieceFrames = 4096;
// The most samples a piece may hold: a rate with no short step needs long pieces.
constexpr int64_t MaxPieceSamples = int64_t(1) << 20;
// As SDL's resampler counts: its filter's reach, in frames of the source.
constexpr int ResamplerReach = 512;

constexpr const char* AppName = "Olvenna";
constexpr const char* StreamName = "BGM";

// SDL's audio subsystem is started and stopped by one thread at a time.
std::mutex sdlLock;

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

// The frames SDL's resampler holds back from each piece for the next.
int64_t heldBack(int rate)
{
    if (rate == Mixer::Rate)
        return 0;
    if (rate > Mixer::Rate)
        return int64_t(std::ceil(float(ResamplerReach * int64_t(rate)) / float(Mixer::Rate)));
    return ResamplerReach;
}

// The sound as it plays: the file, its converter and the buffer of one piece. Used by the
// audio callback, and by the caller only while the callback cannot run.
struct Voice {
    std::unique_ptr<MusicFile> file;
    SDL_AudioStream* stream = nullptr;
    bool floating = false; // decoded as floating point, as it is stored: no rounding twice
    int channels = 0;      // put into the stream: mono is doubled here, exactly
    int64_t step = 1;      // source frames that make a whole number of output frames
    int64_t piece = 0;     // the most frames put at a time, whole steps
    int64_t held = 0;      // frames SDL's resampler holds back from each piece for the next
    int64_t preroll = 0;   // frames of the sound's end put before its start, whole steps
    bool aligned = false;  // the sound is whole steps: each loop is cut into the same pieces
    int64_t converted = 0; // where, in the sound, the resampler has been given all before
    std::vector<int16_t> samples;
    std::vector<float> floats;
    std::vector<float> output = std::vector<float>(size_t(BufferFrames * Mixer::Channels));
    std::string error;

    ~Voice()
    {
        if (stream)
            SDL_FreeAudioStream(stream);
    }

    // Makes the converter and the buffers for the file. Returns why the sound cannot be
    // played, or an empty text.
    std::string setUp()
    {
        const int rate = file->rate();
        floating = file->isFloatingPoint();
        channels = file->channels() == 1 ? 2 : file->channels();
        stream = SDL_NewAudioStream(
            floating ? AUDIO_F32SYS : AUDIO_S16SYS, Uint8(channels), rate, AUDIO_F32SYS, Mixer::Channels, Mixer::Rate);
        if (!stream)
            return QCoreApplication::translate("Music", "its format cannot be converted (%1)")
                .arg(QString::fromUtf8(SDL_GetError()))
                .toStdString();
        step = rate / std::gcd(rate, Mixer::Rate);
        const int64_t source = std::max<int64_t>(1, (PieceFrames * rate + Mixer::Rate - 1) / Mixer::Rate);
        piece = step * ((source + step - 1) / step);
        held = heldBack(rate);
        // A sound that plays only from its start has no end to lead into its first loop: its
        // first few milliseconds are converted without it, every later loop as ever.
        if (held > 0 && file->seekable())
            preroll = step * ((held + step - 1) / step);
        aligned = file->frames() % step == 0;
        const int64_t most = std::max(piece, preroll + held);
        if (most * channels > MaxPieceSamples)
            return QCoreApplication::translate("Music", "its rate of %1 Hz cannot be converted a piece at a time")
                .arg(rate)
                .toStdString();
        if (floating)
            floats.resize(size_t(most * channels));
        else
            samples.resize(size_t(most * channels));
        return {};
    }

    template <class Sample>
    bool put(std::vector<Sample>& buffer, int64_t frames)
    {
        if (!file->readLoop(buffer.data(), frames)) {
            error = file->error();
            return false;
        }
        // Mono doubled in place, from the end backwards.
        if (file->channels() == 1)
            for (int64_t i = frames - 1; i >= 0; --i)
                buffer[size_t(2 * i)] = buffer[size_t(2 * i + 1)] = buffer[size_t(i)];
        if (SDL_AudioStreamPut(stream, buffer.data(), int(frames * channels * int64_t(sizeof(Sample)))) != 0) {
            error = file->name() + ": cannot be converted (" + SDL_GetError() + ")";
            return false;
        }
        return true;
    }

    bool put(int64_t frames) { return floating ? put(floats, frames) : put(samples, frames); }

    // The next piece. The resampler starts each piece it converts afresh, at the piece's
    // first frame: each loop is cut in the same places, so that every loop converts to the
    // same samples. A sound shorter than a piece goes in as many whole loops as a piece holds,
    // each piece the same, rather than a loop at a time.
    bool putNext()
    {
        const int64_t frames = file->frames();
        int64_t length = piece;
        if (aligned)
            length = frames < piece ? frames * (piece / frames) : std::min(piece, frames - converted);
        converted = (converted + length) % frames;
        return put(length);
    }

    // Back to the start of the sound, with what leads into it: the preroll, converted and
    // dropped, and the frames the resampler holds back, which it converts with the next
    // piece. The preroll is whole steps, so its output is a whole number of frames.
    bool rewind()
    {
        SDL_AudioStreamClear(stream);
        const int64_t frames = file->frames();
        converted = 0;
        if (!file->seek((frames - preroll % frames) % frames) || !put(preroll + held))
            return false;
        int64_t drop = preroll * Mixer::Rate / file->rate() * StreamFrameBytes;
        while (drop > 0) {
            const int got = SDL_AudioStreamGet(
                stream, output.data(), int(std::min<int64_t>(drop, int64_t(output.size() * sizeof(float)))));
            if (got <= 0)
                break;
            drop -= got;
        }
        return true;
    }

    // Fills `out` with `frames` frames of the output's 16-bit samples, at the ramp's gain.
    bool fill(int16_t* out, int64_t frames, GainRamp& ramp)
    {
        while (frames > 0) {
            const int64_t now = std::min<int64_t>(frames, int64_t(output.size()) / Mixer::Channels);
            const int bytes = int(now * StreamFrameBytes);
            while (SDL_AudioStreamAvailable(stream) < bytes)
                if (!putNext())
                    return false;
            if (SDL_AudioStreamGet(stream, output.data(), bytes) != bytes) {
                error = file->name() + ": cannot be converted (" + SDL_GetError() + ")";
                return false;
            }
            ramp.apply(output.data(), now, Mixer::Channels);
            for (int64_t i = 0; i < now * Mixer::Channels; ++i)
                out[i] = int16_t(std::clamp(std::lrint(output[size_t(i)] * 32768.0f), -32768L, 32767L));
            out += now * Mixer::Channels;
            frames -= now;
        }
        return true;
    }
};

} // namespace

struct Mixer::Shared {
    std::function<void()> onStop;

    std::mutex lock; // held by the audio callback while it runs
    std::unique_ptr<Voice> voice;
    bool wanted = false;  // playing, as asked
    bool restart = false; // from the start at the next pass
    bool broken = false;  // the file failed while playing: not played again
    std::string failure;
    bool failureTold = false;
    enum class Output { Opening, Open, Failed } output = Output::Opening;
    std::string outputError;
    SDL_AudioDeviceID device = 0;
    bool quitting = false;           // the mixer is gone: an output opened late is closed at once
    std::condition_variable settled; // the output is open or has failed

    std::atomic<bool> playing{false};
    std::atomic<float> gain{1};
    GainRamp ramp; // the audio callback's own

    void stopped(std::unique_lock<std::mutex>& held)
    {
        wanted = false;
        playing = false;
        held.unlock();
        if (onStop)
            onStop();
    }

    static void callback(void* user, Uint8* out, int length)
    {
        auto* shared = static_cast<Shared*>(user);
        std::unique_lock held(shared->lock);
        Voice* voice = shared->voice.get();
        const float gain = shared->gain;
        if (!voice || !shared->wanted) {
            // Silent, the sound starts at its level: there is nothing to ramp from.
            shared->ramp.jumpTo(gain);
            std::memset(out, 0, size_t(length));
            return;
        }
        bool ok = true;
        if (shared->restart) {
            shared->restart = false;
            shared->ramp.jumpTo(gain);
            ok = voice->rewind();
        }
        shared->ramp.setTarget(gain);
        if (ok)
            ok = voice->fill(reinterpret_cast<int16_t*>(out), length / (int(sizeof(int16_t)) * Channels), shared->ramp);
        if (!ok) {
            std::memset(out, 0, size_t(length));
            shared->broken = true;
            shared->failure = voice->error;
            shared->stopped(held);
        }
    }

    void openOutput()
    {
        std::string fault;
        SDL_AudioDeviceID opened = 0;
        {
            const std::lock_guard sdl(sdlLock);
            // SIGINT and SIGTERM must end the game as they do without music, not become SDL
            // events that nothing reads.
            SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
            quietenAlsa();
            // The desktop's mixer lists the stream under the game's name (its icon comes from
            // the environment, nameSoundStream()). The environment's own hints win.
            SDL_SetHint(SDL_HINT_APP_NAME, AppName);
            SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, AppName);
            SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, StreamName);
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
                fault = QCoreApplication::translate("Music", "no audio output: %1")
                            .arg(QString::fromUtf8(SDL_GetError()))
                            .toStdString();
            } else {
                SDL_AudioSpec want{};
                want.freq = Rate;
                want.format = AUDIO_S16SYS;
                want.channels = Channels;
                want.samples = BufferFrames;
                want.callback = &Shared::callback;
                want.userdata = this;
                // No changes allowed: SDL converts to whatever the hardware takes.
                opened = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
                if (opened == 0) {
                    fault = QCoreApplication::translate("Music", "no audio output: %1")
                                .arg(QString::fromUtf8(SDL_GetError()))
                                .toStdString();
                    SDL_QuitSubSystem(SDL_INIT_AUDIO);
                }
            }
        }
        std::unique_lock held(lock);
        if (opened == 0) {
            output = Output::Failed;
            outputError = fault;
            settled.notify_all();
            if (wanted && !quitting)
                stopped(held);
            return;
        }
        if (quitting) {
            held.unlock();
            close(opened);
            return;
        }
        device = opened;
        output = Output::Open;
        settled.notify_all();
        held.unlock();
        SDL_PauseAudioDevice(opened, 0);
    }

    // Waits for the callback's pass to end; no pass comes after it.
    static void close(SDL_AudioDeviceID device)
    {
        const std::lock_guard sdl(sdlLock);
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
};

Mixer::Mixer(std::function<void()> onStop) : shared_(std::make_shared<Shared>())
{
    shared_->onStop = std::move(onStop);
}

Mixer::~Mixer()
{
    unload();
    if (opener_.joinable()) {
        // An output that is slow to open (a sound server that does not answer) must not hold
        // up the end of the program: after a moment the opener is left to finish by itself,
        // and closes what it opens. It keeps the shared state alive meanwhile.
        std::unique_lock held(shared_->lock);
        const bool settled = shared_->settled.wait_for(
            held, std::chrono::milliseconds(250), [this] { return shared_->output != Shared::Output::Opening; });
        shared_->quitting = true;
        held.unlock();
        if (settled)
            opener_.join();
        else
            opener_.detach();
    }
    std::unique_lock held(shared_->lock);
    const SDL_AudioDeviceID device = std::exchange(shared_->device, 0);
    held.unlock();
    if (device != 0)
        Shared::close(device);
}

int32_t Mixer::fail(int32_t code, std::string message)
{
    error_ = std::move(message);
    return code;
}

int32_t Mixer::load(int folderFd, const std::string& name)
{
    unload();
    {
        const std::lock_guard held(shared_->lock);
        if (shared_->output == Shared::Output::Failed)
            return fail(NoAudioDevice, shared_->outputError);
    }

    MusicFile::Fault fault;
    auto voice = std::make_unique<Voice>();
    voice->file = MusicFile::open(folderFd, name, fault);
    missing_ = fault.missing;
    if (!voice->file)
        return fail(fault.result, fault.message);
    const std::string unplayable = voice->setUp();
    if (!unplayable.empty())
        return fail(FileUnplayable, name + ": " + unplayable);

    {
        const std::lock_guard held(shared_->lock);
        shared_->voice = std::move(voice);
        shared_->broken = false;
        shared_->failure.clear();
        shared_->failureTold = false;
    }
    loaded_ = true;
    if (!opener_.joinable())
        opener_ = std::thread([shared = shared_] {
            shared->openOutput();
            // SDL keeps its error text per thread: this thread is not one of SDL's own.
            SDL_TLSCleanup();
        });
    return Ok;
}

int32_t Mixer::play(bool fromStart)
{
    if (!loaded_)
        return fail(NotOpen, QCoreApplication::translate("Music", "no sound is loaded").toStdString());
    const std::lock_guard held(shared_->lock);
    if (shared_->broken)
        return fail(PlaybackFailed, shared_->failure);
    if (shared_->output == Shared::Output::Failed)
        return fail(NoAudioDevice, shared_->outputError);
    if (!shared_->wanted || fromStart)
        shared_->restart = true;
    shared_->wanted = true;
    shared_->playing = true;
    return Ok;
}

void Mixer::stop()
{
    const std::lock_guard held(shared_->lock);
    shared_->wanted = false;
    shared_->restart = false;
    shared_->playing = false;
}

std::string Mixer::takeFileFault()
{
    const std::lock_guard held(shared_->lock);
    if (!shared_->broken || shared_->failureTold)
        return {};
    shared_->failureTold = true;
    return shared_->failure;
}

std::string Mixer::conversionFault(std::unique_ptr<MusicFile> file)
{
    Voice voice;
    voice.file = std::move(file);
    return voice.setUp();
}

void Mixer::setGain(float gain) { shared_->gain = std::clamp(gain, 0.0f, 1.0f); }

bool Mixer::isPlaying() const { return shared_->playing; }

void Mixer::unload()
{
    std::unique_ptr<Voice> voice;
    {
        const std::lock_guard held(shared_->lock);
        voice = std::move(shared_->voice);
        shared_->wanted = false;
        shared_->restart = false;
        shared_->playing = false;
    }
    loaded_ = false;
}

} // namespace olvenna
