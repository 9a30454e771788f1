#include "wav.h"

#include "music/wavchunk.h"

#include <QFile>
#include <QtEndian>

#include <cstring>

namespace {

constexpr int Extensible = 0xFFFE;

} // namespace

QString WavFormat::encoding() const
{
    switch (tag) {
    case 1: return QStringLiteral("%1-bit PCM").arg(bits);
    case 2: return QStringLiteral("Microsoft ADPCM");
    case 3: return QStringLiteral("%1-bit floating point").arg(bits);
    case 6: return QStringLiteral("A-law");
    case 7: return QStringLiteral("µ-law");
    case 0x11: return QStringLiteral("IMA ADPCM");
    case 0x55: return QStringLiteral("MPEG layer 3");
    default: return QStringLiteral("format 0x%1").arg(tag, 4, 16, QLatin1Char('0'));
    }
}

std::optional<WavFormat> readWavFormat(const QString& path)
{
    const std::optional<std::string> chunk = readWavChunk(QFile::encodeName(path).toStdString(), "fmt ", 40);
    if (!chunk || chunk->size() < 16)
        return std::nullopt;
    // Copied into an array of its own: the fields are then in bounds whatever was read.
    char fmt[40] = {};
    std::memcpy(fmt, chunk->data(), chunk->size());
    WavFormat format;
    format.tag = qFromLittleEndian<quint16>(fmt);
    format.channels = qFromLittleEndian<quint16>(fmt + 2);
    format.rate = int(qFromLittleEndian<quint32>(fmt + 4));
    format.bits = qFromLittleEndian<quint16>(fmt + 14);
    // The sub-format's GUID begins with the format tag it stands for.
    if (format.tag == Extensible && chunk->size() >= 26)
        format.tag = qFromLittleEndian<quint16>(fmt + 24);
    return format;
}
