#pragma once
// The music's volume as the player sets it: a level in steps of about 3 dB, from silence to
// the file's own level, and a mute that keeps the level. The sound plays on underneath at any
// level, muted too, so that it comes back where the loop is.
#include "base/SoundDevice.h"

#include <QString>

namespace olvenna {

class MusicVolume {
public:
    static constexpr int Full = 100; // the file's own level: never above it
    static constexpr int Step = 10;  // one key press
    static constexpr double DecibelsPerStep = 3;

    explicit MusicVolume(SoundDevice& device) : device_(device) {}

    int level() const { return level_; }
    bool muted() const { return muted_; }
    // The factor the sound's samples are played at: 0 muted or at level 0, 1 at Full.
    double gain() const;
    static double gainAt(int level);
    // What the window's note says: the level, or that the music is muted.
    QString note() const;

    // A level between steps (from the command line) goes to the step below or above. A volume
    // key unmutes, as the desktop's keys do. Each returns whether anything changed.
    bool lower();
    bool raise();
    bool toggleMute();
    // Clamped to 0 to Full.
    bool set(int level, bool muted);

private:
    void apply();

    SoundDevice& device_;
    int level_ = Full;
    bool muted_ = false;
};

} // namespace olvenna
