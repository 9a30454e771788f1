#include "checker.h"
#include "wording.h"

#include "base/Failure.h"
#include "base/GameDir.h"
#include "base/Places.h"
#include "base/Terminal.h"
#include "game/scenario.h"
#include "music/Mixer.h"
#include "music/MusicFile.h"
#include "presentation/TextFiles.h"
#include "presentation/cp932.h"
#include "presentation/decoding.h"
#include "presentation/picture.h"
#include "screen/fonts.h"
#include "screen/layout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace olvenna;

namespace {

// Scenario files are a few kilobytes; past this much of one, its lines are still read as the
// game reads them, for what stops the game, but no longer checked one by one.
constexpr qint64 MaxTextBytes = 16 * 1024 * 1024;
// A line longer than this is measured by its start first: that alone is far wider than a row.
constexpr qsizetype MeasureFirst = 4096;
// More findings of one kind in one file than this are counted, not listed.
constexpr int MaxPerKind = 20;
// Past this ratio between the stretch across and the stretch down, a picture looks distorted.
constexpr double MaxDistortion = 1.5;
// Up to this ratio a picture keeps its shape for the eye: the scene area itself is only about
// square (512 × 512 at 1024 pixels across, about 958 × 935 at 1920 × 1080 with a frame).
constexpr double MaxUnnoticed = 1.05;
// A correct-action line quoted in a finding is cut short past this many characters.
constexpr qsizetype MaxQuoted = 20;

const char* const actionNames[] = {"微笑み", "泣き声", "歌い唄"};

bool isBattleScene(const QString& name) { return name.size() == 1 && name[0].isDigit(); }

// What an author means by a number: blanks around it at most, then a sign, ASCII digits and a
// decimal point. The game reads more than that (see leadingNumber), which is how a typo slips by.
bool isPlainNumber(QStringView line)
{
    static const QRegularExpression plain(QStringLiteral("^[ \\t]*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)[ \\t]*$"));
    return plain.match(line.toString()).hasMatch();
}

// The kinds of picture the game reads, whatever the file's name says.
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

bool isBlank(QStringView line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; });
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

// Collects the decoder's warnings while a picture loads, instead of letting them reach the
// terminal: the game's decoder prints them when it reads a damaged file.
class WarningCatcher {
public:
    WarningCatcher() : previous_(qInstallMessageHandler(&WarningCatcher::handle)) { sink_ = &caught_; }
    ~WarningCatcher()
    {
        sink_ = nullptr;
        qInstallMessageHandler(previous_);
    }
    WarningCatcher(const WarningCatcher&) = delete;
    WarningCatcher& operator=(const WarningCatcher&) = delete;
    const QStringList& caught() const { return caught_; }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (sink_)
            *sink_ << message.trimmed();
    }
    static inline QStringList* sink_ = nullptr;
    QStringList caught_;
    QtMessageHandler previous_;
};

class Checker {
public:
    Checker(Report& report, const GameDir& dir, FileMemory memory) : report_(report), dir_(dir), memory_(memory) {}

    void run()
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

private:
    Finding& add(const QString& path, int line, int column, Severity severity, const QString& message)
    {
        report_.findings << Finding{path, line, column, severity, message};
        return report_.findings.back();
    }

    // A failure of the game's own code: its text begins with the name it concerns, as the
    // folder spells it, or one of the folders above it.
    void addFailure(const QString& path, const Failure& failure, const QString& outcome, bool fatal = true)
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

