#pragma once
// Whether the window system the program is about to use can be reached at all, asked before
// the application object exists: without a display Qt's own start aborts the program.
#include <QString>

namespace olvenna {

// Empty when a window can be shown; otherwise why not, as one line for the player
// ("cannot open a display: DISPLAY is not set").
QString displayProblem();

} // namespace olvenna
