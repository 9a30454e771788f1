#pragma once
// Turns a hang into a failure: when the scope it guards has not ended within its time, it says
// what hung and ends the test program with a failure. It measures nothing: the limit is far
// above what the guarded work takes on a loaded machine.
#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace olvenna {

class Watchdog {
public:
    explicit Watchdog(const QString& what, int seconds = 60);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace olvenna
