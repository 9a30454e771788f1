#include "TextRow.h"

#include <QMouseEvent>
#include <QPainter>

TextRow::TextRow(QWidget* parent, QColor color, const QString& text, std::function<void()> onClick)
    : QWidget(parent), color_(color), text_(text), onClick_(std::move(onClick))
{
}

void TextRow::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    update();
}

void TextRow::paintEvent(QPaintEvent*)
{
    if (text_.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(color_);
    painter.drawText(rect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text_);
}

void TextRow::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
}

void TextRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (endsClick(this, event, pressed_))
        onClick_();
}

bool endsClick(QWidget* widget, QMouseEvent* release, bool& pressed)
{
    const bool click = pressed && release->button() == Qt::LeftButton
        && widget->rect().contains(release->position().toPoint());
    pressed = false;
    return click;
}
