#pragma once
// Where the bytes of a line of the game stand in an editor, which also ends lines at LF.
#include <QByteArray>
#include <QtGlobal>

struct EditorPlace {
    int line;
    int column;
};

// The places of the bytes of one line of the game, which starts on the editor's line
// `firstLine`. Offsets are asked for in rising order, so a long line is scanned once.
class EditorPlaces {
public:
    EditorPlaces(const QByteArray& bytes, int firstLine);
    EditorPlace at(qsizetype offset);

private:
    const QByteArray& bytes_;
    int line_;
    qsizetype scanned_ = 0;
    qsizetype lastFeed_ = -1;
};
