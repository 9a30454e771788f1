#pragma once
// The frame the window manager will give the window once it is shown, asked of it before, so
// that the first layout counts it. The answer is read later, so that the start goes on
// meanwhile.
#include <QMargins>
#include <optional>

class QWidget;

namespace olvenna {

class FrameAhead {
public:
    // Asks, on X11 and where the manager offers the request; the native window is made here if
    // it was not yet.
    explicit FrameAhead(QWidget& window);
    // The frame in device pixels; nothing where the manager does not offer the request, does
    // not answer within a moment, answers with no frame, or the window is not an X11 window.
    std::optional<QMargins> answer();

private:
    QWidget& window_;
    bool asked_ = false;
};

} // namespace olvenna
