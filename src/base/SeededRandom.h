#pragma once
#include "base/RandomSource.h"

#include <cstdint>
#include <random>

namespace olvenna {

// A Mersenne twister from a given seed: the program seeds it from the clock, so every run
// draws a different sequence; the soak seeds it to repeat one.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(uint32_t seed) : engine_(seed) {}
    float draw() override { return drawFrom(engine_()); }

    // 24 of the engine's 32 bits fill a single's mantissa exactly; rounding a double or the
    // whole 32 bits could give 1.0.
    static constexpr float drawFrom(uint32_t bits) { return float(bits >> 8) * 0x1p-24f; }

private:
    std::mt19937 engine_;
};

// A seed from the system clock.
uint32_t clockSeed();

} // namespace olvenna
