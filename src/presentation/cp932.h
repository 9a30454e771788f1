#pragma once
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace olvenna {

// Decodes one line of code page 932 text. Bytes that do not form a valid character
// become U+FFFD; nothing is carried over from one call to the next. When `invalid` is given,
// the offset in `bytes` of each byte or pair of bytes that became U+FFFD is appended to it.
QString decodeCp932(QByteArrayView bytes, QList<qsizetype>* invalid = nullptr);

} // namespace olvenna
