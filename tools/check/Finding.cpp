/*
 * Writes a finding as one line of text, without line and column when the line is 0.
 */
#include "Finding.h"

#include <QLatin1String>

namespace {

QLatin1String severityName(Severity severity)
{
    switch (severity) {
    case Severity::Note:
        return QLatin1String("note");
    case Severity::Warning:
        return QLatin1String("warning");
    case Severity::Error:
        return QLatin1String("error");
    }
    return QLatin1String("?");
}

} // namespace

QString Finding::text() const
{
    QString where = path;
    if (line > 0)
        where += QStringLiteral(":%1:%2").arg(line).arg(column);
    // All three are filled in one pass, so a "%2" in a path stays.
    return QStringLiteral("%1: %2: %3").arg(where, severityName(severity), message);
}
