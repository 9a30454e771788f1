#pragma once
// A text row of the scene area: plain text, centred across the row, drawn from its top,
// transparent around the letters. A click is reported once; a double click adds nothing.
// The text is laid out in the default font at its 1024-pixel size and drawn magnified by the
// row's text scale, so that a line takes the same share of its row at every screen size.
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

namespace olvenna {

class TextRow : public QWidget {
    Q_OBJECT

public:
    TextRow(QWidget* parent, QColor color, const QString& text, std::function<void()> onClick);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    QColor color() const { return color_; }
    void setTextScale(double scale);
    double textScale() const { return scale_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent*) override {}

private:
    QColor color_;
    QString text_;
    std::function<void()> onClick_;
    double scale_ = 1;
    bool pressed_ = false;
};

// Whether a release ends a click that began on `widget`.
bool endsClick(QWidget* widget, QMouseEvent* release, bool& pressed);

} // namespace olvenna
