#include "wav.h"

#include <QFile>
#include <QtEndian>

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

std::optional<WavFormat> readWavFormat(const QString& path, QString* fault)
{
    auto none = [fault](const QString& why) {
        if (fault)
            *fault = why;
        return std::optional<WavFormat>();
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return none(file.errorString());
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return none(QStringLiteral("not a RIFF WAVE file"));
    // Each step moves on by at least a chunk header, so the walk ends at the end of the file.
    qint64 at = 12;
    for (;;) {
        if (!file.seek(at))
            return none(QStringLiteral("no \"fmt \" chunk"));
        const QByteArray header = file.read(8);
        if (header.size() < 8)
            return none(QStringLiteral("no \"fmt \" chunk"));
        const quint32 size = qFromLittleEndian<quint32>(header.constData() + 4);
        if (header.startsWith("fmt ")) {
            // Read into an array of its own: the fields are then in bounds whatever was read.
            char fmt[40] = {};
            const qint64 got = file.read(fmt, qMin<qint64>(size, sizeof fmt));
            if (size < 16 || got < 16)
                return none(QStringLiteral("its \"fmt \" chunk is cut short"));
            WavFormat format;
            format.tag = qFromLittleEndian<quint16>(fmt);
            format.channels = qFromLittleEndian<quint16>(fmt + 2);
            format.rate = int(qFromLittleEndian<quint32>(fmt + 4));
            format.bits = qFromLittleEndian<quint16>(fmt + 14);
            // The sub-format's GUID begins with the format tag it stands for.
            if (format.tag == Extensible && got >= 26)
                format.tag = qFromLittleEndian<quint16>(fmt + 24);
            return format;
        }
        at += 8 + qint64(size) + (size & 1); // chunks are padded to an even size
    }
}
