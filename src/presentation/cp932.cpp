#include "cp932.h"

#include <QStringDecoder>

namespace olvenna {

namespace {

bool isLead(uchar b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool isTrail(uchar b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

} // namespace

QString decodeCp932(QByteArrayView bytes, QList<qsizetype>* invalid)
{
    // ICU maps the double-byte characters exactly, but it swaps three control codes (IBM's
    // layout), marks malformed bytes with U+001A and drops a lead byte at the very end. So the
    // single bytes are mapped here, malformed ones become U+FFFD, and only runs of
    // double-byte characters go to ICU.
    thread_local QStringDecoder decoder("windows-31j", QStringDecoder::Flag::Stateless);
    QString text;
    text.reserve(bytes.size());
    qsizetype runStart = -1;
    auto endRun = [&](qsizetype end) {
        if (runStart < 0)
            return;
        const QString run = decoder.decode(bytes.sliced(runStart, end - runStart));
        // Each pair gives exactly one character, so an unassigned pair's offset follows from
        // its place in the run.
        if (invalid)
            for (qsizetype k = 0; k < run.size(); ++k)
                if (run[k] == QChar(QChar::ReplacementCharacter))
                    *invalid << runStart + 2 * k;
        text += run;
        runStart = -1;
    };
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const auto b = uchar(bytes[i]);
        if (isLead(b) && i + 1 < n && isTrail(uchar(bytes[i + 1]))) {
            if (runStart < 0)
                runStart = i;
            i += 2;
            continue;
        }
        endRun(i);
        if (b < 0x80) {
            text += QChar(b);
        } else if (b >= 0xA1 && b <= 0xDF) {
            text += QChar(0xFF61 + (b - 0xA1)); // half-width katakana
        } else {
            text += QChar(QChar::ReplacementCharacter); // a lone lead byte, or undefined
            if (invalid)
                *invalid << i;
        }
        ++i;
    }
    endRun(n);
    return text;
}

} // namespace olvenna
