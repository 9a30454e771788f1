#include "Timer.h"

#include <algorithm>

Timer::Timer(QObject* parent, bool enabled, int interval, std::function<void()> onTimer)
    : timer_(parent), enabled_(enabled), interval_(interval)
{
    QObject::connect(&timer_, &QTimer::timeout, parent, std::move(onTimer));
    update();
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    update();
}

void Timer::setInterval(int interval)
{
    if (interval == interval_)
        return;
    interval_ = interval;
    update();
}

void Timer::update()
{
    if (enabled_ && interval_ > 0) {
        const int period = std::max(interval_, Resolution);
        if (!timer_.isActive() || timer_.interval() != period)
            timer_.start(period);
    } else {
        timer_.stop();
    }
}
