/*
 * Writes GIF, BMP, ICO and PNG files for tests, the first three byte by byte so that each header
 * field and coding choice can be set, PNG through libpng. The GIF, BMP and ICO writers build their
 * pixel data apart from the headers where a length or offset has to be known first. The writers
 * check none of their input: indices must cover the whole frame, and pictures with a palette must
 * store one index per byte. The functions for blank, one-colour and empty pictures take just a
 * size or frame, and so make large dimensions without holding the pixels.
 */
#include "pictures.h"

#include "support/bytes.h"

#include <png.h>

#include <vector>

#include <map>
#include <utility>

namespace olvenna {

namespace {

void palette(QByteArray& out, const std::vector<QRgb>& colours)
{
    for (const QRgb c : colours) {
        out += char(qRed(c));
        out += char(qGreen(c));
        out += char(qBlue(c));
    }
}

// GIF stores a palette's size as a field n that means 2 << n colours. This finds the smallest n
// that is enough: 5 colours pass over 2 and 4 and give n = 2, for 8 entries. Up to 2 colours give
// 0.
int sizeField(size_t colours)
{
    int field = 0;
    while ((2u << field) < colours)
        ++field;
    return field;
}

// LZW as a GIF encoder writes it: the code grows a bit once the table passes its size, and a
// full table is cleared (or, when asked, kept and used as it is).
QByteArray lzw(const std::vector<uchar>& indices, int minimum, bool clearWhenFull)
{
    QByteArray out;
    quint32 accum = 0;
    int bits = 0;
    const int clear = 1 << minimum;
    // Two codes after the colours are reserved, `clear` and the end code after it. With a minimum
    // of 2 these are 4 and 5, the first table entry is 6, and codes start at 3 bits.
    int size = minimum + 1, next = clear + 2;
    // Codes are packed from the lowest bit up, and whole bytes leave as soon as they are filled.
    auto put = [&](int code) {
        accum |= quint32(code) << bits;
        bits += size;
        while (bits >= 8) {
            out += char(accum & 0xFF);
            accum >>= 8;
            bits -= 8;
        }
    };
    // Maps a known string's code and the colour that follows it to the code of the longer string.
    std::map<std::pair<int, int>, int> table;
    put(clear);
    if (!indices.empty()) {
        int prefix = indices[0];
        for (size_t i = 1; i < indices.size(); ++i) {
            const int c = indices[i];
            if (const auto found = table.find({prefix, c}); found != table.end()) {
                prefix = found->second;
                continue;
            }
            put(prefix);
            if (next < 4096) {
                table[{prefix, c}] = next++;
                // The decoder adds each entry one code later than this loop, so the width grows
                // after entry 1 << size is given, not before. At 3 bits, entry 7 makes next 8 and
                // changes nothing; entry 8 makes it 9 and codes go to 4 bits. Twelve bits is the
                // format's limit.
                if (next > (1 << size) && size < 12)
                    ++size;
            }
            if (next == 4096 && clearWhenFull) {
                // The clear code goes out in the old width, since the decoder changes its width
                // after reading it. `prefix` is still to come and becomes the first code of the
                // fresh table.
                put(clear);
                table.clear();
                size = minimum + 1;
                next = clear + 2;
            }
            prefix = c;
        }
        put(prefix);
    }
    put(clear + 1);
    if (bits > 0)
        out += char(accum & 0xFF);
    // GIF data travels in blocks of at most 255 bytes, each after its length; a block of length
    // zero ends them.
    QByteArray blocks;
    for (qsizetype at = 0; at < out.size(); at += 255) {
        const QByteArray block = out.mid(at, 255);
        blocks += char(block.size());
        blocks += block;
    }
    return blocks + '\0';
}

} // namespace

QByteArray writeGif(const GifSpec& s)
{
    QByteArray out("GIF89a");
    le16(out, quint32(s.screen.width()));
    le16(out, quint32(s.screen.height()));
    // 0x80 announces the global palette, 0x70 is the colour resolution and the low three bits are
    // the size field: 4 colours give 0xF1.
    out += char(s.global.empty() ? 0 : 0x80 | 0x70 | sizeField(s.global.size()));
    out += char(s.background);
    out += '\0';
    if (!s.global.empty()) {
        std::vector<QRgb> map = s.global;
        // A decoder reads as many entries as the field promises, so 5 colours are filled up with
        // black to 8.
        map.resize(size_t(2) << sizeField(s.global.size()), 0);
        palette(out, map);
    }
    if (s.extensions) {
        // The lengths are spelled out because these strings hold zero bytes, at which a plain
        // conversion would stop.
        out += QByteArray("!\xFE\x05hello\0", 9);
        out += QByteArray("!\xFF\x0BNETSCAPE2.0\x03\x01\0\0\0", 19);
    }
    if (s.transparent >= 0) {
        // A graphic control extension: four bytes of data, with the flag for transparency, no
        // delay, and then the transparent index. A negative index leaves the block out.
        out += QByteArray("!\xF9\x04\x01\0\0", 6);
        out += char(s.transparent);
        out += '\0';
    }
    out += ',';
    le16(out, quint32(s.frame.x()));
    le16(out, quint32(s.frame.y()));
    le16(out, quint32(s.frame.width()));
    le16(out, quint32(s.frame.height()));
    out += char((s.local.empty() ? 0 : 0x80 | sizeField(s.local.size())) | (s.interlaced ? 0x40 : 0));
    if (!s.local.empty()) {
        std::vector<QRgb> map = s.local;
        map.resize(size_t(2) << sizeField(s.local.size()), 0);
        palette(out, map);
    }
    std::vector<uchar> order;
    const int w = s.frame.width(), h = s.frame.height();
    if (s.interlaced) {
        // GIF's four passes store the rows out of order: for 8 rows, 0, then 4, then 2 and 6, then
        // 1, 3, 5 and 7. Passes that start beyond a short frame add nothing.
        const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = starts[pass]; y < h; y += steps[pass])
                order.insert(order.end(), s.indices.begin() + y * w, s.indices.begin() + (y + 1) * w);
    } else {
        order = s.indices;
    }
    const size_t colours = std::max(s.global.size(), s.local.size());
    // The format asks for at least 2 even with two colours; 16 colours give 4. A nonzero
    // minimumCodeSize in the spec overrides this.
    const int minimum = s.minimumCodeSize ? s.minimumCodeSize : std::max(2, sizeField(colours) + 1);
    out += char(minimum);
    out += lzw(order, minimum, s.clearWhenFull);
    return out + ';';
}

