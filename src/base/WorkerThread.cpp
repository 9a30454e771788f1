#include "WorkerThread.h"

#include <system_error>

namespace olvenna {

WorkerThread::~WorkerThread()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void WorkerThread::post(std::function<void()> job)
{
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { loop(); });
            } catch (const std::system_error&) {
                // No thread can be made now (a cap on memory, on processes): the job is not
                // done, as a job dropped is not; the next post tries again.
                jobs_.clear();
                return;
            }
        }
    }
    wake_.notify_one();
}

void WorkerThread::loop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_)
            return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        job = nullptr; // what it held goes before the next wait
        lock.lock();
    }
}

} // namespace olvenna
