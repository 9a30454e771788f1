#pragma once
// A picture box with a persistent drawing surface and a scale of its own over its inside:
// either pixels or a user scale of so many units across and down. Children are placed and
// read in whichever scale is in force.
#include <QImage>
#include <QRectF>
#include <QWidget>
#include <functional>

class PictureBox : public QWidget {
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
    const QImage& surface() const { return surface_; }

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

    double scaleWidth_ = 0; // 0: pixels
    double scaleHeight_ = 0;
    QImage surface_;
    QImage picture_;
    std::function<void()> onClick_;
    bool pressed_ = false;
};
