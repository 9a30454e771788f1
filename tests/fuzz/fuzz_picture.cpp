// Fuzzes the picture loader: any bytes, as an open file, loaded for a small scene area. JPEGs go
// through libjpeg and our handling of where their data ends; GIF, BMP and ICO through our own
// readers, reduced to the area's scale as they decode.
//
// Pictures are held to a few megapixels here, so that each run stays fast and small; the
// loader's handling of its limits is the same at any size.
//
// Besides crashes, leaks and hangs, every input checks that
//   - a refusal names the file;
//   - a picture that loads is no larger than the limit, and on each axis no smaller than the
//     area unless it is smaller itself;
//   - a file that loads and ends with an end-of-image marker loads the same without it: only
//     the image data decides, never the marker. The one thing the marker may decide is that
//     arithmetic-coded data is whole, which such data cannot tell by itself: without the
//     marker, that picture may be refused, for that reason and no other.
#include "base/Failure.h"
#include "presentation/picture.h"

#include <QImage>
#include <QString>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace olvenna;

namespace {

const PictureLimits Limits{16ll << 20, 1ll << 20, 32ll << 20};
const QSize Area(64, 48);
const QString Name = QStringLiteral("img/fuzz.jpg");

int file()
{
    static const int fd = memfd_create("fuzz-picture", MFD_CLOEXEC);
    return fd;
}

void fail(const char* what, const QString& detail = QString())
{
    std::fprintf(stderr, "fuzz_picture: %s %s\n", what, qPrintable(detail));
    std::abort();
}

const QString ArithmeticEnds = Name
    + QStringLiteral(": cannot load the picture (its arithmetic-coded data ends without an end marker, so it may have "
                     "been cut short)");

// The picture, or a null image when refused, with the reason in `refusal`.
QImage load(const uint8_t* data, size_t size, QString* refusal = nullptr)
{
    const int fd = file();
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != ssize_t(size)
        || ::lseek(fd, 0, SEEK_SET) != 0)
        fail("cannot write the file in memory");
    try {
        return loadPicture(fd, Name, Area, Limits);
    } catch (const Failure& failure) {
        if (!failure.message().startsWith(Name + QStringLiteral(": ")))
            fail("a refusal that does not name the file:", failure.message());
        if (refusal)
            *refusal = failure.message();
        return QImage();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QImage picture = load(data, size);
    if (picture.isNull())
        return 0;
    if (qint64(picture.width()) * picture.height() * 4 > Limits.pictureBytes)
        fail("a picture over the limit");
    const bool jpeg = size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
    if (picture.width() < Area.width() || picture.height() < Area.height()) {
        // Smaller than the area one way: it must have been decoded whole that way.
        const QImage whole = [&] {
            const int fd = file();
            ::lseek(fd, 0, SEEK_SET);
            try {
                return loadPicture(fd, Name, QSize(), Limits);
            } catch (const Failure&) {
                return QImage();
            }
        }();
        if ((picture.width() < Area.width() && whole.width() != picture.width())
            || (picture.height() < Area.height() && whole.height() != picture.height()))
            fail("a picture shrunk below the area");
    }
    if (jpeg && size >= 4 && data[size - 2] == 0xFF && data[size - 1] == 0xD9) {
        QString refusal;
        const QImage cut = load(data, size - 2, &refusal);
        if (cut != picture && !(cut.isNull() && refusal == ArithmeticEnds))
            fail("the end-of-image marker changed the picture:", refusal);
    }
    return 0;
}
