#pragma once
#include <QFont>

// The window's default font, which every caption, menu entry and text row uses.
QFont defaultFont();
