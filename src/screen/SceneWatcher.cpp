#include "SceneWatcher.h"
#include "base/Terminal.h"

#include "base/Failure.h"
#include "game/scenario.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>

namespace olvenna {

namespace {

const QString Music = QStringLiteral("bgm.wav");

qint64 nanoseconds(const timespec& time) { return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec; }

} // namespace

SceneWatcher::SceneWatcher(const GameDir& folder, Run& run, QObject* parent)
    : QObject(parent)
    , folder_(folder)
    , run_(run)
{
    for (const QString& scene : sceneNames())
        names_ << txtDir + scene + QStringLiteral(".txt") << imgDir + scene + QStringLiteral(".jpg");
    names_ << Music;
    for (const QString& name : names_)
        seen_.insert(name, stamp(name));
    settling_.setSingleShot(true);
    settling_.setInterval(SettleMs);
    connect(&settling_, &QTimer::timeout, this, [this] { settle(); });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { changed(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { changed(); });
    renew();
}

QStringList SceneWatcher::watched() const { return watched_; }

QString SceneWatcher::found(const QString& name) const
{
    try {
        return folder_.find(name);
    } catch (const Failure&) {
        return QString();
    }
}

QString SceneWatcher::throughHandle(const QString& relative) const
{
    const QString handle = QStringLiteral("/proc/self/fd/%1").arg(folder_.fd());
    return relative.isEmpty() ? handle : handle + u'/' + relative;
}

SceneWatcher::Stamp SceneWatcher::stamp(const QString& name) const
{
    const QString spelt = found(name);
    struct stat info {};
    if (spelt.isEmpty() || ::fstatat(folder_.fd(), fileNameBytes(spelt).constData(), &info, 0) != 0)
        return Stamp{};
    return Stamp{false, info.st_dev, info.st_ino, info.st_size, nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

void SceneWatcher::renew()
{
    // The folders too: a file removed and written anew, or one that was missing, is seen
    // through its folder's notice.
    QStringList paths{QString()};
    for (const QString& name : {txtDir.chopped(1), imgDir.chopped(1)})
        if (const QString spelt = found(name); !spelt.isEmpty())
            paths << spelt;
    for (const QString& name : names_)
        if (const QString spelt = found(name); !spelt.isEmpty())
            paths << spelt;
    const QStringList before = watcher_.files() + watcher_.directories();
    if (!before.isEmpty())
        watcher_.removePaths(before);
    watched_.clear();
    for (const QString& path : paths)
        if (watcher_.addPath(throughHandle(path))) // a name that is not there is not watched
            watched_ << path;
}

void SceneWatcher::changed()
{
    renew();
    settling_.start();
}

void SceneWatcher::settle()
{
    settling_.stop();
    QStringList differ;
    for (const QString& name : names_) {
        const Stamp now = stamp(name);
        if (now != seen_.value(name)) {
            differ << name;
            seen_.insert(name, now);
        }
    }
    if (differ.isEmpty())
        return;
    const bool music = differ.contains(Music);
    if (music)
        run_.dispatch([this] { run_.openMusic(); });
    const QString scene = run_.scene();
    if (scene.isEmpty())
        return;
    if (!music && !differ.contains(txtDir + scene + QStringLiteral(".txt"))
        && !differ.contains(imgDir + scene + QStringLiteral(".jpg")))
        return;
    if (run_.battle().TaiTime().enabled || run_.battle().BtlTime().enabled)
        return;
    run_.dispatch([this, scene] { run_.LoadScene(scene, run_.sceneMode()); });
}

} // namespace olvenna
