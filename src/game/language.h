#pragma once
// The language messages are shown in: English as written in the code, or Japanese from the
// translation embedded in the program.
#include <QLocale>

namespace olvenna {

// Installs the translation for `locale` on the running QCoreApplication, or removes it when the
// locale's languages have none (English). Messages made before it read in English. Returns
// whether a translation is installed.
bool installTranslation(const QLocale& locale = QLocale::system());

} // namespace olvenna
