#pragma once
// The screen a window stands on, as the layout needs it.
#include <QRect>

namespace olvenna {

struct Screen {
    int width = 0;   // of the screen, in pixels
    QRect available; // its area less panels and docks
};

} // namespace olvenna
