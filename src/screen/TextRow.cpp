#include "TextRow.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>

#include <utility>

namespace olvenna {

TextRow::TextRow(QWidget* parent, QColor color, const QString& text, std::function<void()> onClick, LineImages* images)
    : QWidget(parent)
    , color_(color)
    , text_(text)
    , onClick_(std::move(onClick))
    , ownImages_(images ? nullptr : std::make_unique<LineImages>())
    , images_(images ? images : ownImages_.get())
{
    // On a scene area the area paints the row: Qt skips a child whose updates are off.
    if (parent)
        setUpdatesEnabled(false);
}

const LineImages::Line* TextRow::line() const
{
    // A row moved to a screen of another scale factor draws its line again for its pixels.
    const qreal ratio = devicePixelRatioF();
    if (stale_ || lineRatio_ != ratio) {
        line_ = images_->line(text_, color_, font(), scale_, size(), ratio);
        lineRatio_ = ratio;
        stale_ = false;
    }
    return line_.get();
}

QRect TextRow::inkRect() const
{
    const LineImages::Line* drawn = line();
    if (!drawn || drawn->image.isNull())
        return QRect();
    return QRectF(drawn->at, drawn->image.deviceIndependentSize()).toAlignedRect();
}

void TextRow::repaintBand(const QRect& rect)
{
    if (rect.isEmpty())
        return;
    QWidget* area = parentWidget();
    if (!area) {
        update(rect);
        return;
    }
    // Across the scene area's whole width, so that a row's band and its shadow's make one
    // rectangle, each painted and sent to the screen in one piece.
    area->update(QRect(0, y() + rect.top(), area->width(), rect.height()));
}

void TextRow::drawLine()
{
    // A hidden row draws its line once it shows: the start-up lays out and captions every row
    // before the window is shown.
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    const QRect before = stale_ ? rect() : inkRect();
    stale_ = true;
    // Only the band where the old or the new line leaves ink changes.
    repaintBand(before | inkRect());
}

void TextRow::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    drawLine();
    if (QAccessible::isActive() && !shadow_) {
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
}

void TextRow::setTextScale(double scale)
{
    if (scale == scale_ || !(scale > 0))
        return;
    scale_ = scale;
    drawLine();
}

void TextRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    drawLine();
}

void TextRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        drawLine();
}

void TextRow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (!isVisible())
        return;
    if (QWidget* area = parentWidget()) {
        area->update(QRect(event->oldPos(), size()));
        area->update(geometry());
    }
}

void TextRow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    repaintBand(inkRect());
}

void TextRow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Where it was drawn: a line not drawn since its caption changed may have left the old ink
    // anywhere in the row.
    repaintBand(stale_ ? rect() : inkRect());
}

void TextRow::paintEvent(QPaintEvent*)
{
    const LineImages::Line* drawn = line();
    if (!drawn || drawn->image.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(drawn->at, drawn->image);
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
