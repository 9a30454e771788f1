#include "Timer.h"

#include <algorithm>

namespace olvenna {

Timer::Timer(QObject* parent, const TimerState& state, std::function<void()> onTimer) : timer_(parent), state_(state)
{
    QObject::connect(&timer_, &QTimer::timeout, parent, std::move(onTimer));
    follow();
}

void Timer::follow()
{
    if (state_.ticking()) {
        const int period = std::max(state_.interval, Resolution);
        if (!timer_.isActive() || timer_.interval() != period)
            timer_.start(period);
    } else {
        timer_.stop();
    }
}

} // namespace olvenna
