// Fuzzes the scenario line reader and the code page 932 decoding of each line it gives.
//
// The input is a mode byte followed by the file's bytes. An odd mode byte puts a line of
// nearly 64 KiB of 'x' in front of them, so that the reader's chunk boundary falls within the
// first 128 bytes of the rest: a CR LF or a pair split across two reads is exercised by small
// inputs. (That line is read and compared, but not decoded: decoding it teaches nothing.)
//
// Besides crashes, every input checks that
//   - the lines read are those of the file split at CR, CR LF counting as one line end, with
//     nothing after the last line end giving no further line, and reading past the end fails;
//   - a decoded line holds each character below U+0040 exactly as often as the line holds
//     that byte (no such byte can be the second of a pair, and no pair decodes to one): so
//     U+001A comes only from a byte 0x1A, and no line ever holds CR or NUL of its own making;
//   - a decoded line has one character for each single byte or pair, no surrogates, and is
//     the same whatever line was decoded before it.
#include "base/Failure.h"
#include "presentation/TextFiles.h"
#include "presentation/cp932.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace olvenna;

namespace {

constexpr qsizetype Chunk = 64 * 1024;

QByteArray& filePath()
{
    static QByteArray path
        = QFile::encodeName(QDir::tempPath() + QStringLiteral("/olvenna-fuzz-lines-%1.txt").arg(getpid()));
    return path;
}

void removeFile() { std::remove(filePath().constData()); }

[[noreturn]] void fail(const char* what, const QByteArray& line = {})
{
    std::fprintf(stderr, "property broken: %s (line of %lld bytes: %s)\n", what, static_cast<long long>(line.size()),
        line.left(64).toHex(' ').constData());
    std::abort();
}

// The file's lines as a reader must give them.
std::vector<QByteArray> splitLines(const QByteArray& bytes)
{
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    for (;;) {
        const qsizetype cr = bytes.indexOf('\r', start);
        if (cr < 0)
            break;
        lines.push_back(bytes.sliced(start, cr - start));
        start = cr + 1 < bytes.size() && bytes[cr + 1] == '\n' ? cr + 2 : cr + 1;
    }
    if (start < bytes.size())
        lines.push_back(bytes.sliced(start));
    return lines;
}

void checkDecoded(const QByteArray& line, const QString& text)
{
    std::array<qsizetype, 0x40> bytes{}, chars{};
    for (const char b : line)
        if (uchar(b) < 0x40)
            ++bytes[uchar(b)];
    for (const QChar c : text) {
        if (c.unicode() < 0x40)
            ++chars[c.unicode()];
        if (c.isSurrogate())
            fail("a surrogate in a decoded line", line);
    }
    if (bytes != chars)
        fail("a character below U+0040 that is not its own byte, or such a byte lost", line);
    if (text.size() > line.size() || 2 * text.size() < line.size())
        fail("a decoded line longer than its bytes, or shorter than their pairs", line);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::atexit(removeFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QByteArray bytes;
    const bool padded = data[0] & 1;
    if (padded) {
        bytes.fill('x', Chunk - (data[0] >> 1) - 1);
        bytes += '\r';
    }
    bytes.append(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));

    std::FILE* file = std::fopen(filePath().constData(), "wb");
    if (!file || std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file) != size_t(bytes.size())
        || std::fclose(file) != 0)
        fail("cannot write the input file");

    std::vector<QByteArray> lines;
    {
        LineReader reader(FileHandle(::open(filePath().constData(), O_RDONLY | O_CLOEXEC)), QStringLiteral("input"));
        while (!reader.atEnd()) {
            lines.push_back(reader.readLine());
            if (lines.back().contains('\r'))
                fail("a line holds CR", lines.back());
        }
        try {
            reader.readLine();
            fail("reading past the end did not fail");
        } catch (const Failure&) {
        }
    }
    if (lines != splitLines(bytes))
        fail("the lines read are not the file's lines");

    if (padded)
        lines.erase(lines.begin());
    std::vector<QString> texts;
    for (const QByteArray& line : lines) {
        texts.push_back(decodeCp932(line));
        checkDecoded(line, texts.back());
    }
    // Backwards, each line now follows another: it must decode the same.
    for (size_t i = lines.size(); i-- > 0;)
        if (decodeCp932(lines[i]) != texts[i])
            fail("a line decodes differently after another line", lines[i]);
    return 0;
}
