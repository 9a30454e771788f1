#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>
#include <list>
#include <memory>

namespace olvenna {

// The lines drawn for the rows, each kept while a row shows it or it is among the last drawn.
class LineImages {
public:
    struct Line {
        QImage image; // the ink alone, premultiplied; null for a line that leaves none
        QPointF at;   // where the image stands in the row, in the row's own pixels
    };
    // `size` is the row's, in its own pixels; the line is drawn for `ratio` device pixels to one.
    std::shared_ptr<const Line> line(
        const QString& text, QColor color, const QFont& font, double scale, QSize size, qreal ratio = 1);

private:
    struct Entry {
        QString text;
        QRgb color;
        QString font;
        double scale;
        QSize size;
        qreal ratio;
        std::shared_ptr<const Line> line;
    };
    // Eleven rows and their shadows show 22 lines; two more are the line leaving the top and the
    // one entering the bottom.
    static constexpr size_t Kept = 24;
    std::list<Entry> entries_; // the last used first
    QFont lastFont_;
    QString lastFontKey_;
};

} // namespace olvenna
