#include "picture.h"

#include "game/Failure.h"
#include "game/GameDir.h"
#include "game/memory.h"

#include <QBuffer>
#include <QImageReader>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A picture is held whole while its scene lasts. Up to this size in memory it loads (8000 x
// 6000 takes 183 MB); a larger one fails, naming itself, before it is decoded.
constexpr int PictureLimitMB = 512;
// No picture the loader accepts comes in a larger file: its pixels would not fit the limit.
constexpr qint64 FileLimitBytes = qint64(PictureLimitMB) * 1024 * 1024;

// The kinds of picture a game folder's "img" may hold.
bool isPictureFormat(const QByteArray& format)
{
    return format == "jpeg" || format == "gif" || format == "bmp" || format == "ico";
}

// Whether JPEG data runs on to its end-of-image marker. The decoder paints a picture cut
// short grey from where its data stops and only warns, so the loader has to look itself.
bool reachesEndOfImage(const QByteArray& data)
{
    const auto* b = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype n = data.size();
    auto nextFF = [&](qsizetype from) {
        const void* ff = from < n ? std::memchr(b + from, 0xFF, size_t(n - from)) : nullptr;
        return ff ? static_cast<const uchar*>(ff) - b : n;
    };
    if (n < 2 || b[0] != 0xFF || b[1] != 0xD8)
        return false;
    qsizetype pos = 2;
    for (;;) {
        pos = nextFF(pos);
        while (pos < n && b[pos] == 0xFF) // fill bytes before a marker
            ++pos;
        if (pos >= n)
            return false;
        const uchar marker = b[pos++];
        if (marker == 0xD9)
            return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a segment
        if (pos + 2 > n)
            return false;
        const qsizetype length = (qsizetype(b[pos]) << 8) | b[pos + 1];
        if (length < 2)
            return false;
        pos += length; // past thumbnails too, whose own end markers do not count
        if (marker != 0xDA)
            continue;
        // After a start of scan: coded data, where FF 00 and the restart markers belong to the
        // data and any other FF begins the next marker.
        for (;;) {
            pos = nextFF(pos);
            if (pos + 1 >= n)
                return false;
            const uchar next = b[pos + 1];
            if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7))
                break;
            pos += 2;
        }
    }
}

} // namespace

QImage loadPicture(int fd, const QString& path, QSize)
{
    auto fault = [&path](const QString& why) {
        return Failure(QStringLiteral("%1: cannot load the picture (%2)").arg(path, why));
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw fault(systemReason(errno));
    if (info.st_size > FileLimitBytes)
        throw fault(QStringLiteral("the file is too large: %1 MiB, over the %2 MiB of the largest picture it loads")
                        .arg(info.st_size / (1024 * 1024))
                        .arg(PictureLimitMB));
    QBuffer bytes;
    {
        claimFileMemory(info.st_size);
        QByteArray data(qsizetype(info.st_size), Qt::Uninitialized);
        qsizetype got = 0;
        while (got < data.size()) {
            const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw fault(systemReason(errno));
            if (n == 0)
                break;
            got += n;
        }
        data.truncate(got); // a file that shrank since; one that grew is read to its old size
        bytes.setData(data);
    }
    bytes.open(QIODevice::ReadOnly);
    QImageReader reader(&bytes);
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(PictureLimitMB);
    if (!reader.canRead())
        throw fault(reader.errorString());
    const QByteArray format = reader.format();
    if (!isPictureFormat(format))
        throw Failure(QStringLiteral("%1: not a picture of a kind the game reads (%2)")
                          .arg(path, QString::fromLatin1(format)));
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > qint64(PictureLimitMB) * 1024 * 1024)
        throw Failure(QStringLiteral("%1: the picture is too large to load (%2 x %3 pixels)")
                          .arg(path)
                          .arg(size.width())
                          .arg(size.height()));
    if (format == "jpeg" && !reachesEndOfImage(bytes.data()))
        throw fault(QStringLiteral("cut short: its data ends before the end of the image"));
    QImage picture = reader.read();
    if (picture.isNull())
        throw fault(reader.errorString());
    return picture;
}
