#include "PictureBox.h"

#include "TextRow.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace olvenna {

PictureBox::PictureBox(QWidget* parent, std::function<void()> onClick) : QWidget(parent), onClick_(std::move(onClick))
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

QRectF PictureBox::toUnits(const QRect& p) const
{
    auto single = [](double v) { return double(float(v)); };
    return QRectF(
        single(p.x() / unitX()), single(p.y() / unitY()), single(p.width() / unitX()), single(p.height() / unitY()));
}

QRectF PictureBox::placeOf(const QWidget* child) const { return toUnits(child->geometry()); }

void PictureBox::moveChild(QWidget* child, const QRectF& units) const { child->setGeometry(toPixels(units)); }

void PictureBox::Cls()
{
    painted_.clear();
    clearSurface();
    update();
}

void PictureBox::clearSurface() const
{
    // Every scene clears the surface twice (before and after its picture loads): the image is
    // made anew only when the box's size has changed.
    if (surface_.size() != size())
        surface_ = QImage(size(), QImage::Format_RGB32);
    surface_.fill(Qt::black);
}

void PictureBox::PaintPicture(const QImage& picture, const QRectF& destination, const QRectF& source)
{
    if (surface_.isNull())
        Cls();
    followSize();
    const QRect target = toPixels(destination);
    const QRect from = source.toRect();
    if (target.isEmpty() || picture.isNull())
        return;
    const QImage part = from == picture.rect() ? picture : picture.copy(from);
    const QRectF share(double(target.x()) / width(), double(target.y()) / height(), double(target.width()) / width(),
        double(target.height()) / height());
    painted_.push_back({part, share});
    draw(part, share);
    update();
}

void PictureBox::draw(const QImage& part, const QRectF& share) const
{
    const QRect target(int(std::lround(share.x() * width())), int(std::lround(share.y() * height())),
        int(std::lround(share.width() * width())), int(std::lround(share.height() * height())));
    if (target.isEmpty())
        return;
    QPainter painter(&surface_);
    painter.drawImage(target.topLeft(), part.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void PictureBox::followSize() const
{
    if (surface_.isNull() || surface_.size() == size())
        return;
    clearSurface();
    for (const Painted& p : painted_)
        draw(p.part, p.share);
}

const QImage& PictureBox::surface() const
{
    followSize();
    return surface_;
}

void PictureBox::setPicture(const QImage& picture, QSize size)
{
    picture_ = picture;
    resize(size);
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    painter.fillRect(area, Qt::black);
    if (!surface().isNull())
        painter.drawImage(area.topLeft(), surface_, area);
}

void PictureBox::mousePressEvent(QMouseEvent* event) { pressed_ = event->button() == Qt::LeftButton; }

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (endsClick(this, event, pressed_) && onClick_)
        onClick_();
}

} // namespace olvenna
