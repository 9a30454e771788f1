#include "LineImages.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRect>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <utility>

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
    // The row's width, and from its top the line's height with room for glyphs that reach below
    // it: laying the text out once more to measure it would cost as much as drawing it.
    const QFontMetricsF metrics(font);
    const qreal below = metrics.height() * 3 / 2 + 2;
    const QRect part = QRectF(0, 0, size.width(), below * scale).toAlignedRect() & QRect(QPoint(), size);
    if (part.isEmpty())
        return {};
    QImage image(part.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // Ended before the image is handed on: an image copied while painted on is copied whole.
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(color);
        if (scale == 1) {
            painter.drawText(QRect(QPoint(), size), flags, text);
        } else {
            // Scaling the painter rather than the font keeps every glyph's place in proportion:
            // a font of a larger pixel size rounds each advance to whole pixels of its own.
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.scale(scale, scale);
            painter.drawText(row, flags, text);
        }
    }
    return {image, part.topLeft()};
}

// Whether a scan line holds no ink (premultiplied: none is 0). A plain loop the compiler widens.
bool blank(const QRgb* line, int width)
{
    QRgb any = 0;
    for (int x = 0; x < width; ++x)
        any |= line[x];
    return any == 0;
}

// The smallest rectangle that holds every pixel with some ink.
QRect inkOf(const QImage& image)
{
    const int width = image.width(), height = image.height();
    int top = height, bottom = -1, left = width, right = -1;
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (blank(line, width))
            continue;
        int first = 0;
        while (line[first] == 0)
            ++first;
        int last = width - 1;
        while (line[last] == 0)
            --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Opaque, and each channel full or empty: drawn over transparency, such a colour leaves in
// every pixel the coverage alone, in the alpha and in each full channel alike.
bool pure(QColor color)
{
    const QRgb c = color.rgba();
    auto full = [](int v) { return v == 0 || v == 255; };
    return qAlpha(c) == 255 && full(qRed(c)) && full(qGreen(c)) && full(qBlue(c));
}

// The drawing of a line in one pure colour turned into its drawing in another: the same
// pixels, exactly, as drawing the text in that colour gives.
QImage tinted(const QImage& drawing, QColor color)
{
    QImage image(drawing.size(), QImage::Format_ARGB32_Premultiplied);
    const QRgb c = color.rgba();
    const QRgb mask = (qRed(c) ? 0xff0000u : 0) | (qGreen(c) ? 0xff00u : 0) | (qBlue(c) ? 0xffu : 0);
    const int width = drawing.width(), height = drawing.height();
    for (int y = 0; y < height; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(drawing.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb a = qAlpha(from[x]);
            to[x] = (a << 24) | ((a * 0x010101u) & mask);
        }
    }
    image.setDevicePixelRatio(drawing.devicePixelRatio());
    return image;
}

} // namespace

std::shared_ptr<const LineImages::Line> LineImages::line(
    const QString& text, QColor color, const QFont& font, double scale, QSize size, qreal ratio)
{
    // Every row asks with the same font: its key is made once.
    if (font != lastFont_ || lastFontKey_.isEmpty()) {
        lastFont_ = font;
        lastFontKey_ = font.key();
    }
    const QString& fontKey = lastFontKey_;
    const auto sameLine = [&](const Entry& e) {
        return e.text == text && e.scale == scale && e.size == size && e.ratio == ratio && e.font == fontKey;
    };
    const auto same = [&](const Entry& e) { return e.color == color.rgba() && sameLine(e); };
    if (const auto it = std::find_if(entries_.begin(), entries_.end(), same); it != entries_.end()) {
        entries_.splice(entries_.begin(), entries_, it);
        return it->line;
    }
    std::shared_ptr<const Line> made;
    // A shadow shows the line of the row before it in another colour: the row's drawing tinted.
    const auto sibling = pure(color) ? std::find_if(entries_.begin(), entries_.end(),
                             [&](const Entry& e) { return pure(QColor::fromRgba(e.color)) && sameLine(e); })
                                     : entries_.end();
    if (sibling != entries_.end()) {
        const Line& other = *sibling->line;
        made = std::make_shared<Line>(Line{other.image.isNull() ? QImage() : tinted(other.image, color), other.at});
    } else {
        // Drawn in device pixels: at a scale factor of 2, a line has the screen's own sharpness.
        const QSize device(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)));
        const auto [part, at] = drawn(text, color, font, scale * ratio, device);
        const QRect ink = inkOf(part);
        QImage image = ink.isEmpty() ? QImage() : part.copy(ink);
        image.setDevicePixelRatio(ratio);
        made = std::make_shared<Line>(Line{image, QPointF(at + ink.topLeft()) / ratio});
    }
    entries_.push_front(Entry{text, color.rgba(), fontKey, scale, size, ratio, made});
    // Beyond what is kept, the drawings no row shows go first, the least recently used first.
    for (auto it = entries_.end(); entries_.size() > Kept && it != entries_.begin();) {
        --it;
        if (it->line.use_count() == 1)
            it = entries_.erase(it);
    }
    return made;
}

} // namespace olvenna
