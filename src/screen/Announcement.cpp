#include "Announcement.h"

#include <QAccessible>

namespace olvenna {

Announcement::Announcement(QWidget* parent, const QString& message) : QWidget(parent), message_(message)
{
    setObjectName(QStringLiteral("announcement"));
    hide();
    // A notification that comes into view is read at once by screen readers.
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace olvenna
