#pragma once
// An unfilled rectangle with a one-pixel outline on all four edges. Clicks pass through it.
#include <QColor>
#include <QWidget>

class Shape : public QWidget {
public:
    Shape(QWidget* parent, QColor outline);
    QColor outline() const { return outline_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor outline_;
};
