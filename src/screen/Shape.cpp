#include "Shape.h"

#include <QAccessible>
#include <QAccessibleValueChangeEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <array>
#include <cmath>

namespace olvenna {

namespace {

// The four strips `line` device pixels wide along the inside of `device`.
std::array<QRect, 4> edgesInside(const QRect& device, int line)
{
    return {QRect(device.left(), device.top(), device.width(), line),
        QRect(device.left(), device.bottom() - line + 1, device.width(), line),
        QRect(device.left(), device.top(), line, device.height()),
        QRect(device.right() - line + 1, device.top(), line, device.height())};
}

} // namespace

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
    repaintOuterEdge(geometry());
}

void Shape::setEdge(QColor color)
{
    edge_ = color;
    update();
    repaintOuterEdge(geometry());
}

void Shape::setValue(int value)
{
    value = std::clamp(value, 0, MaximumValue);
    if (value_ == value)
        return;
    value_ = value;
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, value);
        QAccessible::updateAccessibility(&changed);
    }
}

QRect Shape::devicePixels(const QTransform& toDevice, const QRectF& rect)
{
    // At a fractional scale factor a widget's edges fall between device pixels, and the paint
    // system clips it to its rectangle with each edge rounded to the nearest device pixel: a
    // line drawn at the widget's own edge can land on the pixel just outside. The edges are
    // filled in device pixels, on the very pixels of that rounded rectangle, so all four always
    // show, and a bar with its frame's place covers its frame exactly.
    const QRectF mapped = toDevice.mapRect(rect);
    return QRect(QPoint(qRound(mapped.left()), qRound(mapped.top())),
        QPoint(qRound(mapped.right()) - 1, qRound(mapped.bottom()) - 1));
}

int Shape::deviceLine(const QTransform& toDevice) const
{
    // The transform's scale is the device's pixel ratio, also where the shape is rendered into
    // an image of a ratio of its own.
    return std::max(1, int(std::lround(lineWidth_ * std::abs(toDevice.m11()))));
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QTransform toDevice = painter.deviceTransform();
    if (!toDevice.isInvertible() || toDevice.isRotating())
        return;
    const QRect device = devicePixels(toDevice, QRectF(rect()));
    if (device.isEmpty())
        return;
    const int line = deviceLine(toDevice);
    painter.setWorldTransform(toDevice.inverted());
    for (const QRect& edge : edgesInside(device, line))
        painter.fillRect(edge & device, outline_);
    if (edge_) {
        const QRect inside = device.adjusted(line, line, -line, -line);
        if (!inside.isEmpty())
            for (const QRect& edge : edgesInside(inside, line))
                painter.fillRect(edge & inside, *edge_);
    }
}

void Shape::paintOuterEdge(QPainter& painter) const
{
    if (!edge_ || isHidden())
        return;
    const QTransform toDevice = painter.deviceTransform();
    if (!toDevice.isInvertible() || toDevice.isRotating())
        return;
    const QRect device = devicePixels(toDevice, QRectF(geometry()));
    if (device.isEmpty())
        return;
    const int line = deviceLine(toDevice);
    const QRect around = device.adjusted(-line, -line, line, line);
    painter.save();
    painter.setWorldTransform(toDevice.inverted());
    for (const QRect& edge : edgesInside(around, line))
        painter.fillRect(edge, *edge_);
    painter.restore();
}

void Shape::repaintOuterEdge(const QRect& rect)
{
    if (!edge_ || !parentWidget())
        return;
    // Two of the container's pixels cover the edge's device pixels at any scale of the line.
    const int margin = int(std::ceil(lineWidth_)) + 1;
    parentWidget()->update(rect.adjusted(-margin, -margin, margin, margin));
}

void Shape::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    repaintOuterEdge(QRect(event->oldPos(), size()));
    repaintOuterEdge(geometry());
}

void Shape::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    repaintOuterEdge(QRect(pos(), event->oldSize()));
    repaintOuterEdge(geometry());
}

void Shape::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    repaintOuterEdge(geometry());
}

void Shape::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    repaintOuterEdge(geometry());
}

} // namespace olvenna
