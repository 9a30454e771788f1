#include "Checker.h"
#include "ScenarioCheck.h"
#include "WarningCatcher.h"
#include "wording.h"

#include "base/Failure.h"
#include "base/GameDir.h"
#include "base/Places.h"
#include "base/Screen.h"
#include "base/Terminal.h"
#include "game/scenario.h"
#include "music/Mixer.h"
#include "music/MusicFile.h"
#include "presentation/decoding.h"
#include "presentation/picture.h"
#include "screen/fonts.h"
#include "screen/layout.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QRect>
#include <QStringView>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace olvenna;

namespace {

// Past this ratio between the stretch across and the stretch down, a picture looks distorted.
constexpr double MaxDistortion = 1.5;
// Up to this ratio a picture keeps its shape for the eye: the scene area itself is only about
// square (512 × 512 at 1024 pixels across, about 958 × 935 at 1920 × 1080 with a frame).
constexpr double MaxUnnoticed = 1.05;

// The shortest music that is not a buzz, in seconds.
constexpr double MinMusicSeconds = 0.1;

// Decimals enough that a length on either side of MinMusicSeconds does not print as it.
int secondsPrecision(double seconds)
{
    int decimals = 1;
    while (decimals < 6
        && (seconds < MinMusicSeconds)
            != (std::round(seconds * std::pow(10, decimals)) / std::pow(10, decimals) < MinMusicSeconds))
        ++decimals;
    return decimals;
}

// The kinds of picture the game reads, whatever the file's name says.
const char* const ReadKinds = QT_TRANSLATE_NOOP("Checker", "JPEG, GIF, BMP and ICO");

// A scene's name as it is easily mistyped: letters that look like digits read as the digits.
QString lookalike(const QString& stem)
{
    QString folded = stem.toLower();
    folded.replace(u'o', u'0').replace(u'l', u'1').replace(u'i', u'1');
    return folded;
}

// Whether two names differ by one letter left out, put in or changed.
bool oneEditApart(const QString& a, const QString& b)
{
    if (a == b || std::abs(a.size() - b.size()) > 1)
        return false;
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    const QStringView restA = QStringView(a).mid(i + (a.size() >= b.size() ? 1 : 0));
    const QStringView restB = QStringView(b).mid(i + (b.size() >= a.size() ? 1 : 0));
    return restA == restB;
}

// How a picture of this size shows, stretched over the whole scene area: how many times taller
// (or wider) than it is.
struct Shape {
    double distortion;
    bool taller;
};
Shape shapeOf(QSize size)
{
    const QSize area = sceneAreaSize();
    const double across = double(area.width()) / size.width();
    const double down = double(area.height()) / size.height();
    return {std::max(across, down) / std::min(across, down), down > across};
}

// "1536 × 1536 pixels, stretched over the scene area, which is about square: it keeps its
// shape"; `each` for a sentence about several pictures.
QString sizeAndShape(QSize size, bool each)
{
    const Shape shape = shapeOf(size);
    const char* effect = nullptr;
    if (shape.distortion <= MaxUnnoticed)
        effect = each ? QT_TRANSLATE_NOOP("Checker", "each keeps its shape")
                      : QT_TRANSLATE_NOOP("Checker", "it keeps its shape");
    else if (shape.taller)
        effect = each ? QT_TRANSLATE_NOOP("Checker", "each shows %1 times as tall as it is")
                      : QT_TRANSLATE_NOOP("Checker", "it shows %1 times as tall as it is");
    else
        effect = each ? QT_TRANSLATE_NOOP("Checker", "each shows %1 times as wide as it is")
                      : QT_TRANSLATE_NOOP("Checker", "it shows %1 times as wide as it is");
    QString what = QCoreApplication::translate("Checker", effect);
    if (shape.distortion > MaxUnnoticed)
        what = what.arg(shape.distortion, 0, 'f', 2);
    return QCoreApplication::translate(
        "Checker", "%1 × %2 pixels, stretched over the scene area, which is about square: %3")
        .arg(size.width())
        .arg(size.height())
        .arg(what);
}

// The names in the folder `relative` of the game folder (its top for ""), as it holds them.
QStringList entriesOf(const GameDir& dir, const QString& relative)
{
    QStringList names;
    for (const QByteArray& name : folderEntries(dir.fd(), fileNameBytes(relative)))
        names << fileNameText(name);
    return names;
}

QString fileNameOf(const QString& relative) { return relative.mid(relative.lastIndexOf(u'/') + 1); }
QString folderOf(const QString& relative) { return relative.left(std::max<qsizetype>(relative.lastIndexOf(u'/'), 0)); }

// What a scene's missing text or picture does to the game.
QString missingScene(const QString& name)
{
    return QCoreApplication::translate(
        "Checker", "missing: the game stops with a fatal error when it loads the scene \"%1\"")
        .arg(name);
}

} // namespace

