/*
 * Diverts Qt's process-wide messages into the list of one live object, reached through a static
 * pointer.
 */
#include "WarningCatcher.h"

QStringList* WarningCatcher::sink_ = nullptr;

WarningCatcher::WarningCatcher() : previous_(qInstallMessageHandler(&WarningCatcher::handle)) { sink_ = &caught_; }

WarningCatcher::~WarningCatcher()
{
    // Cleared first, so a message arriving before the old handler returns is dropped.
    sink_ = nullptr;
    qInstallMessageHandler(previous_);
}

void WarningCatcher::handle(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (sink_)
        *sink_ << message.trimmed();
}
