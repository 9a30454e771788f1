#include "picture.h"

#include "game/Failure.h"

#include <QImageReader>

namespace {

// The kinds of picture a game folder's "img" may hold.
bool isPictureFormat(const QByteArray& format)
{
    return format == "jpeg" || format == "gif" || format == "bmp" || format == "ico";
}

} // namespace

QImage loadPicture(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        throw Failure(QStringLiteral("%1: cannot load the picture (%2)").arg(path, reader.errorString()));
    if (!isPictureFormat(reader.format()))
        throw Failure(QStringLiteral("%1: not a picture of a kind the game reads (%2)")
                          .arg(path, QString::fromLatin1(reader.format())));
    QImage picture = reader.read();
    if (picture.isNull())
        throw Failure(QStringLiteral("%1: cannot load the picture (%2)").arg(path, reader.errorString()));
    return picture;
}
