#pragma once
// The game's sound device, over the mixer (SDL2, Mixer.h) and libsndfile (MusicFile.h).
#include "base/SoundDevice.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <fcntl.h>
#include <memory>
#include <string>

namespace olvenna {

class Mixer;

// The sound loops by itself and is decoded as it plays. It stops by a seek or a close, or by
// itself when its file fails to give the next piece (cut short, changed, unreadable) or when
// no audio output can be opened; a sound whose file failed does not play again until it is
// opened again. The audio output is opened at the first open, on a thread of its own, and
// kept to the end: no operation waits for it.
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

    Result open(std::string_view name) override;
    Result play(From from) override;
    Result seekToStart() override;
    Result close() override;
    Result status(Mode& mode) override;
    void notifyStops(QObject* receiver, std::function<void()> notice) override;
    // Reached within a pass of the audio callback and a short ramp.
    void setGain(double gain) override;

    // What the last failing operation ran into, naming the file where one is concerned; empty
    // after a success. Nothing is printed: the game plays on without its music.
    const std::string& lastError() const { return error_; }

private:
    Result fail(int32_t code, std::string message);
    Result notOpen();
    void warn(const std::string& message) const;
    void soundStopped();

    int folderFd_ = AT_FDCWD;
    Warnings warnings_;
    // Lives on the thread that made the device, which the notices are delivered from.
    std::unique_ptr<QObject> noticeContext_;
    QList<QPair<QPointer<QObject>, std::function<void()>>> notices_;
    std::unique_ptr<Mixer> mixer_;
    std::string error_;
    std::string name_; // of the file last opened, as its bytes
};

// Gives the game's sound stream its icon in the desktop's mixer, through the environment the
// sound servers' client libraries read (a value the player set stays): to be called before any
// thread starts, since it sets the environment.
void nameSoundStream();

// The game's device, opening names relative to the game's folder `folderFd` (AT_FDCWD where
// the caller has none) and naming an unplayable music file on stderr. With no audio output
// the game runs silent.
std::unique_ptr<SoundDevice> openMixerDevice(int folderFd = AT_FDCWD);

} // namespace olvenna