    // Finds a name the game looks up ignoring letter case, and says how it was found.
    // Empty when the game will not find it; the finding then says so, as fatal or not.
    std::optional<QString> locate(
        const QString& expected, const QString& missing, bool fatal = true, Severity missingSeverity = Severity::Error)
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
        if (::fstatat(dir_.fd(), fileNameBytes(found).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0
            && errno == ENOENT) {
            // Only a scene's file has a likely near miss: a folder or the music under another
            // name is no rename away from what the game reads.
            const bool scene = expected.startsWith(txtDir) || expected.startsWith(imgDir);
            add(expected, 0, 0, missingSeverity, scene ? missing + nearMisses(found, expected) : missing);
            return std::nullopt;
        }
        const QString name = fileNameOf(found);
        if (name != fileNameOf(expected))
            add(found, 0, 0, Severity::Note,
                QCoreApplication::translate(
                    "Checker", "named in another letter case than \"%1\", which the game accepts")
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

    // Whether the game reads `entry` of the folder `folder` (as the folder spells it: "" is the
    // game folder), in any letter case.
    static bool gameReads(const QString& folder, const QString& entry)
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

    // What the first bytes of a file say it holds: a kind of picture the game reads ("JPEG"),
    // or the name Qt's readers give another ("png"); empty when neither knows it.
    QString pictureKindOf(const QString& path, bool& read) const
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
        read = true;
        if (got >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
            return QStringLiteral("JPEG");
        if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
            return QStringLiteral("GIF");
        if (head.startsWith("BM"))
            return QStringLiteral("BMP");
        if (decoding::looksLikeIco(bytes, got))
            return QStringLiteral("ICO");
        read = false;
        QBuffer buffer(&head);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setDecideFormatFromContent(true);
        return QString::fromLatin1(reader.format());
    }

    // The command that turns the picture at `from` into a JPEG at `to`, to run in the game
    // folder: written beside it first, so that a failed conversion leaves nothing half made.
    static QString conversion(const QString& from, const QString& to)
    {
        const QString made
            = folderOf(to).isEmpty() ? QStringLiteral("new.jpg") : folderOf(to) + QStringLiteral("/new.jpg");
        return QStringLiteral("convert %1 %2 && mv %2 %3").arg(shellWord(from), shellWord(made), shellWord(to));
    }

    // Files beside a missing one that look meant for it: its name with another extension or in
    // another letter case, or mistyped; each with the command that puts it in its place. Each
    // is named once, and then not among the files the game never reads.
    QString nearMisses(const QString& found, const QString& expected)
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

    // The files of a folder that the game never reads, once, in one note: a note of another
    // finding already named those it told of.
    void unread(const QString& folder)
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

    std::optional<QString> folder(const QString& name)
    {
        return locate(name,
            QCoreApplication::translate(
                "Checker", "the folder is missing: the game stops with a fatal error at the first scene"));
    }

    void scenarioFile(const QString& dir, const QString& name)
    {
        const QString expected = dir + u'/' + name + QStringLiteral(".txt");
        const std::optional<QString> path = locate(expected,
            QCoreApplication::translate(
                "Checker", "missing: the game stops with a fatal error when it loads the scene \"%1\"")
                .arg(name));
        if (path)
            ScenarioCheck(*this, *path, name).run();
    }

    void picture(const QString& dir, const QString& name)
    {
        const QString expected = dir + u'/' + name + QStringLiteral(".jpg");
        const std::optional<QString> path = locate(expected,
            QCoreApplication::translate(
                "Checker", "missing: the game stops with a fatal error when it loads the scene \"%1\"")
                .arg(name));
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
                QCoreApplication::translate("Checker", "cannot load the picture (not enough memory); ")
                    + fatalAtLoad());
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
                QCoreApplication::translate(
                    "Checker", "%1; a picture about as wide as it is tall shows without distortion")
                    .arg(sizeAndShape(size, false)));
        else
            shapes_ << std::pair{*path, size};
    }

    // For a picture that failed: when it is of a kind the game does not read, the kinds it
    // reads and the command that converts it.
    QString kindHint(const QString& path) const
    {
        bool readable = false;
        const QString kind = pictureKindOf(path, readable);
        if (readable || kind.isEmpty())
            return QString();
        return QCoreApplication::translate("Checker", "; the game reads %1 pictures: convert it: %2")
            .arg(QCoreApplication::translate("Checker", ReadKinds), conversion(path, path));
    }

    // The pictures that keep about their shape, one note for each size: a folder whose
    // pictures are all of one size gets one line.
    void shapeNotes(const QString& img)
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

    static QString fatalAtLoad()
    {
        return QCoreApplication::translate("Checker", "the game stops with a fatal error when it loads this scene");
    }

