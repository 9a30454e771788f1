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

void PictureBox::clearSurface()
{
    // Every scene clears the surface twice (before and after its picture loads): the image is
    // made anew only when the box's size has changed.
    if (surface_.size() != size())
        surface_ = QImage(size(), QImage::Format_RGB32);
    surface_.fill(Qt::black);
}

void PictureBox::PaintPicture(const QImage& picture, const QRectF& destination, const QRectF& source)
{
    if (surface_.size() != size())
        clearSurface();
    const QRect target = toPixels(destination);
    const QRect from = source.toRect();
    if (target.isEmpty() || picture.isNull())
        return;
    const QImage part = from == picture.rect() ? picture : picture.copy(from);
    QPainter painter(&surface_);
    painter.drawImage(target.topLeft(), part.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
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
        painter.drawImage(area.topLeft(), surface_, area);
}

void PictureBox::mousePressEvent(QMouseEvent* event) { pressed_ = event->button() == Qt::LeftButton; }

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (endsClick(this, event, pressed_) && onClick_)
        onClick_();
}

} // namespace olvenna
