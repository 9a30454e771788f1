/*
 * Turns scene names and the correct-action line into plain values, keeping no state between calls.
 * The readers of that line share one scan, numberOf, which gathers the number's characters and
 * tells whether it met a digit. leadingNumber converts them, leadingNumberText shows them, and
 * correctActionOf rounds the converted value into a byte.
 */
#include "scenario.h"

#include "base/Failure.h"

#include <charconv>
#include <cmath>
#include <string>

namespace olvenna {

QStringList sceneNames()
{
    QStringList names{QStringLiteral("opn")};
    for (int stage = 0; stage < 6; ++stage)
        names << QString::number(stage) << QString::number(stage) + u'_';
    names << QStringLiteral("end") << QStringLiteral("badend");
    return names;
}

bool isEndingName(QStringView name) { return name.contains(u'6'); }

QString sceneNamed(const QString& name) { return isEndingName(name) ? QStringLiteral("end") : name; }

namespace {

// The characters of the number at the start of the line, blanks left out; `digits` tells
// whether it holds any.
std::string numberOf(QStringView line, bool& digits)
{
    std::string number;
    bool point = false;
    digits = false;
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        if (u == u' ' || u == u'\t' || u == u'\n')
            continue;
        // A sign counts only before any digit or point: "- 5" gives "-5", while "5-3" ends at "5".
        if ((u == u'-' || u == u'+') && number.empty()) {
            number += char(u);
        } else if (u >= u'0' && u <= u'9') {
            number += char(u);
            digits = true;
        } else if (u == u'.' && !point) {
            number += '.';
            point = true;
        } else {
            break;
        }
    }
    return number;
}

} // namespace

double leadingNumber(QStringView line)
{
    bool digits = false;
    const std::string number = numberOf(line, digits);
    if (!digits)
        return 0;
    // std::from_chars accepts a minus sign but no plus, so the plus is stepped over.
    const char* first = number.data() + (number[0] == '+' ? 1 : 0);
    double value = 0;
    const auto [end, error] = std::from_chars(first, number.data() + number.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // Too many digits either way: huge before the point, or vanishingly small after it.
        const auto firstNonZero = number.find_first_of("123456789");
        const auto dot = number.find('.');
        // With 400 zeros between the point and a 1 the result is 0; a 1 followed by 400 zeros has
        // no point and becomes infinite.
        const bool tiny = dot != std::string::npos && firstNonZero > dot;
        return tiny ? 0.0 : (number[0] == '-' ? -HUGE_VAL : HUGE_VAL);
    }
    return value;
}

QString leadingNumberText(QStringView line)
{
    constexpr size_t Most = 40;
    bool digits = false;
    const std::string number = numberOf(line, digits);
    if (!digits)
        return QStringLiteral("0");
    const std::string shown = number[0] == '+' ? number.substr(1) : number;
    if (shown.size() <= Most)
        return QString::fromLatin1(shown);
    return QString::fromLatin1(shown.substr(0, Most)) + u'…';
}

std::optional<uint8_t> correctActionOf(QStringView line)
{
    const double rounded = std::nearbyint(leadingNumber(line)); // the default mode: halves to even
    // Checked before the cast, which is undefined for a value out of range: 254.5 gives 254, 255.5
    // rounds to 256 and is refused, and -0.5 becomes negative zero, which passes as 0.
    if (!(rounded >= 0 && rounded <= 255))
        return std::nullopt;
    return uint8_t(rounded);
}

} // namespace olvenna
