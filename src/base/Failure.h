#pragma once
// A failure that no handler recovers from: the run reports it and the program ends.
#include <QString>
#include <stdexcept>

namespace olvenna {

class Failure : public std::runtime_error {
public:
    explicit Failure(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace olvenna
