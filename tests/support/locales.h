#pragma once
// Japanese locales in the encodings of older terminals, EUC-JP and Shift JIS, compiled by the
// C library's localedef from its own sources, for programs run under them with LOCPATH set.
#include <QString>

namespace olvenna {

// The folder that holds "ja_JP.EUC-JP" and "ja_JP.SJIS", compiled once for the process and
// removed as it ends; empty when they cannot be compiled here.
QString japaneseLocales();

} // namespace olvenna
