#pragma once
// Checks a game folder the way the game reads it, with the game's own reading code, and
// says what the game will do with each file.
#include "Report.h"
#include "base/FileMemory.h"

#include <QByteArray>
#include <QSize>
#include <QString>

// The scene area and a text row on a 1024-pixel-wide screen, in pixels.
QSize sceneAreaSize();
int textRowWidth();

// Reads only: nothing in the folder is written. The folder is opened once, from the raw bytes
// of its path, and read as the game reads it.
// `memory` bounds what a file's contents may take, as the game's does.
Report checkFolder(const QByteArray& folder, olvenna::FileMemory memory = {});
Report checkFolder(const QString& folder, olvenna::FileMemory memory = {});
