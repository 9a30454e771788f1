#pragma once
// One thing the window tells a screen reader in passing (a new line, the wait, a battle and
// its end): a notification that never shows on screen and is read out as it comes. Each is an
// object of its own, so that a screen reader that reads it a little later still reads its own
// message. (Qt 6.8 and later announce a message themselves; the window uses these before.)
#include <QString>
#include <QWidget>

namespace olvenna {

class Announcement : public QWidget {
    Q_OBJECT

public:
    Announcement(QWidget* parent, const QString& message);
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace olvenna
