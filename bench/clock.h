#pragma once
// The benchmarks' clock: monotonic, in nanoseconds, comparable across the processes of one run.
#include <cstdint>
#include <ctime>

inline int64_t monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}
