#include "TextRow.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace olvenna {

namespace {

// The line as a row of `size` draws it, over transparency.
QImage drawn(const QString& text, QColor color, const QFont& font, double scale, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (text.isEmpty() || size.isEmpty())
        return image;
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(color);
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;
    if (scale == 1) {
        painter.drawText(QRect(QPoint(), size), flags, text);
        return image;
    }
    // Scaling the painter rather than the font keeps every glyph's place in proportion: a
    // font of a larger pixel size rounds each advance to whole pixels of its own.
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    painter.drawText(QRectF(0, 0, size.width() / scale, size.height() / scale), flags, text);
    return image;
}

// The smallest rectangle that holds every pixel with some ink.
QRect inkOf(const QImage& image)
{
    int top = image.height(), bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = 0;
        while (first < image.width() && qAlpha(line[first]) == 0)
            ++first;
        if (first == image.width())
            continue;
        int last = image.width() - 1;
        while (qAlpha(line[last]) == 0)
            --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

std::shared_ptr<const LineImages::Line> LineImages::line(
    const QString& text, QColor color, const QFont& font, double scale, QSize size)
{
    const QString fontKey = font.key();
    const auto same = [&](const Entry& e) {
        return e.text == text && e.color == color.rgba() && e.scale == scale && e.size == size && e.font == fontKey;
    };
    if (const auto it = std::find_if(entries_.begin(), entries_.end(), same); it != entries_.end()) {
        entries_.splice(entries_.begin(), entries_, it);
        return it->line;
    }
    const QImage whole = drawn(text, color, font, scale, size);
    const QRect ink = inkOf(whole);
    auto made = std::make_shared<Line>(Line{ink.isEmpty() ? QImage() : whole.copy(ink), ink.topLeft()});
    entries_.push_front(Entry{text, color.rgba(), fontKey, scale, size, made});
    // Beyond what is kept, the drawings no row shows go first, the least recently used first.
    for (auto it = entries_.end(); entries_.size() > Kept && it != entries_.begin();) {
        --it;
        if (it->line.use_count() == 1)
            it = entries_.erase(it);
    }
    return made;
}

TextRow::TextRow(QWidget* parent, QColor color, const QString& text, std::function<void()> onClick, LineImages* images)
    : QWidget(parent)
    , color_(color)
    , text_(text)
    , onClick_(std::move(onClick))
    , ownImages_(images ? nullptr : std::make_unique<LineImages>())
    , images_(images ? images : ownImages_.get())
{
}

QRect TextRow::inkRect() const
{
    if (!line_ || line_->image.isNull())
        return QRect();
    return QRect(line_->at, line_->image.size());
}

void TextRow::drawLine()
{
    const QRect before = inkRect();
    line_ = images_->line(text_, color_, font(), scale_, deviceSize());
    // Only where a line leaves ink changes: the rest of the row shows what lies beneath.
    update(QRegion(before) + inkRect());
}

void TextRow::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    drawLine();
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

void TextRow::paintEvent(QPaintEvent*)
{
    if (!line_ || line_->image.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(line_->at, line_->image);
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
