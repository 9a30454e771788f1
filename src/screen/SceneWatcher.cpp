#include "SceneWatcher.h"
#include "base/Terminal.h"

#include "base/Failure.h"
#include "base/GameDir.h"
#include "battle/Battle.h"
#include "game/Run.h"
#include "game/scenario.h"

#include <QCoreApplication>
#include <cerrno>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace olvenna {

namespace {

const QString Music = QStringLiteral("bgm.wav");

qint64 nanoseconds(const timespec& time) { return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec; }

// What a folder's and a file's watches ask to be told of: every change of the files'
// contents, names and permissions, and the writer's close.
constexpr quint32 FileNotices = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;
constexpr quint32 FolderNotices = FileNotices | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE | IN_DELETE;
// A writer that is not done yet: it wrote, or made the file, and has not closed it.
constexpr quint32 Writing = IN_MODIFY | IN_CREATE;
constexpr quint32 Done = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;

QString whyNotWatched(int error)
{
    if (error == ENOSPC)
        return QCoreApplication::translate(
            "SceneWatcher", "the system's limit of watches is reached: see fs.inotify.max_user_watches");
    return systemReason(error);
}

} // namespace

SceneWatcher::SceneWatcher(GameDir& folder, Run& run, std::function<void(const QString&)> warn, QObject* parent)
    : QObject(parent)
    , folder_(folder)
    , run_(run)
    , warn_(std::move(warn))
    , notices_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    for (const QString& scene : sceneNames())
        names_ << txtDir + scene + QStringLiteral(".txt") << imgDir + scene + QStringLiteral(".jpg");
    names_ << Music;
    for (const QString& name : names_)
        seen_.insert(name, stamp(name));
    settling_.setSingleShot(true);
    settling_.setInterval(SettleMs);
    connect(&settling_, &QTimer::timeout, this, [this] { settle(); });
    stable_.setSingleShot(true);
    stable_.setInterval(StableMs);
    connect(&stable_, &QTimer::timeout, this, [this] { checkWriters(); });
    if (!notices_.isOpen()) {
        if (warn_)
            warn_(QCoreApplication::translate(
                "Start", "--watch: the game folder cannot be watched, so its changes do not show"));
        return;
    }
    reader_ = std::make_unique<QSocketNotifier>(notices_.fd(), QSocketNotifier::Read);
    connect(reader_.get(), &QSocketNotifier::activated, this, [this] { readNotices(); });

    // The folder that holds the game folder tells when the game folder is made again there or
    // renamed back; a path that ends in "." or ".." names no entry to follow.
    QByteArray path = folder_.path();
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf('/');
    folderName_ = path.mid(slash + 1);
    const QByteArray parentPath = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    if (!folderName_.isEmpty() && folderName_ != "." && folderName_ != "..")
        parentWatch_ = ::inotify_add_watch(
            notices_.fd(), parentPath.constData(), IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR);
    renew();
}

SceneWatcher::~SceneWatcher() = default;

QStringList SceneWatcher::watched() const { return watched_; }

QStringList SceneWatcher::beingWritten() const
{
    QStringList names = writing_.keys();
    names.sort();
    return names;
}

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
    folder_.followPath();
    if (!notices_.isOpen())
        return;
    // The folders too: a file removed and written anew, or one that was missing, is seen
    // through its folder's notice.
    QStringList paths{QString()};
    for (const QString& name : {txtDir.chopped(1), imgDir.chopped(1)})
        if (const QString spelt = found(name); !spelt.isEmpty())
            paths << spelt;
    const qsizetype folders = paths.size();
    for (const QString& name : names_)
        if (const QString spelt = found(name); !spelt.isEmpty())
            paths << spelt;
    // A watch kept where its file stays: the system gives the same descriptor for it again.
    QHash<int, QString> watches;
    watched_.clear();
    QStringList unwatchable;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString& path = paths[i];
        const int wd = ::inotify_add_watch(notices_.fd(), fileNameBytes(throughHandle(path)).constData(),
            i < folders ? FolderNotices | IN_ONLYDIR : FileNotices);
        const int error = errno;
        if (wd >= 0) {
            watches.insert(wd, path);
            watched_ << path;
        } else if (error != ENOENT && error != ENOTDIR && !unwatchable_.contains(path)) {
            // Not there is not watched, and not told of: the folder's notice tells when it comes.
            unwatchable_.insert(path);
            unwatchable << QStringLiteral("%1 (%2)").arg(
                path.isEmpty() ? QCoreApplication::translate("SceneWatcher", "the game folder") : path,
                whyNotWatched(error));
        }
    }
    for (auto it = watches_.cbegin(); it != watches_.cend(); ++it)
        if (!watches.contains(it.key()))
            ::inotify_rm_watch(notices_.fd(), it.key());
    watches_ = std::move(watches);
    if (!unwatchable.isEmpty() && warn_)
        warn_(QCoreApplication::translate("SceneWatcher", "--watch: cannot watch %1, so its changes do not show")
                  .arg(unwatchable.join(QStringLiteral(", "))));
}

void SceneWatcher::readNotices()
{
    alignas(inotify_event) char buffer[16 * 1024];
    bool any = false;
    for (;;) {
        const ssize_t length = ::read(notices_.fd(), buffer, sizeof buffer);
        if (length <= 0)
            break; // drained (EAGAIN), or nothing more to read
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            const QByteArray name = event->len ? QByteArray(event->name) : QByteArray();
            if (event->mask & IN_Q_OVERFLOW) {
                // Notices were lost: every file is compared.
                writing_.clear();
                any = true;
            } else if (event->wd == parentWatch_) {
                any = any || name == folderName_;
            } else if (const auto watch = watches_.constFind(event->wd);
                       watch != watches_.cend() && event->mask != IN_IGNORED) {
                const QString entry = fileNameText(name);
                note(entry.isEmpty() ? *watch : watch->isEmpty() ? entry : *watch + u'/' + entry, event->mask);
                any = true;
            }
        }
    }
    // Once for all the notices read: a large file written comes as many.
    if (any)
        changed();
}

void SceneWatcher::note(const QString& path, quint32 mask)
{
    if ((mask & IN_ISDIR) || !names_.contains(path, Qt::CaseInsensitive))
        return; // only the game's own files wait for their writers
    if (mask & Done)
        writing_.remove(path);
    else if (mask & Writing)
        writing_.insert(path, Stamp{});
    else // its permissions or times: nothing waits for a writer
        writing_.remove(path);
    if (!writing_.isEmpty() && !stable_.isActive())
        stable_.start();
}

void SceneWatcher::noticed(const QString& path, quint32 mask)
{
    note(path, mask);
    changed();
}

void SceneWatcher::changed()
{
    renew();
    settling_.start();
}

bool SceneWatcher::isBeingWritten(const QString& name) const
{
    if (writing_.isEmpty())
        return false;
    const QString spelt = found(name);
    return writing_.contains(spelt.isEmpty() ? name : spelt);
}

void SceneWatcher::checkWriters()
{
    bool done = false;
    for (auto it = writing_.begin(); it != writing_.end();) {
        const Stamp now = stamp(it.key());
        if (now == it.value()) {
            it = writing_.erase(it);
            done = true;
        } else {
            it.value() = now;
            ++it;
        }
    }
    if (!writing_.isEmpty())
        stable_.start();
    if (done)
        settle();
}

void SceneWatcher::settle()
{
    settling_.stop();
    QStringList differ;
    for (const QString& name : names_) {
        if (isBeingWritten(name))
            continue; // compared once its writer is done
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
