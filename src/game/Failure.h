#pragma once
// A failure that no handler recovers from: the window reports it and the program ends.
#include <QString>
#include <cstdint>
#include <stdexcept>

class Failure : public std::runtime_error {
public:
    explicit Failure(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// 16-bit sums fail instead of wrapping, and fail before anything is stored.
inline int16_t add16(int16_t a, int16_t b)
{
    const int sum = int(a) + int(b);
    if (sum < INT16_MIN || sum > INT16_MAX)
        throw Failure(QStringLiteral("overflow: %1 + %2 does not fit in 16 bits").arg(a).arg(b));
    return int16_t(sum);
}
