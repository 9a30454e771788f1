/*
 * Loads the choices through a chain of checks that ends in a reason string instead of an
 * exception, and saves them by rewriting the file whole. read() and keep() share their state:
 * kept_ is what the file stands for, stale_ marks a file that was refused, and writeFailed_ holds
 * back a repeated warning. Call read() before keep(): until then kept_ is empty, and the first
 * keep() writes over whatever the file holds.
 */
#include "Settings.h"

#include "base/GameDir.h"
#include "base/Terminal.h"
#include "presentation/speed.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace olvenna {

namespace {

// QSettings takes the part before the slash as the INI section, so the speed stands as "speed"
// under [text]. After a key is renamed, the old entry counts as absent and the default applies
// without a warning.
const QString VersionKey = QStringLiteral("version");
const QString SpeedKey = QStringLiteral("text/speed");
const QString VolumeKey = QStringLiteral("music/volume");
const QString MutedKey = QStringLiteral("music/muted");

// A whole number written by a person or by us: digits, perhaps a sign, nothing else.
std::optional<int> number(const QVariant& value)
{
    bool ok = false;
    // " 40 " gives 40, while "40%", "4.5" and an empty value give nullopt, which the callers
    // refuse.
    const int result = value.toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(result) : std::nullopt;
}

} // namespace

Settings::Settings()
    : Settings(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/olvenna/olvenna.ini"),
        true)
{
}

Settings::Settings(QString path, bool warnOnStderr) : path_(std::move(path)), warnOnStderr_(warnOnStderr) {}

void Settings::warn(QString message)
{
    warning_ = std::move(message);
    if (warnOnStderr_)
        writeToTerminal(stderr, warning_ + u'\n');
}

QString Settings::fault(const QString& reason) const
{
    return QCoreApplication::translate("Settings", "olvenna: warning: %1: %2; the choices start afresh")
        .arg(fileNameText(QFile::encodeName(path_)), reason);
}

QString Settings::take(Choices& choices) const
{
    // Looked at before it is opened: a pipe or a device would never end.
    struct stat status {};
    if (::stat(QFile::encodeName(path_).constData(), &status) != 0)
        return systemReason(errno);
    if (!S_ISREG(status.st_mode))
        return QCoreApplication::translate("Settings", "not a regular file");
    // Exactly 65536 bytes still pass. The read below asks for one byte more than the limit, which
    // bounds it even if the file grows after this check.
    if (status.st_size > MostBytes)
        return QCoreApplication::translate("Settings", "larger than %1 KiB: not a settings file").arg(MostBytes / 1024);
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return systemReason(errno);
    // Text has no NUL byte; Qt's reader would take what it could of a binary file.
    if (file.read(MostBytes + 1).contains('\0'))
        return QCoreApplication::translate("Settings", "not a settings file");
    file.close();

    QSettings settings(path_, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return QCoreApplication::translate("Settings", "not a settings file");
    auto wrong = [](const QString& key) {
        return QCoreApplication::translate("Settings", "\"%1\" holds no value the game knows").arg(key);
    };
    // A file without a version is read as it is. Version 0 is refused as an unknown value and 2 as
    // a later version, before its other keys could be misread.
    if (settings.contains(VersionKey)) {
        const std::optional<int> version = number(settings.value(VersionKey));
        if (!version || *version < 1)
            return wrong(VersionKey);
        if (*version > Version)
            return QCoreApplication::translate("Settings", "written by a later version (%1)").arg(*version);
    }
    // Filled apart from the caller's choices and copied over at the end, so a bad volume after a
    // good speed leaves the caller's untouched. A missing key keeps its default.
    Choices read;
    if (settings.contains(SpeedKey)) {
        const std::optional<int> interval = number(settings.value(SpeedKey));
        // The file holds the timer interval, not the menu's index; an interval that speedIndex()
        // answers with a negative index is refused.
        const int16_t index = interval ? speedIndex(*interval) : int16_t(-1);
        if (index < 0)
            return wrong(SpeedKey);
        read.speed = index;
    }
    if (settings.contains(VolumeKey)) {
        const std::optional<int> volume = number(settings.value(VolumeKey));
        if (!volume || *volume < 0 || *volume > 100)
            return wrong(VolumeKey);
        read.volume = *volume;
    }
    if (settings.contains(MutedKey)) {
        const QString muted = settings.value(MutedKey).toString().trimmed();
        if (muted != QLatin1String("true") && muted != QLatin1String("false"))
            return wrong(MutedKey);
        read.muted = muted == QLatin1String("true");
    }
    choices = read;
    return QString();
}

Choices Settings::read()
{
    warning_.clear();
    Choices choices;
    kept_.reset();
    stale_ = false;
    // exists() follows links, so a link to a missing file would pass for a first start; the second
    // test sends it on to take(), whose stat() fails and gives the warning.
    if (!QFileInfo::exists(path_) && !QFileInfo(path_).isSymLink()) {
        // A first start: nothing to take, nothing to say.
        kept_ = choices;
        return choices;
    }
    const QString reason = take(choices);
    if (!reason.isEmpty()) {
        warn(fault(reason));
        stale_ = true;
        return Choices();
    }
    kept_ = choices;
    return choices;
}

void Settings::keep(const Choices& choices)
{
    // After a first start kept_ holds the defaults, so keeping those same defaults creates no
    // file. A refused file is replaced even when the choices are equal.
    if (kept_ && *kept_ == choices && !stale_)
        return;
    warning_.clear();
    // A file that was not taken is replaced whole, whatever it held.
    if (stale_)
        QFile::remove(path_);
    // Stands as the result when the folder cannot be made, so that case takes the same failure
    // path as a failed write.
    QSettings::Status result = QSettings::AccessError;
    if (QDir().mkpath(QFileInfo(path_).absolutePath())) {
        QSettings settings(path_, QSettings::IniFormat);
        settings.clear();
        settings.setValue(VersionKey, Version);
        settings.setValue(SpeedKey, speedInterval(choices.speed));
        settings.setValue(VolumeKey, choices.volume);
        settings.setValue(MutedKey, choices.muted ? QStringLiteral("true") : QStringLiteral("false"));
        // Written out here, because status() can tell of a failed write only once the write has
        // been tried.
        settings.sync();
        result = settings.status();
    }
    if (result == QSettings::NoError) {
        kept_ = choices;
        stale_ = false;
        writeFailed_ = false;
        return;
    }
    // Told once; the game plays on, and the next change tries again.
    if (!writeFailed_)
        warn(
            QCoreApplication::translate("Settings", "olvenna: warning: %1: cannot be written; the choices are not kept")
                .arg(fileNameText(QFile::encodeName(path_))));
    writeFailed_ = true;
}

} // namespace olvenna