QByteArray writeBmp(const BmpSpec& s)
{
    const QImage& p = s.picture;
    const int w = p.width(), h = p.height();
    QByteArray pixels;
    // BMP rows run from the bottom up unless the height is negative, so in a picture of 3 rows the
    // first one stored is row 2.
    auto rowOrder = [&](int i) { return s.topDown ? i : h - 1 - i; };
    if (s.coding == BmpCoding::Rle8 || s.coding == BmpCoding::Rle4) {
        const bool four = s.coding == BmpCoding::Rle4;
        for (int i = 0; i < h; ++i) {
            const uchar* line = p.constScanLine(rowOrder(i));
            int x = 0;
            while (x < w) {
                // A literal stretch of the row's first pixels when it starts unevenly, runs after.
                if (x == 0 && w >= 4 && line[0] != line[1] && line[1] != line[2]) {
                    // Three is the shortest literal possible, as counts 0, 1 and 2 after a zero
                    // byte mean end of row, end of picture and a move.
                    const int n = 3;
                    pixels += '\0';
                    pixels += char(n);
                    QByteArray literal;
                    // In RLE4 two pixels share a byte, the first in the high half: indices 1, 2, 3
                    // become 0x12 0x30.
                    for (int j = 0; j < n; j += four ? 2 : 1)
                        literal += four ? char(line[j] << 4 | (j + 1 < n ? line[j + 1] : 0)) : char(line[j]);
                    // Literals must fill whole 16-bit words. The three bytes of RLE8 need this
                    // padding; the two of RLE4 do not.
                    if (literal.size() & 1)
                        literal += '\0';
                    pixels += literal;
                    x = n;
                    continue;
                }
                int n = 1;
                // The count is one byte, so 300 equal pixels become runs of 255 and 45.
                while (x + n < w && n < 255 && line[x + n] == line[x])
                    ++n;
                pixels += char(n);
                // An RLE4 run alternates between the two halves of its byte, so both hold the same
                // index.
                pixels += four ? char(line[x] << 4 | line[x]) : char(line[x]);
                x += n;
            }
            pixels += QByteArray("\0\0", 2);
        }
        pixels += QByteArray("\0\1", 2);
    } else {
        // Rows are padded to 4 bytes: 3 pixels of 24 bits take 9 bytes and are stored in 12.
        const int stride = (w * s.bits + 31) / 32 * 4;
        for (int i = 0; i < h; ++i) {
            const int y = rowOrder(i);
            QByteArray row(stride, '\0');
            for (int x = 0; x < w; ++x) {
                if (s.bits <= 8) {
                    const int index = p.constScanLine(y)[x];
                    const int perByte = 8 / s.bits;
                    // The leftmost pixel takes the highest bits: at 4 bits, x = 0 is shifted by 4
                    // and x = 1 by 0.
                    row[x / perByte] = char(uchar(row[x / perByte]) | index << (8 - s.bits * (x % perByte + 1)));
                    continue;
                }
                const QRgb c = p.pixel(x, y);
                quint32 v;
                if (s.coding == BmpCoding::BitFields) {
                    v = 0;
                    const int values[4] = {qRed(c), qGreen(c), qBlue(c), qAlpha(c)};
                    for (int k = 0; k < 4; ++k) {
                        quint32 m = s.masks[k];
                        // An empty mask means the channel is absent; without this test the search
                        // for its lowest bit would not end.
                        if (!m)
                            continue;
                        int shift = 0;
                        while (!(m & 1)) {
                            m >>= 1;
                            ++shift;
                        }
                        int width = 0;
                        while (m & 1) {
                            m >>= 1;
                            ++width;
                        }
                        // The mask gives the channel's place and width. For 0xF800 the shift is 11
                        // and the width 5, so a red of 200 becomes 200 >> 3 = 25, placed at bit
                        // 11.
                        v |= quint32(values[k] >> (8 - std::min(8, width))) << shift;
                    }
                } else if (s.bits == 16) {
                    // Without masks, 16 bits hold five for each colour, with the top bit unused.
                    v = quint32(qRed(c) >> 3) << 10 | quint32(qGreen(c) >> 3) << 5 | quint32(qBlue(c) >> 3);
                } else {
                    v = c & 0xFFFFFF;
                }
                for (int b = 0; b < s.bits / 8; ++b)
                    row[x * (s.bits / 8) + b] = char((v >> (8 * b)) & 0xFF);
            }
            pixels += row;
        }
    }
    QByteArray header;
    le32(header, quint32(s.headerSize));
    // The old 12-byte header has 16-bit dimensions and no field for the coding, and its palette
    // entries take three bytes instead of four.
    if (s.headerSize == 12) {
        le16(header, quint32(w));
        le16(header, quint32(h));
        le16(header, 1);
        le16(header, quint32(s.bits));
    } else {
        le32(header, quint32(w));
        le32(header, quint32(s.topDown ? -h : h));
        le16(header, 1);
        le16(header, quint32(s.bits));
        const int coding[] = {0, 1, 2, 3};
        le32(header, quint32(coding[int(s.coding)]));
        le32(header, quint32(pixels.size()));
        le32(header, 2835);
        le32(header, 2835);
        le32(header, quint32(s.palette.size()));
        le32(header, 0);
        if (s.headerSize >= 108) {
            // The longer headers hold the four masks themselves, right after the first 40 bytes;
            // the rest of the header is left zero.
            for (const quint32 m : s.masks)
                le32(header, m);
            header += QByteArray(s.headerSize - header.size(), '\0');
        }
    }
    // With a 40-byte header the masks for red, green and blue stand between header and palette, so
    // they count towards the pixel offset below.
    QByteArray masks;
    if (s.coding == BmpCoding::BitFields && s.headerSize == 40)
        for (int k = 0; k < 3; ++k)
            le32(masks, s.masks[k]);
    QByteArray table;
    for (const QRgb c : s.palette) {
        table += char(qBlue(c));
        table += char(qGreen(c));
        table += char(qRed(c));
        if (s.headerSize != 12)
            table += '\0';
    }
    // 14 is the size of the file header. With a 40-byte header and 256 colours of four bytes, the
    // pixels start at 14 + 40 + 1024 = 1078.
    const quint32 offset = quint32(14 + header.size() + masks.size() + table.size());
    QByteArray out("BM");
    le32(out, offset + quint32(pixels.size()));
    le32(out, 0);
    le32(out, offset);
    return out + header + masks + table + pixels;
}

