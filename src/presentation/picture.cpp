#include "picture.h"

#include "base/Failure.h"
#include "base/GameDir.h"
#include "presentation/BoxFilter.h"
#include "presentation/Input.h"
#include "presentation/decoding.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace olvenna {

namespace {

constexpr size_t ChunkBytes = 64 * 1024;

using decoding::loadFailure;
using decoding::tooLarge;

// ---- JPEG through libjpeg ------------------------------------------------------------------
//
// libjpeg reports errors by calling back, and its callbacks must not return; they leave by
// longjmp to the step that called libjpeg. Everything a step touches is a plain C struct or a
// raw pointer, and each step calls only libjpeg between its setjmp and its return, so no C++
// object's destructor is ever skipped.

// Where the decoder stands when it says something decides what it means.
enum class Stage {
    Header,    // before the image data: its warnings concern no pixel
    ImageData, // lines or scans still owed: a warning means the picture is incomplete or wrong
    Finishing, // every line is out: nothing said now changes a pixel
};

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    Stage stage;
    // The reason, made into text once the decoder is left: `format`, a text to translate whose
    // %1 is libjpeg's own message in `detail` or the system's reason for `error`; or, without
    // a format, libjpeg's message alone.
    const char* format;
    char detail[JMSG_LENGTH_MAX];
    int error;
};

// Reads the file chunk by chunk. When it ends, an end-of-image marker stands in, and the
// decoder tells whether anything was missing: a file whose image data is whole may end there.
// A file that ends with its own end marker (or several) is read up to it, and the one that
// stands in takes its place: with the marker or without it, the decoder is given the same
// bytes, so the marker never changes a pixel. What the decoder reads after the marker that
// stands in is a segment running past the end of the data, and refused.
struct Source {
    jpeg_source_mgr pub;
    int fd;
    JOCTET* buffer;
    qint64 allowed; // bytes the file may still give
    bool endMarker; // the file ends with end markers, which are never read
    bool ended;
    bool overrun; // a segment ran past the end of the data
};

ErrorManager& errorsOf(j_common_ptr cinfo) { return *reinterpret_cast<ErrorManager*>(cinfo->err); }
Source& sourceOf(j_decompress_ptr cinfo) { return *reinterpret_cast<Source*>(cinfo->src); }

[[noreturn]] void leave(j_common_ptr cinfo) { std::longjmp(errorsOf(cinfo).jump, 1); }

// libjpeg's text for its current message, within `format`, without its "Corrupt JPEG data: ".
void describe(j_common_ptr cinfo, const char* format)
{
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    const char* text = message;
    static const char corrupt[] = "Corrupt JPEG data: ";
    if (std::strncmp(text, corrupt, sizeof corrupt - 1) == 0)
        text += sizeof corrupt - 1;
    ErrorManager& errors = errorsOf(cinfo);
    std::snprintf(errors.detail, sizeof errors.detail, "%s", text);
    errors.format = format;
}

void setReason(j_common_ptr cinfo, const char* reason)
{
    ErrorManager& errors = errorsOf(cinfo);
    errors.format = reason;
    errors.detail[0] = '\0';
}

QString reasonOf(const ErrorManager& errors)
{
    if (!errors.format)
        return QString::fromLocal8Bit(errors.detail);
    const QString format = QCoreApplication::translate("Picture", errors.format);
    if (errors.error)
        return format.arg(systemReason(errors.error));
    return errors.detail[0] ? format.arg(QString::fromLocal8Bit(errors.detail)) : format;
}

void onError(j_common_ptr cinfo)
{
    const int code = cinfo->err->msg_code;
    if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE)
        setReason(cinfo, QT_TRANSLATE_NOOP("Picture", "not enough memory to decode it"));
    else if (errorsOf(cinfo).stage == Stage::Header && sourceOf(reinterpret_cast<j_decompress_ptr>(cinfo)).ended)
        setReason(cinfo, QT_TRANSLATE_NOOP("Picture", "its data ends before the image data begins"));
    else
        describe(cinfo, nullptr);
    leave(cinfo);
}

void onMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0 || errorsOf(cinfo).stage != Stage::ImageData)
        return; // traces; warnings that concern no pixel
    switch (cinfo->err->msg_code) {
    case JWRN_JFIF_MAJOR:
    case JWRN_ADOBE_XFORM:
    case JWRN_BOGUS_ICC: // the colour profile, which the game does not use
        return;
    case JWRN_EXTRANEOUS_DATA: {
        // Bytes no segment claims, before the next marker. Before a restart marker they lie
        // within a scan, whose data then went astray; before any other marker they follow a
        // scan decoded to its end (padding that some tools leave), and whether every scan came
        // is told once all are in.
        const int marker = cinfo->err->msg_parm.i[1];
        if (marker < JPEG_RST0 || marker > JPEG_RST0 + 7)
            return;
        break;
    }
    case JWRN_HIT_MARKER:
        if (reinterpret_cast<j_decompress_ptr>(cinfo)->unread_marker == JPEG_EOI) {
            setReason(cinfo, QT_TRANSLATE_NOOP("Picture", "its data ends before the last line of the image"));
            leave(cinfo);
        }
        break;
    default:
        break;
    }
    describe(cinfo, QT_TRANSLATE_NOOP("Picture", "corrupt data: %1"));
    leave(cinfo);
}

void silent(j_common_ptr) {}

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr cinfo)
{
    Source& source = sourceOf(cinfo);
    ErrorManager& errors = errorsOf(reinterpret_cast<j_common_ptr>(cinfo));
    if (source.ended) {
        // The end marker that stood in was read as part of a segment, which wants more.
        source.overrun = true;
        setReason(reinterpret_cast<j_common_ptr>(cinfo),
            errors.stage == Stage::Header
                ? QT_TRANSLATE_NOOP("Picture", "its data ends before the image data begins")
                : QT_TRANSLATE_NOOP("Picture", "a segment of it runs past the end of its data"));
        leave(reinterpret_cast<j_common_ptr>(cinfo));
    }
    ssize_t got = 0;
    if (source.allowed > 0 && !source.ended) {
        do
            got = ::read(source.fd, source.buffer, size_t(std::min<qint64>(ChunkBytes, source.allowed)));
        while (got < 0 && errno == EINTR);
        if (got < 0) {
            errorsOf(reinterpret_cast<j_common_ptr>(cinfo)).error = errno;
            setReason(reinterpret_cast<j_common_ptr>(cinfo), QT_TRANSLATE_NOOP("Picture", "cannot read it: %1"));
            leave(reinterpret_cast<j_common_ptr>(cinfo));
        }
    }
    if (got == 0) {
        // An arithmetic-coded scan cannot tell where its data ends: its decoder takes zeros for
        // whatever follows, so a file cut short decodes as well as a whole one. Only a marker
        // after the data tells that it is whole; here the file ends within a scan's data, with
        // no marker of its own.
        if (cinfo->arith_code && errors.stage == Stage::ImageData && !source.endMarker
            && cinfo->input_iMCU_row < cinfo->total_iMCU_rows) {
            setReason(reinterpret_cast<j_common_ptr>(cinfo),
                QT_TRANSLATE_NOOP(
                    "Picture", "its arithmetic-coded data ends without an end marker, so it may have been cut short"));
            leave(reinterpret_cast<j_common_ptr>(cinfo));
        }
        static const JOCTET end[] = {0xFF, JPEG_EOI};
        source.ended = true;
        source.pub.next_input_byte = end;
        source.pub.bytes_in_buffer = sizeof end;
        return TRUE;
    }
    source.allowed -= got;
    source.pub.next_input_byte = source.buffer;
    source.pub.bytes_in_buffer = size_t(got);
    return TRUE;
}

void skipInput(j_decompress_ptr cinfo, long count)
{
    Source& source = sourceOf(cinfo);
    if (count <= 0)
        return;
    while (size_t(count) > source.pub.bytes_in_buffer) {
        count -= long(source.pub.bytes_in_buffer);
        source.pub.bytes_in_buffer = 0;
        // Past the end, the end marker that stands in is skipped as part of the segment, and
        // the next fill refuses it.
        fillInput(cinfo);
    }
    source.pub.next_input_byte += count;
    source.pub.bytes_in_buffer -= size_t(count);
}

