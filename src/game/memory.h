#pragma once
// The blocks that hold a file's contents are asked for here first. In play nothing is refused
// here; a test sets a limit, and a larger block then fails as if memory had run out, so that
// the report of it can be shown without exhausting the machine.
#include <QtGlobal>
#include <atomic>
#include <new>

namespace olvenna {

inline std::atomic<qint64> fileMemoryLimit{-1}; // bytes; negative: no limit

// Throws std::bad_alloc when a block of `bytes` for a file's contents cannot be had.
inline void claimFileMemory(qint64 bytes)
{
    const qint64 limit = fileMemoryLimit.load(std::memory_order_relaxed);
    if (limit >= 0 && bytes > limit)
        throw std::bad_alloc();
}

} // namespace olvenna
