#pragma once
// The real timer behind one of the run's timers: it ticks while the run's timer is enabled
// with an interval above 0. Intervals shorter than the platform's resolution of 10 ms tick
// every 10 ms, as they always did.
#include "game/Run.h"

#include <QObject>
#include <QTimer>
#include <functional>

namespace olvenna {

class Timer {
public:
    static constexpr int Resolution = 10;

    Timer(QObject* parent, const TimerState& state, std::function<void()> onTimer);

    // Starts, stops or re-times the real timer as the run's says; a timer whose period stays
    // the same is not restarted.
    void follow();
    bool isTicking() const { return timer_.isActive(); }
    int period() const { return timer_.interval(); }

private:
    QTimer timer_;
    const TimerState& state_;
};

} // namespace olvenna
