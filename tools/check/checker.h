#pragma once
// Checks a game folder the way the game reads it, with the game's own reading code, and
// says what the game will do with each file.
#include "base/FileMemory.h"

#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <optional>

enum class Severity { Note, Warning, Error };

struct Finding {
    QString path;   // relative to the folder, spelt as found there
    int line = 0;   // from 1, counting CR, CR LF and LF as an editor does; 0 for the whole file
    int column = 0; // the byte in the line, from 1
    Severity severity = Severity::Note;
    QString message;

    // An error is what stops the game, and nothing else is: the two never disagree.
    bool fatal() const { return severity == Severity::Error; }

    // "txt/3.txt:12:5: warning: ...", or "img/0.jpg: error: ..." for the whole file.
    QString text() const;
};

struct Report {
    QString folder;
    // Set when the folder cannot be checked at all (it does not exist).
    QString cannotRun;
    QList<Finding> findings;
    // For each battle scene whose first line could be read: the correct action the game takes
    // from it, or nothing when the game stops there.
    QMap<QString, std::optional<int>> correctActions;

    int count(Severity severity) const;
    // Whether any finding is an error: the game will stop.
    bool fatal() const;
    // 0 when the game plays the folder without a fatal error, 1 when it stops with one,
    // 2 when the folder could not be checked.
    int exitStatus() const;
    QString summary() const;
};

// The scene area and a text row on a 1024-pixel-wide screen, in pixels.
QSize sceneAreaSize();
int textRowWidth();

// Reads only: nothing in the folder is written. The folder is opened once, from the raw bytes
// of its path, and read as the game reads it.
// `memory` bounds what a file's contents may take, as the game's does.
Report checkFolder(const QByteArray& folder, olvenna::FileMemory memory = {});
Report checkFolder(const QString& folder, olvenna::FileMemory memory = {});
