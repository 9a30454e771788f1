#pragma once
// SharedProcedures stands for the module 共用関数, "the shared procedures": the music. It owns
// the music's state (whether it plays at all, the last result, the music timer) and its
// procedures: the sound file is opened under the alias MIDI, started, restarted whenever it has
// stopped, and closed at shutdown. They speak the command strings of ApiDeclarations (API定義用,
// command_strings.h) to the sound device they are given.
#include "base/SoundDevice.h"
#include "base/TimerState.h"

#include <QObject>
#include <QString>
#include <cstdint>

namespace olvenna {

class SharedProcedures {
public:
    // Subscribes to the device's notice of a sound that stopped by itself: the notice runs
    // BgmTim_Timer() while BgmTim is enabled.
    explicit SharedProcedures(SoundDevice& device);
    // The notice holds this object: it stays where it was made.
    SharedProcedures(const SharedProcedures&) = delete;
    SharedProcedures& operator=(const SharedProcedures&) = delete;

    // The music's switch (bgmEnabled): a 16-bit flag whose True is -1, as it is stored; only
    // then does the music play. No other value, 1 included, is true.
    static constexpr int16_t FlagTrue = -1;
    int16_t bgmFlag() const { return bgmFlag_; }
    // What the last command of a procedure returned; nothing in the game reads it.
    int32_t mciResult() const { return mciResult_; }
    // Enabled for the whole run, but never on a clock (an interval of 0): its tick is the sound
    // device's notice that a sound stopped by itself, which a sound that loops needs no asking for.
    const TimerState& BgmTim() const { return BgmTim_; }

    void setBgmFlag(int16_t value) { bgmFlag_ = value; }
    void MidiOpen(const QString& path);
    void MidiPlay();
    void MidiClose();
    // The music timer: asks for the playing state and starts the sound again once it has
    // stopped, while the music is enabled.
    void BgmTim_Timer();
    // After a failure the game does not go on from: BgmTim is disabled, so no notice runs
    // its handler.
    void halt() { BgmTim_.enabled = false; }

private:
    int32_t send(const char* command);

    SoundDevice& device_;
    int16_t bgmFlag_ = 0;
    int32_t mciResult_ = 0;
    TimerState BgmTim_{true, 0};
    // The receiver of the device's notices, gone with this object.
    QObject notices_;
};

// Whether the reply of "status MIDI mode", as the query left it, says the sound has stopped:
// its first seven characters, in any letter case.
bool saysStopped(const char* reply);

} // namespace olvenna
