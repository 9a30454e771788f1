#include "language.h"

#include <QCoreApplication>
#include <QTranslator>

namespace olvenna {

bool installTranslation(const QLocale& locale)
{
    // One translator for the whole program, kept for every application object it runs under.
    static QTranslator translator;
    QCoreApplication::removeTranslator(&translator);
    // The locale's languages in order of preference ("ja-JP", "ja", ...): the first one that has
    // a translation wins, and English has none.
    if (!translator.load(locale, QStringLiteral("olvenna"), QStringLiteral("_"), QStringLiteral(":/i18n")))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

} // namespace olvenna
