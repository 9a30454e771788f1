#pragma once
// The rules of a game folder that need no window: scene names, the ending rule and
// the correct-action line.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace olvenna {

enum SceneMode : uint8_t { ModeWait = 0, ModeBattle = 1, ModeRestart = 2 };

// Every scene the game loads, in the order of a winning run, then the bad ending.
QStringList sceneNames();

// Any name containing the digit 6 (only stage 6 does, in play) is the ending.
bool isEndingName(QStringView name);
// The scene a load of `name` shows: the ending for an ending's name, else `name`.
QString sceneNamed(const QString& name);

// The number a correct-action line gives: blanks, tabs and line feeds skipped wherever they
// stand, then a sign, digits and a decimal point; 0 without a number. Locale-independent.
double leadingNumber(QStringView line);

// That number as the line writes it, for a message: its digits and point, after a minus sign
// (a plus sign is left out), cut to the first 40 characters and an ellipsis when longer, so
// that one too large for any number type is still named by its digits; "0" without a number.
QString leadingNumberText(QStringView line);

// That number rounded half to even; empty when it lies outside 0 to 255.
std::optional<uint8_t> correctActionOf(QStringView line);

} // namespace olvenna
