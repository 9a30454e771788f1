#pragma once
#include "base/Screen.h"

#include <concepts>
#include <functional>
#include <utility>

class QWidget;

namespace olvenna {

// Answers the screen a window stands on now. The layout asks it each time it runs, so a window
// moved to another screen, or a screen whose resolution changed, is laid out for that screen.
class ScreenSeam {
public:
    ScreenSeam() = default;
    // A screen that never changes, as tests and tools give.
    ScreenSeam(Screen fixed) : answer_([fixed](const QWidget&) { return fixed; }) {}
    template <class F>
    requires std::invocable<F, const QWidget&> ScreenSeam(F answer) : answer_(std::move(answer)) {}
    Screen operator()(const QWidget& window) const { return answer_ ? answer_(window) : Screen{}; }

private:
    std::function<Screen(const QWidget&)> answer_;
};

} // namespace olvenna
