#pragma once
// Declarations of the platform's sound interface: a device driven by command strings on an
// alias, as the music procedures speak to it.
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <string>

class Mixer;

namespace API定義用 {

class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    // Sends one command; writes a reply of at most returnLength characters (with its
    // terminating NUL) into returnString when one is given. Returns 0 on success.
    virtual int32_t mciSendString(const char* command, char* returnString, uint32_t returnLength,
                                  intptr_t callback) = 0;
};

// The result codes of the real device. The game never looks at them; tests and a curious
// developer do.
enum Result : int32_t {
    Ok = 0,
    UnknownCommand = 1,  // not one of the commands below, or not on the alias MIDI
    NotOpen = 2,         // nothing is open under the alias
    AliasInUse = 3,      // an open while a sound is already open under the alias
    NoAudioDevice = 4,   // no audio output could be opened
    FileMissing = 5,     // the file does not exist or cannot be read
    FileUnplayable = 6,  // not a sound this device plays, or too large to load
    ReplyDoesNotFit = 7, // the reply buffer is missing or too short for the whole reply
    PlaybackFailed = 8,
};

// The device over SDL2_mixer. It understands exactly these commands:
//   open "NAME" alias MIDI    loads the whole WAV file; NAME is relative to the folder handed in
//   play MIDI notify          plays from the current position (the start), without blocking
//   status MIDI mode          replies "stopped" or "playing"
//   seek MIDI to start        stops and goes back to the start
//   play MIDI from 0          plays from the start
//   close MIDI notify         stops and frees the sound
// The sound loops by itself, so it only stops by a seek or a close. The audio output is
// opened at the first open and kept to the end; one device at a time may hold it.
class MixerDevice final : public SoundDevice {
public:
    // A name in an open command that is not absolute is opened relative to `folderFd`.
    explicit MixerDevice(int folderFd = AT_FDCWD);
    ~MixerDevice() override;
    MixerDevice(const MixerDevice&) = delete;
    MixerDevice& operator=(const MixerDevice&) = delete;

    int32_t mciSendString(const char* command, char* returnString, uint32_t returnLength,
                          intptr_t callback) override;

    // What the last failing command ran into, naming the file where one is concerned; empty
    // after a success. Nothing is printed: the game plays on without its music.
    const std::string& lastError() const { return error_; }

private:
    int32_t fail(int32_t code, std::string message);
    int32_t status(char* returnString, uint32_t returnLength);

    std::unique_ptr<Mixer> mixer_;
    std::string error_;
    int folderFd_;
};

// The real device, over SDL2_mixer. With no audio output every command fails and the game
// runs silent.
std::unique_ptr<SoundDevice> openMixerDevice(int folderFd);

} // namespace API定義用
