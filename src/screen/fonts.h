#pragma once
// The window's fonts: the default font at the size a 1024-pixel screen gives, the same font
// scaled with the layout's unit, and whether the system has a font that shows Japanese.
#include <QFont>
#include <QString>

namespace olvenna {

// The window's default font, which every caption, menu entry and text row uses, at its size on
// a screen 1024 pixels wide.
QFont defaultFont();

// How much larger than on a 1024-pixel screen the text is drawn for a layout unit of `unit`
// twips (1 at 1536 twips): the rows, the buttons and the picture all scale with the unit.
double textScale(float unit);

// The default font at `scale` times its size, for captions; a whole number of pixels, at
// least 1.
QFont scaledFont(double scale);

// The fatal report's face: proportional, with Japanese and Latin letters alike (the window's
// own face sets Latin letters at a fixed width, fit for the rows but not for prose), at
// `scale` times the default font's size.
QFont reportFont(double scale);

// Whether fontconfig knows a font with Japanese glyphs. Safe on any thread, and before any
// Qt application exists: fontconfig reads its configuration (some 10 ms) here, which Qt then
// shares.
enum class JapaneseFont { Found, NoConfiguration, Missing };
JapaneseFont findJapaneseFont();

// Empty when the font was found; otherwise the one warning to give, naming what is missing and
// the Debian package that brings it.
QString missingJapaneseFont(JapaneseFont found);

} // namespace olvenna
