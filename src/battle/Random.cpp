#include "Random.h"

#include <chrono>

ClockRandom::ClockRandom()
    : engine_(std::uint32_t(std::chrono::system_clock::now().time_since_epoch().count()))
{
}

float ClockRandom::draw()
{
    // 24 random bits fill a single's mantissa exactly; rounding a double could give 1.0.
    return float(engine_() >> 8) * 0x1p-24f;
}
