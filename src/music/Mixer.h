#pragma once
// One looping sound over SDL2_mixer: the audio output, opened at the first load, and the
// sound loaded from a WAV file into memory.
#include <cstdint>
#include <string>
#include <vector>

struct Mix_Chunk;

class Mixer {
public:
    // The format of the audio output, and so of every loaded sound.
    static constexpr int Rate = 44100;
    static constexpr int Channels = 2;
    // The largest file, and the largest sound once converted to the output's format.
    static constexpr uint64_t MaxFileBytes = uint64_t(1) << 30;
    static constexpr uint64_t MaxSoundBytes = uint64_t(1) << 30;

    Mixer() = default;
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Each returns an API定義用::Result; on a failure error() says what went wrong.
    int32_t load(const std::string& path); // opens the audio output first, once
    int32_t play();                        // from the start, looping until stop() or unload()
    void stop();                           // halts and goes back to the start
    void unload();
    bool isLoaded() const { return chunk_ != nullptr; }
    bool isPlaying() const;
    // The loaded sound's length as it plays, the "fact" cut made.
    double seconds() const { return double(samples_.size()) / Channels / Rate; }
    const std::string& error() const { return error_; }

private:
    enum class Output { Unopened, Open, Failed };
    int32_t openOutput();
    int32_t fail(int32_t code, std::string message);

    Output output_ = Output::Unopened;
    std::string outputError_; // why the output could not be opened, repeated on every load
    bool holdsOutput_ = false;
    std::vector<int16_t> samples_;
    Mix_Chunk* chunk_ = nullptr;
    std::string error_;
};
