/*
 * Builds translated count phrases and quotes words for a POSIX shell.
 */
#include "wording.h"

#include <QCoreApplication>
#include <QRegularExpression>

QString plural(qsizetype n, const char* one, const char* many)
{
    return QCoreApplication::translate("Checker", n == 1 ? one : many).arg(n);
}

QString shellWord(const QString& word)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    QString quoted = word;
    // Nothing can be escaped inside single quotes, so they close and reopen: it's becomes
    // 'it'\''s'.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}