Checker::Checker(Report& report, const GameDir& dir, FileMemory memory) : report_(report), dir_(dir), memory_(memory) {}

void Checker::run()
{
    const std::optional<QString> txt = folder(QStringLiteral("txt"));
    const std::optional<QString> img = folder(QStringLiteral("img"));
    for (const QString& name : sceneNames()) {
        if (txt)
            scenarioFile(*txt, name);
        if (img)
            picture(*img, name);
    }
    if (img)
        shapeNotes(*img);
    music();
    unread(QString());
    if (txt)
        unread(*txt);
    if (img)
        unread(*img);
    // The texts are Japanese: without a font that has the glyphs, every character shows
    // as a box, as it will in the game.
    if (const QString missing = missingJapaneseFont(findJapaneseFont()); !missing.isEmpty())
        add(QStringLiteral("txt"), 0, 0, Severity::Warning,
            QCoreApplication::translate("Checker", "%1 (the game plays on)").arg(missing));
}

void Checker::add(const QString& path, int line, int column, Severity severity, const QString& message)
{
    report_.findings << Finding{path, line, column, severity, message};
}

void Checker::addFailure(const QString& path, const Failure& failure, const QString& outcome, bool fatal)
{
    // "NAME: REASON" loses its name, which the finding carries; a message that reads on
    // from the name ("NAME を…") keeps it.
    QString message = failure.message();
    QString about = path;
    for (QString named = path; !named.isEmpty(); named = folderOf(named)) {
        if (message.left(named.size()).compare(named, Qt::CaseInsensitive) != 0)
            continue;
        const QStringView rest = QStringView(message).mid(named.size());
        if (!rest.startsWith(u": ") && !rest.startsWith(u' '))
            continue;
        about = message.left(named.size());
        if (rest.startsWith(u": "))
            message = message.mid(named.size() + 2);
        break;
    }
    add(about, 0, 0, fatal ? Severity::Error : Severity::Warning,
        QCoreApplication::translate("Checker", "%1; %2").arg(message, outcome));
}

