#pragma once
// Checks a game folder the way the game reads it, with the game's own reading code, and
// says what the game will do with each file.
#include "Finding.h"
#include "Report.h"
#include "base/FileMemory.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace olvenna {
class Failure;
class GameDir;
} // namespace olvenna

// The scene area and a text row on a 1024-pixel-wide screen, in pixels.
QSize sceneAreaSize();
int textRowWidth();

// Reads only: nothing in the folder is written. The folder is opened once, from the raw bytes
// of its path, and read as the game reads it.
// `memory` bounds what a file's contents may take, as the game's does.
Report checkFolder(const QByteArray& folder, olvenna::FileMemory memory = {});
Report checkFolder(const QString& folder, olvenna::FileMemory memory = {});

// The check of one open folder, into its report.
class Checker {
public:
    Checker(Report& report, const olvenna::GameDir& dir, olvenna::FileMemory memory);

    void run();

private:
    // One scenario file, read line by line as the loader and the scroller read it.
    class ScenarioCheck;

    void add(const QString& path, int line, int column, Severity severity, const QString& message);

    // A failure of the game's own code: its text begins with the name it concerns, as the
    // folder spells it, or one of the folders above it.
    void addFailure(const QString& path, const olvenna::Failure& failure, const QString& outcome, bool fatal = true);

    // Finds a name the game looks up ignoring letter case, and says how it was found.
    // Empty when the game will not find it; the finding then says so, as fatal or not.
    std::optional<QString> locate(
        const QString& expected, const QString& missing, bool fatal = true, Severity missingSeverity = Severity::Error);

    // Whether the game reads `entry` of the folder `folder` (as the folder spells it: "" is the
    // game folder), in any letter case.
    static bool gameReads(const QString& folder, const QString& entry);

    // What the first bytes of a file say it holds: a kind of picture the game reads ("JPEG"),
    // or the name Qt's readers give another ("png"); empty when neither knows it.
    QString pictureKindOf(const QString& path, bool& read) const;

    // The command that turns the picture at `from` into a JPEG at `to`, to run in the game
    // folder: written beside it first, so that a failed conversion leaves nothing half made.
    static QString conversion(const QString& from, const QString& to);

    // Files beside a missing one that look meant for it: its name with another extension or in
    // another letter case, or mistyped; each with the command that puts it in its place. Each
    // is named once, and then not among the files the game never reads.
    QString nearMisses(const QString& found, const QString& expected);

    // The files of a folder that the game never reads, once, in one note: a note of another
    // finding already named those it told of.
    void unread(const QString& folder);

    std::optional<QString> folder(const QString& name);

    void scenarioFile(const QString& dir, const QString& name);

    void picture(const QString& dir, const QString& name);

    // For a picture that failed: when it is of a kind the game does not read, the kinds it
    // reads and the command that converts it.
    QString kindHint(const QString& path) const;

    // The pictures that keep about their shape, one note for each size: a folder whose
    // pictures are all of one size gets one line.
    void shapeNotes(const QString& img);

    static QString fatalAtLoad();

    // Whatever is wrong with the music, the game plays on without it: a warning at most.
    void music();

    Report& report_;
    const olvenna::GameDir& dir_;
    olvenna::FileMemory memory_;
    QList<std::pair<QString, QSize>> shapes_; // the pictures whose shape is only a note
    QStringList claimed_;                     // files named as meant for a missing one
    int pictures_ = 0;                        // the pictures that load
};
