#pragma once
// The window's size from the screen: six by five units of a tenth of the screen's width.
#include "Seams.h"

#include <QRectF>
#include <QSize>

namespace olvenna {

constexpr int TwipsPerPixel = 15;

// The layout unit in twips, in single precision. Where a window half as tall as the screen is
// wide would not fit the available area, the unit shrinks just enough for it to fit.
float layoutUnit(const Screen& screen);

// The window's outer size, frame and title bar included, in pixels.
QSize outerWindowSize(const Screen& screen);

// A place given in units of a scale of `units` over `area` pixels.
QRect unitsToPixels(const QRectF& place, QSizeF units, QSize area);

} // namespace olvenna
