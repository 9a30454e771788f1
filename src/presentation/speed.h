#pragma once
#include <cstdint>

namespace olvenna {

// The text speed of a speed-menu entry, in milliseconds between lines: 0 (off), 100, 1000,
// 1500, 2000.
constexpr int speedInterval(int16_t index) { return index == 1 ? 100 : index * 500; }

} // namespace olvenna
