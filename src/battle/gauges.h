#pragma once
// The gauges' arithmetic: 16-bit slots that fail instead of wrapping, and the bar's width.
#include "base/Failure.h"

#include <QCoreApplication>
#include <cstdint>

namespace olvenna {

// What a gauge holds when full: the opening fills the player's, each battle the opponent's, and
// no change leaves more.
inline constexpr int16_t FullGauge = 600;

// 16-bit sums fail instead of wrapping, and fail before anything is stored.
inline int16_t add16(int16_t a, int16_t b)
{
    const int sum = int(a) + int(b);
    if (sum < INT16_MIN || sum > INT16_MAX)
        throw Failure(QCoreApplication::translate("Gauges", "overflow: %1 + %2 does not fit in 16 bits").arg(a).arg(b));
    return int16_t(sum);
}

// The width of a gauge's bar for a slot value: the frame's width divided by the full gauge (in
// single precision), times the value, rounded to single precision only at the end.
inline float barWidth(float frameWidth, int16_t value)
{
    return float(double(frameWidth) / double(float(FullGauge)) * double(value));
}

} // namespace olvenna
