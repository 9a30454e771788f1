#pragma once
// What the X server itself holds of a window, beneath Qt's record of it, and a request for its
// size alone. Qt takes a size it asked for as the window's size at once, and sends its idea of
// the window's place with it; a window manager that ignores the request (as one does while it
// holds a drag of the border) leaves that record wrong with nothing to tell.
#include <QMargins>
#include <QPoint>
#include <QSize>
#include <optional>

class QWidget;

namespace olvenna {

// The inside of the top-level `window` in device pixels, as the X server has it; nothing on
// another platform, or before the window exists there.
std::optional<QSize> serverSize(const QWidget& window);

// The frame the window manager has given the top-level `window` (_NET_FRAME_EXTENTS), in device
// pixels; nothing before it has, on another platform, or before the window exists there. Qt
// reads it once, when the window is first framed: a manager that sets it a moment later (KWin)
// leaves Qt's frame empty until the window is framed anew.
std::optional<QMargins> frameExtents(const QWidget& window);

// Asks, through the window manager, for this inside size in device pixels, and nothing of the
// window's place. False where the window is not an X11 window (then nothing was asked).
bool askServerSize(const QWidget& window, QSize size);

// Asks the window manager to put the inside of the shown top-level `window` at `inside`, in device
// pixels on the screen, its size unchanged (_NET_MOVERESIZE_WINDOW, with static gravity: the
// place is the inside's, whatever the frame). Nothing where the manager does not offer it.
void askServerPlace(const QWidget& window, QPoint inside);

// Asks the window manager to add or remove full screen to the states of the shown top-level
// `window`, and nothing else of them: Qt's own change of states takes maximized off and on
// again on its way, and a manager (mutter) then forgets where the window stood before it was
// maximized. False where the window is not an X11 window (then nothing was asked).
bool askFullScreen(const QWidget& window, bool on);

// Whether a pointer button is held down on the X server of the top-level `window`: a window
// manager may be resizing it by its border. False on another platform.
bool pointerHeld(const QWidget& window);

// Asks the window manager for the frame it will give the top-level `window` once it is shown
// (_NET_REQUEST_FRAME_EXTENTS), making the native window if it was not yet; frameExtents()
// reads the answer. False where the window is not an X11 window or the manager does not offer
// the request (then nothing was asked).
bool askFrameExtents(QWidget& window);

} // namespace olvenna