// The blocks a scan goes over: each costs the decoder a step, however little data the scan has.
qint64 blocksOfScan(j_decompress_ptr c)
{
    if (c->comps_in_scan == 1)
        return qint64(c->cur_comp_info[0]->width_in_blocks) * c->cur_comp_info[0]->height_in_blocks;
    const qint64 across
        = (qint64(c->image_width) + c->max_h_samp_factor * DCTSIZE - 1) / (c->max_h_samp_factor * DCTSIZE);
    const qint64 down
        = (qint64(c->image_height) + c->max_v_samp_factor * DCTSIZE - 1) / (c->max_v_samp_factor * DCTSIZE);
    qint64 perUnit = 0;
    for (int i = 0; i < c->comps_in_scan; ++i)
        perUnit += c->cur_comp_info[i]->h_samp_factor * c->cur_comp_info[i]->v_samp_factor;
    return across * down * perUnit;
}

qint64 blocksOfPicture(j_decompress_ptr c)
{
    qint64 blocks = 0;
    for (int i = 0; i < c->num_components; ++i)
        blocks += qint64(c->comp_info[i].width_in_blocks) * c->comp_info[i].height_in_blocks;
    return blocks;
}

// What a picture in several scans holds while it decodes: every coefficient of every component.
qint64 coefficientBytes(j_decompress_ptr c)
{
    qint64 bytes = 0;
    for (int i = 0; i < c->num_components; ++i) {
        const jpeg_component_info& comp = c->comp_info[i];
        const qint64 across
            = (qint64(comp.width_in_blocks) + comp.h_samp_factor - 1) / comp.h_samp_factor * comp.h_samp_factor;
        const qint64 down
            = (qint64(comp.height_in_blocks) + comp.v_samp_factor - 1) / comp.v_samp_factor * comp.v_samp_factor;
        bytes += across * down * qint64(sizeof(JBLOCK));
    }
    return bytes;
}

enum class TooMuch { Nothing, Scans, Passes };

struct Decoder {
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
    Source source{};
    std::unique_ptr<JOCTET[]> buffer{new JOCTET[ChunkBytes]};
    bool seen[MAX_COMPONENTS]{}; // components that some scan has carried
    bool created = false;
    int scans = 0;
    qint64 blocksRead = 0; // by the scans so far
    TooMuch tooMuch = TooMuch::Nothing;
    int mostScans = 0, mostPasses = 0;
    const std::atomic_bool* stop = nullptr;
    bool stopped = false;

    Decoder(int fd, qint64 allowed, bool endMarker)
    {
        jpeg_std_error(&errors.pub);
        errors.pub.error_exit = onError;
        errors.pub.emit_message = onMessage;
        errors.pub.output_message = silent;
        errors.stage = Stage::Header;
        cinfo.err = &errors.pub;
        source.pub.init_source = initSource;
        source.pub.fill_input_buffer = fillInput;
        source.pub.skip_input_data = skipInput;
        source.pub.resync_to_restart = jpeg_resync_to_restart;
        source.pub.term_source = termSource;
        source.fd = fd;
        source.buffer = buffer.get();
        source.allowed = allowed;
        source.endMarker = endMarker;
    }
    ~Decoder()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // A scan begins; false when it is one too many, before its data is decoded.
    bool noteScan()
    {
        for (int i = 0; i < cinfo.comps_in_scan; ++i)
            seen[cinfo.cur_comp_info[i]->component_index] = true;
        ++scans;
        blocksRead += blocksOfScan(&cinfo);
        if (scans > mostScans)
            tooMuch = TooMuch::Scans;
        else if (blocksRead > mostPasses * blocksOfPicture(&cinfo))
            tooMuch = TooMuch::Passes;
        return tooMuch == TooMuch::Nothing;
    }

    bool toldToStop() { return stopped = stop && stop->load(std::memory_order_relaxed); }

    // Whether every component came in some scan and, in a progressive picture, every
    // coefficient of each was refined to its last bit.
    bool everyScanCame() const
    {
        for (int c = 0; c < cinfo.num_components; ++c) {
            if (!seen[c])
                return false;
            if (cinfo.progressive_mode)
                for (int k = 0; k < DCTSIZE2; ++k)
                    if (cinfo.coef_bits[c][k] != 0)
                        return false;
        }
        return true;
    }
};

// The steps. Each returns false when libjpeg gave up, with the reason in d.errors.

// `primed` bytes of the file are already in the buffer.
bool readHeader(Decoder& d, size_t primed, qint64 decoderBytes)
{
    if (setjmp(d.errors.jump))
        return false;
    d.created = true; // destroying a half-made decompressor is safe
    jpeg_create_decompress(&d.cinfo);
    d.cinfo.mem->max_memory_to_use = long(decoderBytes);
    d.cinfo.src = &d.source.pub;
    d.source.pub.next_input_byte = d.buffer.get();
    d.source.pub.bytes_in_buffer = primed;
    jpeg_read_header(&d.cinfo, TRUE);
    return d.noteScan();
}

