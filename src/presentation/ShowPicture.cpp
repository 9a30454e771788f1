// The scene picture, stretched over the whole scene area beneath the text rows and gauges.
#include "presentation/picture.h"
#include "screen/Fom.h"

void Fom::ShowPicture(const QString& name)
{
    Pic->Cls();
    if (!name.isEmpty()) {
        const QImage picture = loadPicture(resolveLetterCase(imgDir + name + QStringLiteral(".jpg")));
        E->setPicture(picture, picture.size());
    }
    Pic->setPixelScale();
    E->setPixelScale();
    Pic->PaintPicture(E->picture(), QRectF(0, 0, Pic->scaleWidth(), Pic->scaleHeight()),
                      QRectF(0, 0, E->scaleWidth(), E->scaleHeight()));
    Pic->setVisible(true);
}
