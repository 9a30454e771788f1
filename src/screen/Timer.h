#pragma once
// A timer as the game's handlers see it: enabled or not, with an interval in milliseconds.
// An interval of 0 never fires, even while enabled; shorter intervals than the platform's
// resolution of 10 ms tick every 10 ms, as they always did.
#include <QObject>
#include <QTimer>
#include <functional>

class Timer {
public:
    static constexpr int Resolution = 10;

    Timer(QObject* parent, bool enabled, int interval, std::function<void()> onTimer);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int interval() const { return interval_; }
    void setInterval(int interval);
    // Whether ticks come: enabled with an interval above 0.
    bool isTicking() const { return timer_.isActive(); }

private:
    void update();

    QTimer timer_;
    bool enabled_;
    int interval_;
};
