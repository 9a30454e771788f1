#pragma once
// The window's size from the screen: six by five units of a tenth of the screen's width; where
// the window cannot have that size (maximized, full screen), the largest 6 × 5 that fits it.
#include "base/Screen.h"

#include <QRect>
#include <QRectF>
#include <QSize>

namespace olvenna {

constexpr int TwipsPerPixel = 15;

// The layout unit in twips, in single precision. Where a window half as tall as the screen is
// wide would not fit the available area, the unit shrinks just enough for it to fit.
float layoutUnit(const Screen& screen);

// The window's outer size, frame and title bar included, in pixels.
QSize outerWindowSize(const Screen& screen);

// The 6 × 5 layout at the largest unit that fits `area`, centred in it: where a maximized or
// full-screen window stands its controls, on black all round, so that the scene area stays
// square.
QRect fittedLayout(QSize area);

// A place given in units of a scale of `units` over `area` pixels.
QRect unitsToPixels(const QRectF& place, QSizeF units, QSize area);

} // namespace olvenna
