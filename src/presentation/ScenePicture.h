#pragma once
// The scene picture: the one held picture `E`, stretched over the whole scene area beneath
// the text rows and gauges.
#include "base/FileMemory.h"
#include "base/GameDir.h"
#include "base/View.h"

#include <QImage>
#include <QString>

namespace olvenna {

class ScenePicture {
public:
    ScenePicture(View& view, const GameDir& folder, FileMemory memory);

    // ---- what the view reads
    // The picture loaded last, decoded no larger than the scene area needs.
    const QImage& E() const { return E_; }
    // Whether the scene area shows E, stretched over it, or black.
    bool PicPainted() const { return PicPainted_; }
    bool PicVisible() const { return PicVisible_; }

    // Clears the scene area and paints the picture of scene `name` over it; an empty name
    // paints the held picture again.
    void ShowPicture(const QString& name);

private:
    View& view_;
    const GameDir& folder_;
    FileMemory memory_;
    QImage E_;
    bool PicPainted_ = false;
    bool PicVisible_ = false;
};

} // namespace olvenna
