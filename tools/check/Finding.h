#pragma once
// One thing the checker found in a game folder, at a place in one of its files.
#include <QString>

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
