#pragma once
// The real timer behind one of the rules' timers: it ticks while that timer is enabled with an
// interval above 0. Intervals shorter than the platform's resolution of 10 ms tick every
// 10 ms, as they always did.
#include "base/TimerState.h"

#include <QObject>
#include <QTimer>
#include <functional>

namespace olvenna {

class Timer {
public:
    // `name` is the timer's object name, as the window's tests find it.
    Timer(QObject* parent, const char* name, std::function<void()> onTimer);

    // Starts, stops or re-times the real timer as `state` says; a timer whose period stays the
    // same is not restarted.
    void follow(const TimerState& state);

private:
    QTimer timer_;
};

} // namespace olvenna
