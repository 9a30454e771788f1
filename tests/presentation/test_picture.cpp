// The scene picture: stretched over the whole scene area, kept until the next scene; and the
// loader that reads it: JPEGs complete or not, decoded to the scene area's size, bounded.
#include "support/GameFolder.h"
#include "support/jpegs.h"

#include "presentation/picture.h"

#include <QBuffer>
#include <QtTest>

#include <sys/mman.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

using namespace olvenna;

namespace {

// A CMYK JPEG of one colour, with the Adobe marker that says its values are inverted.
QByteArray cmykJpeg(QSize size, const uchar (&cmyk)[4])
{
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long bytes = 0;
    jpeg_mem_dest(&c, &out, &bytes);
    c.image_width = JDIMENSION(size.width());
    c.image_height = JDIMENSION(size.height());
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<uchar> line;
    for (int x = 0; x < size.width(); ++x)
        line.insert(line.end(), std::begin(cmyk), std::end(cmyk));
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    const QByteArray result(reinterpret_cast<const char*>(out), qsizetype(bytes));
    jpeg_destroy_compress(&c);
    std::free(out);
    return result;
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
        window.run().picture().ShowPicture(QStringLiteral("p"));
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
        QCOMPARE(window.run().picture().E().size(), QSize(320, 240));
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
        QVERIFY_THROWS_EXCEPTION(Failure, window.run().picture().ShowPicture(QStringLiteral("none")));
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
        game.run.picture().ShowPicture(QStringLiteral("red"));
        folder.remove(QStringLiteral("img/red.jpg")); // nothing may be read again
        const int painted = game.view.pictures;
        game.run.picture().ShowPicture(QString());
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
        QTest::newRow("just over a half: whole, never 5/8") << QSize(640, 480) << QSize(321, 100) << QSize(640, 480);
        QTest::newRow("three quarters: whole, never 6/8") << QSize(640, 480) << QSize(480, 360) << QSize(640, 480);
        QTest::newRow("just over a quarter: a half, never 3/8")
            << QSize(640, 480) << QSize(161, 100) << QSize(320, 240);
        QTest::newRow("an eighth, rounded up") << QSize(641, 481) << QSize(81, 61) << QSize(81, 61);
        QTest::newRow("a pixel more than an eighth") << QSize(641, 481) << QSize(82, 61) << QSize(161, 121);
        QTest::newRow("smaller than the area: never enlarged") << QSize(640, 480) << QSize(700, 700) << QSize(640, 480);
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

    // The other kinds are decoded whole by Qt's readers; a picture larger than the area is kept
    // at the smallest size of its proportions that covers the area, and looks as the whole
    // picture shrunk. So the memory it holds follows the area, not the size the file declares.
    void otherKindsScaledToTheArea_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("decoded");
        QTest::addColumn<bool>("looksTheSame"); // compared with the whole picture shrunk
        const QImage picture = smooth(QSize(640, 480));
        const QByteArray bmp = saved(picture, "BMP");
        QTest::newRow("BMP, set by the height") << bmp << QSize(100, 100) << QSize(134, 100) << true;
        QTest::newRow("BMP, set by the width") << bmp << QSize(320, 100) << QSize(320, 240) << true;
        QTest::newRow("BMP, the area's own proportions") << bmp << QSize(64, 48) << QSize(64, 48) << true;
        QTest::newRow("BMP, no area") << bmp << QSize() << QSize(640, 480) << true;
        QTest::newRow("BMP, narrower than the area: as it is") << bmp << QSize(700, 100) << QSize(640, 480) << true;
        QTest::newRow("ICO holding a PNG larger than its directory says")
            << icoHolding(saved(picture, "PNG")) << QSize(100, 100) << QSize(134, 100) << true;
        QTest::newRow("GIF on a screen of 4000 x 3000")
            << gifScreen(QSize(4000, 3000)) << QSize(100, 100) << QSize(134, 100) << false;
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
        QTest::newRow("the decoder out of memory") << int(Scans::Progressive) << qint64(0) << littleMemory
                                                   << "cannot load the picture (not enough memory to decode it)";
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
    // through libjpeg, the other kinds through Qt. Each is read from where the file stands, and
    // the file is left open.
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
            game.run.picture().ShowPicture(QStringLiteral("bad"));
            QFAIL("loaded");
        } catch (const Failure& failure) {
            QVERIFY2(failure.message().startsWith(message), qPrintable(failure.message()));
        }
    }
};

QTEST_MAIN(PictureTest)
#include "test_picture.moc"
