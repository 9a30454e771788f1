#pragma once
// The check of one scenario file, for the checker of its folder.
#include "Checker.h"
#include "EditorPlaces.h"
#include "Finding.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QtGlobal>
#include <optional>

class Checker::ScenarioCheck {
public:
    ScenarioCheck(Checker& checker, const QString& path, const QString& scene);

    void run();

private:
    void add(EditorPlace at, Severity severity, const QString& message);

    // Among this file's findings in the order of their places, after those at the same
    // place; one for the whole file before the first of its lines.
    void insert(EditorPlace at, Severity severity, const QString& message);

    // The last editor line of a line of the game that starts on the current one.
    int lastLineOf(const QByteArray& bytes) const;

    // Counts findings of one kind and says whether this one is still listed.
    bool listed(int& count);

    void empty();

    // A line past what is checked in detail: only where the game stops reading counts.
    void skim(const QByteArray& bytes);

    void line(const QByteArray& bytes, bool last);

    void invalidBytes(const QByteArray& bytes, const QList<qsizetype>& invalid);

    void loneFeeds(const QByteArray& bytes, bool last);

    void correctAction(const QString& text);

    void width(const QString& text);

    bool looksUtf8() const;

    // Why lines ran together, and how to mend the file: as it was saved on Linux.
    QString cause() const;
    QString fix() const;
    // How a text saved in UTF-8 becomes code page 932: converted into a new file that takes
    // its place only when the conversion succeeded, or saved so by an editor.
    QString conversion() const;

    // The editor's lines that the game reads as the one holding the end marker.
    QString span() const;

    // What the player sees of the text, where it is less than the file holds: nothing, or
    // only the lines before an end marker that stands within other text.
    void outcome();

    void ending();

    // Where the game stopped reading the scene's text.
    struct Marker {
        EditorPlace at; // where the end marker stands
        bool inText;    // other text stands on the game's line with it
        int from;       // the editor lines of that line of the game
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
