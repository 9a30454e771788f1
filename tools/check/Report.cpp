/*
 * Derives the verdict on a folder from its findings: counts by severity, an exit status and a
 * one-line summary, all computed afresh at each call. A set cannotRun takes precedence over the
 * findings in both status and summary.
 */
#include "Report.h"

#include "base/Terminal.h"
#include "wording.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>

using namespace olvenna;

int Report::count(Severity severity) const
{
    return int(std::count_if(
        findings.begin(), findings.end(), [severity](const Finding& finding) { return finding.severity == severity; }));
}

bool Report::fatal() const
{
    return std::any_of(findings.begin(), findings.end(), [](const Finding& finding) { return finding.fatal(); });
}

int Report::exitStatus() const
{
    // Tested first: with no findings, fatal() is false and the status would be 0.
    if (!cannotRun.isEmpty())
        return 2;
    return fatal() ? 1 : 0;
}

QString Report::summary() const
{
    if (!cannotRun.isEmpty())
        return cannotRun;
    // All values go in with one arg() call, so a "%2" in the folder's name is not replaced.
    return QCoreApplication::translate("Checker", "%1: %2, %3, %4: %5")
        .arg(echoedArgument(QDir::toNativeSeparators(folder)),
            plural(count(Severity::Error), QT_TRANSLATE_NOOP("Checker", "%1 error"),
                QT_TRANSLATE_NOOP("Checker", "%1 errors")),
            plural(count(Severity::Warning), QT_TRANSLATE_NOOP("Checker", "%1 warning"),
                QT_TRANSLATE_NOOP("Checker", "%1 warnings")),
            plural(count(Severity::Note), QT_TRANSLATE_NOOP("Checker", "%1 note"),
                QT_TRANSLATE_NOOP("Checker", "%1 notes")),
            fatal() ? QCoreApplication::translate("Checker", "the game will stop with a fatal error")
                    : QCoreApplication::translate("Checker", "the game plays it without a fatal error"));
}
