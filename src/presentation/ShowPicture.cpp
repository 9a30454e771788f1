// The scene picture, stretched over the whole scene area beneath the text rows and gauges.
#include "presentation/picture.h"
#include "screen/Fom.h"

void Fom::ShowPicture(const QString& name)
{
    Pic->Cls();
    if (!name.isEmpty()) {
        const GameFile file = seams_.programDir->openFile(imgDir + name + QStringLiteral(".jpg"));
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
