#pragma once
#include <QImage>
#include <QSize>
#include <QString>

// Reads a scene picture from the open regular file `fd`, from its current offset (the file
// stays open): JPEG, or the other kinds the game's pictures may be (GIF, BMP, ICO), whatever
// its name says. `name` is what messages name; `area` is the scene area in pixels (QSize():
// full size). A file larger than any picture the loader accepts is refused before it is read.
// Throws Failure "NAME: cannot load the picture (REASON)" or naming the file and the fault.
QImage loadPicture(int fd, const QString& name, QSize area = QSize());
