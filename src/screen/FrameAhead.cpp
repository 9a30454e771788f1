#include "FrameAhead.h"

#include "x11.h"

#include <QWidget>
#include <chrono>
#include <thread>

namespace olvenna {

FrameAhead::FrameAhead(QWidget& window) : window_(window), asked_(askFrameExtents(window)) {}

std::optional<QMargins> FrameAhead::answer()
{
    if (!asked_)
        return std::nullopt;
    // A manager answers within a few milliseconds; one that does not costs the start no more
    // than this, and the layout follows the frame once it is known, as without the request.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    for (;;) {
        if (const std::optional<QMargins> frame = frameExtents(window_))
            // mutter 48 answers with no frame at all, and frames the window with its title bar
            // once mapped: no frame is no answer, so that the window is centred once framed.
            return frame->isNull() ? std::nullopt : frame;
        if (std::chrono::steady_clock::now() >= until)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

} // namespace olvenna
