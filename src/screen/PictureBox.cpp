#include "PictureBox.h"

#include "TextRow.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace olvenna {

PictureBox::PictureBox(QWidget* parent, std::function<void()> onClick, std::function<void()> redraw)
    : QWidget(parent), onClick_(std::move(onClick)), redraw_(std::move(redraw))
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
    clearSurface();
    update();
}

QSize PictureBox::deviceSize() const
{
    // Rounded up: the paint system's rounding of the box's edges never gives it more.
    const qreal ratio = devicePixelRatioF();
    return QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
}

void PictureBox::clearSurface()
{
    // Every scene clears the surface twice (before and after its picture loads): the image is
    // made anew only when the box's size, or its screen's scale factor, has changed.
    const qreal ratio = devicePixelRatioF();
    if (surface_.size() != deviceSize() || surface_.devicePixelRatio() != ratio) {
        surface_ = QImage(deviceSize(), QImage::Format_RGB32);
        surface_.setDevicePixelRatio(ratio);
    }
    surface_.fill(Qt::black);
}

void PictureBox::PaintPicture(const QImage& picture, const QRectF& destination, const QRectF& source)
{
    if (surface_.size() != deviceSize() || surface_.devicePixelRatio() != devicePixelRatioF())
        clearSurface();
    // Stretched for the device pixels it covers, and drawn onto them one to one.
    const qreal ratio = surface_.devicePixelRatio();
    const QRect logical = toPixels(destination);
    const QRect target = logical == rect()
        ? surface_.rect()
        : QRectF(QPointF(logical.topLeft()) * ratio, QSizeF(logical.size()) * ratio).toRect() & surface_.rect();
    const QRect from = source.toRect();
    if (target.isEmpty() || picture.isNull())
        return;
    const QImage part = from == picture.rect() ? picture : picture.copy(from);
    QImage stretched = part.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    stretched.setDevicePixelRatio(ratio);
    QPainter painter(&surface_);
    painter.drawImage(QPointF(target.topLeft()) / ratio, stretched);
    update();
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The window learns its frame only after it is first shown, so the box can be resized under
    // a picture already painted: its owner paints it again at the new size.
    if (surface_.isNull())
        return;
    clearSurface();
    if (redraw_)
        redraw_();
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    if (surface_.isNull())
        painter.fillRect(area, Qt::black);
    else
        // Whole, one surface pixel to one device pixel; the paint system clips it to the area.
        painter.drawImage(QPointF(0, 0), surface_);
}

void PictureBox::mousePressEvent(QMouseEvent* event) { pressed_ = event->button() == Qt::LeftButton; }

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (endsClick(this, event, pressed_) && onClick_)
        onClick_();
}

} // namespace olvenna
