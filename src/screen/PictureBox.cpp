#include "PictureBox.h"

#include "Shape.h"
#include "TextRow.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVarLengthArray>
#include <cmath>

namespace olvenna {

PictureBox::PictureBox(QWidget* parent, std::function<void()> onClick, std::function<void()> redraw)
    : QWidget(parent)
    , onClick_(std::move(onClick))
    , redraw_(std::move(redraw))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setPixelScale() { scaleWidth_ = scaleHeight_ = 0; }

void PictureBox::setUserScale(double width, double height)
{
    scaleWidth_ = width;
    scaleHeight_ = height;
}

double PictureBox::scaleWidth() const { return isPixelScale() ? width() : scaleWidth_; }
double PictureBox::scaleHeight() const { return isPixelScale() ? height() : scaleHeight_; }
double PictureBox::unitX() const { return isPixelScale() ? 1.0 : width() / scaleWidth_; }
double PictureBox::unitY() const { return isPixelScale() ? 1.0 : height() / scaleHeight_; }

QRect PictureBox::toPixels(const QRectF& u) const
{
    return QRect(int(std::lround(u.x() * unitX())), int(std::lround(u.y() * unitY())),
        int(std::lround(u.width() * unitX())), int(std::lround(u.height() * unitY())));
}

void PictureBox::moveChild(QWidget* child, const QRectF& units) const { child->setGeometry(toPixels(units)); }

void PictureBox::Cls()
{
    // Black until painted again: the surface goes (it may be the held picture's pixels, which
    // the next picture's load frees) and is made again only when something needs it.
    surface_ = QImage();
    cleared_ = true;
    update();
}

QSize PictureBox::deviceSize() const
{
    // Rounded up: the paint system's rounding of the box's edges never gives it more.
    const qreal ratio = devicePixelRatioF();
    return QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
}

void PictureBox::settle() const
{
    const qreal ratio = devicePixelRatioF();
    if (surface_.size() != deviceSize() || surface_.devicePixelRatio() != ratio) {
        surface_ = QImage(deviceSize(), QImage::Format_RGB32);
        surface_.setDevicePixelRatio(ratio);
        cleared_ = true;
    }
    if (cleared_) {
        surface_.fill(Qt::black);
        cleared_ = false;
    }
}

const QImage& PictureBox::surface() const
{
    settle();
    return surface_;
}

void PictureBox::PaintPicture(
    const QImage& picture, const QRectF& destination, const QRectF& source, const QImage& stretched)
{
    // Stretched for the device pixels it covers, and drawn onto them one to one.
    const qreal ratio = devicePixelRatioF();
    const QRect logical = toPixels(destination);
    const QRect whole(QPoint(), deviceSize());
    const QRect target = logical == rect()
        ? whole
        : QRectF(QPointF(logical.topLeft()) * ratio, QSizeF(logical.size()) * ratio).toRect() & whole;
    const QRect from = source.toRect();
    if (target.isEmpty() || picture.isNull()) {
        settle();
        return;
    }
    const bool all = from == picture.rect();
    QImage part = all && stretched.size() == target.size()
        ? stretched
        : (all ? picture : picture.copy(from)).scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    part.setDevicePixelRatio(ratio);
    if (target == whole && part.format() == QImage::Format_RGB32) {
        // Opaque over the whole box: it is the surface, with nothing beneath.
        surface_ = part;
        cleared_ = false;
    } else {
        settle();
        QPainter painter(&surface_);
        painter.drawImage(QPointF(target.topLeft()) / ratio, part);
    }
    update();
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The window learns its frame only after it is first shown, so the box can be resized under
    // a picture already painted: its owner paints it again at the new size.
    if (surface_.isNull() && !cleared_)
        return;
    Cls();
    if (redraw_)
        redraw_();
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The rows on the box, beneath every other child and in their stacking order: the box draws
    // their lines itself, so that the text costs no paint of a widget of its own.
    QVarLengthArray<std::pair<QRectF, const QImage*>, 32> lines;
    for (const QObject* child : children()) {
        const auto* row = qobject_cast<const TextRow*>(child);
        if (!row || row->isHidden())
            continue;
        const LineImages::Line* line = row->line();
        if (line && !line->image.isNull())
            lines.append({QRectF(row->pos() + line->at, line->image.deviceIndependentSize()), &line->image});
    }
    // Each rectangle of what changed on its own: the rows' text is a few bands across the box,
    // and their bounding rectangle most of it. The surface is drawn whole, one of its pixels to
    // one device pixel, and clipped to the rectangle: no rounding of a fractional scale factor
    // moves it.
    for (const QRect& area : event->region()) {
        painter.setClipRect(area);
        if (surface_.isNull() || cleared_)
            painter.fillRect(area, Qt::black);
        else
            painter.drawImage(QPointF(0, 0), surface_);
        for (const auto& [at, image] : lines)
            if (at.intersects(area))
                painter.drawImage(at.topLeft(), *image);
        // The outer edges of the shapes on the box, beneath the shapes themselves.
        for (const QObject* child : children())
            if (const auto* shape = qobject_cast<const Shape*>(child))
                shape->paintOuterEdge(painter);
    }
}

void PictureBox::mousePressEvent(QMouseEvent* event) { pressed_ = event->button() == Qt::LeftButton; }

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (endsClick(this, event, pressed_) && onClick_)
        onClick_();
}

} // namespace olvenna
