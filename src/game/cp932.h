#pragma once
#include <QByteArrayView>
#include <QString>

// Decodes one line of code page 932 text. Bytes that do not form a valid character
// become U+FFFD; nothing is carried over from one call to the next.
QString decodeCp932(QByteArrayView bytes);
