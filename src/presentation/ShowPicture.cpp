// The scene picture, stretched over the whole scene area beneath the text rows and gauges.
#include "game/Run.h"
#include "presentation/picture.h"

void Run::ShowPicture(const QString& name)
{
    PicPainted = false; // Cls: black until painted again
    view_.pictureChanged();
    if (!name.isEmpty())
        E = loadPicture(resolveLetterCase(imgDir + name + QStringLiteral(".jpg")));
    // The whole held picture over the whole scene area, each axis scaled on its own.
    PicPainted = true;
    PicVisible = true;
    view_.pictureChanged();
}