// The output: the colours as QImage's RGB32 holds them, and the smallest of the scales 1/8, 1/4,
// 1/2 and 1/1 that is not smaller than `area` either way; never enlarged, which painting does
// better. libjpeg-turbo has fast inverse transforms for these alone: the others (3/8, 5/8, 6/8,
// 7/8) run in plain C and take longer than decoding the whole picture.
bool configure(Decoder& d, QSize area)
{
    if (setjmp(d.errors.jump))
        return false;
    j_decompress_ptr c = &d.cinfo;
    if (c->jpeg_color_space == JCS_CMYK || c->jpeg_color_space == JCS_YCCK)
        c->out_color_space = JCS_CMYK;
    else
        c->out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    // Several scans all come in before the picture is made, so the decoder can tell whether
    // the last one did.
    c->buffered_image = jpeg_has_multiple_scans(c);
    c->scale_denom = 8;
    for (unsigned m = 1; m <= 8; m *= 2) {
        c->scale_num = m;
        jpeg_calc_output_dimensions(c);
        if (area.isEmpty() || m == 8)
            c->scale_num = 8;
        else if (int(c->output_width) < area.width() || int(c->output_height) < area.height())
            continue;
        break;
    }
    jpeg_calc_output_dimensions(c);
    return true;
}

// Where the decoded lines go: into the picture itself, or a band of BandLines at a time into
// the box filter.
constexpr JDIMENSION BandLines = 16;
struct Lines {
    uchar* bits;
    qsizetype stride;
    decoding::BoxFilter* filter; // none: `bits` holds the whole picture
    bool cmyk;
};

// Inverted, as Adobe writes CMYK JPEGs and as Qt reads them.
void cmykToRgb(uchar* p, JDIMENSION width)
{
    for (JDIMENSION x = 0; x < width; ++x, p += 4) {
        const int k = p[3];
        const QRgb rgb = qRgb(k * p[0] / 255, k * p[1] / 255, k * p[2] / 255);
        std::memcpy(p, &rgb, sizeof rgb);
    }
}

