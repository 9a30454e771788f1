#pragma once
// A text row of the scene area: plain text, centred across the row, drawn from its top,
// transparent around the letters. A click is reported once; a double click adds nothing.
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

class TextRow : public QWidget {
public:
    TextRow(QWidget* parent, QColor color, const QString& text, std::function<void()> onClick);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent*) override {}

private:
    QColor color_;
    QString text_;
    std::function<void()> onClick_;
    bool pressed_ = false;
};

// Whether a release ends a click that began on `widget`.
bool endsClick(QWidget* widget, QMouseEvent* release, bool& pressed);
