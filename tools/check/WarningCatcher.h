#pragma once
// Collects the decoder's warnings while a picture loads, instead of letting them reach the
// terminal: the game's decoder prints them when it reads a damaged file.
#include <QString>
#include <QStringList>
#include <QtGlobal>

class WarningCatcher {
public:
    WarningCatcher();
    ~WarningCatcher();
    WarningCatcher(const WarningCatcher&) = delete;
    WarningCatcher& operator=(const WarningCatcher&) = delete;
    const QStringList& caught() const { return caught_; }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message);
    static QStringList* sink_;
    QStringList caught_;
    QtMessageHandler previous_;
};
