#pragma once
// A text row of the scene area: plain text, centred across the row, drawn from its top,
// transparent around the letters. A click is reported once; a double click adds nothing.
// The text is laid out in the default font at its 1024-pixel size and drawn magnified by the
// row's text scale, so that a line takes the same share of its row at every screen size.
//
// A line is drawn once, into an image of its own, when a row first shows it (the bottom row, as
// the text rises): the rows it rises through show the same image, its shadow the same drawing
// in black, and a new caption repaints only where the old and the new line leave ink.
//
// A row on a scene area is drawn by the area's own paint (PictureBox), over the picture, so that
// a tick of the text is one paint of one widget: the row is there for its place, its caption and
// its clicks, and Qt never paints it. Rendered alone, it draws its line itself.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <functional>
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

class TextRow : public QWidget {
    Q_OBJECT

public:
    // `images` is shared by the rows a line rises through; without one the row keeps its own.
    TextRow(QWidget* parent, QColor color, const QString& text, std::function<void()> onClick,
        LineImages* images = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    QColor color() const { return color_; }
    // A shadow repeats the text of the row it shadows: assistive technology is not shown it.
    void setShadow(bool shadow) { shadow_ = shadow; }
    bool isShadow() const { return shadow_; }
    void setTextScale(double scale);
    double textScale() const { return scale_; }
    // Where the row's text leaves ink, in the row's own pixels; empty for no ink.
    QRect inkRect() const;
    // The drawing of the line it shows, shared with the rows that show the same line.
    const LineImages::Line* line() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent*) override {}

private:
    // The line drawn for the caption, size, scale and font the row has now.
    void drawLine();
    // Asks the scene area to paint again the band across it where `rect` (the row's own pixels)
    // stands.
    void repaintBand(const QRect& rect);

    QColor color_;
    QString text_;
    std::function<void()> onClick_;
    double scale_ = 1;
    bool pressed_ = false;
    bool shadow_ = false;
    std::unique_ptr<LineImages> ownImages_;
    LineImages* images_;
    // Drawn when first needed: the line no longer matches the caption, size, scale or font.
    mutable std::shared_ptr<const LineImages::Line> line_;
    mutable bool stale_ = true;
    mutable qreal lineRatio_ = 0; // the scale factor line_ was drawn for
};

// Whether a release ends a click that began on `widget`.
bool endsClick(QWidget* widget, QMouseEvent* release, bool& pressed);

} // namespace olvenna