QByteArray icoWithBmp(const QImage& picture, int bits, const std::vector<QRgb>& colours, const QImage& masked)
{
    const int w = picture.width(), h = picture.height();
    QByteArray body;
    le32(body, 40);
    le32(body, quint32(w));
    // An icon's height counts the colour rows and the mask rows together, hence twice the
    // picture's. The BMP file header is left out of an icon's image.
    le32(body, quint32(2 * h));
    le16(body, 1);
    le16(body, quint32(bits));
    le32(body, 0);
    le32(body, 0);
    le32(body, 0);
    le32(body, 0);
    le32(body, quint32(colours.size()));
    le32(body, 0);
    for (const QRgb c : colours) {
        body += char(qBlue(c));
        body += char(qGreen(c));
        body += char(qRed(c));
        body += '\0';
    }
    const int stride = (w * bits + 31) / 32 * 4;
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < w; ++x) {
            if (bits <= 8) {
                const int perByte = 8 / bits;
                row[x / perByte]
                    = char(uchar(row[x / perByte]) | picture.constScanLine(y)[x] << (8 - bits * (x % perByte + 1)));
                continue;
            }
            const QRgb c = picture.pixel(x, y);
            row[x * (bits / 8)] = char(qBlue(c));
            row[x * (bits / 8) + 1] = char(qGreen(c));
            row[x * (bits / 8) + 2] = char(qRed(c));
            if (bits == 32)
                row[x * 4 + 3] = char(qAlpha(c));
        }
        body += row;
    }
    // One bit a pixel, again padded to 4 bytes: 16 pixels need 2 bytes and take 4.
    const int maskStride = (w + 31) / 32 * 4;
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        // A set bit marks a pixel as transparent. A null `masked` leaves the mask zero, but its
        // rows are still written because the doubled height counts them.
        for (int x = 0; x < w; ++x)
            if (!masked.isNull() && masked.pixelIndex(x, y))
                row[x / 8] = char(uchar(row[x / 8]) | 0x80 >> (x % 8));
        body += row;
    }
    QByteArray out("\0\0\1\0\1\0", 6);
    // These fields are one byte wide, and 0 stands for 256.
    out += char(w >= 256 ? 0 : w);
    out += char(h >= 256 ? 0 : h);
    out += char(colours.size() >= 256 ? 0 : colours.size());
    out += '\0';
    le16(out, 1);
    le16(out, quint32(bits));
    le32(out, quint32(body.size()));
    // The image starts after the 6-byte directory header and its single 16-byte entry.
    le32(out, 22);
    return out + body;
}

