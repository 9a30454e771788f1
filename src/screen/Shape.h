#pragma once
// An unfilled rectangle outlined on all four edges. Clicks pass through it.
//
// An outline may have an edge of a contrasting colour on both sides, as wide as the outline
// itself, so that it shows on a picture of its own colour: the edge inside is the shape's, the
// edge outside is drawn by its container (PictureBox), beneath the shape, so that the shape
// keeps its own place and size.
#include "battle/gauges.h"

#include <QColor>
#include <QWidget>
#include <optional>

class QPainter;

namespace olvenna {

class Shape : public QWidget {
    Q_OBJECT

public:
    Shape(QWidget* parent, QColor outline);
    QColor outline() const { return outline_; }
    // The outline's width in the window's pixels (1 at the design's size); it is drawn in whole
    // device pixels, never thinner than one.
    void setLineWidth(double width);
    // An edge of `color` on both sides of the outline; none by default.
    void setEdge(QColor color);
    std::optional<QColor> edge() const { return edge_; }
    // The container's part: the edge outside the outline, painted with the container's painter.
    void paintOuterEdge(QPainter& painter) const;

    // A shape that stands for a value (a gauge) tells assistive technology of it and of its
    // changes; one that never had a value is left out of what it is shown.
    static constexpr int MaximumValue = FullGauge;
    void setValue(int value);
    std::optional<int> value() const { return value_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The device pixels of `rect` as `toDevice` maps it, each edge rounded to the nearest pixel.
    static QRect devicePixels(const QTransform& toDevice, const QRectF& rect);
    int deviceLine(const QTransform& toDevice) const;
    // Asks the container to paint again the outer edge around `rect` (in the container's pixels).
    void repaintOuterEdge(const QRect& rect);

    QColor outline_;
    double lineWidth_ = 1;
    std::optional<QColor> edge_;
    std::optional<int> value_;
};

} // namespace olvenna