bool readLines(Decoder& d, const Lines& out)
{
    j_decompress_ptr c = &d.cinfo;
    while (c->output_scanline < c->output_height) {
        if (d.toldToStop())
            return false;
        JSAMPROW rows[BandLines];
        const JDIMENSION first = c->output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(BandLines, c->output_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = out.bits + qsizetype(out.filter ? i : first + i) * out.stride;
        const JDIMENSION got = jpeg_read_scanlines(c, rows, count);
        if (got == 0) { // only a suspending source stops
            setReason(reinterpret_cast<j_common_ptr>(c),
                QT_TRANSLATE_NOOP("Picture", "the decoder stopped before the last line of the image"));
            return false;
        }
        for (JDIMENSION i = 0; i < got; ++i) {
            if (out.cmyk)
                cmykToRgb(rows[i], c->output_width);
            if (out.filter)
                out.filter->row(int(first + i), reinterpret_cast<const QRgb*>(rows[i]));
        }
    }
    return true;
}

bool decode(Decoder& d, const Lines& out)
{
    if (setjmp(d.errors.jump))
        return false;
    j_decompress_ptr c = &d.cinfo;
    d.errors.stage = Stage::ImageData;
    jpeg_start_decompress(c);
    if (c->buffered_image) {
        for (;;) {
            if (d.toldToStop())
                return false;
            const int got = jpeg_consume_input(c);
            if (got == JPEG_REACHED_EOI)
                break;
            if (got == JPEG_SUSPENDED) {
                setReason(reinterpret_cast<j_common_ptr>(c),
                    QT_TRANSLATE_NOOP("Picture", "the decoder stopped before the end of its data"));
                return false;
            }
            if (got == JPEG_REACHED_SOS && !d.noteScan())
                return false;
        }
        if (!d.everyScanCame()) {
            setReason(reinterpret_cast<j_common_ptr>(c),
                QT_TRANSLATE_NOOP("Picture", "its data ends before the last scan of the image"));
            return false;
        }
        jpeg_start_output(c, c->input_scan_number);
        if (!readLines(d, out))
            return false;
        d.errors.stage = Stage::Finishing;
        jpeg_finish_output(c);
    } else {
        if (!readLines(d, out))
            return false;
        d.errors.stage = Stage::Finishing;
    }
    jpeg_finish_decompress(c);
    return true;
}

// The JPEG whose first `primed` bytes are in the decoder's buffer.
decoding::Decoded loadJpeg(Decoder& d, size_t primed, const QString& name, QSize area, const PictureLimits& limits)
{
    auto failed = [&] {
        switch (d.tooMuch) {
        case TooMuch::Scans:
            return loadFailure(name,
                QCoreApplication::translate("Picture", "more than %1 scans, more than any encoder writes")
                    .arg(limits.jpegScans));
        case TooMuch::Passes:
            return loadFailure(name,
                QCoreApplication::translate("Picture",
                    "its first %1 scans go over the picture more than %2 times, where encoders go over it a few times")
                    .arg(d.scans)
                    .arg(limits.jpegPasses));
        case TooMuch::Nothing:
            break;
        }
        return loadFailure(name, reasonOf(d.errors));
    };
    d.stop = limits.stop;
    d.mostScans = limits.jpegScans;
    d.mostPasses = limits.jpegPasses;
    if (!readHeader(d, primed, limits.decoderBytes))
        throw failed();
    const qint64 width = d.cinfo.image_width, height = d.cinfo.image_height;
    if (width * height * 4 > limits.pictureBytes)
        throw tooLarge(name, QCoreApplication::translate("Picture", "%1 x %2 pixels").arg(width).arg(height));
    if (!configure(d, area))
        throw failed();
    if (d.cinfo.output_components != 4)
        throw loadFailure(name, QCoreApplication::translate("Picture", "its colours cannot be decoded"));
    // A picture in several scans keeps every coefficient until the last scan: memory that
    // follows its own size, whatever the area.
    if (d.cinfo.buffered_image && coefficientBytes(&d.cinfo) > limits.decoderBytes)
        throw tooLarge(name,
            QCoreApplication::translate(
                "Picture", "%1 x %2 pixels in several scans, whose decoding holds %3 MiB, more than the game gives it")
                .arg(width)
                .arg(height)
                .arg((coefficientBytes(&d.cinfo) + (1 << 20) - 1) >> 20));
    const QSize output(int(d.cinfo.output_width), int(d.cinfo.output_height));
    // The decoder scales both ways alike; a picture of other proportions than the area's is
    // reduced further, each axis on its own, as its lines come.
    QImage image;
    std::optional<decoding::BoxFilter> filter;
    Lines lines{nullptr, 0, nullptr, d.cinfo.out_color_space == JCS_CMYK};
    if (decoding::BoxFilter::factorsFor(output, area) == QSize(1, 1)) {
        image = QImage(output, QImage::Format_RGB32);
        if (image.isNull())
            throw loadFailure(name, QCoreApplication::translate("Picture", "not enough memory to hold it"));
        lines.bits = image.bits();
        lines.stride = image.bytesPerLine();
    } else {
        filter.emplace(output, area, false, decoding::Order::TopDown);
        image = QImage(output.width(), int(BandLines), QImage::Format_RGB32);
        if (image.isNull())
            throw loadFailure(name, QCoreApplication::translate("Picture", "not enough memory to hold it"));
        lines.bits = image.bits();
        lines.stride = image.bytesPerLine();
        lines.filter = &*filter;
    }
    // Once every line is out, what the decoder says changes no pixel; a segment that runs past
    // the end of the data is corrupt wherever it stands.
    if (!decode(d, lines)) {
        if (d.stopped)
            throw PictureStopped{};
        if (d.errors.stage != Stage::Finishing || d.source.overrun || d.tooMuch != TooMuch::Nothing)
            throw failed();
    }
    if (filter) {
        image = QImage();
        return {filter->finish(), QSize(int(width), int(height))};
    }
    return {image, QSize(int(width), int(height))};
}

// ---- The other kinds, through readers of our own ----------------------------------------------

// GIF, BMP and ICO decoded into the box filter, so that what they take while they decode follows
// the area; anything else is named by Qt's reader, which knows more kinds than the game reads.
decoding::Decoded loadOther(
    int fd, QByteArray primed, qint64 origin, qint64 size, const QString& name, QSize area, const PictureLimits& limits)
{
    decoding::Input in(fd, name, std::move(primed), origin, size);
    uchar head[22] = {};
    qsizetype known = 0;
    for (int b; known < qsizetype(sizeof head) && (b = in.byte()) >= 0;)
        head[known++] = uchar(b);
    in.seek(0);
    const std::optional<decoding::Kind> kind = decoding::kindOf(head, known);
    if (kind == decoding::Kind::Gif)
        return decoding::loadGif(in, area, limits);
    if (kind == decoding::Kind::Bmp)
        return decoding::loadBmp(in, area, limits);
    if (kind == decoding::Kind::Ico)
        return decoding::loadIco(in, area, limits);

    QByteArray start(int(std::min<qint64>(in.size(), 4096)), '\0');
    if (!in.read(start.data(), start.size()))
        start.clear();
    QBuffer buffer(&start);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        throw loadFailure(name, reader.errorString());
    throw Failure(QCoreApplication::translate("Picture", "%1: not a picture of a kind the game reads (%2)")
                      .arg(name, QString::fromLatin1(reader.format())));
}

// How many of the last bytes of the `size` bytes from `offset` are end markers, one after
// another; the first two bytes are never counted.
qint64 endMarkers(int fd, off_t offset, qint64 size)
{
    qint64 markers = 0;
    unsigned char block[4096];
    for (;;) {
        const qint64 n = std::min<qint64>(sizeof block, size - markers - 2) & ~qint64(1);
        if (n < 2 || ::pread(fd, block, size_t(n), offset + size - markers - n) != n)
            return markers;
        for (qint64 i = n - 2; i >= 0; i -= 2) {
            if (block[i] != 0xFF || block[i + 1] != JPEG_EOI)
                return markers;
            markers += 2;
        }
    }
}

decoding::Decoded load(int fd, const QString& name, QSize area, const PictureLimits& limits)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        throw loadFailure(name, systemReason(errno));
    if (!S_ISREG(status.st_mode))
        throw loadFailure(name, QCoreApplication::translate("Picture", "not a regular file"));
    const off_t offset = ::lseek(fd, 0, SEEK_CUR);
    const qint64 size = qint64(status.st_size) - std::max<qint64>(offset, 0);
    if (size > limits.fileBytes)
        throw tooLarge(name,
            QCoreApplication::translate("Picture", "a file of %1 MiB; the game loads pictures of up to %2 MiB")
                .arg((size + (1 << 20) - 1) >> 20)
                .arg(limits.fileBytes >> 20));
    limits.memory.claim(std::max<qint64>(size, 0));

    // A JPEG's own end markers, when the file ends with them, are left unread: the decoder is
    // given the one that stands in for them, as it is when the file lacks them.
    const qint64 markers = offset >= 0 ? endMarkers(fd, offset, size) : 0;
    Decoder d(fd, markers > 0 ? size - markers : limits.fileBytes, markers > 0);

    // The first bytes tell the kind.
    size_t primed = 0;
    while (primed < 2 && qint64(primed) < d.source.allowed) {
        ssize_t got;
        do
            got = ::read(fd, d.buffer.get() + primed, size_t(std::min<qint64>(ChunkBytes, d.source.allowed) - primed));
        while (got < 0 && errno == EINTR);
        if (got < 0)
            throw loadFailure(
                name, QCoreApplication::translate("Picture", "cannot read it: %1").arg(systemReason(errno)));
        if (got == 0)
            break;
        primed += size_t(got);
    }
    d.source.allowed -= qint64(primed);
    if (primed == 0)
        throw loadFailure(name, QCoreApplication::translate("Picture", "the file is empty"));
    if (decoding::kindOf(d.buffer.get(), qsizetype(primed)) == decoding::Kind::Jpeg)
        return loadJpeg(d, primed, name, area, limits);
    return loadOther(fd, QByteArray(reinterpret_cast<const char*>(d.buffer.get()), qsizetype(primed)), offset, size,
        name, area, limits);
}

} // namespace

QImage loadPicture(int fd, const QString& name, QSize area, const PictureLimits& limits, QSize* declared)
{
    try {
        decoding::Decoded decoded = load(fd, name, area, limits);
        if (declared)
            *declared = decoded.declared;
        return std::move(decoded.picture);
    } catch (const std::bad_alloc&) {
        throw loadFailure(name, QCoreApplication::translate("Picture", "not enough memory to load it"));
    }
}

QImage loadPicture(int fd, const QString& name, QSize area) { return loadPicture(fd, name, area, GamePictureLimits); }

} // namespace olvenna
