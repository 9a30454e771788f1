#pragma once
// The sound device the music plays on: one sound at a time, opened by name, played, sent back
// to its start, asked whether it plays, and closed; and a notice each time a sound stops by
// itself; and the level it plays at. The real one is the mixer's (music/MixerDevice.h); tests
// hand in a fake.
#include <QObject>
#include <cstdint>
#include <functional>
#include <string_view>

namespace olvenna {

class SoundDevice {
public:
    // What each operation, and each command string over them, gives back. The game never looks
    // at them; tests and a curious developer do. The numbers are kept: they are what the
    // command strings return.
    enum Result : int32_t {
        Ok = 0,
        UnknownCommand = 1,  // a command string that is none of the six, or not on the alias MIDI
        NotOpen = 2,         // nothing is open
        AliasInUse = 3,      // an open while a sound is already open
        NoAudioDevice = 4,   // no audio output could be opened
        FileMissing = 5,     // the file does not exist or cannot be opened
        FileUnplayable = 6,  // not a regular file, or not a sound this device plays
        ReplyDoesNotFit = 7, // a command string's reply buffer is missing or too short
        PlaybackFailed = 8,  // the sound's file failed while it played: open it again to play it
    };
    enum class From { Position, Start };
    enum class Mode { Stopped, Playing };

    virtual ~SoundDevice() = default;

    // Opens the sound file `name`, relative to the device's folder, in the local 8-bit
    // encoding. It does not play yet, and stands at its start.
    virtual Result open(std::string_view name) = 0;
    // Plays from the current position (a sound that plays goes on) or from the start, without
    // blocking.
    virtual Result play(From from) = 0;
    // Stops and goes back to the start.
    virtual Result seekToStart() = 0;
    // Stops and frees the sound.
    virtual Result close() = 0;
    // Whether the open sound plays; `mode` is left as it was on a failure.
    virtual Result status(Mode& mode) = 0;

    // The factor the sound is played at from now on, 0 (silent, playing on) to 1 (as the file
    // holds it), kept across opens. A device that plays nothing aloud need not hear it.
    virtual void setGain(double gain) { (void)gain; }

    // Asks for `notice` to run on the thread of `receiver`, as a queued call, each time a
    // playing sound stops by itself, for as long as `receiver` lives. A device whose sounds
    // never stop by themselves has nothing to tell.
    virtual void notifyStops(QObject* receiver, std::function<void()> notice)
    {
        (void)receiver;
        (void)notice;
    }
};

} // namespace olvenna
