/*
 * Gives Qt accessible interfaces for the window's own widgets through one factory function, which
 * picks a wrapper class by the widget's type. The scene's wrapper lists the picture box's
 * children, and Qt then asks the factory for an interface to each of them. The wrappers keep no
 * copy of texts, values or children: they read the live widget at each question, so nothing has to
 * be told to them when it changes.
 */
#include "accessibility.h"

#include "Announcement.h"
#include "PictureBox.h"
#include "Shape.h"
#include "TextRow.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

namespace olvenna {

namespace {

// Only what a player reads is offered: the rows of text and the gauges' frames. A row's shadow
// repeats its text, a bar repeats its gauge's value.
bool offered(const QWidget* child)
{
    if (const auto* row = qobject_cast<const TextRow*>(child))
        return !row->isShadow();
    if (const auto* shape = qobject_cast<const Shape*>(child))
        return shape->value().has_value();
    // Other kinds of widget stay in the tree, with whatever interface Qt finds for them.
    return true;
}

class SceneAccessible : public QAccessibleWidget {
public:
    explicit SceneAccessible(QWidget* box) : QAccessibleWidget(box, QAccessible::Pane) {}

    int childCount() const override { return int(children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> shown = children();
        // The list may have changed since childCount() was asked, so an index out of range gets
        // null.
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(children().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }

private:
    // childCount(), child() and indexOfChild() all go through this list, so an index means the
    // same child in each while the widgets stay as they are. Windows of their own that merely have
    // the box as parent are left out.
    QList<QWidget*> children() const
    {
        QList<QWidget*> list;
        for (QObject* object : widget()->children())
            if (auto* child = qobject_cast<QWidget*>(object); child && !child->isWindow() && offered(child))
                list.append(child);
        return list;
    }
};

class RowAccessible : public QAccessibleWidget {
public:
    explicit RowAccessible(TextRow* row) : QAccessibleWidget(row, QAccessible::StaticText) {}
    // What the row shows now, whatever put it there.
    QString text(QAccessible::Text t) const override
    {
        // Only the name is replaced; the spaces around the row's text are not part of it.
        if (t == QAccessible::Name)
            return static_cast<const TextRow*>(object())->text().trimmed();
        return QAccessibleWidget::text(t);
    }
};

class GaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit GaugeAccessible(Shape* shape) : QAccessibleWidget(shape, QAccessible::ProgressBar) {}
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt reaches the value through this call. The cast to the second base is needed because
        // that part of the object lies at another address than the first, and a void pointer
        // cannot be adjusted later.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    // A shape that no longer has a value reads as 0.
    QVariant currentValue() const override { return static_cast<const Shape*>(object())->value().value_or(0); }
    void setCurrentValue(const QVariant&) override {} // only the battle moves a gauge
    QVariant maximumValue() const override { return Shape::MaximumValue; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }
};

class AnnouncementAccessible : public QAccessibleWidget {
public:
    explicit AnnouncementAccessible(Announcement* announcement)
        : QAccessibleWidget(announcement, QAccessible::Notification)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const Announcement*>(object())->message();
        return QString();
    }
    // Never on screen, yet read: a screen reader passes over what it is told is invisible.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = false;
        return s;
    }
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    if (auto* row = qobject_cast<TextRow*>(object))
        return new RowAccessible(row);
    // This tests that a value is present, not that it is above 0: an empty gauge still gets its
    // interface, while a shape without a value falls through to null.
    if (auto* shape = qobject_cast<Shape*>(object); shape && shape->value())
        return new GaugeAccessible(shape);
    if (auto* box = qobject_cast<PictureBox*>(object))
        return new SceneAccessible(box);
    if (auto* announcement = qobject_cast<Announcement*>(object))
        return new AnnouncementAccessible(announcement);
    return nullptr;
}

} // namespace

void installAccessibility()
{
    // The initializer of a local static runs on the first call alone, so later calls register
    // nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

} // namespace olvenna
