#pragma once
#include <cstdint>

// The width of a gauge's bar for a slot value: the frame's width divided by 600, times the
// value, rounded to single precision only at the end.
inline float barWidth(float frameWidth, int16_t value)
{
    return float(double(frameWidth) / double(600.0f) * double(value));
}