QByteArray icoWithPng(const QByteArray& png)
{
    QByteArray out("\0\0\1\0\1\0", 6);
    // The entry gives width and height as 0, that is 256, with one plane and 32 bits; the PNG's
    // own size is not looked at.
    out += QByteArray("\0\0\0\0\1\0\x20\0", 8);
    le32(out, quint32(png.size()));
    le32(out, 22);
    return out + png;
}

namespace {

// libpng writing a PNG of `size` into `out`, its header written; the caller writes the rows.
struct PngWriter {
    // Declared before `info`, which is created from it: members are initialised in this order.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);

    PngWriter(QByteArray& out, QSize size, int colour, int interlace)
    {
        // libpng hands over its output piece by piece, and each piece is appended to `out`, which
        // must therefore outlive the writer.
        png_set_write_fn(
            png, &out,
            [](png_structp p, png_bytep data, size_t n) {
                static_cast<QByteArray*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), qsizetype(n));
            },
            nullptr);
        png_set_IHDR(png, info, png_uint_32(size.width()), png_uint_32(size.height()), 8, colour, interlace,
            PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
    }
    ~PngWriter()
    {
        // Writes the closing chunk, so the rows must be complete by the time the writer goes out
        // of scope.
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
    }
};

} // namespace

QByteArray writePng(const QImage& picture, bool interlaced, bool alpha)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QByteArray out;
    {
        // The inner block ends the writer before `out` is returned; otherwise the result could
        // lack its end.
        PngWriter w(out, image.size(), alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
            interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE);
        // Format_ARGB32 lies in memory as blue, green, red, alpha on a little-endian machine.
        // Without alpha, the filler setting below makes libpng drop the fourth byte.
        png_set_bgr(w.png);
        if (!alpha)
            png_set_filler(w.png, 0, PNG_FILLER_AFTER);
        // Seven passes for Adam7, otherwise one. The full rows are given again in each pass and
        // libpng picks out the pixels that belong to it.
        const int passes = png_set_interlace_handling(w.png);
        for (int pass = 0; pass < passes; ++pass)
            for (int y = 0; y < image.height(); ++y)
                png_write_row(w.png, const_cast<png_bytep>(image.constScanLine(y)));
    }
    return out;
}

