#pragma once
#include <cstdint>

namespace olvenna {

// The text speed of a speed-menu entry, in milliseconds between lines: 0 (off), 100, 1000,
// 1500, 2000.
constexpr int speedInterval(int16_t index) { return index == 1 ? 100 : index * 500; }

constexpr int16_t SpeedCount = 5;

// The speed-menu entry of an interval, or -1 for none.
constexpr int16_t speedIndex(int interval)
{
    for (int16_t i = 0; i < SpeedCount; ++i)
        if (speedInterval(i) == interval)
            return i;
    return -1;
}

} // namespace olvenna
