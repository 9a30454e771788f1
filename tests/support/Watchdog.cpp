/*
 * A second thread sleeps on a condition variable until the destructor sets the flag or the time
 * runs out, which ends the process.
 */
#include "Watchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace olvenna {

Watchdog::Watchdog(const QString& what, int seconds)
{
    const QByteArray name = what.toUtf8();
    thread_ = std::thread([this, name, seconds] {
        std::unique_lock lock(mutex_);
        if (!ended_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
            std::fprintf(stderr, "FAIL!  : %s did not end within %d s: it hangs\n", name.constData(), seconds);
            std::fflush(stderr);
            // _Exit skips destructors and exit handlers, which could themselves block on the hang.
            std::_Exit(1);
        }
    });
}

Watchdog::~Watchdog()
{
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    ended_.notify_one();
    thread_.join();
}

} // namespace olvenna
