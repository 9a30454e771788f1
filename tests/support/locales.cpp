/*
 * Runs localedef once per encoding into a temporary folder and gives back that folder's path. Both
 * statics are set up on the first call, the folder first because the compilation writes into it.
 */
#include "locales.h"

#include <QProcess>
#include <QTemporaryDir>
#include <utility>

namespace olvenna {

QString japaneseLocales()
{
    static QTemporaryDir folder;
    // The outcome is kept either way: after one failure, later calls return an empty string
    // without trying again.
    static const bool compiled = [] {
        if (!folder.isValid())
            return false;
        for (const auto& [charmap, name] :
            {std::pair{"EUC-JP", "ja_JP.EUC-JP"}, std::pair{"SHIFT_JIS", "ja_JP.SJIS"}}) {
            // Shift JIS puts the yen sign where ASCII has the backslash: localedef warns of it.
            QProcess localedef;
            localedef.start(QStringLiteral("localedef"),
                {QStringLiteral("--no-warnings=ascii"), QStringLiteral("-i"), QStringLiteral("ja_JP"),
                    QStringLiteral("-f"), QString::fromLatin1(charmap), folder.filePath(QString::fromLatin1(name))});
            if (!localedef.waitForFinished(60'000) || localedef.exitStatus() != QProcess::NormalExit
                || localedef.exitCode() != 0)
                return false;
        }
        return true;
    }();
    return compiled ? folder.path() : QString();
}

} // namespace olvenna
