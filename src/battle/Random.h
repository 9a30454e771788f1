#pragma once
// The program's one random source: single-precision draws uniform in [0, 1).
#include <cmath>
#include <cstdint>
#include <random>

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual float draw() = 0;
};

// Seeded once from the clock, so every run draws a different sequence.
class ClockRandom final : public RandomSource {
public:
    ClockRandom();
    float draw() override;

private:
    std::mt19937 engine_;
};

// Every random whole number is floor(n × r) + offset. Worked in double: in single precision
// 100 × r + 50 rounds up to 150 for the largest draw below 1.
inline int floorDraw(int n, float r, int offset = 0)
{
    return int(std::floor(double(n) * double(r))) + offset;
}
