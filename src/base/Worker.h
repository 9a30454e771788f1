#pragma once
// Work done away from the thread of the event loop: the pictures of the scenes that can follow
// the one on screen are decoded there while it plays. The program hands in a thread of its
// own (WorkerThread); a test hands in one whose jobs run when the test says.
#include <functional>

namespace olvenna {

class Worker {
public:
    virtual ~Worker() = default;
    // Runs `job` later, on another thread or when told; jobs run one at a time, in order. A job
    // must not throw. A job may also never run (the worker goes first, or cannot start).
    virtual void post(std::function<void()> job) = 0;
};

} // namespace olvenna
