// Fuzzes the number reader of a battle scene's first line and the correct action made of it.
//
// The input is a mode byte followed by the line: an even mode byte decodes the rest as code
// page 932, as the game reads the line; an odd one takes it as UTF-16 code units, so that any
// character may stand in the line.
//
// Every input checks the reader against a reference made another way: blanks, tabs and line
// feeds removed from the whole line, the longest prefix of the form [+-]digits.digits read
// by strtod. The number must agree (up to values too small or too large for a double), and
// correctActionOf must give the number rounded half to even exactly when that lies in 0..255:
// never a value for a number outside it.
#include "presentation/cp932.h"
#include "game/scenario.h"

#include <QRegularExpression>
#include <QString>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace olvenna;

namespace {

[[noreturn]] void fail(const char* what, const QString& line, double read, double reference)
{
    std::fprintf(stderr, "property broken: %s\n  line: %s\n  read %.17g, reference %.17g\n", what,
        line.left(80).toUtf8().toHex(' ').constData(), read, reference);
    std::abort();
}

double referenceNumber(const QString& line)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]*(\\.[0-9]*)?"));
    QString squeezed = line;
    squeezed.remove(u' ').remove(u'\t').remove(u'\n');
    // Only ASCII can belong to the number; cutting there also keeps stray surrogates, which
    // the pattern matcher refuses, out of its way.
    for (qsizetype i = 0; i < squeezed.size(); ++i)
        if (squeezed[i].unicode() >= 0x80) {
            squeezed.truncate(i);
            break;
        }
    const QString prefix = number.match(squeezed).captured(0);
    if (!prefix.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        return 0;
    const QByteArray text = prefix.toLatin1();
    return std::strtod(text.constData(), nullptr); // the C locale: the fuzzer never sets one
}

bool agree(double read, double reference)
{
    if (read == reference)
        return true;
    const bool bothTiny = std::fabs(read) < DBL_MIN && std::fabs(reference) < DBL_MIN;
    return bothTiny;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const auto* rest = reinterpret_cast<const char*>(data) + 1;
    const auto length = qsizetype(size - 1);
    QString line;
    if (data[0] & 1) {
        std::u16string units(size_t(length / 2), u'\0');
        std::memcpy(units.data(), rest, units.size() * sizeof(char16_t));
        line = QString::fromStdU16String(units);
    } else {
        line = decodeCp932(QByteArrayView(rest, length));
    }

    const double read = leadingNumber(line);
    const double reference = referenceNumber(line);
    if (std::isnan(read))
        fail("the number read is not a number", line, read, reference);
    if (!agree(read, reference))
        fail("the number read differs from the reference", line, read, reference);

    const auto action = correctActionOf(line);
    const double rounded = std::nearbyint(reference);
    const bool inRange = rounded >= 0 && rounded <= 255;
    if (action && !(reference >= -0.5 && reference <= 255.5))
        fail("a correct action for a number outside 0..255", line, read, reference);
    if (action.has_value() != inRange)
        fail("a correct action given or refused wrongly", line, read, reference);
    if (action && double(*action) != rounded)
        fail("the correct action is not the number rounded half to even", line, read, reference);
    return 0;
}
