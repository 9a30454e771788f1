#pragma once
// The music's gain as the audio side applies it, frame by frame: a new level is reached in a
// short straight ramp, so that a change is heard at once and without a click.
#include <cstdint>

namespace olvenna {

class GainRamp {
public:
    // About 10 ms at the output's rate: short enough to be heard as at once, long enough that
    // a step of the level makes no click.
    static constexpr int64_t RampFrames = 441;

    float gain() const { return gain_; }
    float target() const { return target_; }
    bool ramping() const { return left_ > 0; }

    // Ramps from the gain as it stands to `target` over RampFrames frames; a target that stands
    // already changes nothing.
    void setTarget(float target);
    // At `target` at once: for a sound that starts, which has nothing to ramp from.
    void jumpTo(float target);
    // Scales `frames` interleaved frames of `channels` samples each in place, the ramp going
    // on frame by frame.
    void apply(float* samples, int64_t frames, int channels);

private:
    float gain_ = 1;
    float target_ = 1;
    float step_ = 0;
    int64_t left_ = 0; // frames of the ramp still to go
};

} // namespace olvenna
