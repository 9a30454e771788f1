#pragma once
// A picture box with a persistent drawing surface and a scale of its own over its inside:
// either pixels or a user scale of so many units across and down. Children are placed and
// read in whichever scale is in force.
#include <QImage>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <vector>

namespace olvenna {

class PictureBox : public QWidget {
    Q_OBJECT

public:
    PictureBox(QWidget* parent, std::function<void()> onClick = {});

    // Scale
    void setPixelScale();
    void setUserScale(double width, double height);
    bool isPixelScale() const { return scaleWidth_ == 0; }
    double scaleWidth() const;
    double scaleHeight() const;
    QRect toPixels(const QRectF& units) const;
    QRectF toUnits(const QRect& pixels) const;
    // A child's place in the current scale, read as the game reads it: single precision.
    QRectF placeOf(const QWidget* child) const;
    void moveChild(QWidget* child, const QRectF& units) const;

    // Drawing surface
    void Cls();
    void PaintPicture(const QImage& picture, const QRectF& destination, const QRectF& source);
    const QImage& surface() const;

    // The picture it holds, and its size (the box takes the picture's size).
    void setPicture(const QImage& picture, QSize size);
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent*) override {}

private:
    double unitX() const;
    double unitY() const;
    void clearSurface() const;
    void draw(const QImage& part, const QRectF& share) const;
    void followSize() const;

    double scaleWidth_ = 0; // 0: pixels
    double scaleHeight_ = 0;
    // The surface follows the box's size when it is next looked at. The window learns its frame
    // only after it is first shown, so the box can be resized under a picture already painted:
    // what was painted since the last Cls is then painted again at the new size, each over its
    // share of the box (0..1 on both axes).
    mutable QImage surface_;
    struct Painted {
        QImage part;
        QRectF share;
    };
    std::vector<Painted> painted_;
    QImage picture_;
    std::function<void()> onClick_;
    bool pressed_ = false;
};

} // namespace olvenna
