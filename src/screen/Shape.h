#pragma once
// An unfilled rectangle with a one-pixel outline on all four edges. Clicks pass through it.
#include <QColor>
#include <QWidget>

namespace olvenna {

class Shape : public QWidget {
    Q_OBJECT

public:
    Shape(QWidget* parent, QColor outline);
    QColor outline() const { return outline_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor outline_;
};

} // namespace olvenna
