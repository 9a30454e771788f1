#pragma once
// What the programs write on a terminal, and read from their command line, in the encoding of
// the locale they run in (its character type, as the environment sets it): EUC-JP and Shift
// JIS terminals read the messages as UTF-8 ones do. Qt itself takes every locale for UTF-8.
#include <QByteArray>
#include <QString>
#include <cstdio>

namespace olvenna {

// Called first in main(), before Qt's application object is made: reads the terminal's
// encoding while the environment still says it (Qt 6.8 switches the process, and the
// environment it hands on, to a UTF-8 character type), and keeps Qt from announcing that
// switch on stderr, since the programs write in the terminal's encoding themselves.
void keepTerminalEncoding();

// The locale's encoding as the C library names it ("UTF-8", "EUC-JP", "SHIFT_JIS"), or an
// empty text when the environment names a locale that is not installed.
QByteArray terminalCodeset();

// The text in the encoding `codeset`, or `bytes` decoded from it. UTF-8 stands in where the
// codeset is empty, plain ASCII (the C locale, under which names are still UTF-8 bytes as
// often as not) or one that cannot be converted.
QByteArray encodeFor(const QString& text, const QByteArray& codeset);
QString decodeFrom(const QByteArray& bytes, const QByteArray& codeset);

// Writes `text` to `stream` in the locale's encoding; false when it could not be written.
bool writeToTerminal(std::FILE* stream, const QString& text);

// An argument as the locale spells it.
QString fromTerminal(const QByteArray& bytes);

// A file's name, or a path, as the programs show it in their messages and find the file by it
// again: its bytes in the locale's encoding, as the command line's arguments are read. (Qt's
// own file names are UTF-8 whatever the locale.)
QString fileNameText(const QByteArray& bytes);
QByteArray fileNameBytes(const QString& name);

// An argument as a message echoes it: its first 200 characters, then an ellipsis if there is
// more, so that a long one cannot bury the reason.
QString echoedArgument(const QString& argument);

} // namespace olvenna
