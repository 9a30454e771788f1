#pragma once
// One looping sound, streamed: the file is decoded a piece at a time on the audio side and
// converted to the output's format by one SDL_AudioStream that sees the loop as one endless
// sound. The audio output is opened on a thread of its own, so that nothing on the caller's
// thread waits for it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace olvenna {

class MusicFile;

class Mixer {
public:
    // The format of the audio output.
    static constexpr int Rate = 44100;
    static constexpr int Channels = 2;

    // `onStop` runs on the audio side, never on the caller's thread, each time a playing
    // sound stops by itself: its file failed to give the next piece, or no audio output
    // could be opened.
    explicit Mixer(std::function<void()> onStop = {});
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Each returns a SoundDevice::Result; on a failure error() says what went wrong.
    // load() reads the file's header only; the first load starts opening the audio output.
    int32_t load(int folderFd, const std::string& name);
    int32_t play(bool fromStart); // from the start when stopped or asked; loops until stop()
    void stop();                  // halts; the next play starts from the start
    void unload();
    // The factor the sound plays at, 0 to 1: ramped to at the next pass of the audio callback,
    // and taken at once by a sound that starts.
    void setGain(float gain);
    bool isLoaded() const { return loaded_; }
    bool isPlaying() const;
    const std::string& error() const { return error_; }
    // Whether the last load failed because there is no such file.
    bool isMissing() const { return missing_; }
    // Why the file failed while it played, once: empty after the first call, and when the
    // sound stopped for another reason.
    std::string takeFileFault();
    // Why an opened file would not play here (its format cannot be converted), or an empty
    // text: what load() finds after opening the file.
    static std::string conversionFault(std::unique_ptr<MusicFile> file);

    struct Shared;

private:
    int32_t fail(int32_t code, std::string message);

    std::shared_ptr<Shared> shared_;
    std::thread opener_;
    bool loaded_ = false;
    bool missing_ = false;
    std::string error_;
};

} // namespace olvenna
