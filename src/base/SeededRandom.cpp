/*
 * Takes the low 32 bits of the system clock's tick count as a seed.
 */
#include "SeededRandom.h"

#include <chrono>

namespace olvenna {

uint32_t clockSeed() { return uint32_t(std::chrono::system_clock::now().time_since_epoch().count()); }

} // namespace olvenna
