#include "cp932.h"

#include <QStringDecoder>

namespace {

bool isLead(uchar b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool isTrail(uchar b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
// Single bytes that code page 932 leaves undefined.
bool isUndefinedSingle(uchar b) { return b == 0x80 || b == 0xA0 || b >= 0xFD; }

} // namespace

QString decodeCp932(QByteArrayView bytes)
{
    // ICU maps the characters exactly, but marks malformed bytes with U+001A (which a file may
    // also hold for real) and drops a lead byte at the very end. So the malformed bytes are
    // found here, and only runs of well-formed characters go to ICU.
    thread_local QStringDecoder decoder("windows-31j", QStringDecoder::Flag::Stateless);
    QString text;
    text.reserve(bytes.size());
    qsizetype runStart = 0;
    auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            text += decoder.decode(bytes.sliced(runStart, end - runStart));
    };
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const auto b = uchar(bytes[i]);
        if (isLead(b)) {
            if (i + 1 < n && isTrail(uchar(bytes[i + 1]))) {
                i += 2;
                continue;
            }
        } else if (!isUndefinedSingle(b)) {
            ++i;
            continue;
        }
        flushRun(i);
        text += QChar(QChar::ReplacementCharacter);
        runStart = ++i;
    }
    flushRun(n);
    return text;
}
