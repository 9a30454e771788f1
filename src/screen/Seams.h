#pragma once
// What the window is handed from outside, so that tests can hand it something else.
#include "base/Screen.h"
#include "game/RunSeams.h"

#include <QString>
#include <concepts>
#include <functional>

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

struct Seams {
    RunSeams run; // the game folder, the random source, the sound
    ScreenSeam screen;
    std::function<void(const QString&)> fatal; // reports a fatal failure; the program then ends
};

} // namespace olvenna
