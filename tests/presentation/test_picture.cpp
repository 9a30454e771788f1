// The scene picture: stretched over the whole scene area, kept until the next scene; and the
// loader that reads it: JPEGs complete or not, decoded to the scene area's size, bounded; GIF,
// BMP and ICO shown as Qt shows them, reduced by blocks as they decode.
#include "support/RunProbe.h"
#include "support/GameFolder.h"
#include "support/jpegs.h"
#include "support/pictures.h"

#include "presentation/BoxFilter.h"
#include "presentation/decoding.h"
#include "presentation/picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <QtTest>

#include <sys/mman.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>


using namespace olvenna;

namespace {

// A CMYK JPEG of one colour, with the Adobe marker that says its values are inverted.
QByteArray cmykJpeg(QSize size, const uchar (&cmyk)[4])
{
    std::vector<uchar> line;
    for (int x = 0; x < size.width(); ++x)
        line.insert(line.end(), std::begin(cmyk), std::end(cmyk));
    return compressJpeg(size, 4, JCS_CMYK, {}, [&](int) { return static_cast<const uchar*>(line.data()); });
}

// Soft shapes over a gradient, with fine detail, so that the scan data is most of the file.
QImage scene(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int ring
                = ((x - size.width() / 3) * (x - size.width() / 3) + (y - size.height() / 2) * (y - size.height() / 2))
                / 97;
            image.setPixel(
                x, y, qRgb(255 * x / size.width(), (ring * 9) % 256, 255 * y / size.height() ^ (x & 8 ? 24 : 0)));
        }
    return image;
}

// Gradients and soft waves only, which every way of shrinking shrinks alike.
QImage smooth(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                qRgb(255 * x / size.width(), 255 * y / size.height(),
                    int(128 + 100 * std::sin(x / 40.0) * std::cos(y / 30.0))));
    return image;
}

// The bytes as an open file, read from its start.
struct Bytes {
    explicit Bytes(const QByteArray& bytes) : fd(memfd_create("picture", MFD_CLOEXEC))
    {
        if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size()
            || ::lseek(fd, 0, SEEK_SET) != 0)
            qFatal("cannot make a file in memory");
    }
    ~Bytes() { ::close(fd); }
    int fd;
};

const QString Name = QStringLiteral("img/p.jpg");

QImage load(const QByteArray& bytes, QSize area = QSize(), const PictureLimits& limits = GamePictureLimits)
{
    const Bytes file(bytes);
    return loadPicture(file.fd, Name, area, limits);
}

// The failure's message, or "loaded".
QString refusal(const QByteArray& bytes, const PictureLimits& limits = GamePictureLimits)
{
    try {
        load(bytes, QSize(), limits);
        return QStringLiteral("loaded");
    } catch (const Failure& failure) {
        return failure.message();
    }
}

// Where the entropy-coded data of the last scan starts, past its SOS segment.
qsizetype lastScanData(const QByteArray& jpeg)
{
    const qsizetype sos = jpeg.lastIndexOf("\xFF\xDA");
    return sos + 2 + ((uchar(jpeg[sos + 2]) << 8) | uchar(jpeg[sos + 3]));
}

// Where the segments before the last scan begin (its tables, or its SOS).
qsizetype beforeLastScan(const QByteArray& jpeg)
{
    const qsizetype sos = jpeg.lastIndexOf("\xFF\xDA");
    const qsizetype previous = jpeg.lastIndexOf("\xFF\xDA", sos - 1);
    const qsizetype tables = jpeg.lastIndexOf("\xFF\xC4", sos);
    return tables > previous ? tables : sos;
}

// Where the entropy-coded data of the first scan starts, past its SOS segment.
qsizetype firstScanData(const QByteArray& jpeg)
{
    const qsizetype sos = jpeg.indexOf("\xFF\xDA");
    return sos + 2 + ((uchar(jpeg[sos + 2]) << 8) | uchar(jpeg[sos + 3]));
}

const QByteArray EndOfImage("\xFF\xD9", 2);

// A red GIF of 2 x 1 pixels.
const char* const RedGif = "R0lGODlhAgABAPAAAP8AAAAAACH5BAAAAAAALAAAAAACAAEAAAIChF8AOw==";

// The red GIF's pixels on a screen declared `size`, which Qt's reader makes whole.
QByteArray gifScreen(QSize size)
{
    QByteArray gif = QByteArray::fromBase64(RedGif);
    gif[6] = char(size.width() & 0xFF);
    gif[7] = char(size.width() >> 8);
    gif[8] = char(size.height() & 0xFF);
    gif[9] = char(size.height() >> 8);
    return gif;
}

QByteArray saved(const QImage& image, const char* kind)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, kind))
        qFatal("cannot save a %s", kind);
    return buffer.data();
}

// An ICO file whose one image is the PNG file `png`; its directory says 256 x 256, as it
// does for any image that large or larger.
QByteArray icoHolding(const QByteArray& png)
{
    QByteArray ico("\0\0\1\0\1\0", 6);
    ico += QByteArray("\0\0\0\0\1\0\x20\0", 8);
    for (const quint32 value : {quint32(png.size()), quint32(22)})
        for (int shift = 0; shift < 32; shift += 8)
            ico += char((value >> shift) & 0xFF);
    return ico + png;
}

// The start of a PNG file of `size`, as far as its header: enough to say how large it is.
QByteArray pngHeader(QSize size)
{
    QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (const int value : {size.width(), size.height()})
        for (int shift = 24; shift >= 0; shift -= 8)
            png += char((value >> shift) & 0xFF);
    return png + QByteArray("\x08\x06\0\0\0", 5) + QByteArray(64, '\0');
}

// An icon's BMP, as an ICO holds it, whose header declares `size` (its height doubled by the
// mask), and no pixels.
QByteArray iconBmpDeclaring(QSize size)
{
    QByteArray bmp;
    for (const quint32 value : {40u, quint32(size.width()), quint32(size.height()) * 2, 1u | 32u << 16})
        for (int shift = 0; shift < 32; shift += 8)
            bmp += char((value >> shift) & 0xFF);
    return bmp + QByteArray(64, '\0');
}

// A BMP file whose header declares `size`, with the pixels of a small one.
QByteArray bmpDeclaring(QSize size)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bmp = saved(image, "BMP");
    for (int i = 0; i < 4; ++i) {
        bmp[18 + i] = char((size.width() >> (8 * i)) & 0xFF);
        bmp[22 + i] = char((size.height() >> (8 * i)) & 0xFF);
    }
    return bmp;
}

// Indices of `colours` that change from pixel to pixel, so that no two neighbours agree by chance.
QImage indexed(QSize size, int colours)
{
    QImage image(size, QImage::Format_Indexed8);
    image.setColorCount(256);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.scanLine(y)[x] = uchar((x * 7 + y * 13 + (x * y) % 5) % colours);
    return image;
}

std::vector<uchar> indicesOf(const QImage& image)
{
    std::vector<uchar> out;
    for (int y = 0; y < image.height(); ++y)
        out.insert(out.end(), image.constScanLine(y), image.constScanLine(y) + image.width());
    return out;
}

