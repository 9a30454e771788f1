#pragma once
// Declarations of the platform's sound interface: a device driven by command strings on an
// alias, as the music procedures speak to it.
#include <QList>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>

namespace olvenna {

class Mixer;

namespace API定義用 {

class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    // Sends one command; writes a reply of at most returnLength characters (with its
    // terminating NUL) into returnString when one is given. Returns 0 on success.
    virtual int32_t mciSendString(const char* command, char* returnString, uint32_t returnLength, intptr_t callback)
        = 0;
    // Asks for `notice` to run on the thread of `receiver`, as a queued call, each time a
    // playing sound stops by itself, for as long as `receiver` lives. A device whose sounds
    // never stop by themselves has nothing to tell.
    virtual void notifyStops(QObject* receiver, std::function<void()> notice)
    {
        (void)receiver;
        (void)notice;
    }
};

// The result codes of the real device. The game never looks at them; tests and a curious
// developer do.
enum Result : int32_t {
    Ok = 0,
    UnknownCommand = 1,  // not one of the commands below, or not on the alias MIDI
    NotOpen = 2,         // nothing is open under the alias
    AliasInUse = 3,      // an open while a sound is already open under the alias
    NoAudioDevice = 4,   // no audio output could be opened
    FileMissing = 5,     // the file does not exist or cannot be opened
    FileUnplayable = 6,  // not a regular file, or not a sound this device plays
    ReplyDoesNotFit = 7, // the reply buffer is missing or too short for the whole reply
    PlaybackFailed = 8,  // the sound's file failed while it played: open it again to play it
};

// The device over SDL2 and libsndfile. It understands exactly these commands:
//   open "NAME" alias MIDI    opens the WAV file NAME, relative to the device's folder, and
//                             reads its header; the name is in the local 8-bit encoding
//   play MIDI notify          plays from the current position (the start), without blocking
//   status MIDI mode          replies "stopped" or "playing"
//   seek MIDI to start        stops and goes back to the start
//   play MIDI from 0          plays from the start
//   close MIDI notify         stops and frees the sound
// The sound loops by itself and is decoded as it plays. It stops by a seek or a close, or by
// itself when its file fails to give the next piece (cut short, changed, unreadable) or when
// no audio output can be opened; a sound whose file failed does not play again until it is
// opened again. The audio output is opened at the first open, on a thread of its own, and
// kept to the end: no command waits for it.
class MixerDevice final : public SoundDevice {
public:
    enum class Warnings { Quiet, OnStderr };
    // `folderFd` is the folder that names are opened in (AT_FDCWD: the working folder); the
    // device keeps a copy of its own. With Warnings::OnStderr, a music file that is there but
    // cannot be played is named on stderr in one line, once per open; a missing one is not.
    explicit MixerDevice(int folderFd = AT_FDCWD, Warnings warnings = Warnings::Quiet);
    ~MixerDevice() override;
    MixerDevice(const MixerDevice&) = delete;
    MixerDevice& operator=(const MixerDevice&) = delete;

    int32_t mciSendString(const char* command, char* returnString, uint32_t returnLength, intptr_t callback) override;
    void notifyStops(QObject* receiver, std::function<void()> notice) override;

    // What the last failing command ran into, naming the file where one is concerned; empty
    // after a success. Nothing is printed: the game plays on without its music.
    const std::string& lastError() const { return error_; }

private:
    int32_t fail(int32_t code, std::string message);
    int32_t status(char* returnString, uint32_t returnLength);
    void warn(const std::string& message) const;
    void soundStopped();

    int folderFd_ = AT_FDCWD;
    Warnings warnings_;
    // Lives on the thread that made the device, which the notices are delivered from.
    std::unique_ptr<QObject> noticeContext_;
    QList<QPair<QPointer<QObject>, std::function<void()>>> notices_;
    std::unique_ptr<Mixer> mixer_;
    std::string error_;
};

// The game's device, opening names relative to the game's folder `folderFd` (AT_FDCWD where
// the caller has none) and naming an unplayable music file on stderr. With no audio output
// the game runs silent.
std::unique_ptr<SoundDevice> openMixerDevice(int folderFd = AT_FDCWD);

} // namespace API定義用

} // namespace olvenna
