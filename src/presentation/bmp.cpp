// BMP pictures as Qt's reader shows them (colour fields as Windows widens them), their rows streamed into the box filter in the order
// the file holds them: bottom-up, or top-down when the height is negative.
#include "BoxFilter.h"
#include "Input.h"
#include "decoding.h"

#include <algorithm>
#include <array>

namespace olvenna::decoding {

namespace {

enum Compression { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3 };

const char* const HeaderEnds = QT_TRANSLATE_NOOP("Picture", "its data ends before the image data begins");

[[noreturn]] void headerCut(const QString& name)
{
    throw loadFailure(name, QCoreApplication::translate("Picture", HeaderEnds));
}

int shiftOf(quint32 mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        ++shift;
        mask >>= 1;
    }
    return shift;
}

// A colour field of 16 or 32 bits a pixel, widened to 8 bits as Windows draws it: its top
// 8 bits, and a field narrower than 8 repeats its top bits below its own, so that a field
// all ones is 255 (31 of 5 bits is 255, 4 is 33; 10 bits keep their top 8).
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    int width = 0;

    bool set(quint32 m)
    {
        mask = m;
        shift = shiftOf(m);
        width = 0;
        for (quint32 rest = m >> shift; rest; rest >>= 1)
            ++width;
        return width < 32; // a mask of all 32 bits is refused, as Qt's reader refuses it
    }
    int of(quint32 c) const
    {
        if (width == 0)
            return 0;
        const quint32 field = (c & mask) >> shift;
        if (width >= 8)
            return int(field >> (width - 8));
        const quint32 top = field << (8 - width);
        return int((top | top >> width) & 0xFF);
    }
};

// The run-length coded pixels, row by row from the bottom; what a jump or an early end skips
// is the palette's first colour (Qt's reader leaves it as the memory held it).
void runLengths(Input& in, int width, int height, bool four, const std::array<QRgb, 256>& palette, BoxFilter& filter,
    const PictureLimits& limits)
{
    const QString& name = in.name();
    std::vector<uchar> indices(size_t(width), 0);
    std::vector<QRgb> line(static_cast<size_t>(width));
    int x = 0, y = 0; // y counts from the bottom
    auto deliver = [&] {
        checkStop(limits);
        for (int i = 0; i < width; ++i)
            line[size_t(i)] = palette[indices[size_t(i)]];
        filter.row(height - 1 - y, line.data());
        std::fill(indices.begin(), indices.end(), 0);
    };
    auto next = [&] {
        const int b = in.byte();
        if (b < 0)
            cut(name);
        return b;
    };
    while (y < height) {
        const int count = next();
        if (count > 0) { // a run of one value, or of two alternating
            const int value = next();
            for (int i = 0; i < count && x < width; ++i, ++x)
                indices[size_t(x)] = uchar(four ? (i & 1 ? value & 0x0F : value >> 4) : value);
            continue;
        }
        const int escape = next();
        if (escape == 1) { // the end of the picture
            deliver();
            return;
        }
        if (escape == 0) { // the end of a row
            deliver();
            x = 0;
            ++y;
        } else if (escape == 2) { // a jump right and up
            const int dx = next(), dy = next();
            x = std::min(x + dx, width - 1);
            if (dy > 0) {
                deliver();
                // Past the top: Qt's reader writes on over the top row; nothing sensible follows.
                if (y + dy >= height)
                    return;
                y += dy;
            }
        } else { // literal pixels, padded to a word
            const int bytes = four ? (escape + 1) / 2 : escape;
            for (int i = 0; i < bytes; ++i) {
                const int b = next();
                if (four) {
                    for (int half = 0; half < 2 && 2 * i + half < escape; ++half, ++x)
                        if (x < width)
                            indices[size_t(x)] = uchar(half ? b & 0x0F : b >> 4);
                } else if (x < width) {
                    indices[size_t(x++)] = uchar(b);
                } else {
                    ++x;
                }
            }
            x = std::min(x, width);
            if (bytes & 1)
                next();
        }
    }
}

} // namespace

