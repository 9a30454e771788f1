#include "presentation/ScenePicture.h"

#include "base/Failure.h"
#include "base/GameDir.h"
#include "base/Worker.h"
#include "presentation/picture.h"

#include <QCoreApplication>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace olvenna {

namespace {

// What tells that a file is the one decoded before: a file rewritten, replaced, truncated or
// given other permissions differs in one of these.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec changed;

    bool operator==(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size
            && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

std::optional<FileIdentity> identityOf(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino, status.st_size, status.st_ctim};
}

// Whether a thread can be made now. Qt's smooth scaling hands parts of a picture to threads of
// its own and waits for them, for ever when one could not be made (as under a cap on memory).
bool threadsCanStart()
{
    try {
        std::thread([] {}).join();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// The picture over the whole area, each axis scaled on its own, at `ratio` device pixels to one.
// An area not laid out yet leaves the picture as decoded: the area's first size stretches it.
// Where no thread can be made, the picture is scaled on this thread alone, by the nearest pixel.
// Null only when there was no picture, or no memory for the stretched one.
QImage stretch(QImage picture, QSize area, double ratio)
{
    QImage stretched = picture.isNull() || area.isEmpty() || picture.size() == area
        ? std::move(picture)
        : picture.scaled(
            area, Qt::IgnoreAspectRatio, threadsCanStart() ? Qt::SmoothTransformation : Qt::FastTransformation);
    // Set on the one owner of the pixels: the view's copy for the screen then shares them.
    if (!stretched.isNull())
        stretched.setDevicePixelRatio(ratio);
    return stretched;
}

Failure noMemoryFor(const QString& name)
{
    return Failure(QCoreApplication::translate("Picture", "%1: cannot load the picture (not enough memory)").arg(name));
}

PictureLimits limitsWith(FileMemory memory)
{
    PictureLimits limits = GamePictureLimits;
    limits.memory = memory;
    return limits;
}

// A picture as it waits to be taken: stretched to the area, or as decoded when it has fewer
// pixels than the area, for the load to stretch.
QImage heldAhead(QImage decoded, QSize area)
{
    const bool smaller = qint64(decoded.width()) * decoded.height() < qint64(area.width()) * area.height();
    return smaller ? std::move(decoded) : stretch(std::move(decoded), area, 1);
}

} // namespace

// What the scene picture and its worker share: the pictures being decoded ahead, for one scene
// (one generation) at a time. A job of an older generation does nothing, or throws its work away.
struct ScenePicture::Ahead {
    enum class State { Waiting, Running, Ready, Failed };
    struct Entry {
        Entry(QString name, QSize area, State state = State::Waiting) : name(std::move(name)), area(area), state(state)
        {
        }
        QString name;
        QSize area;
        State state;
        // Set once nobody waits for this picture: its decode gives up at its next row or scan.
        std::shared_ptr<std::atomic_bool> stop = std::make_shared<std::atomic_bool>(false);
        FileIdentity file{};
        // In the smaller of its two forms: stretched to the area, as the load holds it, or, when
        // it has fewer pixels than the area, as decoded, for the load to stretch. Its device
        // pixel ratio is set when taken.
        QImage picture;
    };

    std::mutex mutex;
    std::condition_variable settled; // an entry stopped running
    quint64 generation = 0;
    std::vector<Entry> entries;
    int running = 0;
    int stopped = 0;

    Entry* find(const QString& name)
    {
        const auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
        return it == entries.end() ? nullptr : &*it;
    }

    // The entries go, and what is decoded for them stops.
    void clear()
    {
        for (Entry& entry : entries)
            if (entry.stop) // none once taken
                *entry.stop = true;
        entries.clear();
    }

    // The job: decodes the picture of `name` as the load would, from a file of its own.
    static void decode(const std::shared_ptr<Ahead>& ahead, quint64 generation, const QString& name, QSize area,
        const GameDir& folder, FileMemory memory)
    {
        std::shared_ptr<std::atomic_bool> stop;
        {
            const std::lock_guard lock(ahead->mutex);
            Entry* entry = ahead->generation == generation ? ahead->find(name) : nullptr;
            if (!entry || entry->state != State::Waiting)
                return;
            entry->state = State::Running;
            stop = entry->stop;
            ++ahead->running;
        }
        Entry done{name, area, State::Failed};
        bool stopped = false;
        try {
            const GameFile file = folder.openFile(imgDir + name + QStringLiteral(".jpg"));
            if (const auto identity = identityOf(file.fd())) {
                PictureLimits limits = limitsWith(memory);
                limits.stop = stop.get();
                done.picture = heldAhead(loadPicture(file.fd(), file.name, area, limits), area);
                done.file = *identity;
                done.state = State::Ready;
            }
        } catch (const PictureStopped&) {
            stopped = true; // wanted no more
            done = Entry{name, area, State::Failed};
        } catch (...) {
            // The load decodes the file itself and reports what is wrong, when it would have.
            done = Entry{name, area, State::Failed};
        }
        const std::lock_guard lock(ahead->mutex);
        --ahead->running;
        ahead->stopped += stopped;
        if (Entry* entry = ahead->generation == generation ? ahead->find(name) : nullptr)
            *entry = std::move(done);
        ahead->settled.notify_all();
    }

    // Takes what was decoded ahead of `name` when it fits, waiting for it if it is being
    // decoded; everything else is dropped first, for the scene that ends, and stops at once.
    std::optional<Entry> take(const QString& name, QSize area, const std::optional<FileIdentity>& file)
    {
        std::unique_lock lock(mutex);
        std::optional<Entry> taken;
        Entry* entry = find(name);
        if (entry && (entry->area != area || !file))
            entry = nullptr;
        for (Entry& other : entries)
            if (&other != entry)
                *other.stop = true;
        if (entry) {
            // Only one job runs at a time: while this one does, none of the others starts.
            settled.wait(lock, [entry] { return entry->state != State::Running; });
            if (entry->state == State::Ready && entry->file == *file)
                taken = std::move(*entry);
        }
        ++generation;
        clear();
        return taken;
    }

    void drop()
    {
        const std::lock_guard lock(mutex);
        ++generation;
        clear();
    }
};

ScenePicture::ScenePicture(View& view, const GameDir& folder, FileMemory memory, Worker* worker)
    : view_(view)
    , folder_(folder)
    , memory_(memory)
    , worker_(worker)
    , ahead_(std::make_shared<Ahead>())
{
}

ScenePicture::~ScenePicture()
{
    // No job touches the folder once this is gone: those that wait do nothing, the running one
    // is let end.
    std::unique_lock lock(ahead_->mutex);
    ++ahead_->generation;
    ahead_->clear();
    ahead_->settled.wait(lock, [this] { return ahead_->running == 0; });
}

void ScenePicture::ShowPicture(const QString& name)
{
    PicPainted_ = false; // Cls: black until painted again
    view_.pictureChanged();
    if (!name.isEmpty()) {
        const GameFile file = folder_.openFile(imgDir + name + QStringLiteral(".jpg"));
        const QSize area = view_.sceneArea();
        auto noMemory = [&] { return noMemoryFor(file.name); };
        // The picture held before stays while the load may still fail: until the new one is
        // decoded, or taken from ahead.
        QImage picture;
        if (auto ready = ahead_->take(name, area, identityOf(file.fd()))) {
            picture = std::move(ready->picture);
            ++takenReady_;
        } else {
            // Decoded no larger than the scene area needs; painted over the whole of it as ever.
            try {
                picture = loadPicture(file.fd(), file.name, area, limitsWith(memory_));
            } catch (const std::bad_alloc&) {
                throw noMemory();
            }
            ++decodedAtLoad_;
        }
        name_ = name;
        E_ = QImage(); // the old picture goes before the new one is stretched in its place
        E_ = stretch(std::move(picture), area, view_.sceneRatio());
        if (E_.isNull())
            throw noMemory();
    }
    // The whole held picture over the whole scene area, each axis scaled on its own.
    PicPainted_ = true;
    PicVisible_ = true;
    view_.pictureChanged();
}

void ScenePicture::areaChanged()
{
    const QSize area = view_.sceneArea();
    const double ratio = view_.sceneRatio();
    if (name_.isEmpty() || !PicPainted_ || (E_.size() == area && E_.devicePixelRatio() == ratio))
        return;
    QImage picture;
    try {
        const GameFile file = folder_.openFile(imgDir + name_ + QStringLiteral(".jpg"));
        picture = loadPicture(file.fd(), file.name, area, limitsWith(memory_));
    } catch (const Failure&) {
    } catch (const std::bad_alloc&) {
    }
    // A file that no longer decodes leaves the picture held, stretched for the new area: the
    // next load of the scene reports it.
    if (picture.isNull()) {
        E_ = stretch(E_, area, ratio);
    } else {
        ++decodedAgain_;
        E_ = QImage(); // the picture for the old area goes before the new one is made
        E_ = stretch(std::move(picture), area, ratio);
    }
}

void ScenePicture::tryPicture(const QString& name)
{
    const GameFile file = folder_.openFile(imgDir + name + QStringLiteral(".jpg"));
    const QSize area = view_.sceneArea();
    const auto identity = identityOf(file.fd());
    QImage picture;
    try {
        picture = heldAhead(loadPicture(file.fd(), file.name, area, limitsWith(memory_)), area);
    } catch (const std::bad_alloc&) {
        throw noMemoryFor(file.name);
    }
    if (!identity || picture.isNull())
        return;
    const std::lock_guard lock(ahead_->mutex);
    Ahead::Entry* entry = ahead_->find(name);
    if (entry && entry->state == Ahead::State::Running)
        return; // the worker's own comes, and the load waits for it
    if (!entry)
        entry = &ahead_->entries.emplace_back(name, area);
    entry->area = area;
    entry->state = Ahead::State::Ready;
    entry->file = *identity;
    entry->picture = std::move(picture);
}

void ScenePicture::prepare(const QStringList& names, QSize area)
{
    if (!worker_ || area.isEmpty())
        return;
    const QStringList wanted = names.mid(0, 2);
    quint64 generation = 0;
    {
        const std::lock_guard lock(ahead_->mutex);
        const bool same = std::equal(wanted.begin(), wanted.end(), ahead_->entries.begin(), ahead_->entries.end(),
            [&](const QString& name, const Ahead::Entry& entry) { return entry.name == name && entry.area == area; });
        if (same)
            return;
        generation = ++ahead_->generation;
        ahead_->clear();
        for (const QString& name : wanted)
            ahead_->entries.emplace_back(name, area);
    }
    for (const QString& name : wanted)
        worker_->post([ahead = ahead_, generation, name, area, &folder = folder_, memory = memory_] {
            Ahead::decode(ahead, generation, name, area, folder, memory);
        });
}

void ScenePicture::dropPrepared() { ahead_->drop(); }

int ScenePicture::stoppedAhead() const
{
    const std::lock_guard lock(ahead_->mutex);
    return ahead_->stopped;
}

QList<std::pair<QString, QSize>> ScenePicture::prepared() const
{
    const std::lock_guard lock(ahead_->mutex);
    QList<std::pair<QString, QSize>> held;
    for (const Ahead::Entry& entry : ahead_->entries)
        if (entry.state == Ahead::State::Ready)
            held.append({entry.name, entry.area});
    return held;
}

} // namespace olvenna
