// The scene picture, stretched over the whole scene area beneath the text rows and gauges.
#include "game/Failure.h"
#include "presentation/picture.h"
#include "screen/Fom.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The picture file, opened without waiting on anything that is not a regular file.
class PictureFile {
public:
    explicit PictureFile(const QString& path) : fd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
    {
        if (fd_ < 0)
            throw Failure(QStringLiteral("%1: cannot load the picture (%2)")
                              .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    ~PictureFile() { ::close(fd_); }
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

} // namespace

void Fom::ShowPicture(const QString& name)
{
    Pic->Cls();
    if (!name.isEmpty()) {
        const GameFile file = seams_.programDir->openFile(imgDir + name + QStringLiteral(".jpg"));
        // Decoded no larger than the scene area needs; painted over the whole of it as ever.
        QImage picture;
        try {
            picture = loadPicture(file.fd(), file.name, Pic->size());
        } catch (const std::bad_alloc&) {
            throw Failure(QStringLiteral("%1: cannot load the picture (not enough memory)").arg(file.name));
        }
        E->setPicture(picture, picture.size());
    }
    Pic->setPixelScale();
    E->setPixelScale();
    Pic->PaintPicture(E->picture(), QRectF(0, 0, Pic->scaleWidth(), Pic->scaleHeight()),
                      QRectF(0, 0, E->scaleWidth(), E->scaleHeight()));
    Pic->setVisible(true);
}
