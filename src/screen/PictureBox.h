#pragma once
// A picture box with a persistent drawing surface and a scale of its own over its inside:
// either pixels or a user scale of so many units across and down. Children are placed in
// whichever scale is in force.
#include <QImage>
#include <QRectF>
#include <QWidget>
#include <functional>

namespace olvenna {

class PictureBox : public QWidget {
    Q_OBJECT

public:
    // `onClick` runs for a click; `redraw` runs when the box has changed size, on a cleared
    // surface, to paint again what it showed.
    PictureBox(QWidget* parent, std::function<void()> onClick, std::function<void()> redraw);

    // Scale
    void setPixelScale();
    void setUserScale(double width, double height);
    bool isPixelScale() const { return scaleWidth_ == 0; }
    double scaleWidth() const;
    double scaleHeight() const;
    QRect toPixels(const QRectF& units) const;
    void moveChild(QWidget* child, const QRectF& units) const;

    // Drawing surface
    void Cls();
    // Paints the part `source` of `picture` stretched over `destination`. `stretched`, when it
    // is the whole picture already stretched to the destination's size, is copied as it is.
    void PaintPicture(
        const QImage& picture, const QRectF& destination, const QRectF& source, const QImage& stretched = QImage());
    // The surface as it shows.
    const QImage& surface() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent*) override {}

private:
    double unitX() const;
    double unitY() const;
    // The surface's size in the pixels it is painted in.
    QSize deviceSize() const { return size(); }
    // The surface made for the box's size, and filled black where it was cleared.
    void settle() const;

    double scaleWidth_ = 0; // 0: pixels
    double scaleHeight_ = 0;
    // A cleared surface is black; it is filled only when something shows it before a picture
    // covers it, so a scene's picture is never painted over a fill of black.
    mutable QImage surface_;
    mutable bool cleared_ = false;
    std::function<void()> onClick_;
    std::function<void()> redraw_;
    bool pressed_ = false;
};

} // namespace olvenna
