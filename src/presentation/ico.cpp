// The first image of an ICO file, as Qt's reader picks and shows it: a BMP without its file
// header, its height doubled by the AND mask that follows its pixels, or a PNG read row by row
// through libpng. Either way the rows stream into the box filter.
#include "BoxFilter.h"
#include "Input.h"
#include "decoding.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace olvenna::decoding {

namespace {

const char* const HeaderEnds = QT_TRANSLATE_NOOP("Picture", "its data ends before the image data begins");

[[noreturn]] void headerCut(const QString& name)
{
    throw loadFailure(name, QCoreApplication::translate("Picture", HeaderEnds));
}

const uchar PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// ---- PNG through libpng ---------------------------------------------------------------------
//
// libpng reports errors by longjmp to the step that called it; each step holds nothing with a
// destructor, as in the JPEG decoder.

struct PngSource {
    Input* in;
    qint64 left; // of the bytes the directory gives the image
    bool ended;
    bool readError; // `message` is then the whole failure
    char message[400];
};

void pngRead(png_structp png, png_bytep data, size_t count)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    bool got = false;
    if (qint64(count) <= source->left) {
        try {
            got = source->in->read(data, qint64(count));
        } catch (const Failure& failure) {
            std::snprintf(source->message, sizeof source->message, "%s", failure.what());
            source->readError = true;
        }
    }
    if (!got) {
        source->ended = !source->readError;
        png_error(png, "read");
    }
    source->left -= qint64(count);
}

