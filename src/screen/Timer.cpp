/*
 * Turns each TimerState handed to follow() into starting, re-timing or stopping one QTimer.
 */
#include "Timer.h"

#include <algorithm>

namespace olvenna {

namespace {
constexpr int ResolutionMs = 10;
}

Timer::Timer(QObject* parent, const char* name, std::function<void()> onTimer) : timer_(parent)
{
    timer_.setObjectName(QLatin1String(name));
    QObject::connect(&timer_, &QTimer::timeout, parent, std::move(onTimer));
}

void Timer::follow(const TimerState& state)
{
    if (state.ticking()) {
        const int period = std::max(state.interval, ResolutionMs);
        // QTimer::start() on a running timer begins its period anew, so repeated calls with an
        // unchanged state would otherwise keep putting the next tick off.
        if (!timer_.isActive() || timer_.interval() != period)
            timer_.start(period);
    } else {
        timer_.stop();
    }
}

} // namespace olvenna