std::vector<QRgb> colours(int count)
{
    std::vector<QRgb> out;
    for (int i = 0; i < count; ++i)
        out.push_back(qRgb((i * 37) % 256, (i * 91 + 40) % 256, (i * 53 + 200) % 256));
    return out;
}

// Colours with alpha that vary over the picture.
QImage translucent(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba((x * 29) % 256, (y * 41) % 256, ((x + y) * 17) % 256, (x * 50 + y * 30) % 256));
    return image;
}

GifSpec gifOf(QSize size, int count)
{
    GifSpec spec;
    spec.screen = size;
    spec.frame = QRect(QPoint(), size);
    spec.global = colours(count);
    spec.indices = indicesOf(indexed(size, count));
    return spec;
}

BmpSpec bmpOf(int bits, QSize size)
{
    BmpSpec spec;
    spec.bits = bits;
    if (bits <= 8) {
        spec.palette = colours(1 << bits);
        spec.picture = indexed(size, 1 << bits);
    } else {
        spec.picture = scene(size).convertToFormat(QImage::Format_ARGB32);
    }
    return spec;
}

QImage asQtReadsIt(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.read();
}

// An 8-bit value stored in a field of `bits` bits (fewer than 8), widened again as Windows
// draws it: the field's bits, then its top bits repeated below them.
int widened(int value8, int bits)
{
    const int top = value8 >> (8 - bits) << (8 - bits);
    return (top | top >> bits) & 0xFF;
}

// `picture` stored in colour fields of these widths, as Windows shows it.
QImage inFields(const QImage& picture, int red, int green, int blue)
{
    QImage out(picture.size(), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            out.setPixel(x, y, qRgb(widened(qRed(c), red), widened(qGreen(c), green), widened(qBlue(c), blue)));
        }
    return out;
}

// An indexed picture in its colours, opaque.
QImage inColours(QImage picture, const std::vector<QRgb>& palette)
{
    picture.setColorTable(QList<QRgb>(palette.begin(), palette.end()));
    return picture.convertToFormat(QImage::Format_RGB32);
}

// One fixture of another kind, in the coding it names, and what Windows shows of it on the
// scene area's black where that is not what Qt's readers make of it (empty elsewhere).
struct OtherFixture {
    const char* name;
    QByteArray bytes;
    QImage windows = {};
};

QList<OtherFixture> otherFixtures()
{
    QList<OtherFixture> rows;
    rows.append({"GIF, global palette", writeGif(gifOf(QSize(37, 23), 200))});
    {
        GifSpec spec = gifOf(QSize(20, 9), 16);
        spec.local = colours(16);
        std::reverse(spec.local.begin(), spec.local.end());
        rows.append({"GIF, a local palette over the global one", writeGif(spec)});
    }
    {
        GifSpec spec = gifOf(QSize(20, 9), 8);
        spec.transparent = 3;
        rows.append({"GIF, a transparent index", writeGif(spec)});
    }
    {
        GifSpec spec = gifOf(QSize(21, 29), 32);
        spec.interlaced = true;
        rows.append({"GIF, interlaced", writeGif(spec)});
        spec.transparent = 5;
        rows.append({"GIF, interlaced and transparent", writeGif(spec)});
    }
    {
        GifSpec spec = gifOf(QSize(9, 3), 4);
        spec.interlaced = true;
        rows.append({"GIF, interlaced on three rows", writeGif(spec)});
    }
    {
        GifSpec spec = gifOf(QSize(10, 7), 16);
        spec.screen = QSize(25, 19);
        spec.frame = QRect(6, 4, 10, 7);
        spec.background = 9;
        rows.append({"GIF, an image within a larger screen", writeGif(spec)});
        spec.transparent = 2;
        rows.append({"GIF, an image within a larger screen, transparent", writeGif(spec)});
        spec.transparent = -1;
        spec.frame = QRect(20, 15, 10, 7);
        rows.append({"GIF, an image reaching past the screen", writeGif(spec)});
    }
    {
        GifSpec spec = gifOf(QSize(12, 5), 4);
        spec.screen = QSize(0, 0);
        spec.frame = QRect(3, 2, 12, 5);
        rows.append({"GIF, a screen of no size", writeGif(spec)});
    }
    {
        GifSpec spec = gifOf(QSize(12, 5), 4);
        spec.global.clear();
        rows.append({"GIF, no palette", writeGif(spec)});
    }
    {
        GifSpec spec = gifOf(QSize(160, 120), 256);
        spec.indices.clear();
        for (int i = 0; i < 160 * 120; ++i)
            spec.indices.push_back(uchar((i * 7919u ^ i >> 3) % 256));
        rows.append({"GIF, a full table cleared", writeGif(spec)});
        spec.clearWhenFull = false;
        rows.append({"GIF, a full table kept", writeGif(spec)});
    }
    for (const int bits : {1, 4, 8, 16, 24, 32}) {
        static const char* names[]
            = {"BMP, 1 bit", "BMP, 4 bits", "BMP, 8 bits", "BMP, 16 bits", "BMP, 24 bits", "BMP, 32 bits"};
        const int at = bits == 1 ? 0 : bits == 4 ? 1 : bits == 8 ? 2 : bits == 16 ? 3 : bits == 24 ? 4 : 5;
        const BmpSpec spec = bmpOf(bits, QSize(23, 11));
        // 16 bits a pixel are 5 for each colour, which Windows widens to 8 by repeating their
        // top bits (Qt 6.4 leaves the low 3 bits empty, Qt 6.8 rounds 255 / 31 times).
        rows.append({names[at], writeBmp(spec), bits == 16 ? inFields(spec.picture, 5, 5, 5) : QImage()});
    }
    {
        BmpSpec spec = bmpOf(8, QSize(23, 11));
        spec.palette.resize(100);
        spec.picture = indexed(QSize(23, 11), 100);
        rows.append({"BMP, 8 bits with a short palette", writeBmp(spec)});
        spec = bmpOf(24, QSize(23, 11));
        spec.topDown = true;
        rows.append({"BMP, top-down", writeBmp(spec)});
        spec = bmpOf(8, QSize(23, 11));
        spec.headerSize = 12;
        rows.append({"BMP, the OS/2 header", writeBmp(spec)});
        spec = bmpOf(16, QSize(23, 11));
        spec.coding = BmpCoding::BitFields;
        spec.masks[0] = 0xF800;
        spec.masks[1] = 0x07E0;
        spec.masks[2] = 0x001F;
        rows.append({"BMP, 16 bits as 5-6-5 fields", writeBmp(spec), inFields(spec.picture, 5, 6, 5)});
        spec = bmpOf(32, QSize(23, 11));
        spec.picture = translucent(QSize(23, 11));
        spec.coding = BmpCoding::BitFields;
        spec.masks[0] = 0x00FF0000;
        spec.masks[1] = 0x0000FF00;
        spec.masks[2] = 0x000000FF;
        spec.masks[3] = 0xFF000000;
        spec.headerSize = 108;
        rows.append({"BMP, V4 header, 32 bits with alpha", writeBmp(spec)});
        spec.headerSize = 124;
        rows.append({"BMP, V5 header, 32 bits with alpha", writeBmp(spec)});
        spec = bmpOf(32, QSize(23, 11));
        spec.coding = BmpCoding::BitFields;
        spec.masks[0] = 0x3FF00000;
        spec.masks[1] = 0x000FFC00;
        spec.masks[2] = 0x000003FF;
        // Each 10-bit field holds an 8-bit value: Windows shows its top 8 bits, a quarter of it
        // (Qt 6.4 shows black, Qt 6.8 rounds 255 / 1023 times).
        {
            QImage quarter(spec.picture.size(), QImage::Format_RGB32);
            for (int y = 0; y < quarter.height(); ++y)
                for (int x = 0; x < quarter.width(); ++x) {
                    const QRgb c = spec.picture.pixel(x, y);
                    quarter.setPixel(x, y, qRgb(qRed(c) >> 2, qGreen(c) >> 2, qBlue(c) >> 2));
                }
            rows.append({"BMP, 32 bits as 10-bit fields", writeBmp(spec), quarter});
        }
        spec = bmpOf(8, QSize(23, 11));
        spec.headerSize = 124;
        rows.append({"BMP, V5 header, 8 bits", writeBmp(spec)});
        spec = bmpOf(8, QSize(29, 13));
        spec.coding = BmpCoding::Rle8;
        rows.append({"BMP, RLE8", writeBmp(spec)});
        spec = bmpOf(4, QSize(29, 13));
        spec.coding = BmpCoding::Rle4;
        rows.append({"BMP, RLE4", writeBmp(spec)});
    }
    {
        const QSize size(19, 13);
        QImage mask(size, QImage::Format_Indexed8);
        mask.setColorCount(2);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                mask.scanLine(y)[x] = (x + 2 * y) % 5 == 0;
        rows.append({"ICO, a 32-bit BMP with its mask", icoWithBmp(translucent(size), 32, {}, mask)});
        // Windows draws an icon through its AND mask, then its colours: on black the mask
        // keeps black and the colours show as they are, masked or not (Qt's readers make the
        // masked pixels transparent, Qt 6.8 those of 24 bits too).
        rows.append({"ICO, a 24-bit BMP with its mask", icoWithBmp(scene(size), 24, {}, mask), scene(size)});
        rows.append({"ICO, an 8-bit BMP with its mask", icoWithBmp(indexed(size, 256), 8, colours(256), mask),
            inColours(indexed(size, 256), colours(256))});
        rows.append({"ICO, a 4-bit BMP", icoWithBmp(indexed(size, 16), 4, colours(16), QImage())});
        rows.append({"ICO, a 1-bit BMP", icoWithBmp(indexed(size, 2), 1, colours(2), mask),
            inColours(indexed(size, 2), colours(2))});
        rows.append({"ICO, a PNG", icoWithPng(writePng(translucent(QSize(300, 200)), false, true))});
        rows.append({"ICO, an interlaced PNG", icoWithPng(writePng(translucent(QSize(31, 17)), true, true))});
        rows.append({"ICO, an opaque PNG", icoWithPng(writePng(scene(QSize(31, 17)), false, false))});
        rows.append({"ICO written by Qt", saved(translucent(size), "ICO")});
        // Two images: the first in the directory is the one shown.
        const QByteArray bmp = icoWithBmp(indexed(size, 256), 8, colours(256), mask);
        const QByteArray png = writePng(translucent(QSize(40, 30)), false, true);
        QByteArray two("\0\0\1\0\2\0", 6);
        QByteArray entry = bmp.mid(6, 16);
        qToLittleEndian<quint32>(38, entry.data() + 12);
        two += entry;
        entry = icoWithPng(png).mid(6, 16);
        qToLittleEndian<quint32>(quint32(38 + bmp.size() - 22), entry.data() + 12);
        two += entry + bmp.mid(22) + png;
        rows.append({"ICO of two images", two, inColours(indexed(size, 256), colours(256))});
    }
    return rows;
}

