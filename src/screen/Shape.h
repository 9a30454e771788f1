#pragma once
// An unfilled rectangle outlined on all four edges. Clicks pass through it.
#include <QColor>
#include <QWidget>

namespace olvenna {

class Shape : public QWidget {
    Q_OBJECT

public:
    Shape(QWidget* parent, QColor outline);
    QColor outline() const { return outline_; }
    // The outline's width in the window's pixels (1 at the design's size); it is drawn in whole
    // device pixels, never thinner than one.
    void setLineWidth(double width);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor outline_;
    double lineWidth_ = 1;
};

} // namespace olvenna
