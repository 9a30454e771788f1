#include "presentation/ScenePicture.h"

#include "base/Failure.h"
#include "presentation/picture.h"

#include <QCoreApplication>
#include <new>

namespace olvenna {

ScenePicture::ScenePicture(View& view, const GameDir& folder, FileMemory memory) : view_(view), folder_(folder), memory_(memory)
{
}

void ScenePicture::ShowPicture(const QString& name)
{
    PicPainted_ = false; // Cls: black until painted again
    view_.pictureChanged();
    if (!name.isEmpty()) {
        const GameFile file = folder_.openFile(imgDir + name + QStringLiteral(".jpg"));
        // Decoded no larger than the scene area needs; painted over the whole of it as ever.
        PictureLimits limits = GamePictureLimits;
        limits.memory = memory_;
        try {
            E_ = loadPicture(file.fd(), file.name, view_.sceneArea(), limits);
        } catch (const std::bad_alloc&) {
            throw Failure(QCoreApplication::translate("Picture", "%1: cannot load the picture (not enough memory)")
                              .arg(file.name));
        }
    }
    // The whole held picture over the whole scene area, each axis scaled on its own.
    PicPainted_ = true;
    PicVisible_ = true;
    view_.pictureChanged();
}

} // namespace olvenna
