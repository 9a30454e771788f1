#pragma once
// The random quantities of a battle, each from one draw r in [0, 1).
#include <cmath>
#include <cstdint>

namespace olvenna {

// Every random whole number is floor(n × r) + offset. Worked in double: in single precision
// 100 × r + 50 rounds up to 150 for the largest draw below 1.
inline int floorDraw(int n, float r, int offset = 0) { return int(std::floor(double(n) * double(r))) + offset; }

inline int battleInterval(float r) { return floorDraw(1000, r, 100); }          // 100 to 1099 ms
inline int16_t attackAmount(float r) { return int16_t(-floorDraw(30, r)); }     // 0 to -29
inline int16_t hitAmount(float r) { return int16_t(-floorDraw(100, r)); }       // 0 to -99
inline int16_t healAmount(float r) { return int16_t(floorDraw(100, r)); }       // 0 to 99
inline int16_t bonusAmount(float r) { return int16_t(-floorDraw(100, r, 50)); } // -50 to -149
// The wait ends on a tick whose draw gives 30 or less: probability 0.31.
inline bool waitEnds(float r) { return float(floorDraw(100, r)) <= 30.0f; }

} // namespace olvenna
