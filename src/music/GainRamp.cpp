#include "GainRamp.h"

namespace olvenna {

void GainRamp::setTarget(float target)
{
    if (target == target_)
        return;
    target_ = target;
    step_ = (target_ - gain_) / float(RampFrames);
    left_ = RampFrames;
}

void GainRamp::jumpTo(float target)
{
    gain_ = target_ = target;
    left_ = 0;
}

void GainRamp::apply(float* samples, int64_t frames, int channels)
{
    int64_t frame = 0;
    for (; frame < frames && left_ > 0; ++frame) {
        // The last frame of the ramp lands on the target exactly, whatever the sum's rounding.
        gain_ = --left_ == 0 ? target_ : gain_ + step_;
        for (int c = 0; c < channels; ++c)
            samples[frame * channels + c] *= gain_;
    }
    // At the file's own level the samples stay as they are, bit for bit.
    if (gain_ == 1)
        return;
    for (int64_t i = frame * channels; i < frames * channels; ++i)
        samples[i] *= gain_;
}

} // namespace olvenna