std::optional<QString> Checker::locate(
    const QString& expected, const QString& missing, bool fatal, Severity missingSeverity)
{
    QString found;
    try {
        found = dir_.find(expected);
    } catch (const Failure& failure) {
        addFailure(expected, failure,
            fatal ? QCoreApplication::translate("Checker", "the game cannot choose and stops with a fatal error")
                  : QCoreApplication::translate("Checker", "the game cannot choose and plays without music"),
            fatal);
        return std::nullopt;
    }
    // Only a name that is not there is missing; one that cannot be reached is opened
    // anyway, and the open says why.
    struct stat info {};
    if (::fstatat(dir_.fd(), fileNameBytes(found).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
        // Only a scene's file has a likely near miss: a folder or the music under another
        // name is no rename away from what the game reads.
        const bool scene = expected.startsWith(txtDir) || expected.startsWith(imgDir);
        add(expected, 0, 0, missingSeverity, scene ? missing + nearMisses(found, expected) : missing);
        return std::nullopt;
    }
    const QString name = fileNameOf(found);
    if (name != fileNameOf(expected))
        add(found, 0, 0, Severity::Note,
            QCoreApplication::translate("Checker", "named in another letter case than \"%1\", which the game accepts")
                .arg(fileNameOf(expected)));
    // A name in another case beside the exact one: the game never reads it.
    const QString folder = folderOf(found);
    for (const QString& entry : entriesOf(dir_, folder))
        if (entry != name && entry.compare(name, Qt::CaseInsensitive) == 0)
            add(folder.isEmpty() ? entry : folder + u'/' + entry, 0, 0, Severity::Note,
                QCoreApplication::translate(
                    "Checker", "never read: the game reads %1, whose name differs only in letter case")
                    .arg(found));
    return found;
}

bool Checker::gameReads(const QString& folder, const QString& entry)
{
    auto among = [&entry](const QStringList& names) { return names.contains(entry, Qt::CaseInsensitive); };
    const QString kind = fileNameOf(folder).toLower();
    if (folder.isEmpty())
        return among({QStringLiteral("txt"), QStringLiteral("img"), QStringLiteral("bgm.wav")});
    if (folder.contains(u'/'))
        return false;
    QStringList names;
    for (const QString& scene : sceneNames())
        names << scene + (kind == QLatin1String("txt") ? QStringLiteral(".txt") : QStringLiteral(".jpg"));
    return (kind == QLatin1String("txt") || kind == QLatin1String("img")) && among(names);
}

QString Checker::pictureKindOf(const QString& path, bool& read) const
{
    read = false;
    int error = 0;
    const FileHandle file = openRegularFile(dir_.fd(), fileNameBytes(path).constData(), error);
    QByteArray head(4096, '\0');
    const ssize_t got = file.isOpen() ? ::read(file.fd(), head.data(), size_t(head.size())) : -1;
    if (got <= 0)
        return QString();
    head.truncate(got);
    const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
    if (const std::optional<decoding::Kind> kind = decoding::kindOf(bytes, got)) {
        read = true;
        return QString::fromLatin1(PictureKinds[size_t(*kind)]);
    }
    QBuffer buffer(&head);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return QString::fromLatin1(reader.format());
}

QString Checker::conversion(const QString& from, const QString& to)
{
    const QString made = folderOf(to).isEmpty() ? QStringLiteral("new.jpg") : folderOf(to) + QStringLiteral("/new.jpg");
    return QStringLiteral("convert %1 %2 && mv %2 %3").arg(shellWord(from), shellWord(made), shellWord(to));
}

QString Checker::nearMisses(const QString& found, const QString& expected)
{
    const QString folder = folderOf(found);
    const QString name = fileNameOf(expected);
    const QString stem = name.left(name.indexOf(u'.'));
    const QString extension = name.mid(stem.size());
    const bool picture = extension == QLatin1String(".jpg");
    const QString target = folder.isEmpty() ? name : folder + u'/' + name;
    QString told;
    for (const QString& entry : entriesOf(dir_, folder)) {
        const QString path = folder.isEmpty() ? entry : folder + u'/' + entry;
        if (gameReads(folder, entry) || claimed_.contains(path))
            continue;
        const qsizetype dot = entry.indexOf(u'.');
        const QString entryStem = dot < 0 ? entry : entry.left(dot);
        const bool sameStem = entryStem.compare(stem, Qt::CaseInsensitive) == 0;
        const bool typo = !sameStem
            && (lookalike(entryStem) == lookalike(stem)
                || (stem.size() >= 3 && oneEditApart(entryStem.toLower(), stem.toLower())));
        if (!sameStem && !typo)
            continue;
        claimed_ << path;
        bool readable = false;
        const QString kind = picture ? pictureKindOf(path, readable) : QString();
        QString what = sameStem
            ? QCoreApplication::translate("Checker", "%1 lies there under another name").arg(path)
            : QCoreApplication::translate("Checker", "%1 lies there, perhaps meant for it").arg(path);
        if (picture && !readable && !kind.isEmpty())
            what += QCoreApplication::translate(
                "Checker", ", a picture of a kind the game does not read (%1; it reads %2): convert it: %3")
                        .arg(kind, QCoreApplication::translate("Checker", ReadKinds), conversion(path, target));
        else
            what += QCoreApplication::translate("Checker", ": rename it: mv %1 %2")
                        .arg(shellWord(path), shellWord(target));
        told += QStringLiteral("; ") + what;
    }
    return told;
}

void Checker::unread(const QString& folder)
{
    QStringList names;
    for (const QString& entry : entriesOf(dir_, folder)) {
        const QString path = folder.isEmpty() ? entry : folder + u'/' + entry;
        if (!gameReads(folder, entry) && !claimed_.contains(path))
            names << entry;
    }
    if (names.isEmpty())
        return;
    constexpr qsizetype Listed = 12;
    QString list = QStringList(names.mid(0, Listed)).join(QStringLiteral(", "));
    if (names.size() > Listed)
        list += QCoreApplication::translate("Checker", " and %1 more").arg(names.size() - Listed);
    add(folder.isEmpty() ? QStringLiteral(".") : folder, 0, 0, Severity::Note,
        QCoreApplication::translate("Checker", "the game never reads %1 here: %2")
            .arg(plural(names.size(), QT_TRANSLATE_NOOP("Checker", "%1 entry"),
                     QT_TRANSLATE_NOOP("Checker", "%1 entries")),
                list));
}

std::optional<QString> Checker::folder(const QString& name)
{
    return locate(name,
        QCoreApplication::translate(
            "Checker", "the folder is missing: the game stops with a fatal error at the first scene"));
}

void Checker::scenarioFile(const QString& dir, const QString& name)
{
    const QString expected = dir + u'/' + name + QStringLiteral(".txt");
    const std::optional<QString> path = locate(expected,
missingScene(name));
    if (path)
        ScenarioCheck(*this, *path, name).run();
}

void Checker::picture(const QString& dir, const QString& name)
{
    const QString expected = dir + u'/' + name + QStringLiteral(".jpg");
    const std::optional<QString> path = locate(expected,
missingScene(name));
    if (!path)
        return;
    QSize size; // as the file declares it
    QStringList warnings;
    try {
        const GameFile file = dir_.openFile(*path);
        WarningCatcher catcher;
        PictureLimits limits = GamePictureLimits;
        limits.memory = memory_;
        // Decoded as the game decodes it on the largest screen: what it takes there, and
        // no more, and so refused under a cap on memory where the game refuses it.
        loadPicture(file.fd(), file.name, LargestSceneArea, limits, &size);
        warnings = catcher.caught();
    } catch (const Failure& failure) {
        addFailure(*path, failure, fatalAtLoad() + kindHint(*path));
        return;
    } catch (const std::bad_alloc&) {
        add(*path, 0, 0, Severity::Error,
            QCoreApplication::translate("Checker", "cannot load the picture (not enough memory); ") + fatalAtLoad());
        return;
    }
    ++pictures_;
    for (const QString& warning : warnings)
        add(*path, 0, 0, Severity::Warning,
            QCoreApplication::translate("Checker", "the decoder reports: %1").arg(warning));

    // Measured against the scene area as the layout places it; its shape is about square on
    // every screen, its size is not.
    if (shapeOf(size).distortion > MaxDistortion)
        add(*path, 0, 0, Severity::Warning,
            QCoreApplication::translate("Checker", "%1; a picture about as wide as it is tall shows without distortion")
                .arg(sizeAndShape(size, false)));
    else
        shapes_ << std::pair{*path, size};
}

QString Checker::kindHint(const QString& path) const
{
    bool readable = false;
    const QString kind = pictureKindOf(path, readable);
    if (readable || kind.isEmpty())
        return QString();
    return QCoreApplication::translate("Checker", "; the game reads %1 pictures: convert it: %2")
        .arg(QCoreApplication::translate("Checker", ReadKinds), conversion(path, path));
}

void Checker::shapeNotes(const QString& img)
{
    QList<QSize> sizes;
    for (const auto& [path, size] : shapes_)
        if (!sizes.contains(size))
            sizes << size;
    for (const QSize size : sizes) {
        QStringList names;
        QString only;
        for (const auto& [path, shaped] : shapes_)
            if (shaped == size) {
                names << fileNameOf(path);
                only = path;
            }
        if (names.size() == 1)
            add(only, 0, 0, Severity::Note, sizeAndShape(size, false));
        else if (names.size() == pictures_)
            add(img, 0, 0, Severity::Note,
                QCoreApplication::translate("Checker", "all the pictures are %1").arg(sizeAndShape(size, true)));
        else
            add(img, 0, 0, Severity::Note,
                QCoreApplication::translate("Checker", "%1 pictures (%2) are %3")
                    .arg(names.size())
                    .arg(names.join(QStringLiteral(", ")), sizeAndShape(size, true)));
    }
}

QString Checker::fatalAtLoad()
{
    return QCoreApplication::translate("Checker", "the game stops with a fatal error when it loads this scene");
}

void Checker::music()
{
    // Found as the game finds it, in any letter case; only a regular file is opened.
    const std::optional<QString> found = locate(QStringLiteral("bgm.wav"),
        QCoreApplication::translate("Checker", "missing: the game plays without music"), false, Severity::Note);
    if (!found)
        return;
    const QString name = *found;
    struct stat info {};
    if (::fstatat(dir_.fd(), fileNameBytes(name).constData(), &info, 0) != 0) {
        add(name, 0, 0, Severity::Warning,
            QCoreApplication::translate("Checker", "cannot open the file (%1): the game plays without music")
                .arg(systemReason(errno)));
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        add(name, 0, 0, Severity::Warning,
            QCoreApplication::translate("Checker", "not a regular file: the game plays without music"));
        return;
    }
    // Read as the game reads it: opened the same way, then decoded a piece at a time to
    // its end, as the game decodes it while it plays.
    const QString& path = name;
    MusicFile::Fault fault;
    std::unique_ptr<MusicFile> file = MusicFile::open(dir_.fd(), fileNameBytes(name).toStdString(), fault);
    // The music's messages start with the name's own bytes; the reason after it is UTF-8.
    const QByteArray prefix = fileNameBytes(path) + ": ";
    auto reason = [&prefix](const std::string& message) {
        const QByteArray bytes = QByteArray::fromStdString(message);
        return QString::fromUtf8(bytes.startsWith(prefix) ? bytes.mid(prefix.size()) : bytes);
    };
    if (!file) {
        add(path, 0, 0, Severity::Warning,
            QCoreApplication::translate("Checker", "the game cannot play it: %1; it plays without music")
                .arg(reason(fault.message)));
        return;
    }
    const QString what
        = QCoreApplication::translate("Checker", "%1, %2 Hz, %3, %4 seconds long")
              .arg(QString::fromStdString(file->encoding()))
              .arg(file->rate())
              .arg(file->channels() == 1      ? QCoreApplication::translate("Checker", "1 channel (mono)")
                      : file->channels() == 2 ? QCoreApplication::translate("Checker", "2 channels (stereo)")
                                              : plural(file->channels(), QT_TRANSLATE_NOOP("Checker", "%1 channel"),
                                                  QT_TRANSLATE_NOOP("Checker", "%1 channels")))
              .arg(file->seconds(), 0, 'f', secondsPrecision(file->seconds()));
    std::vector<int16_t> piece(size_t(4096 * file->channels()));
    for (int64_t left = file->frames(); left > 0; left -= 4096) {
        if (!file->readLoop(piece.data(), std::min<int64_t>(left, 4096))) {
            add(path, 0, 0, Severity::Warning,
                QCoreApplication::translate(
                    "Checker", "%1; the game stops the music where it fails: %2; it then plays without music")
                    .arg(what, reason(file->error())));
            return;
        }
    }
    if (!file->seek(0)) {
        add(path, 0, 0, Severity::Warning,
            QCoreApplication::translate("Checker", "%1; %2; the game plays it once, then without music")
                .arg(what, reason(file->error())));
        return;
    }
    const int64_t frames = file->frames();
    const bool brief = file->seconds() < MinMusicSeconds;
    const std::string unconvertible = Mixer::conversionFault(std::move(file));
    if (!unconvertible.empty()) {
        add(path, 0, 0, Severity::Warning,
            QCoreApplication::translate("Checker", "the game cannot play it: %1; it plays without music")
                .arg(QString::fromStdString(unconvertible)));
        return;
    }
    if (brief) {
        add(path, 0, 0, Severity::Warning,
            QCoreApplication::translate("Checker",
                "%1 (%2): shorter than 0.1 s, it repeats more than ten times a second; the game plays it in a "
                "loop")
                .arg(what,
                    plural(
                        frames, QT_TRANSLATE_NOOP("Checker", "%1 frame"), QT_TRANSLATE_NOOP("Checker", "%1 frames"))));
        return;
    }
    add(path, 0, 0, Severity::Note,
        QCoreApplication::translate("Checker", "%1; the game plays it in a loop").arg(what));
}

QSize sceneAreaSize()
{
    // The window's client area, with no frame, on a screen 1024 pixels wide.
    const QSize window = outerWindowSize(Screen{1024, QRect()});
    return unitsToPixels(places::Pic, places::WindowUnits, window).size();
}

int textRowWidth() { return unitsToPixels(places::Lbl(0), places::SceneUnits, sceneAreaSize()).width(); }

Report checkFolder(const QString& folder, FileMemory memory) { return checkFolder(fileNameBytes(folder), memory); }

Report checkFolder(const QByteArray& folder, FileMemory memory)
{
    Report report;
    report.folder = fileNameText(folder);
    // The folder as the messages echo it, cut as the game cuts its arguments.
    const QString shown = echoedArgument(report.folder);
    struct stat info {};
    const bool stated = ::stat(folder.constData(), &info) == 0;
    if (!stated && errno == ENOENT) {
        report.cannotRun = QCoreApplication::translate("Checker", "%1: no such folder").arg(shown);
        return report;
    }
    if (stated && !S_ISDIR(info.st_mode)) {
        report.cannotRun = QCoreApplication::translate("Checker", "%1: not a folder").arg(shown);
        return report;
    }
    GameDir dir;
    try {
        dir = GameDir::open(folder);
    } catch (const Failure& failure) {
        report.cannotRun = failure.message();
        if (report.cannotRun.startsWith(report.folder))
            report.cannotRun.replace(0, report.folder.size(), shown);
        return report;
    }
    try {
        Checker(report, dir, memory).run();
    } catch (const std::bad_alloc&) {
        report.cannotRun
            = QCoreApplication::translate("Checker", "%1: not enough memory to check the folder").arg(shown);
    }
    return report;
}
