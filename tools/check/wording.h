#pragma once
// The words the checker's findings and its summary share.
#include <QString>
#include <QtGlobal>

// `one` and `many` are texts to translate, "%1 error" and "%1 errors".
QString plural(qsizetype n, const char* one, const char* many);

// A word for the shell: quoted when it holds anything but the plainest characters.
QString shellWord(const QString& word);
