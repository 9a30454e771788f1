// The scene picture, stretched over the whole scene area beneath the text rows and gauges.
#include "game/Run.h"
#include "presentation/picture.h"

#include <QCoreApplication>
#include <new>

namespace olvenna {

void Run::ShowPicture(const QString& name)
{
    PicPainted = false; // Cls: black until painted again
    view_.pictureChanged();
    if (!name.isEmpty()) {
        const GameFile file = seams_.folder.openFile(imgDir + name + QStringLiteral(".jpg"));
        // Decoded no larger than the scene area needs; painted over the whole of it as ever.
        try {
            PictureLimits limits = GamePictureLimits;
            limits.memory = seams_.memory;
            E = loadPicture(file.fd(), file.name, view_.sceneArea(), limits);
        } catch (const std::bad_alloc&) {
            throw Failure(QCoreApplication::translate("Picture", "%1: cannot load the picture (not enough memory)")
                              .arg(file.name));
        }
    }
    // The whole held picture over the whole scene area, each axis scaled on its own.
    PicPainted = true;
    PicVisible = true;
    view_.pictureChanged();
}

} // namespace olvenna
