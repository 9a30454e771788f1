#include "Shape.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace olvenna {

Shape::Shape(QWidget* parent, QColor outline) : QWidget(parent), outline_(outline)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::setLineWidth(double width)
{
    if (width == lineWidth_ || !(width > 0))
        return;
    lineWidth_ = width;
    update();
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // At a fractional scale factor a widget's edges fall between device pixels, and the paint
    // system clips it to its rectangle with each edge rounded to the nearest device pixel: a
    // line drawn at the widget's own edge can land on the pixel just outside. The edges are
    // filled in device pixels, on the very pixels of that rounded rectangle, so all four always
    // show, and a bar with its frame's place covers its frame exactly.
    const QTransform toDevice = painter.deviceTransform();
    if (!toDevice.isInvertible() || toDevice.isRotating())
        return;
    const QRectF mapped = toDevice.mapRect(QRectF(rect()));
    const QRect device(QPoint(qRound(mapped.left()), qRound(mapped.top())),
        QPoint(qRound(mapped.right()) - 1, qRound(mapped.bottom()) - 1));
    if (device.isEmpty())
        return;
    // The transform's scale is the device's pixel ratio, also where the shape is rendered into
    // an image of a ratio of its own.
    const int line = std::max(1, int(std::lround(lineWidth_ * std::abs(toDevice.m11()))));
    painter.setWorldTransform(toDevice.inverted());
    for (const QRect& edge : {QRect(device.left(), device.top(), device.width(), line),
             QRect(device.left(), device.bottom() - line + 1, device.width(), line),
             QRect(device.left(), device.top(), line, device.height()),
             QRect(device.right() - line + 1, device.top(), line, device.height())})
        painter.fillRect(edge & device, outline_);
}

} // namespace olvenna
