#pragma once
// The scene picture: the one held picture `E`, stretched over the whole scene area beneath
// the text rows and gauges; and the pictures of the scenes that can follow, decoded ahead on a
// worker while the scene plays. Each is held once, as the scene area shows it: decoded no larger
// than the area needs and stretched to its device pixels, so that a picture costs the memory of
// the area, whatever its file's size.
#include "base/FileMemory.h"
#include "base/View.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>

namespace olvenna {

class GameDir;
class Worker;

class ScenePicture {
public:
    // Without a worker nothing is decoded ahead: every picture is decoded as its scene loads.
    ScenePicture(View& view, const GameDir& folder, FileMemory memory, Worker* worker = nullptr);
    ~ScenePicture();
    ScenePicture(const ScenePicture&) = delete;
    ScenePicture& operator=(const ScenePicture&) = delete;

    // ---- what the view reads
    // The picture loaded last, stretched over the scene area it was loaded for, in its device
    // pixels: ready to copy while the area keeps that size.
    const QImage& E() const { return E_; }
    // Whether the scene area shows E, stretched over it, or black.
    bool PicPainted() const { return PicPainted_; }
    bool PicVisible() const { return PicVisible_; }

    // Clears the scene area and paints the picture of scene `name` over it; an empty name
    // paints the held picture again. A picture decoded ahead is taken when its file is the one
    // opened now (same device, inode, size and change time) and it was decoded for the area's
    // size now; otherwise the file is decoded here. Either way the pictures decoded ahead for
    // the scene that ends go.
    void ShowPicture(const QString& name);
    // The scene area's device pixels changed (a new size, or a screen of another scale
    // factor): the held picture is decoded again from its scene's file for them, and nothing
    // else of a load, unless it already fits them. A picture made for the old ones would be
    // blurred or wasted. A file that no longer decodes leaves the held picture stretched to the
    // new pixels as it is: the scene goes on, and its next load reports the file as ever.
    void areaChanged();

    // Decodes the picture of scene `name` for the scene area now, as ShowPicture would, and
    // keeps it for ShowPicture to take; throws what ShowPicture would. The held picture stays.
    void tryPicture(const QString& name);

    // Decodes ahead, on the worker, the pictures of the scenes `names` (the first two) for a
    // scene area of `area`, in place of any decoded ahead before. A failure is not kept: the
    // load meets it again, when and as it would have without this.
    void prepare(const QStringList& names, QSize area);
    // Drops every picture decoded ahead, and those still to be decoded; one being decoded stops
    // at its next row or scan.
    void dropPrepared();

    // ---- what the tests read
    struct Ahead;
    // The scenes whose pictures are decoded ahead and held, with the area each is for.
    QList<std::pair<QString, QSize>> prepared() const;
    // The loads that took a picture decoded ahead, and those that decoded their own.
    int takenReady() const { return takenReady_; }
    int decodedAtLoad() const { return decodedAtLoad_; }
    // The times the held picture was decoded again for a new area or new pixels.
    int decodedAgain() const { return decodedAgain_; }
    // The decodes ahead that gave up when their picture was wanted no more.
    int stoppedAhead() const;

private:
    View& view_;
    const GameDir& folder_;
    FileMemory memory_;
    Worker* worker_;
    std::shared_ptr<Ahead> ahead_;
    QString name_; // the scene whose picture E_ is
    QImage E_;
    bool PicPainted_ = false;
    bool PicVisible_ = false;
    int takenReady_ = 0;
    int decodedAtLoad_ = 0;
    int decodedAgain_ = 0;
};

} // namespace olvenna