QByteArray blankPng(QSize size)
{
    QByteArray out;
    {
        PngWriter w(out, size, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE);
        // One row serves for the whole height, so memory for raw pixels depends on the width
        // alone.
        std::vector<png_byte> row(size_t(size.width()) * 3, 90);
        for (int y = 0; y < size.height(); ++y)
            png_write_row(w.png, row.data());
    }
    return out;
}

QByteArray gifOfOneColour(QSize screen, QRect frame, bool interlaced)
{
    QByteArray out("GIF89a");
    le16(out, quint32(screen.width()));
    le16(out, quint32(screen.height()));
    out += char(0x80); // a global palette of two colours
    out += '\0';
    out += '\0';
    palette(out, {qRgb(200, 40, 40), qRgb(0, 0, 0)});
    out += ',';
    le16(out, quint32(frame.x()));
    le16(out, quint32(frame.y()));
    le16(out, quint32(frame.width()));
    le16(out, quint32(frame.height()));
    out += char(interlaced ? 0x40 : 0);
    constexpr int Minimum = 2, Clear = 1 << Minimum;
    out += char(Minimum);
    QByteArray codes;
    quint32 accum = 0;
    int bits = 0, size = Minimum + 1;
    auto put = [&](int code) {
        accum |= quint32(code) << bits;
        bits += size;
        for (; bits >= 8; bits -= 8, accum >>= 8)
            codes += char(accum & 0xFF);
    };
    // After a clear: the first colour alone, then each new code, which is the last string and
    // one more of its colour.
    const qint64 pixels = qint64(frame.width()) * frame.height();
    // Counts the pixels covered so far. Each code is one pixel longer than the one before, so a
    // single table, codes 6 to 4095, covers 1 + 2 + ... + 4091 = 8,370,186 pixels in 4092 codes
    // with its clear. A huge frame thus needs very little data.
    qint64 given = 0;
    while (given < pixels) {
        put(Clear); // in the size the codes have grown to
        size = Minimum + 1;
        put(0);
        ++given;
        for (int next = Clear + 2, length = 2; next < 4096 && given < pixels; ++next, ++length) {
            put(next);
            given += length;
            // The decoder has just added entry `next`, so the width grows when the following code
            // needs another bit: after code 7, code 8 goes out in 4 bits.
            if (next + 1 == 1 << size && size < 12)
                ++size;
        }
    }
    put(Clear + 1);
    if (bits > 0)
        codes += char(accum & 0xFF);
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        out += char(block.size());
        out += block;
    }
    out += '\0';
    return out + ';';
}

QByteArray emptyRle8Bmp(QSize size)
{
    QByteArray rows;
    // Each row is an end-of-row mark without pixels, so the data takes 2 bytes a row whatever the
    // width: 1000 rows make 2002 bytes with the final mark.
    for (int y = 0; y < size.height(); ++y)
        rows += QByteArray("\0\0", 2);
    rows += QByteArray("\0\1", 2);
    // File header, info header and two palette entries of four bytes: the rows start at 62.
    const quint32 offset = 14 + 40 + 2 * 4;
    QByteArray out("BM");
    le32(out, offset + quint32(rows.size()));
    le32(out, 0);
    le32(out, offset);
    le32(out, 40);
    le32(out, quint32(size.width()));
    le32(out, quint32(size.height()));
    le16(out, 1);
    le16(out, 8);
    le32(out, 1); // RLE8
    le32(out, quint32(rows.size()));
    le32(out, 2835);
    le32(out, 2835);
    le32(out, 2);
    le32(out, 0);
    for (const QRgb c : {qRgb(20, 90, 160), qRgb(0, 0, 0)}) {
        out += char(qBlue(c));
        out += char(qGreen(c));
        out += char(qRed(c));
        out += '\0';
    }
    return out + rows;
}

// The colours follow from the position alone, so a test can rebuild the same picture, and
// neighbouring pixels differ enough that a shifted or swapped row shows.
QImage detailedImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, ((x ^ y) * 3) % 256));
    return image;
}

} // namespace olvenna
