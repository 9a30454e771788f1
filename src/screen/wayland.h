#pragma once
// What a Wayland compositor says of its outputs, beneath Qt's record of them. Qt takes an
// output's logical size from xdg-output; mutter in its physical layout (its default at a scale
// above 1) gives there the size in the output's own pixels, while a window's surface, at the
// output's scale, covers `scale` of them for each of its units: the screen the player sees is
// then the mode's size divided by the scale.
#include <QPoint>
#include <QSize>
#include <vector>

namespace olvenna {

struct WaylandOutput {
    QPoint place; // in the compositor's space
    QSize mode;   // the current mode, in the output's pixels, as the output stands
    int scale = 1;
    bool turned = false; // a quarter turn: the mode's sides swapped to stand as the output does
};

// The outputs, read on a connection of the game's own to the compositor that WAYLAND_DISPLAY
// names; none where it cannot connect (or the connection was handed in by WAYLAND_SOCKET).
std::vector<WaylandOutput> waylandOutputs();

} // namespace olvenna
