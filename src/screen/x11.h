#pragma once
// What the X server itself holds of a window, beneath Qt's record of it, and a request for its
// size alone. Qt takes a size it asked for as the window's size at once, and sends its idea of
// the window's place with it; a window manager that ignores the request (as one does while it
// holds a drag of the border) leaves that record wrong with nothing to tell.
#include <QMargins>
#include <QSize>
#include <optional>

class QWidget;

namespace olvenna {

// The inside of the top-level `window` in device pixels, as the X server has it; nothing on
// another platform, or before the window exists there.
std::optional<QSize> serverSize(const QWidget& window);

// Asks, through the window manager, for this inside size in device pixels, and nothing of the
// window's place. False where the window is not an X11 window (then nothing was asked).
bool askServerSize(const QWidget& window, QSize size);

// The frame the window manager will give the top-level `window` once it is shown, asked of it
// before (_NET_REQUEST_FRAME_EXTENTS), in device pixels; nothing where the manager does not
// offer the request, does not answer within a moment, or the window is not an X11 window.
// The native window is made here if it was not yet.
std::optional<QMargins> frameAhead(QWidget& window);

} // namespace olvenna
