/*
 * Turns a level and a mute into the device's gain: lower(), raise() and toggleMute() all go
 * through set(), which clamps the level and tells the device only of a change.
 */
#include "MusicVolume.h"

#include <algorithm>
#include <cmath>

namespace olvenna {

double MusicVolume::gainAt(int level)
{
    if (level <= 0)
        return 0;
    // Level 90 is -3 dB, a factor of about 0.71.
    return std::pow(10.0, (double(std::min(level, Full) - Full) / Step) * DecibelsPerStep / 20.0);
}

double MusicVolume::gain() const { return muted_ ? 0 : gainAt(level_); }

QString MusicVolume::note() const
{
    return muted_ ? QStringLiteral("音量 消音") : QStringLiteral("音量 %1%").arg(level_);
}

// Rounds up before stepping down: 95 goes to 90, 90 to 80; 0 gives -10, clamped back to 0.
bool MusicVolume::lower() { return set((level_ + Step - 1) / Step * Step - Step, false); }

bool MusicVolume::raise() { return set(level_ / Step * Step + Step, false); }

bool MusicVolume::toggleMute() { return set(level_, !muted_); }

bool MusicVolume::set(int level, bool muted)
{
    level = std::clamp(level, 0, Full);
    if (level == level_ && muted == muted_)
        return false;
    level_ = level;
    muted_ = muted;
    apply();
    return true;
}

void MusicVolume::apply() { device_.setGain(gain()); }

} // namespace olvenna
