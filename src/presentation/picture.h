#pragma once
#include <QImage>
#include <QString>

// Reads a scene picture: JPEG, or the other kinds the game's pictures may be (GIF, BMP, ICO),
// whatever the file's name says. Throws Failure naming the file and the fault.
QImage loadPicture(const QString& path);
