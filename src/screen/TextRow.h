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
#include "screen/LineImages.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

namespace olvenna {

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