    // Whatever is wrong with the music, the game plays on without it: a warning at most.
    void music()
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
                        plural(frames, QT_TRANSLATE_NOOP("Checker", "%1 frame"),
                            QT_TRANSLATE_NOOP("Checker", "%1 frames"))));
            return;
        }
        add(path, 0, 0, Severity::Note,
            QCoreApplication::translate("Checker", "%1; the game plays it in a loop").arg(what));
    }

    // One scenario file, read line by line as the loader and the scroller read it.
    class ScenarioCheck {
    public:
        ScenarioCheck(Checker& checker, const QString& path, const QString& scene)
            : checker_(checker)
            , path_(path)
            , scene_(scene)
            , battle_(isBattleScene(scene))
            , first_(checker.report_.findings.size())
        {
        }

        void run()
        {
            std::optional<LineReader> reader;
            try {
                GameFile file = checker_.dir_.openFile(path_);
                reader.emplace(std::move(file.handle), file.name, checker_.memory_);
                if (reader->atEnd()) {
                    empty();
                    return;
                }
            } catch (const Failure& failure) {
                checker_.addFailure(path_, failure, fatalAtLoad());
                return;
            }
            qint64 read = 0;
            for (;;) {
                QByteArray bytes;
                try {
                    if (reader->atEnd())
                        break;
                    bytes = reader->readLine();
                } catch (const Failure& failure) {
                    // The game reads up to the end marker and never past it.
                    if (markerLine_ > 0)
                        break;
                    checker_.addFailure(path_, failure,
                        battle_ && gameLine_ == 1
                            ? fatalAtLoad()
                            : QCoreApplication::translate(
                                "Checker", "the game stops with a fatal error when the scene's text reaches it"));
                    return;
                }
                read += bytes.size();
                const qsizetype from = checker_.report_.findings.size();
                if (read <= MaxTextBytes)
                    line(bytes, reader->atEnd());
                else
                    skim(bytes);
                // One line of the game may be several of an editor's: in their order.
                std::stable_sort(checker_.report_.findings.begin() + from, checker_.report_.findings.end(),
                    [](const Finding& a, const Finding& b) {
                        return std::pair(a.line, a.column) < std::pair(b.line, b.column);
                    });
                editorLine_ += int(bytes.count('\n')) + 1;
                ++gameLine_;
            }
            if (read > MaxTextBytes)
                checker_.add(path_, 0, 0, Severity::Note,
                    QCoreApplication::translate(
                        "Checker", "past its first %1 MiB, its lines are read only for what stops the game")
                        .arg(MaxTextBytes / (1024 * 1024)));
            ending();
        }

    private:
        struct Place {
            int line;
            int column;
        };

        // Where the bytes of the current line stand in an editor, which also ends lines at LF.
        // Offsets are asked for in rising order, so a long line is scanned once.
        class Places {
        public:
            Places(const QByteArray& bytes, int firstLine) : bytes_(bytes), line_(firstLine) {}
            Place at(qsizetype offset)
            {
                for (; scanned_ < offset; ++scanned_) {
                    if (bytes_[scanned_] == '\n') {
                        ++line_;
                        lastFeed_ = scanned_;
                    }
                }
                return {line_, int(offset - lastFeed_)};
            }

        private:
            const QByteArray& bytes_;
            int line_;
            qsizetype scanned_ = 0;
            qsizetype lastFeed_ = -1;
        };

        void add(Place at, Severity severity, const QString& message)
        {
            checker_.add(path_, at.line, at.column, severity, message);
        }

        // Among this file's findings in the order of their places, after those at the same
        // place; one for the whole file before the first of its lines.
        void insert(Place at, Severity severity, const QString& message)
        {
            QList<Finding>& findings = checker_.report_.findings;
            const auto where = std::find_if(findings.begin() + first_, findings.end(), [&](const Finding& finding) {
                return finding.line > 0 && std::pair(finding.line, finding.column) > std::pair(at.line, at.column);
            });
            findings.insert(where, Finding{path_, at.line, at.column, severity, message});
        }

        // The last editor line of a line of the game that starts on the current one.
        int lastLineOf(const QByteArray& bytes) const
        {
            return editorLine_ + int(bytes.count('\n')) - (bytes.endsWith('\n') ? 1 : 0);
        }

        // Counts findings of one kind and says whether this one is still listed.
        bool listed(int& count) { return ++count <= MaxPerKind; }

        void empty()
        {
            if (battle_)
                checker_.add(path_, 0, 0, Severity::Error,
                    QCoreApplication::translate("Checker",
                        "the file is empty: the game finds no correct-action line and stops with a "
                        "fatal error when it loads this scene"));
            else
                checker_.add(path_, 0, 0, Severity::Warning,
                    QCoreApplication::translate("Checker", "the file is empty: the scene shows no text"));
        }

        // A line past what is checked in detail: only where the game stops reading counts.
        void skim(const QByteArray& bytes)
        {
            if (markerLine_) {
                if (afterMarker_++ == 0)
                    firstAfterMarker_ = editorLine_;
                return;
            }
            const QString text = decodeCp932(bytes);
            if (text.contains(EndMarker)) {
                markerLine_ = editorLine_;
                marker_ = Marker{{editorLine_, 1}, false, editorLine_, lastLineOf(bytes), false};
            } else if (!isBlank(text) && !(battle_ && gameLine_ == 1)) {
                ++shown_;
            }
        }

        void line(const QByteArray& bytes, bool last)
        {
            if (!utf8_.hasError())
                (void)QString(utf8_.decode(bytes)); // the decoding runs when the text is made
            nonAscii_ = nonAscii_ || std::any_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) >= 0x80; });
            if (markerLine_) {
                // Never read by the game.
                if (afterMarker_++ == 0)
                    firstAfterMarker_ = editorLine_;
                return;
            }
            QList<qsizetype> invalid;
            const QString text = decodeCp932(bytes, &invalid);
            invalidBytes(bytes, invalid);
            loneFeeds(bytes, last);
            if (battle_ && gameLine_ == 1) {
                // The whole file, over several of an editor's lines, as the line never shown.
                swallowed_ = last && bytes.contains('\n');
                correctAction(text);
                return;
            }
            if (text.contains(EndMarker)) {
                markerLine_ = editorLine_;
                const qsizetype at = bytes.indexOf(EndMarker.toLatin1());
                marker_ = Marker{Places(bytes, editorLine_).at(at), text.trimmed() != EndMarker, editorLine_,
                    lastLineOf(bytes), last && gameLine_ == 1};
                return;
            }
            if (const qsizetype at = bytes.toLower().indexOf(EndMarker.toLatin1()); at >= 0)
                add(Places(bytes, editorLine_).at(at), Severity::Note,
                    QCoreApplication::translate("Checker",
                        "\"%1\" is not the end marker: only \"%2\" in lower case ends a scene, so the "
                        "game shows this line")
                        .arg(QString::fromLatin1(bytes.mid(at, EndMarker.size())), EndMarker));
            width(text);
            if (!isBlank(text))
                ++shown_;
            oneRow_ = gameLine_ == 1 && last && bytes.contains('\n');
        }

        void invalidBytes(const QByteArray& bytes, const QList<qsizetype>& invalid)
        {
            // One finding per editor line, at its first invalid byte.
            Places places(bytes, editorLine_);
            for (qsizetype k = 0; k < invalid.size();) {
                const Place at = places.at(invalid[k]);
                qsizetype n = 1;
                while (k + n < invalid.size() && places.at(invalid[k + n]).line == at.line)
                    ++n;
                if (listed(invalidCount_)) {
                    QString message = QCoreApplication::translate("Checker",
                        "not valid code page 932 (byte 0x%1): the game shows %2 (U+FFFD) "
                        "in its place")
                                          .arg(uchar(bytes[invalid[k]]), 2, 16, QLatin1Char('0'))
                                          .arg(QChar(QChar::ReplacementCharacter));
                    if (n > 1)
                        message += QCoreApplication::translate("Checker", "; %1 on this line")
                                       .arg(plural(n, QT_TRANSLATE_NOOP("Checker", "%1 such place"),
                                           QT_TRANSLATE_NOOP("Checker", "%1 such places")));
                    add(at, Severity::Warning, message);
                }
                k += n;
            }
        }

        void loneFeeds(const QByteArray& bytes, bool last)
        {
            const qsizetype feed = bytes.indexOf('\n');
            if (feed < 0 || !listed(feedCount_))
                return;
            const Place at = Places(bytes, editorLine_).at(feed);
            if (gameLine_ == 1 && last) {
                add(at, Severity::Warning,
                    QCoreApplication::translate("Checker",
                        "a line feed without a carriage return: the game ends lines only at CR or "
                        "CR LF, so it reads the whole file as one line; save it with CR LF "
                        "(Windows) line ends"));
                return;
            }
            const int lastLine = editorLine_ + int(bytes.count('\n')) - (bytes.endsWith('\n') ? 1 : 0);
            add(at, Severity::Warning,
                QCoreApplication::translate("Checker",
                    "a line feed without a carriage return: the game ends lines only at CR or CR "
                    "LF, so it reads lines %1 to %2 as one line; end them with CR LF")
                    .arg(editorLine_)
                    .arg(lastLine));
        }

        void correctAction(const QString& text)
        {
            const double number = leadingNumber(text);
            const std::optional<uint8_t> action = correctActionOf(text);
            const Place at{editorLine_, 1};
            // What the author typed on the line: an editor's first line of it (one that swallowed
            // the lines after it is told of as such).
            const QString typed = text.left(text.indexOf(u'\n')).trimmed();
            bool plain = false;
            QString read;
            if (typed.isEmpty()) {
                read = QCoreApplication::translate("Checker", "the correct-action line is empty: the game reads %1")
                           .arg(leadingNumberText(text));
            } else if (!isPlainNumber(typed)) {
                const QString quoted = typed.size() > MaxQuoted ? typed.left(MaxQuoted) + QChar(0x2026) : typed;
                read = QCoreApplication::translate(
                    "Checker", "the correct-action line \"%1\" is not a plain number: the game reads %2")
                           .arg(quoted, leadingNumberText(text));
            } else {
                plain = true;
                read = QCoreApplication::translate("Checker", "the correct-action line: the game reads %1")
                           .arg(leadingNumberText(text));
            }
            checker_.report_.correctActions[scene_] = action ? std::optional<int>(*action) : std::nullopt;
            if (!action) {
                stops_ = true;
                add(at, Severity::Error,
                    read
                        + QCoreApplication::translate("Checker",
                            ", outside 0 to 255 after rounding: it stops with an overflow when it loads "
                            "this scene"));
                return;
            }
            if (double(*action) != number)
                read += QCoreApplication::translate("Checker", ", rounded to %1").arg(*action);
            // Only the digit alone is the line as the documents have it written.
            const bool alone = typed.size() == 1 && typed[0] >= u'0' && typed[0] <= u'2';
            if (*action < 3)
                add(at, plain && alone ? Severity::Note : Severity::Warning,
                    read
                        + QCoreApplication::translate("Checker", ": \"%1\" earns the bonus in this battle")
                              .arg(QString::fromUtf8(actionNames[*action])));
            else
                add(at, Severity::Warning,
                    read
                        + QCoreApplication::translate(
                            "Checker", ": no action earns the bonus in this battle (0 is %1, 1 is %2, 2 is %3)")
                              .arg(QString::fromUtf8(actionNames[0]), QString::fromUtf8(actionNames[1]),
                                  QString::fromUtf8(actionNames[2])));
        }

        void width(const QString& text)
        {
            // A row draws its text on one line, a line feed as a blank.
            QString shown = text;
            shown.replace(u'\n', u' ');
            const QFontMetrics metrics(defaultFont());
            const int row = textRowWidth();
            int pixels = metrics.horizontalAdvance(shown.left(MeasureFirst));
            if (pixels <= row && shown.size() > MeasureFirst)
                pixels = metrics.horizontalAdvance(shown);
            if (pixels <= row || !listed(wideCount_))
                return;
            add({editorLine_, 1}, Severity::Warning,
                QCoreApplication::translate("Checker",
                    "%1 pixels wide in the default font, wider than the %2-pixel text row: the game cuts "
                    "off both ends, on every screen (its text grows with its rows)")
                    .arg(pixels)
                    .arg(row));
        }

        bool looksUtf8() const { return nonAscii_ && !utf8_.hasError(); }

        // Why lines ran together, and how to mend the file: as it was saved on Linux.
        QString cause() const
        {
            return looksUtf8() ? QCoreApplication::translate("Checker", "it was saved as UTF-8 with LF line ends")
                               : QCoreApplication::translate("Checker", "its lines end with LF alone");
        }
        QString fix() const
        {
            return looksUtf8() ? QCoreApplication::translate("Checker", "to fix it, %1").arg(conversion())
                               : QCoreApplication::translate(
                                   "Checker", "to fix it, end its lines with CR LF: sed -i 's/\\r*$/\\r/' %1")
                                     .arg(path_);
        }
        // How a text saved in UTF-8 becomes code page 932: converted into a new file that takes
        // its place only when the conversion succeeded, or saved so by an editor.
        QString conversion() const
        {
            const QString file = shellWord(path_);
            const QString made = shellWord(path_ + QStringLiteral(".new"));
            return QCoreApplication::translate("Checker",
                "convert it: iconv -f UTF-8 -t CP932 %1 > %2 && sed -i 's/\\r*$/\\r/' %2 && mv %2 %1 (it stays as "
                "it is when iconv meets a character that code page 932 lacks); or save it so in vim, :set "
                "fileencoding=cp932 fileformat=dos then :w, or in Emacs, C-x RET f japanese-cp932-dos RET then "
                "C-x C-s")
                .arg(file, made);
        }

        // The editor's lines that the game reads as the one holding the end marker.
        QString span() const
        {
            return marker_->whole
                ? QCoreApplication::translate("Checker", "the whole file")
                : QCoreApplication::translate("Checker", "lines %1 to %2").arg(marker_->from).arg(marker_->to);
        }

        // What the player sees of the text, where it is less than the file holds: nothing, or
        // only the lines before an end marker that stands within other text.
        void outcome()
        {
            if (stops_)
                return; // the game shows none of it, and says why
            if (swallowed_) {
                insert({1, 1}, Severity::Warning,
                    QCoreApplication::translate("Checker",
                        "the whole file is the battle's first line, which the game reads for the correct "
                        "action and never shows: the scene shows no text, since %1; %2")
                        .arg(cause(), fix()));
                return;
            }
            if (oneRow_) {
                insert({1, 1}, Severity::Warning,
                    QCoreApplication::translate(
                        "Checker", "the scene shows the whole file as one line, on one row, since %1; %2")
                        .arg(cause(), fix()));
                return;
            }
            const bool joined = marker_ && marker_->to > marker_->from;
            if (shown_ == 0) {
                QString why;
                if (joined)
                    why = QCoreApplication::translate("Checker",
                        "the game reads %1 as one line, since %2, and the end marker on it ends the scene "
                        "before anything shows; %3")
                              .arg(span(), cause(), fix());
                else if (marker_ && marker_->inText)
                    why = QCoreApplication::translate("Checker",
                        "the end marker stands within its first line with text, and none of that line is "
                        "shown; put the marker on a line of its own");
                else if (marker_)
                    why = QCoreApplication::translate(
                        "Checker", "the end marker on line %1 ends it before any line with text")
                              .arg(marker_->at.line);
                else if (battle_)
                    why = QCoreApplication::translate(
                        "Checker", "the file holds nothing after the correct-action line");
                else
                    why = QCoreApplication::translate("Checker", "its lines are blank");
                insert(marker_ ? marker_->at : Place{0, 0}, Severity::Warning,
                    QCoreApplication::translate("Checker", "the scene shows no text: %1").arg(why));
                return;
            }
            if (!marker_ || !marker_->inText)
                return;
            QString message = QCoreApplication::translate("Checker",
                "the end marker stands within other text: the scene shows only the %1 before this line, "
                "and none of this one")
                                  .arg(plural(shown_, QT_TRANSLATE_NOOP("Checker", "%1 line with text"),
                                      QT_TRANSLATE_NOOP("Checker", "%1 lines with text")));
            if (joined)
                message += QCoreApplication::translate("Checker", "; the game reads %1 as one line, since %2; %3")
                               .arg(span(), cause(), fix());
            else
                message += QCoreApplication::translate(
                    "Checker", "; put the marker on a line of its own to show the text before it");
            insert(marker_->at, Severity::Warning, message);
        }

        void ending()
        {
            outcome();
            if (afterMarker_ > 0)
                add({firstAfterMarker_, 1}, Severity::Note,
                    QCoreApplication::translate("Checker", "%1 after the end marker on line %2: never shown")
                        .arg(plural(afterMarker_, QT_TRANSLATE_NOOP("Checker", "%1 line"),
                            QT_TRANSLATE_NOOP("Checker", "%1 lines")))
                        .arg(markerLine_));
            for (const auto& [count, kind] :
                {std::pair{invalidCount_, QT_TRANSLATE_NOOP("Checker", "lines with invalid bytes")},
                    std::pair{feedCount_, QT_TRANSLATE_NOOP("Checker", "lines with lone line feeds")},
                    std::pair{wideCount_, QT_TRANSLATE_NOOP("Checker", "lines too wide")}})
                if (count > MaxPerKind)
                    checker_.add(path_, 0, 0, Severity::Note,
                        QCoreApplication::translate("Checker", "%1 more %2 are not listed")
                            .arg(count - MaxPerKind)
                            .arg(QCoreApplication::translate("Checker", kind)));
            // Japanese text in code page 932 is almost never valid UTF-8: its lead bytes are
            // UTF-8's continuation bytes. The other way round, UTF-8 often decodes without a
            // single invalid byte, as other characters.
            // What follows from that is summed up after it: converted, the file is another.
            if (looksUtf8()) {
                QList<Finding>& findings = checker_.report_.findings;
                const auto rest = std::stable_partition(
                    findings.begin() + first_, findings.end(), [](const Finding& finding) { return finding.fatal(); });
                const auto left = findings.end() - rest;
                findings.erase(rest, findings.end());
                QString message = QCoreApplication::translate("Checker",
                    "the file looks like UTF-8 text, but the game reads code page 932 (Shift JIS) and shows "
                    "other characters; to fix it, %1")
                                      .arg(conversion());
                if (left > 0)
                    message += QCoreApplication::translate(
                        "Checker", "; %1 about it, which may follow from this, left out until then")
                                   .arg(plural(left, QT_TRANSLATE_NOOP("Checker", "%1 more finding"),
                                       QT_TRANSLATE_NOOP("Checker", "%1 more findings")));
                findings.insert(first_, Finding{path_, 0, 0, Severity::Warning, message});
            }
        }

        // Where the game stopped reading the scene's text.
        struct Marker {
            Place at;    // where the end marker stands
            bool inText; // other text stands on the game's line with it
            int from;    // the editor lines of that line of the game
            int to;
            bool whole; // that line is the whole file
        };

        Checker& checker_;
        QString path_;
        QString scene_;
        bool battle_;
        qsizetype first_; // where this file's findings begin
        int editorLine_ = 1;
        int gameLine_ = 1;
        int markerLine_ = 0;
        std::optional<Marker> marker_;
        int shown_ = 0;          // lines with text that the scene shows
        bool swallowed_ = false; // a battle's first line is the whole file, over several lines
        bool oneRow_ = false;    // a scene's one line is the whole file, over several lines
        bool stops_ = false;     // the game stops with a fatal error when it loads the scene
        int afterMarker_ = 0;
        int firstAfterMarker_ = 0;
        int invalidCount_ = 0;
        int feedCount_ = 0;
        int wideCount_ = 0;
        QStringDecoder utf8_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
        bool nonAscii_ = false;
    };

    Report& report_;
    const GameDir& dir_;
    FileMemory memory_;
    QList<std::pair<QString, QSize>> shapes_; // the pictures whose shape is only a note
    QStringList claimed_;                     // files named as meant for a missing one
    int pictures_ = 0;                        // the pictures that load
};

} // namespace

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
            = QCoreApplication::translate("Checker", "%1: not enough memory to check the folder").arg(report.folder);
    }
    return report;
}
