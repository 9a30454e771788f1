#pragma once
// The music file, read a piece at a time through libsndfile: opened relative to the game's
// folder, checked to be a regular file before anything reads it, and decoded to 16-bit
// samples as a loop that goes on from its first frame after its last. A sound shorter than
// RepeatFrames is decoded once, at its first read, and read from memory from then on.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SF_INFO; // libsndfile's, kept out of this header

namespace olvenna {

class MusicFile {
public:
    // Why a file was refused: a SoundDevice::Result and a reason for a person, which begins
    // with the file's name.
    struct Fault {
        int32_t result = 0;
        std::string message;
        bool missing = false; // no such file: the game plays silent and says nothing
    };

    // The rates and the most channels taken: beyond them a piece of the loop, or what the
    // resampler makes of it, would no longer be small.
    static constexpr int MinRate = 1000;
    static constexpr int MaxRate = 384000;
    static constexpr int MaxChannels = 8;
    // Read from the file, each loop costs a seek and the decoding of the block it starts in
    // afresh, which a sound of a few frames would need thousands of times a second. A sound
    // shorter than this is held in memory instead, repeated to at least this many frames, so
    // that a read copies long runs whatever its length: at most 2 × 16384 frames of 8
    // channels, 1 MiB.
    static constexpr int64_t RepeatFrames = 16384;

    // Opens `name` relative to the folder `folderFd` (AT_FDCWD: the working folder) without
    // blocking: a pipe, a device, a socket or a folder under the name is refused unread.
    static std::unique_ptr<MusicFile> open(int folderFd, const std::string& name, Fault& fault);
    // The same reading over bytes in memory, under a name for the messages.
    static std::unique_ptr<MusicFile> fromMemory(const void* data, size_t size, const std::string& name, Fault& fault);
    ~MusicFile();
    MusicFile(const MusicFile&) = delete;
    MusicFile& operator=(const MusicFile&) = delete;

    int rate() const { return rate_; }
    int channels() const { return channels_; }
    int64_t frames() const { return frames_; }
    double seconds() const { return double(frames_) / rate_; }
    // "16-bit PCM", "IMA ADPCM", ...
    std::string encoding() const;
    // Stored as floating point: read as such, since it may go beyond full scale.
    bool isFloatingPoint() const;

    // Goes to a frame of the sound (0 <= frame < frames()). A sound libsndfile cannot seek in
    // (GSM 6.10) goes to its start alone, by opening its file again, and fails elsewhere.
    bool seek(int64_t frame);
    bool seekable() const { return seekable_; }
    // Reads the next `count` frames of the loop into `out` (count × channels() samples),
    // going on from the first frame after the last. False when the file fails to give what
    // its header promised: cut short, changed or unreadable; error() says where and why.
    bool readLoop(int16_t* out, int64_t count);
    bool readLoop(float* out, int64_t count);
    int64_t position() const { return position_; }
    const std::string& error() const { return error_; }
    const std::string& name() const { return name_; }

    struct Handle;

private:
    MusicFile() = default;
    // Takes what libsndfile opened (or refuses it, with libsndfile's reason) and checks it plays.
    static std::unique_ptr<MusicFile> finish(std::unique_ptr<MusicFile> file, const SF_INFO& sf, Fault& fault);
    bool fail(const std::string& why);
    bool reopen();
    template <class Sample>
    bool read(Sample* out, int64_t count);
    template <class Sample>
    bool stream(Sample* out, int64_t count);
    template <class Sample>
    bool decodeOnce(std::vector<Sample>& held);

    std::unique_ptr<Handle> handle_;
    std::string name_;
    int rate_ = 0;
    int channels_ = 0;
    int64_t frames_ = 0;
    int format_ = 0;
    int64_t declaredFrames_ = 0; // as libsndfile counts them, before the "fact" chunk's say
    bool seekable_ = true;
    int64_t position_ = 0;
    // A short sound, repeated: whole loops, in the samples it is read as.
    std::vector<int16_t> heldShorts_;
    std::vector<float> heldFloats_;
    int64_t heldFrames_ = 0;
    std::string error_;
};

} // namespace olvenna
