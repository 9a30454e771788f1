#include "Shape.h"

#include <QPainter>

namespace olvenna {

Shape::Shape(QWidget* parent, QColor outline) : QWidget(parent), outline_(outline)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(outline_);
    // drawRect(rect()) would put the right and bottom edges one pixel outside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace olvenna
