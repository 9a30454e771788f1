#pragma once
// Work done away from the thread of the event loop: the pictures of the scenes that can follow
// the one on screen are decoded there while it plays. The program hands in a thread of its
// own (WorkerThread); a test hands in one whose jobs run when the test says.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace olvenna {

class Worker {
public:
    virtual ~Worker() = default;
    // Runs `job` later, on another thread or when told; jobs run one at a time, in order. A job
    // must not throw. A job may also never run (the worker goes first, or cannot start).
    virtual void post(std::function<void()> job) = 0;
};

// One thread, started with the first job. Going, it lets the job that runs end and drops those
// that wait. Where the thread cannot be made, the jobs posted meanwhile are dropped.
class WorkerThread final : public Worker {
public:
    WorkerThread() = default;
    ~WorkerThread() override;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    void post(std::function<void()> job) override;

private:
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace olvenna