void pngError(png_structp png, png_const_charp message)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (!source->ended && !source->message[0])
        std::snprintf(source->message, sizeof source->message, "%s", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

bool readPngInfo(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    if (!(png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    // QImage's 32-bit pixels, as they lie in memory.
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        png_set_bgr(png);
    else
        png_set_swap_alpha(png);
    png_read_update_info(png, info);
    return true;
}

// Without libpng's interlace handling an interlaced picture comes as its seven passes, each a
// smaller picture whose pixels stand apart on the whole one.
// `stopped` is set when the limits' stop ended it early.
bool readPngRows(png_structp png, png_uint_32 width, png_uint_32 height, bool interlaced, png_bytep row, BoxFilter& out,
    const std::atomic_bool* stop, bool& stopped)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    auto told = [&] { return stopped = stop && stop->load(std::memory_order_relaxed); };
    if (!interlaced) {
        for (png_uint_32 y = 0; y < height; ++y) {
            if (told())
                return false;
            png_read_row(png, row, nullptr);
            out.row(int(y), reinterpret_cast<const QRgb*>(row));
        }
        return true;
    }
    for (int pass = 0; pass < 7; ++pass) {
        const png_uint_32 columns = PNG_PASS_COLS(width, pass), rows = PNG_PASS_ROWS(height, pass);
        if (columns == 0 || rows == 0)
            continue;
        for (png_uint_32 r = 0; r < rows; ++r) {
            if (told())
                return false;
            png_read_row(png, row, nullptr);
            out.scattered(int(PNG_ROW_FROM_PASS_ROW(r, pass)), int(PNG_PASS_START_COL(pass)),
                1 << PNG_PASS_COL_SHIFT(pass), reinterpret_cast<const QRgb*>(row), int(columns));
        }
    }
    return true;
}

Decoded loadPng(Input& in, qint64 offset, qint64 length, QSize area, const PictureLimits& limits)
{
    const QString& name = in.name();
    uchar head[24];
    if (!in.seek(offset) || !in.read(head, sizeof head) || length < qint64(sizeof head))
        headerCut(name);
    if (std::memcmp(head + 12, "IHDR", 4) != 0)
        corrupt(name, QCoreApplication::translate("Picture", "a PNG without its header"));
    checkDeclared(name, be32(head + 16), be32(head + 20), limits);
    in.seek(offset);

    PngSource source{&in, length, false, false, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, pngError, pngWarning);
    if (!png)
        throw std::bad_alloc();
    png_infop info = png_create_info_struct(png);
    struct Holder {
        png_structp* png;
        png_infop* info;
        ~Holder() { png_destroy_read_struct(png, info, nullptr); }
    } holder{&png, &info};
    if (!info)
        throw std::bad_alloc();
    png_set_read_fn(png, &source, pngRead);
    auto failed = [&]() -> Failure {
        if (source.readError)
            return Failure(QString::fromUtf8(source.message));
        if (source.ended)
            return loadFailure(
                name, QCoreApplication::translate("Picture", "its data ends before the last line of the image"));
        return loadFailure(
            name, QCoreApplication::translate("Picture", "corrupt data: %1").arg(QString::fromUtf8(source.message)));
    };
    if (!readPngInfo(png, info))
        throw failed();
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    const bool alpha = png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA || png_get_valid(png, info, PNG_INFO_tRNS);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        corrupt(name, QCoreApplication::translate("Picture", "its colours cannot be decoded"));
    const QSize size{int(width), int(height)};
    BoxFilter filter(size, area, alpha, interlaced ? Order::Any : Order::TopDown);
    std::vector<png_byte> row(size_t(width) * 4);
    bool stopped = false;
    if (!readPngRows(png, width, height, interlaced, row.data(), filter, limits.stop, stopped)) {
        if (stopped)
            throw PictureStopped{};
        throw failed();
    }
    return {filter.finish(), size};
}

// ---- BMP without its file header -------------------------------------------------------------

Decoded loadIconBmp(Input& in, qint64 offset, const uchar* entry, QSize area, const PictureLimits& limits)
{
    const QString& name = in.name();
    uchar info[40];
    if (!in.seek(offset) || !in.read(info, sizeof info))
        headerCut(name);
    // Qt's reader takes the basic header alone, whatever its size says, and the palette and
    // pixels straight after it; the directory's size unless it says 0 (256 or more).
    const int bits = le16(info + 14) ? int(le16(info + 14)) : int(le16(entry + 6));
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        throw loadFailure(name, QCoreApplication::translate("Picture", "an icon of %1 bits a pixel").arg(bits));
    const quint32 used = le32(info + 32);
    const int colours = bits > 8 ? 0 : used ? int(std::min<quint32>(used, 257)) : 1 << bits;
    if (colours > 256)
        corrupt(name, QCoreApplication::translate("Picture", "a palette of %1 colours").arg(used));
    const qint64 width = entry[0] ? entry[0] : qint64(qint32(le32(info + 4)));
    const qint64 height = entry[1] ? entry[1] : qint64(qint32(le32(info + 8))) / 2;
    if (width <= 0 || height <= 0)
        throw loadFailure(name, QCoreApplication::translate("Picture", "it has no pixels"));
    checkDeclared(name, width, height, limits);
    std::array<QRgb, 256> palette{};
    for (int i = 0; i < colours; ++i) {
        uchar bgr[4];
        if (!in.read(bgr, 4))
            headerCut(name);
        palette[size_t(i)] = qRgb(bgr[2], bgr[1], bgr[0]);
    }
    const qint64 stride = (width * bits + 31) / 32 * 4, maskStride = (width + 31) / 32 * 4;
    const qint64 pixels = in.pos();
    if (in.size() - pixels - stride * height < maskStride * height)
        cut(name);

    // Rows from the bottom, a batch at a time. The AND mask after them is never read: Windows
    // draws an icon through its mask, then its colours, and on the scene area's black the mask
    // keeps black, so the colours show as they are wherever it is set (Qt's readers make masked
    // pixels transparent instead, Qt 6.8 those of 24 bits too).
    const QSize size{int(width), int(height)};
    BoxFilter filter(size, area, bits != 24, Order::BottomUp);
    const qint64 batch = std::clamp<qint64>((256 << 10) / stride, 1, height);
    std::vector<uchar> raw(static_cast<size_t>(stride * batch));
    std::vector<QRgb> line(static_cast<size_t>(width));
    for (qint64 first = 0; first < height; first += batch) {
        const qint64 rows = std::min(batch, height - first);
        if (!in.seek(pixels + first * stride) || !in.read(raw.data(), stride * rows))
            cut(name);
        checkStop(limits);
        for (qint64 r = 0; r < rows; ++r) {
            const uchar* row = raw.data() + r * stride;
            for (qint64 x = 0; x < width; ++x) {
                QRgb p;
                if (bits <= 8) {
                    const int perByte = 8 / bits;
                    const int shift = 8 - bits * int(x % perByte + 1);
                    const int index = (row[x / perByte] >> shift) & ((1 << bits) - 1);
                    p = index < colours ? palette[size_t(index)] : 0;
                } else {
                    const uchar* b = row + x * (bits / 8);
                    p = bits == 24 ? qRgb(b[2], b[1], b[0]) : qRgba(b[2], b[1], b[0], b[3]);
                }
                line[size_t(x)] = p;
            }
            filter.row(int(height - 1 - (first + r)), line.data());
        }
    }
    return {filter.finish(), size};
}

} // namespace

bool looksLikeIco(const uchar* h, qsizetype size)
{
    if (size < 22)
        return false;
    const quint32 type = le16(h + 2);
    return le16(h) == 0 && (type == 1 || type == 2) && h[9] == 0 && (le16(h + 10) <= 1 || type == 2)
        && (le16(h + 12) <= 32 || type == 2) && le32(h + 14) >= 40;
}

Decoded loadIco(Input& in, QSize area, const PictureLimits& limits)
{
    const QString& name = in.name();
    uchar head[22];
    if (!in.read(head, sizeof head))
        headerCut(name);
    if (le16(head + 4) == 0)
        throw loadFailure(name, QCoreApplication::translate("Picture", "it holds no image"));
    const uchar* entry = head + 6;
    const qint64 length = le32(entry + 8), offset = le32(entry + 12);
    uchar signature[8];
    if (!in.seek(offset) || !in.read(signature, sizeof signature))
        headerCut(name);
    if (std::memcmp(signature, PngSignature, sizeof signature) == 0)
        return loadPng(in, offset, length, area, limits);
    return loadIconBmp(in, offset, entry, area, limits);
}

} // namespace olvenna::decoding
