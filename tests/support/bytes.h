#pragma once
// Little-endian fields, as the test fixtures of binary formats write them.
#include <QByteArray>
#include <QtGlobal>

namespace olvenna {

inline void le16(QByteArray& out, quint32 value)
{
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

inline void le32(QByteArray& out, quint32 value)
{
    le16(out, value & 0xFFFF);
    le16(out, value >> 16);
}

} // namespace olvenna
