// The layout: the window sized from the screen's width, its controls on a grid of 6 × 5 units
// over the window and 10 × 11 units over the scene area.
#include "layout.h"

#include "Fom.h"
#include "fonts.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace olvenna {

float layoutUnit(const Screen& screen)
{
    float unit = float(screen.width * TwipsPerPixel) / 10.0f;
    if (screen.available.isValid()) {
        const float fitsWidth = float(screen.available.width() * TwipsPerPixel) / 6.0f;
        const float fitsHeight = float(screen.available.height() * TwipsPerPixel) / 5.0f;
        unit = std::min({unit, fitsWidth, fitsHeight});
    }
    return unit;
}

QSize outerWindowSize(const Screen& screen)
{
    const float unit = layoutUnit(screen);
    return QSize(int(std::lround(6.0f * unit / TwipsPerPixel)), int(std::lround(5.0f * unit / TwipsPerPixel)));
}

QRect unitsToPixels(const QRectF& place, QSizeF units, QSize area)
{
    const double x = area.width() / units.width();
    const double y = area.height() / units.height();
    return QRect(int(std::lround(place.x() * x)), int(std::lround(place.y() * y)), int(std::lround(place.width() * x)),
        int(std::lround(place.height() * y)));
}

void Fom::Form_Resize()
{
    // The screen the window stands on now: it may have moved, or the screen changed.
    const Screen screen = seams_.screen(*this);
    // A minimized or maximized window cannot take the layout's size; it is laid out as it is
    // and gets its size back once restored.
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        laidOutFrame_ = frameSize();
        const QSize client = outerWindowSize(screen) - laidOutFrame_;
        if (size() != client)
            resize(client);
    }
    const QSizeF window(6, 5);
    auto place = [&](QWidget* control, double left, double top, double width, double height) {
        control->setGeometry(unitsToPixels(QRectF(left, top, width, height), window, size()));
    };
    place(Pic, 0, 0, 5, 5);
    Pic->setUserScale(10, 11);
    for (int i = 0; i < Lbl.size(); ++i) {
        Pic->moveChild(Lbl[i], QRectF(0, i, 10, 1));
        Pic->moveChild(lblBak[i], QRectF(0.03, i + 0.03, 10, 1));
        lblBak[i]->lower();
    }
    for (size_t i = 0; i < StrtesBak.size(); ++i)
        Pic->moveChild(StrtesBak[i], run.StrtesBak[i].place);
    place(BtlStrCom, 5.5, 4.5, 0.5, 0.5);
    place(SetCom, 5, 0, 1, 0.5);
    for (int i = 0; i < int(Com.size()); ++i)
        place(Com[size_t(i)], 5, 0.5 * i + 0.5, 1, 0.5);
    // Maximized, the scene area is larger than the unit makes it: the text follows the area (at
    // most as far as its shorter side allows), so that it keeps its share of the rows.
    float unit = layoutUnit(screen);
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen) && !(windowState() & Qt::WindowMinimized))
        unit = float(std::min(Pic->width(), Pic->height()) * TwipsPerPixel) / 5.0f;
    setTextScale(textScale(unit));
    Pic->setVisible(true);
}

void Fom::setTextScale(double scale)
{
    for (QList<TextRow*>* rows : {&Lbl, &lblBak})
        for (TextRow* row : *rows)
            row->setTextScale(scale);
    if (scale == captionScale_)
        return;
    captionScale_ = scale;
    // Captions are a few characters in a box far wider than they are: a whole pixel size is
    // close enough. The popup's entries grow with them, so that they stay readable.
    const QFont font = scaledFont(scale);
    for (QWidget* caption :
        {static_cast<QWidget*>(BtlStrCom), static_cast<QWidget*>(SetCom), static_cast<QWidget*>(Com[0]),
            static_cast<QWidget*>(Com[1]), static_cast<QWidget*>(Com[2]), static_cast<QWidget*>(menu)})
        caption->setFont(font);
    // The style sizes a menu's entries for small fonts: in a large one it keeps too little room
    // beside the text, and cuts the longer captions short.
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QAction* entry : speedmenu)
        widest = std::max(widest, metrics.horizontalAdvance(entry->text()));
    menu->setMinimumWidth(widest + 3 * metrics.height());
}

} // namespace olvenna
