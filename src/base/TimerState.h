#pragma once
// A timer as the rules see it: every subsystem has one or two. The window runs a real timer
// behind each while it ticks.
namespace olvenna {

// An interval of 0 never fires, even while enabled.
struct TimerState {
    bool enabled = false;
    int interval = 100;
    bool ticking() const { return enabled && interval > 0; }
};

} // namespace olvenna
