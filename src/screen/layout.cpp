// The layout's arithmetic: the window's size from the screen, and places in units turned into
// pixels.
#include "layout.h"

#include "base/Places.h"

#include <algorithm>
#include <cmath>

namespace olvenna {

float layoutUnit(const Screen& screen)
{
    float unit = float(screen.width * TwipsPerPixel) / 10.0f;
    if (screen.available.isValid()) {
        const float fitsWidth = float(screen.available.width() * TwipsPerPixel) / 6.0f;
        const float fitsHeight = float(screen.available.height() * TwipsPerPixel) / 5.0f;
        // A screen of 2560 × 1080 pixels with 1040 available in height gives 3840 from its width
        // but 3120 from the height, so the unit is 3120 and the window 1248 × 1040.
        unit = std::min({unit, fitsWidth, fitsHeight});
    }
    return unit;
}

QSize outerWindowSize(const Screen& screen)
{
    const float unit = layoutUnit(screen);
    return QSize(int(std::lround(6.0f * unit / TwipsPerPixel)), int(std::lround(5.0f * unit / TwipsPerPixel)));
}

QRect fittedLayout(QSize area)
{
    const double unit
        = std::min(area.width() / places::WindowUnits.width(), area.height() / places::WindowUnits.height());
    // An area without width or height has no usable unit and is returned as it is.
    if (!(unit > 0))
        return QRect(QPoint(0, 0), area);
    // An area of 1920 × 1080 has a unit of 216 pixels: the layout is 1296 × 1080 and starts at x =
    // 312.
    const QSize size(std::min(area.width(), int(std::lround(places::WindowUnits.width() * unit))),
        std::min(area.height(), int(std::lround(places::WindowUnits.height() * unit))));
    return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
}

QRect unitsToPixels(const QRectF& place, QSizeF units, QSize area)
{
    const double x = area.width() / units.width();
    const double y = area.height() / units.height();
    // Sizes are rounded apart from positions, so places of equal width get equal pixels wherever
    // they stand.
    return QRect(int(std::lround(place.x() * x)), int(std::lround(place.y() * y)), int(std::lround(place.width() * x)),
        int(std::lround(place.height() * y)));
}

} // namespace olvenna
