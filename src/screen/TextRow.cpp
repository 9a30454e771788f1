#include "TextRow.h"

#include <QMouseEvent>
#include <QPainter>

namespace olvenna {

TextRow::TextRow(QWidget* parent, QColor color, const QString& text, std::function<void()> onClick)
    : QWidget(parent)
    , color_(color)
    , text_(text)
    , onClick_(std::move(onClick))
{
}

void TextRow::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    update();
}

void TextRow::setTextScale(double scale)
{
    if (scale == scale_ || !(scale > 0))
        return;
    scale_ = scale;
    update();
}

void TextRow::paintEvent(QPaintEvent*)
{
    if (text_.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(color_);
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;
    if (scale_ == 1) {
        painter.drawText(rect(), flags, text_);
        return;
    }
    // Scaling the painter rather than the font keeps every glyph's place in proportion: a
    // font of a larger pixel size rounds each advance to whole pixels of its own.
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale_, scale_);
    painter.drawText(QRectF(0, 0, width() / scale_, height() / scale_), flags, text_);
}

void TextRow::mousePressEvent(QMouseEvent* event) { pressed_ = event->button() == Qt::LeftButton; }

void TextRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (endsClick(this, event, pressed_))
        onClick_();
}

bool endsClick(QWidget* widget, QMouseEvent* release, bool& pressed)
{
    const bool click
        = pressed && release->button() == Qt::LeftButton && widget->rect().contains(release->position().toPoint());
    pressed = false;
    return click;
}

} // namespace olvenna
