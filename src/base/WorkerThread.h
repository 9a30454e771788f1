#pragma once
#include "base/Worker.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace olvenna {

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