// The pixels as they are shown: colours of no alpha are no colour.
QImage shown(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

const QString ArithmeticEnds
    = QStringLiteral("its arithmetic-coded data ends without an end marker, so it may have been cut short");

} // namespace

Q_DECLARE_METATYPE(PictureLimits)

class PictureTest : public QObject {
    Q_OBJECT

private slots:
    // A 320 × 240 picture with a mark in each corner lands corner to corner on the scene area:
    // on 600 × 600 every mark is in its corner, stretched 1.875 across and 2.5 down. When the
    // area is resized after the picture was painted (the window learns its frame only once it is
    // shown), the picture is painted again over the new size.
    void stretchedCornerToCorner_data()
    {
        QTest::addColumn<QSize>("resizedTo");
        QTest::newRow("painted at its size") << QSize();
        QTest::newRow("shrunk when framed") << QSize(509, 486);
        QTest::newRow("grown") << QSize(700, 650);
    }

    void stretchedCornerToCorner()
    {
        QFETCH(QSize, resizedTo);
        GameFolder folder;
        folder.complete();
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(QColor(40, 40, 40));
        const QColor marks[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
        const QRect corners[] = {{0, 0, 32, 24}, {288, 0, 32, 24}, {0, 216, 32, 24}, {288, 216, 32, 24}};
        for (int i = 0; i < 4; ++i)
            for (int y = corners[i].top(); y <= corners[i].bottom(); ++y)
                for (int x = corners[i].left(); x <= corners[i].right(); ++x)
                    picture.setPixelColor(x, y, marks[i]);
        QVERIFY(picture.save(folder.path() + "/img/p.jpg", "JPEG", 100));
        Window window(folder.path());
        window.startUp();
        window.fom->show(); // a hidden box learns of a new size only once shown
        PictureBox* Pic = window.control<PictureBox>("Pic");
        Pic->resize(600, 600);
        RunProbe::picture(window.run()).ShowPicture(QStringLiteral("p"));
        if (resizedTo.isValid())
            Pic->resize(resizedTo);
        const QSize size = resizedTo.isValid() ? resizedTo : QSize(600, 600);
        const QImage& surface = Pic->surface();
        QCOMPARE(surface.size(), size);
        const int right = size.width() - 6, bottom = size.height() - 6;
        const QPoint inside[] = {{5, 5}, {right, 5}, {5, bottom}, {right, bottom}};
        for (int i = 0; i < 4; ++i) {
            const QColor seen = surface.pixelColor(inside[i]);
            QVERIFY2(std::abs(seen.red() - marks[i].red()) < 48 && std::abs(seen.green() - marks[i].green()) < 48
                    && std::abs(seen.blue() - marks[i].blue()) < 48,
                qPrintable(QStringLiteral("corner %1 is %2").arg(i).arg(seen.name())));
        }
        // The marks are a tenth of the picture each way.
        const QPoint mark(size.width() / 10, size.height() / 10);
        QVERIFY(surface.pixelColor(mark * 0.8).red() > 180 && surface.pixelColor(mark * 1.2).red() < 100);
        QCOMPARE(window.run().picture().E().size(), size);
        QVERIFY(Pic->isPixelScale());
    }

    // After a load the scene area is in pixels, the rows stand where the layout put them; a
    // later layout sets the user scale again and leaves the picture alone.
    void scaleAfterLoad()
    {
        GameFolder folder;
        folder.complete();
        Window window(folder.path());
        window.startUp();
        PictureBox* Pic = window.control<PictureBox>("Pic");
        QCOMPARE(Pic->scaleWidth(), double(Pic->width()));
        QCOMPARE(Pic->scaleHeight(), double(Pic->height()));
        const QRect row = window.control("Lbl4")->geometry();
        const QImage before = Pic->surface();
        window.fom->Form_Resize();
        QCOMPARE(Pic->scaleWidth(), 10.0);
        QCOMPARE(Pic->scaleHeight(), 11.0);
        QCOMPARE(window.control("Lbl4")->geometry(), row);
        QCOMPARE(Pic->surface(), before);
        window.run().LoadScene(QStringLiteral("0_"), ModeWait);
        QVERIFY(Pic->isPixelScale());
    }

    // A missing picture leaves a black scene area, and E keeps the picture it held.
    void missingPictureLeavesBlack()
    {
        GameFolder folder;
        folder.complete();
        Window window(folder.path());
        window.startUp();
        PictureBox* Pic = window.control<PictureBox>("Pic");
        const QImage held = window.run().picture().E();
        QVERIFY(!held.isNull());
        QVERIFY_THROWS_EXCEPTION(Failure, RunProbe::picture(window.run()).ShowPicture(QStringLiteral("none")));
        QVERIFY(!window.run().picture().PicPainted());
        QCOMPARE(Pic->surface().pixelColor(10, 10), QColor(Qt::black));
        QCOMPARE(window.run().picture().E(), held);
    }

    // With an empty name nothing is read: the held picture is painted again.
    void emptyNamePaintsHeldPicture()
    {
        GameFolder folder;
        folder.complete();
        folder.picture(QStringLiteral("red"), QSize(40, 30), Qt::red);
        Game game(folder.path());
        game.startUp();
        RunProbe::picture(game.run).ShowPicture(QStringLiteral("red"));
        folder.remove(QStringLiteral("img/red.jpg")); // nothing may be read again
        const int painted = game.view.pictures;
        RunProbe::picture(game.run).ShowPicture(QString());
        QVERIFY(game.view.pictures > painted);
        QVERIFY(game.run.picture().PicPainted());
        QVERIFY(game.run.picture().E().pixelColor(20, 15).red() > 200);
    }

    // Image data that is all there shows, end marker or not, with not a pixel different.
    void completeDataWithoutEndMarker_data()
    {
        QTest::addColumn<int>("scans");
        QTest::newRow("baseline") << int(Scans::Baseline);
        QTest::newRow("progressive") << int(Scans::Progressive);
        QTest::newRow("one scan per component") << int(Scans::OnePerComponent);
        QTest::newRow("baseline with restart markers") << int(Scans::Restarts);
    }
    void completeDataWithoutEndMarker()
    {
        QFETCH(int, scans);
        const QByteArray whole = encodeJpeg(scene(QSize(96, 64)), Scans(scans));
        QVERIFY(whole.endsWith(EndOfImage));
        const QImage expected = load(whole);
        QCOMPARE(expected.size(), QSize(96, 64));
        QCOMPARE(load(whole.chopped(2)), expected);
        QCOMPARE(load(whole.chopped(1)), expected);
        // Padding after the last scan, as some tools leave it: still nothing missing.
        QCOMPARE(load(whole.chopped(2) + QByteArray(20, '\0') + EndOfImage), expected);
    }

    // Image data that ends early or is cut about is refused, naming the file and why, however
    // the file ends.
    void incompleteDataRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QString endsEarly = QStringLiteral("its data ends before the last line of the image");
        const QString scanMissing = QStringLiteral("its data ends before the last scan of the image");
        for (const Scans scans : {Scans::Baseline, Scans::Progressive, Scans::OnePerComponent}) {
            const char* kind = scans == Scans::Baseline ? "baseline"
                : scans == Scans::Progressive           ? "progressive"
                                                        : "one scan per component";
            const QByteArray whole = encodeJpeg(scene(QSize(96, 64)), scans);
            const qsizetype data = lastScanData(whole), end = whole.size() - 2;
            const QByteArray half = whole.left((data + end) / 2);
            QTest::addRow("%s, last scan cut in its middle", kind) << half << endsEarly;
            QTest::addRow("%s, last scan cut in its middle, end marker added", kind) << half + EndOfImage << endsEarly;
            // The middle third of the scan taken out: what follows is read as the rest.
            const qsizetype third = (end - data) / 3;
            QTest::addRow("%s, middle of the last scan cut out", kind)
                << whole.left(data + third) + whole.mid(data + 2 * third) << endsEarly;
            if (scans != Scans::Baseline) {
                const QByteArray before = whole.left(beforeLastScan(whole));
                QTest::addRow("%s, last scan missing", kind) << before << scanMissing;
                QTest::addRow("%s, last scan missing, end marker added", kind) << before + EndOfImage << scanMissing;
            }
        }
        // Arithmetic-coded data goes on with zeros where it ends, and decodes: only the marker
        // after it tells that it was all there.
        for (const Scans scans : {Scans::Baseline, Scans::Progressive}) {
            const char* kind = scans == Scans::Baseline ? "baseline" : "progressive";
            const QByteArray whole = encodeJpeg(scene(QSize(96, 64)), scans, 90, Coding::Arithmetic);
            const qsizetype first = firstScanData(whole), data = lastScanData(whole), end = whole.size() - 2;
            QTest::addRow("arithmetic-coded %s, last scan cut in its middle", kind)
                << whole.left((data + end) / 2) << ArithmeticEnds;
            QTest::addRow("arithmetic-coded %s, first scan cut", kind) << whole.left(first + 40) << ArithmeticEnds;
            QTest::addRow("arithmetic-coded %s, whole but without its end marker", kind)
                << whole.chopped(2) << ArithmeticEnds;
        }
        // A segment that declares more than the file holds, the end marker or not after it: the
        // marker would be read as part of the segment, whose end is then nowhere.
        const QString overrun = QStringLiteral("a segment of it runs past the end of its data");
        const QByteArray baseline = encodeJpeg(scene(QSize(96, 64)), Scans::Baseline);
        const QByteArray comment = baseline.chopped(2) + QByteArray("\xFF\xFE\x00\xB5", 4) + QByteArray(70, 'x');
        QTest::newRow("a comment after the last scan runs past the end") << comment << overrun;
        QTest::newRow("a comment after the last scan runs past the end, end marker after it")
            << comment + EndOfImage << overrun;
        // Its end marker's bytes end the comment; with the file's end marker after them or not,
        // both pairs are end markers, and the comment runs into them.
        const QByteArray swallowing = baseline.chopped(2)
            + QByteArray("\xFF\xFE\x00\x06"
                         "ab"
                         "\xFF\xD9",
                8);
        QTest::newRow("a comment that ends in an end marker's bytes") << swallowing << overrun;
        QTest::newRow("a comment that ends in an end marker's bytes, end marker after it")
            << swallowing + EndOfImage << overrun;
        const QByteArray progressive = encodeJpeg(scene(QSize(96, 64)), Scans::Progressive);
        const QByteArray table = progressive.left(beforeLastScan(progressive) + 12);
        QTest::newRow("progressive, cut in the table before its last scan") << table << overrun;
        QTest::newRow("progressive, cut in the table before its last scan, end marker added")
            << table + EndOfImage << overrun;

        QByteArray corrupt = encodeJpeg(scene(QSize(96, 64)), Scans::Baseline);
        const qsizetype data = lastScanData(corrupt);
        for (qsizetype i = data + 40; i < data + 60; i += 2) // ones, which no Huffman code is
            corrupt.replace(i, 2, QByteArray("\xFF\x00", 2));
        QTest::newRow("baseline, bytes of its scan overwritten") << corrupt << "corrupt data: bad Huffman code";
        QTest::newRow("the header alone") << corrupt.left(data - 10) << "its data ends before the image data begins";
    }
    void incompleteDataRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QCOMPARE(refusal(bytes), QStringLiteral("%1: cannot load the picture (%2)").arg(Name, reason));
    }

    // Whole arithmetic-coded data with its end marker loads, as the same picture Huffman-coded
    // does, pixel for pixel.
    void arithmeticCodedWithEndMarker_data()
    {
        QTest::addColumn<int>("scans");
        QTest::newRow("baseline") << int(Scans::Baseline);
        QTest::newRow("progressive") << int(Scans::Progressive);
        QTest::newRow("one scan per component") << int(Scans::OnePerComponent);
        QTest::newRow("baseline with restart markers") << int(Scans::Restarts);
    }
    void arithmeticCodedWithEndMarker()
    {
        QFETCH(int, scans);
        const QImage picture = scene(QSize(96, 64));
        const QByteArray arithmetic = encodeJpeg(picture, Scans(scans), 90, Coding::Arithmetic);
        QVERIFY(arithmetic.endsWith(EndOfImage));
        const QByteArray huffman = encodeJpeg(picture, Scans(scans));
        QVERIFY(arithmetic != huffman);
        QCOMPARE(load(arithmetic), load(huffman));
    }

    // A file cut at any byte is refused, naming itself, or loads as the whole file does: never
    // the part that came over what the decoder made up for the rest.
    void everyCutRefusedOrWhole_data()
    {
        QTest::addColumn<int>("scans");
        QTest::addColumn<int>("coding");
        QTest::newRow("baseline") << int(Scans::Baseline) << int(Coding::Huffman);
        QTest::newRow("progressive") << int(Scans::Progressive) << int(Coding::Huffman);
        QTest::newRow("arithmetic-coded baseline") << int(Scans::Baseline) << int(Coding::Arithmetic);
        QTest::newRow("arithmetic-coded progressive") << int(Scans::Progressive) << int(Coding::Arithmetic);
        QTest::newRow("arithmetic-coded, restart markers") << int(Scans::Restarts) << int(Coding::Arithmetic);
    }
    void everyCutRefusedOrWhole()
    {
        QFETCH(int, scans);
        QFETCH(int, coding);
        const QByteArray whole = encodeJpeg(scene(QSize(48, 40)), Scans(scans), 90, Coding(coding));
        const QImage expected = load(whole);
        int refused = 0;
        for (qsizetype length = 0; length < whole.size() - 2; ++length) {
            try {
                if (load(whole.left(length)) != expected)
                    QFAIL(qPrintable(QStringLiteral("cut to %1 of %2 bytes, it loads another picture")
                                         .arg(length)
                                         .arg(whole.size())));
            } catch (const Failure& failure) {
                QVERIFY2(failure.message().startsWith(Name + QStringLiteral(": ")), qPrintable(failure.message()));
                ++refused;
            }
        }
        // Only the last bytes of a scan may go without a pixel changing.
        QVERIFY2(refused >= whole.size() - 2 - 8, qPrintable(QStringLiteral("%1 cuts refused").arg(refused)));
    }

    // Given a scene area, a larger picture is decoded at the smallest of the decoder's fast
    // sizes (1/8, 1/4, 1/2 of its own, or whole) not below the area either way, and looks as the
    // whole picture shrunk.
    void scaledToTheArea_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("no area") << QSize(640, 480) << QSize() << QSize(640, 480);
        QTest::newRow("an area not yet laid out") << QSize(640, 480) << QSize(0, 0) << QSize(640, 480);
        QTest::newRow("a quarter, set by the height") << QSize(640, 480) << QSize(100, 100) << QSize(160, 120);
        QTest::newRow("a half, both ways") << QSize(640, 480) << QSize(320, 240) << QSize(320, 240);
        QTest::newRow("just over a half: whole, never 5/8, then by 4 down")
            << QSize(640, 480) << QSize(321, 100) << QSize(640, 120);
        QTest::newRow("three quarters: whole, never 6/8") << QSize(640, 480) << QSize(480, 360) << QSize(640, 480);
        QTest::newRow("just over a quarter: a half, never 3/8, then by 2 down")
            << QSize(640, 480) << QSize(161, 100) << QSize(320, 120);
        QTest::newRow("an eighth, rounded up") << QSize(641, 481) << QSize(81, 61) << QSize(81, 61);
        QTest::newRow("a pixel more than an eighth") << QSize(641, 481) << QSize(82, 61) << QSize(161, 121);
        QTest::newRow("smaller than the area: never enlarged") << QSize(640, 480) << QSize(700, 700) << QSize(640, 480);
        QTest::newRow("wide: whole, then by 80 across") << QSize(8000, 100) << QSize(100, 100) << QSize(100, 100);
        QTest::newRow("tall: a half, then by 50 down") << QSize(64, 8000) << QSize(32, 80) << QSize(32, 80);
    }
    void scaledToTheArea()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, area);
        QFETCH(QSize, decoded);
        for (const Scans scans : {Scans::Baseline, Scans::Progressive}) {
            const QByteArray bytes = encodeJpeg(smooth(size), scans);
            const QImage scaled = load(bytes, area);
            QCOMPARE(scaled.size(), decoded);
            const QImage full = load(bytes).scaled(decoded, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            qint64 difference = 0;
            for (int y = 0; y < decoded.height(); ++y)
                for (int x = 0; x < decoded.width(); ++x) {
                    const QRgb a = scaled.pixel(x, y), b = full.pixel(x, y);
                    difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
                        + std::abs(qBlue(a) - qBlue(b));
                }
            const double mean = double(difference) / (3.0 * decoded.width() * decoded.height());
            QVERIFY2(mean < 4, qPrintable(QStringLiteral("differs by %1 on average").arg(mean)));
        }
    }

    // A picture of the other kinds larger than the area is reduced, each axis by its own whole
    // factor, to less than twice the area that way, and looks as the whole picture shrunk. So the
    // memory it holds follows the area, not the size the file declares.
    void otherKindsScaledToTheArea_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("decoded");
        QTest::addColumn<bool>("looksTheSame"); // compared with the whole picture shrunk
        const QImage picture = smooth(QSize(640, 480));
        const QByteArray bmp = saved(picture, "BMP");
        QTest::newRow("BMP, by 6 across and 4 down") << bmp << QSize(100, 100) << QSize(107, 120) << true;
        QTest::newRow("BMP, by 2 across and 4 down") << bmp << QSize(320, 100) << QSize(320, 120) << true;
        QTest::newRow("BMP, the area's own proportions") << bmp << QSize(64, 48) << QSize(64, 48) << true;
        QTest::newRow("BMP, no area") << bmp << QSize() << QSize(640, 480) << true;
        QTest::newRow("BMP, narrower than the area: as it is across")
            << bmp << QSize(700, 100) << QSize(640, 120) << true;
        QTest::newRow("ICO holding a PNG larger than its directory says")
            << icoHolding(saved(picture, "PNG")) << QSize(100, 100) << QSize(107, 120) << true;
        QTest::newRow("GIF on a screen of 4000 x 3000")
            << gifScreen(QSize(4000, 3000)) << QSize(100, 100) << QSize(100, 100) << false;
    }
    void otherKindsScaledToTheArea()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, area);
        QFETCH(QSize, decoded);
        QFETCH(bool, looksTheSame);
        const QImage scaled = load(bytes, area);
        QCOMPARE(scaled.size(), decoded);
        if (!looksTheSame)
            return;
        const QImage full = load(bytes).scaled(decoded, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        qint64 difference = 0;
        for (int y = 0; y < decoded.height(); ++y)
            for (int x = 0; x < decoded.width(); ++x) {
                const QRgb a = scaled.pixel(x, y), b = full.pixel(x, y);
                difference
                    += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            }
        const double mean = double(difference) / (3.0 * decoded.width() * decoded.height());
        QVERIFY2(mean < 4, qPrintable(QStringLiteral("differs by %1 on average").arg(mean)));
    }

    // Our readers of the other kinds show each picture as Qt's readers do, pixel for pixel,
    // except where Windows shows such a file otherwise (colour fields, icons' masks): there as
    // Windows does, whichever Qt is installed.
    void otherKindsAsQtShowsThem_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QImage>("windows");
        for (const OtherFixture& fixture : otherFixtures())
            QTest::newRow(fixture.name) << fixture.bytes << fixture.windows;
    }
    void otherKindsAsQtShowsThem()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QImage, windows);
        const QImage qt = asQtReadsIt(bytes);
        QVERIFY(!qt.isNull());
        const QImage ours = load(bytes);
        QCOMPARE(ours.size(), qt.size());
        const QImage a = shown(ours), b = shown(windows.isNull() ? qt : windows);
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("at %1, %2: %3, %4 shows %5")
                                         .arg(x)
                                         .arg(y)
                                         .arg(a.pixel(x, y), 8, 16)
                                         .arg(windows.isNull() ? QStringLiteral("Qt") : QStringLiteral("Windows"))
                                         .arg(b.pixel(x, y), 8, 16)));
    }

    // Reduced for an area, each pixel is the average of its k x k block of the whole picture:
    // a checkerboard of single pixels is grey, where a sample of one pixel in k would be black
    // or white.
    void otherKindsAveragedByBlocks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<int>("factor");
        GifSpec gif;
        gif.screen = QSize(60, 40);
        gif.frame = QRect(0, 0, 60, 40);
        gif.global = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(200, 30, 90), qRgb(10, 250, 40)};
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                gif.indices.push_back(uchar(y < 20 ? (x + y) % 2 : (x / 3 + y) % 4));
        QTest::newRow("GIF, by 2") << writeGif(gif) << QSize(30, 20) << 2;
        gif.interlaced = true;
        QTest::newRow("GIF, interlaced, by 3") << writeGif(gif) << QSize(20, 13) << 3;
        gif.transparent = 1;
        QTest::newRow("GIF, interlaced and transparent, by 2") << writeGif(gif) << QSize(30, 20) << 2;
        BmpSpec bmp = bmpOf(8, QSize(60, 40));
        bmp.picture = indexed(QSize(60, 40), 2);
        bmp.palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
        QTest::newRow("BMP, bottom-up, by 4") << writeBmp(bmp) << QSize(15, 10) << 4;
        bmp.topDown = true;
        QTest::newRow("BMP, top-down, by 2") << writeBmp(bmp) << QSize(30, 20) << 2;
        bmp.topDown = false;
        bmp.coding = BmpCoding::Rle8;
        QTest::newRow("BMP, RLE8, by 2") << writeBmp(bmp) << QSize(30, 20) << 2;
        BmpSpec alpha = bmpOf(32, QSize(60, 40));
        alpha.picture = translucent(QSize(60, 40));
        alpha.coding = BmpCoding::BitFields;
        alpha.masks[0] = 0x00FF0000;
        alpha.masks[1] = 0x0000FF00;
        alpha.masks[2] = 0x000000FF;
        alpha.masks[3] = 0xFF000000;
        QTest::newRow("BMP with alpha, by 2") << writeBmp(alpha) << QSize(30, 20) << 2;
        QTest::newRow("ICO, a PNG, by 4")
            << icoWithPng(writePng(translucent(QSize(120, 80)), false, true)) << QSize(30, 20) << 4;
        QTest::newRow("ICO, an interlaced PNG, by 4")
            << icoWithPng(writePng(translucent(QSize(120, 80)), true, true)) << QSize(30, 20) << 4;
        QImage mask(QSize(60, 40), QImage::Format_Indexed8);
        mask.setColorCount(2);
        mask.fill(0);
        mask.scanLine(3)[7] = 1;
        QTest::newRow("ICO, a BMP with its mask, by 2")
            << icoWithBmp(indexed(QSize(60, 40), 256), 8, colours(256), mask) << QSize(30, 20) << 2;
    }
    void otherKindsAveragedByBlocks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, area);
        QFETCH(int, factor);
        const QImage whole = shown(load(bytes));
        const QImage reduced = shown(load(bytes, area));
        QCOMPARE(reduced.size(), QSize((whole.width() + factor - 1) / factor, (whole.height() + factor - 1) / factor));
        for (int by = 0; by < reduced.height(); ++by)
            for (int bx = 0; bx < reduced.width(); ++bx) {
                int sums[4] = {}, n = 0;
                for (int y = by * factor; y < std::min(whole.height(), (by + 1) * factor); ++y)
                    for (int x = bx * factor; x < std::min(whole.width(), (bx + 1) * factor); ++x, ++n) {
                        const QRgb p = whole.pixel(x, y);
                        sums[0] += qRed(p);
                        sums[1] += qGreen(p);
                        sums[2] += qBlue(p);
                        sums[3] += qAlpha(p);
                    }
                const QRgb expected
                    = qRgba((sums[0] + n / 2) / n, (sums[1] + n / 2) / n, (sums[2] + n / 2) / n, (sums[3] + n / 2) / n);
                if (reduced.pixel(bx, by) != expected)
                    QFAIL(qPrintable(QStringLiteral("block %1, %2: %3, its average %4")
                                         .arg(bx)
                                         .arg(by)
                                         .arg(reduced.pixel(bx, by), 8, 16)
                                         .arg(expected, 8, 16)));
            }
    }

    // Blocks at the right and bottom edges average the pixels they have; rows a picture never
    // gives are its fill, whatever order the rows come in.
    void boxFilterEdgesAndFill_data()
    {
        QTest::addColumn<int>("order");
        QTest::newRow("top-down") << int(decoding::Order::TopDown);
        QTest::newRow("bottom-up") << int(decoding::Order::BottomUp);
        QTest::newRow("any order") << int(decoding::Order::Any);
    }
    void boxFilterEdgesAndFill()
    {
        QFETCH(int, order);
        const QSize size(7, 5);
        decoding::BoxFilter filter(size, QSize(3, 2), false, decoding::Order(order), qRgb(90, 90, 90));
        QCOMPARE(filter.factors(), QSize(2, 2));
        std::vector<QRgb> row(7);
        for (int x = 0; x < 7; ++x)
            row[size_t(x)] = qRgb(x * 30, 0, 0);
        const std::vector<int> rows = decoding::Order(order) == decoding::Order::BottomUp ? std::vector<int>{4, 3, 0}
            : decoding::Order(order) == decoding::Order::Any                              ? std::vector<int>{3, 0, 4}
                                                                                          : std::vector<int>{0, 3, 4};
        for (const int y : rows)
            filter.row(y, row.data());
        const QImage out = filter.finish();
        QCOMPARE(out.size(), QSize(4, 3));
        // Rows 1 and 2 never came: row 0's first block is (0 + 30 + 0 + 30 + 2 x 90 x 2) / 4 red.
        QCOMPARE(qRed(out.pixel(0, 0)), (0 + 30 + 90 + 90 + 2) / 4);
        QCOMPARE(qRed(out.pixel(3, 1)), (180 + 90 + 1) / 2); // one column: rows 2 (fill) and 3
        QCOMPARE(qRed(out.pixel(3, 2)), 180);                // the corner: a single pixel
        QCOMPARE(qGreen(out.pixel(1, 1)), (0 + 0 + 90 + 90 + 2) / 4);
    }

    // Hostile declared sizes: a picture that declares far more pixels than its data holds is
    // refused by name or loads reduced for the area, and what it takes while it decodes follows
    // the area (the benchmark shows the figures).
    void otherKindsHostileSizes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("outcome");
        QByteArray tiny = gifScreen(QSize(11000, 11000));
        tiny.remove(19, 8); // its graphic control block
        QCOMPARE(tiny.size(), 35);
        QTest::newRow("a 35-byte GIF on a screen of 11000 x 11000") << tiny << "524 x 524";
        QTest::newRow("a BMP declaring 11000 x 11000 with the pixels of 8 x 8")
            << bmpDeclaring(QSize(11000, 11000))
            << Name + ": cannot load the picture (its data ends before the last line of the image)";
        QTest::newRow("an ICO holding a PNG of 8000 x 8000") << icoWithPng(blankPng(QSize(8000, 8000))) << "534 x 534";
        // Of extreme proportions, each axis is reduced by its own factor.
        QTest::newRow("a 41-byte GIF of 65535 x 2048 with a frame of 1 x 1")
            << gifOfOneColour(QSize(65535, 2048), QRect(0, 0, 1, 1), false) << "517 x 512";
        QTest::newRow("an interlaced GIF of 8000 x 600")
            << gifOfOneColour(QSize(8000, 600), QRect(0, 0, 8000, 600), true) << "534 x 600";
        QTest::newRow("an RLE8 BMP of 140000 x 100 in 262 bytes") << emptyRle8Bmp(QSize(140000, 100)) << "513 x 100";
        QTest::newRow("an ICO holding a PNG of 65535 x 64") << icoWithPng(blankPng(QSize(65535, 64))) << "517 x 64";
        // Each pixel of a GIF's frame is decoded, on its screen or off it.
        QTest::newRow("a GIF whose frame of 65535 x 65535 is larger than its screen of 1 x 65535")
            << gifOfOneColour(QSize(1, 65535), QRect(0, 0, 65535, 65535), false).left(4096)
            << Name + ": the picture is too large to load (65535 x 65535 pixels)";
        QTest::newRow("a GIF whose frame of 4000 x 200 is larger than its screen of 1 x 4000")
            << gifOfOneColour(QSize(1, 4000), QRect(0, 0, 4000, 200), false) << "1 x 572";
    }
    void otherKindsHostileSizes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, outcome);
        QString seen;
        try {
            const QImage picture = load(bytes, QSize(512, 512));
            seen = QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height());
        } catch (const Failure& failure) {
            seen = failure.message();
        }
        QCOMPARE(seen, outcome);
    }

    // A file of another kind cut at any byte is refused, naming itself, or loads as the whole
    // file does.
    void otherKindsEveryCut_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        for (const OtherFixture& fixture : otherFixtures())
            if (fixture.bytes.size() < 4000)
                QTest::newRow(fixture.name) << fixture.bytes;
    }
    void otherKindsEveryCut()
    {
        QFETCH(QByteArray, bytes);
        const QImage whole = load(bytes);
        for (qsizetype length = 0; length < bytes.size(); ++length) {
            try {
                if (load(bytes.left(length)) != whole)
                    QFAIL(qPrintable(QStringLiteral("cut to %1 of %2 bytes, it loads another picture")
                                         .arg(length)
                                         .arg(bytes.size())));
            } catch (const Failure& failure) {
                QVERIFY2(failure.message().startsWith(Name + QStringLiteral(": ")), qPrintable(failure.message()));
            }
        }
    }

    // A picture of another kind over the limit is refused by the size it declares, before it is
    // decoded, for any area; an ICO's PNG by the size its own header gives.
    void otherKindsOverTheLimit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("declared");
        const QSize over(12000, 12000); // 549 MiB at 4 bytes a pixel
        QTest::newRow("GIF") << gifScreen(over) << over;
        QTest::newRow("BMP") << bmpDeclaring(over) << over;
        QTest::newRow("ICO holding a PNG") << icoHolding(pngHeader(over)) << over;
        QTest::newRow("ICO holding a BMP") << icoHolding(iconBmpDeclaring(over)) << over;
        const QSize most(INT_MAX, INT_MAX); // its bytes alone are more than 64 bits can count
        QTest::newRow("ICO holding a PNG as large as a PNG can say") << icoHolding(pngHeader(most)) << most;
    }
    void otherKindsOverTheLimit()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, declared);
        for (const QSize area : {QSize(), QSize(100, 100)}) {
            QString seen;
            try {
                load(bytes, area);
            } catch (const Failure& failure) {
                seen = failure.message();
            }
            QCOMPARE(seen,
                Name
                    + QStringLiteral(": the picture is too large to load (%1 x %2 pixels)")
                          .arg(declared.width())
                          .arg(declared.height()));
        }
    }

    // What the loader accepts is bounded, and each bound is a failure naming the file: a file
    // too large is refused before a byte of it is read.
    void limits_data()
    {
        QTest::addColumn<int>("scans");
        QTest::addColumn<qint64>("fileSize");
        QTest::addColumn<PictureLimits>("limits");
        QTest::addColumn<QString>("message");
        const PictureLimits game = GamePictureLimits;
        QTest::newRow("a file a byte over the game's limit")
            << int(Scans::Baseline) << game.fileBytes + 1 << game
            << "the picture is too large to load (a file of 513 MiB; the game loads pictures of up to 512 MiB)";
        PictureLimits fewPixels = game;
        fewPixels.pictureBytes = 96 * 640 * 4 - 1;
        QTest::newRow("a picture a byte over its limit")
            << int(Scans::Baseline) << qint64(0) << fewPixels << "the picture is too large to load (96 x 640 pixels)";
        PictureLimits littleMemory = game;
        littleMemory.decoderBytes = 1024;
        QTest::newRow("a progressive picture's coefficients over the decoder's memory")
            << int(Scans::Progressive) << qint64(0) << littleMemory
            << "the picture is too large to load (96 x 640 pixels in several scans, whose decoding holds 1 MiB, more "
               "than the game gives it)";
        QTest::newRow("a baseline picture needs little memory")
            << int(Scans::Baseline) << qint64(0) << littleMemory << "loaded";
    }
    void limits()
    {
        QFETCH(int, scans);
        QFETCH(qint64, fileSize);
        QFETCH(PictureLimits, limits);
        QFETCH(QString, message);
        // Tall enough that a progressive picture's coefficients do not fit in the least memory.
        const Bytes file(encodeJpeg(scene(QSize(96, 640)), Scans(scans)));
        if (fileSize > 0)
            QCOMPARE(::ftruncate(file.fd, fileSize), 0); // sparse: nothing is written
        QString seen = QStringLiteral("loaded");
        try {
            loadPicture(file.fd, Name, QSize(), limits);
        } catch (const Failure& failure) {
            seen = failure.message();
        }
        QCOMPARE(seen, message == QLatin1String("loaded") ? message : Name + QStringLiteral(": ") + message);
        if (fileSize > 0)
            QCOMPARE(::lseek(file.fd, 0, SEEK_CUR), off_t(0));
    }

    // A JPEG of more scans than encoders write is refused by name at the scan that passes the
    // bound, before its data is decoded: each scan costs a pass over its blocks, so that a
    // small file of many would decode for seconds. The bounds are the limits'.
    void tooManyScans_data()
    {
        QTest::addColumn<PictureLimits>("limits");
        QTest::addColumn<QString>("message");
        PictureLimits game = GamePictureLimits;
        QTest::newRow("the game's: too many passes over the picture")
            << game
            << "cannot load the picture (its first 33 scans go over the picture more than 32 times, where "
               "encoders go over it a few times)";
        PictureLimits manyPasses = game;
        manyPasses.jpegPasses = 1000;
        QTest::newRow("too many scans")
            << manyPasses << "cannot load the picture (more than 300 scans, more than any encoder writes)";
        PictureLimits any = manyPasses;
        any.jpegScans = 1000;
        QTest::newRow("within both bounds, its 640 scans decode") << any << "loaded";
    }
    void tooManyScans()
    {
        QFETCH(PictureLimits, limits);
        QFETCH(QString, message);
        QCOMPARE(refusal(manyScansJpeg(QSize(64, 48)), limits),
            message == QLatin1String("loaded") ? message : Name + QStringLiteral(": ") + message);
    }

    // A load told to stop gives up between rows or scans, whatever the kind, and says so by
    // what it throws; one never told loads.
    void stopped_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a baseline JPEG") << encodeJpeg(scene(QSize(64, 48)), Scans::Baseline);
        QTest::newRow("a progressive JPEG") << encodeJpeg(scene(QSize(64, 48)), Scans::Progressive);
        for (const OtherFixture& fixture : otherFixtures())
            QTest::newRow(fixture.name) << fixture.bytes;
    }
    void stopped()
    {
        QFETCH(QByteArray, bytes);
        std::atomic_bool stop = false;
        PictureLimits limits = GamePictureLimits;
        limits.stop = &stop;
        QVERIFY(!load(bytes, QSize(), limits).isNull());
        stop = true;
        for (const QSize area : {QSize(), QSize(8, 8)}) {
            bool thrown = false;
            try {
                load(bytes, area, limits);
            } catch (const PictureStopped&) {
                thrown = true;
            }
            QVERIFY(thrown);
        }
    }

    // Only a regular file is read: a pipe, which a read could wait on for ever, is refused.
    void onlyRegularFiles()
    {
        int ends[2];
        QCOMPARE(::pipe(ends), 0);
        QString seen;
        try {
            loadPicture(ends[0], Name);
        } catch (const Failure& failure) {
            seen = failure.message();
        }
        ::close(ends[0]);
        ::close(ends[1]);
        QCOMPARE(seen, Name + QStringLiteral(": cannot load the picture (not a regular file)"));
    }

    // Every kind of picture the game reads loads in its colours: JPEGs in each colour space
    // through libjpeg, the other kinds through our own readers. Each is read from where the file
    // stands, and the file is left open.
    void kinds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("colour");
        auto saved = [](QImage::Format format, QColor colour, const char* kind) {
            QImage image(20, 10, format);
            image.fill(colour);
            return ::saved(image, kind);
        };
        const QColor red(Qt::red), grey(200, 200, 200);
        QTest::newRow("colour JPEG") << saved(QImage::Format_RGB32, QColor(40, 90, 200), "JPEG") << QSize(20, 10)
                                     << QColor(40, 90, 200);
        QTest::newRow("grey JPEG") << saved(QImage::Format_Grayscale8, grey, "JPEG") << QSize(20, 10) << grey;
        QTest::newRow("CMYK JPEG") << cmykJpeg(QSize(20, 10), {255, 0, 0, 255}) << QSize(20, 10) << red;
        QTest::newRow("BMP") << saved(QImage::Format_RGB32, red, "BMP") << QSize(20, 10) << red;
        QTest::newRow("ICO") << saved(QImage::Format_RGB32, red, "ICO") << QSize(20, 10) << red;
        // A red 2 x 1 GIF.
        QTest::newRow("GIF") << QByteArray::fromBase64(RedGif) << QSize(2, 1) << red;
    }
    void kinds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QFETCH(QColor, colour);
        const Bytes file("not the picture" + bytes);
        QCOMPARE(::lseek(file.fd, 15, SEEK_SET), off_t(15));
        const QImage picture = loadPicture(file.fd, Name);
        QCOMPARE(picture.size(), size);
        const QColor seen = picture.pixelColor(size.width() / 2, size.height() / 2);
        QVERIFY2(std::abs(seen.red() - colour.red()) <= 3 && std::abs(seen.green() - colour.green()) <= 3
                && std::abs(seen.blue() - colour.blue()) <= 3,
            qPrintable(seen.name()));
        QVERIFY(::fcntl(file.fd, F_GETFD) != -1);
    }

    // A picture the game cannot read is a failure that names it and what is wrong.
    void notAPicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray() << "img/bad.jpg: cannot load the picture (the file is empty)";
        QTest::newRow("text") << QByteArray("hello") << "img/bad.jpg: cannot load the picture (";
        QTest::newRow("PNG") << QByteArray::fromBase64(
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==")
                             << "img/bad.jpg: not a picture of a kind the game reads (png)";
    }
    void notAPicture()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        GameFolder folder;
        folder.complete();
        QFile file(folder.path() + "/img/bad.jpg");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        Game game(folder.path());
        game.startUp();
        try {
            RunProbe::picture(game.run).ShowPicture(QStringLiteral("bad"));
            QFAIL("loaded");
        } catch (const Failure& failure) {
            QVERIFY2(failure.message().startsWith(message), qPrintable(failure.message()));
        }
    }
};

QTEST_MAIN(PictureTest)
#include "test_picture.moc"
