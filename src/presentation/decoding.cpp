/*
 * Tells a picture's kind from its first bytes and holds the size check and refusals the format
 * readers share.
 */
#include "decoding.h"

#include <cstring>

namespace olvenna::decoding {

std::optional<Kind> kindOf(const uchar* head, qsizetype size)
{
    if (size >= 2 && head[0] == 0xFF && head[1] == 0xD8)
        return Kind::Jpeg;
    if (size >= 6 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0))
        return Kind::Gif;
    if (size >= 2 && head[0] == 'B' && head[1] == 'M')
        return Kind::Bmp;
    if (looksLikeIco(head, size))
        return Kind::Ico;
    return std::nullopt;
}

// Counts 4 bytes a pixel: with pictureBytes 4000 and height 10, width 100 passes and 101 is
// refused. A zero or negative side passes, so callers that need pixels must test for that
// themselves.
void checkDeclared(const QString& name, qint64 width, qint64 height, const PictureLimits& limits)
{
    // Divided, not multiplied: a PNG's header may say nearly 2^32 either way.
    if (width > 0 && height > 0 && width > limits.pictureBytes / 4 / height)
        throw tooLarge(name, QCoreApplication::translate("Picture", "%1 x %2 pixels").arg(width).arg(height));
}

// For pixel data that runs short; the BMP and GIF readers report a short header separately.
void cut(const QString& name)
{
    throw loadFailure(name, QCoreApplication::translate("Picture", "its data ends before the last line of the image"));
}

void corrupt(const QString& name, const QString& what)
{
    throw loadFailure(name, QCoreApplication::translate("Picture", "corrupt data: %1").arg(what));
}

} // namespace olvenna::decoding