Decoded loadBmp(Input& in, QSize area, const PictureLimits& limits)
{
    const QString& name = in.name();
    uchar file[14];
    uchar info[40] = {};
    if (!in.read(file, sizeof file) || !in.read(info, 4))
        headerCut(name);
    const qint64 dataOffset = le32(file + 10);
    const quint32 headerSize = le32(info);
    qint64 width, height;
    int planes, bits;
    quint32 compression = Rgb, coloursUsed = 0;
    if (headerSize == 40 || headerSize == 64 || headerSize == 108 || headerSize == 124) {
        if (!in.read(info + 4, 36))
            headerCut(name);
        width = qint32(le32(info + 4));
        height = qint32(le32(info + 8));
        planes = int(le16(info + 12));
        bits = int(le16(info + 14));
        compression = le32(info + 16);
        coloursUsed = le32(info + 32);
    } else if (headerSize == 12) { // the old OS/2 form
        if (!in.read(info + 4, 8))
            headerCut(name);
        width = qint16(le16(info + 4));
        height = qint16(le16(info + 6));
        planes = int(le16(info + 8));
        bits = int(le16(info + 10));
    } else {
        corrupt(name, QCoreApplication::translate("Picture", "a BMP header of %1 bytes").arg(headerSize));
    }
    const bool known = (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32) && planes == 1
        && (compression == Rgb || (bits == 8 && compression == Rle8) || (bits == 4 && compression == Rle4)
            || ((bits == 16 || bits == 32) && compression == BitFields));
    if (!known)
        throw loadFailure(name,
            QCoreApplication::translate("Picture", "a kind of BMP the game does not read (%1 bits a pixel, coding %2)")
                .arg(bits)
                .arg(compression));

    Channel red, green, blue, alpha;
    quint32 masks[4] = {};
    if (headerSize >= 108 || compression == BitFields) {
        if (!in.read(masks, headerSize >= 108 ? 16 : 12))
            headerCut(name);
        for (quint32& m : masks)
            m = le32(reinterpret_cast<const uchar*>(&m));
    }
    const bool topDown = height < 0;
    height = std::abs(height);
    if (width <= 0 || height <= 0)
        throw loadFailure(name, QCoreApplication::translate("Picture", "it has no pixels"));
    if (topDown && (compression == Rle8 || compression == Rle4))
        corrupt(name, QCoreApplication::translate("Picture", "a run-length coded BMP stored top-down"));
    checkDeclared(name, width, height, limits);

    std::array<QRgb, 256> palette{};
    int colours = 0;
    bool transparent = false;
    if (bits <= 8) {
        colours = coloursUsed ? int(std::min<quint32>(coloursUsed, 257)) : 1 << bits;
        if (colours > 256)
            corrupt(name, QCoreApplication::translate("Picture", "a palette of %1 colours").arg(coloursUsed));
        if (!in.seek(14 + headerSize))
            headerCut(name);
        const int entry = headerSize == 12 ? 3 : 4;
        for (int i = 0; i < colours; ++i) {
            uchar bgr[4];
            if (!in.read(bgr, entry))
                headerCut(name);
            palette[size_t(i)] = qRgb(bgr[2], bgr[1], bgr[0]);
        }
        // An index past the palette is no colour at all there.
        transparent = colours < (1 << bits);
    } else if (compression == BitFields) {
        if (!red.set(masks[0]) || !green.set(masks[1]) || !blue.set(masks[2]) || !alpha.set(masks[3]))
            corrupt(name, QCoreApplication::translate("Picture", "a colour mask of all 32 bits"));
        transparent = masks[3] != 0;
    } else if (bits == 16) {
        red.set(0x7C00);
        green.set(0x03E0);
        blue.set(0x001F);
    } else {
        red.set(0xFF0000);
        green.set(0xFF00);
        blue.set(0xFF);
    }
    // The offset is believed only when it lies ahead.
    if (dataOffset > in.pos() && !in.seek(dataOffset))
        cut(name);

    const QSize size{int(width), int(height)};
    if (compression == Rle8 || compression == Rle4) {
        BoxFilter filter(size, area, transparent, Order::BottomUp, palette[0]);
        runLengths(in, int(width), int(height), compression == Rle4, palette, filter, limits);
        return {filter.finish(), size};
    }
    const qint64 stride = (width * bits + 31) / 32 * 4;
    if (in.size() - in.pos() < stride * height)
        cut(name);
    BoxFilter filter(size, area, transparent, topDown ? Order::TopDown : Order::BottomUp);
    std::vector<uchar> raw(static_cast<size_t>(stride));
    std::vector<QRgb> line(static_cast<size_t>(width));
    for (qint64 i = 0; i < height; ++i) {
        checkStop(limits);
        if (!in.read(raw.data(), stride))
            cut(name);
        const uchar* b = raw.data();
        if (bits <= 8) {
            const int perByte = 8 / bits, mask = (1 << bits) - 1;
            for (qint64 x = 0; x < width; ++x) {
                const int shift = 8 - bits * int(x % perByte + 1);
                line[size_t(x)] = palette[size_t((b[x / perByte] >> shift) & mask)];
            }
        } else {
            const int bytes = bits / 8;
            for (qint64 x = 0; x < width; ++x, b += bytes) {
                quint32 c = quint32(b[0]) | quint32(b[1]) << 8;
                if (bits > 16)
                    c |= quint32(b[2]) << 16;
                if (bits > 24)
                    c |= quint32(b[3]) << 24;
                line[size_t(x)] = qRgba(red.of(c), green.of(c), blue.of(c), transparent ? alpha.of(c) : 0xFF);
            }
        }
        filter.row(int(topDown ? i : height - 1 - i), line.data());
    }
    return {filter.finish(), size};
}

} // namespace olvenna::decoding
