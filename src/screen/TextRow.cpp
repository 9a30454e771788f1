#include "TextRow.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace olvenna {

namespace {

// The line as a row of `size` draws it, over transparency: the part of the row around its
// text, and where that part stands in the row.
std::pair<QImage, QPoint> drawn(const QString& text, QColor color, const QFont& font, double scale, QSize size)
{
    if (text.isEmpty() || size.isEmpty())
        return {};
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;
    const QRectF row(0, 0, size.width() / scale, size.height() / scale);
    // Around the text's advances, room for glyphs that reach past them; moved by whole pixels,
    // every glyph falls on the pixels it would cover drawn straight onto the row.
    const QFontMetricsF metrics(font);
    const qreal margin = metrics.height() / 2 + 2;
    const QRectF box = metrics.boundingRect(row, flags, text).adjusted(-margin, -margin, margin, margin);
    const QRect part
        = QRectF(box.x() * scale, box.y() * scale, box.width() * scale, box.height() * scale).toAlignedRect()
        & QRect(QPoint(), size);
    if (part.isEmpty())
        return {};
    QImage image(part.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(-part.topLeft());
    painter.setFont(font);
    painter.setPen(color);
    if (scale == 1) {
        painter.drawText(QRect(QPoint(), size), flags, text);
        return {image, part.topLeft()};
    }
    // Scaling the painter rather than the font keeps every glyph's place in proportion: a
    // font of a larger pixel size rounds each advance to whole pixels of its own.
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    painter.drawText(row, flags, text);
    return {image, part.topLeft()};
}

// The smallest rectangle that holds every pixel with some ink (premultiplied: none is 0).
QRect inkOf(const QImage& image)
{
    int top = image.height(), bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = 0;
        while (first < image.width() && line[first] == 0)
            ++first;
        if (first == image.width())
            continue;
        int last = image.width() - 1;
        while (line[last] == 0)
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
    const QString& text, QColor color, const QFont& font, double scale, QSize size, qreal ratio)
{
    const QString fontKey = font.key();
    const auto same = [&](const Entry& e) {
        return e.text == text && e.color == color.rgba() && e.scale == scale && e.size == size && e.ratio == ratio
            && e.font == fontKey;
    };
    if (const auto it = std::find_if(entries_.begin(), entries_.end(), same); it != entries_.end()) {
        entries_.splice(entries_.begin(), entries_, it);
        return it->line;
    }
    // Drawn in device pixels: at a scale factor of 2, a line has the screen's own sharpness.
    const QSize device(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)));
    const auto [part, at] = drawn(text, color, font, scale * ratio, device);
    const QRect ink = inkOf(part);
    QImage image = ink.isEmpty() ? QImage() : part.copy(ink);
    image.setDevicePixelRatio(ratio);
    auto made = std::make_shared<Line>(Line{image, QPointF(at + ink.topLeft()) / ratio});
    entries_.push_front(Entry{text, color.rgba(), fontKey, scale, size, ratio, made});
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
    // Only the band where the old or the new line leaves ink changes. It is asked of the scene
    // area across its whole width, so that a row's band and its shadow's make one rectangle,
    // each painted and sent to the screen in one piece.
    const QRect ink = before | inkRect();
    if (ink.isEmpty())
        return;
    QWidget* area = parentWidget();
    if (!area) {
        update(ink);
        return;
    }
    area->update(QRect(0, y() + ink.top(), area->width(), ink.height()));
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
