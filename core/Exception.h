#pragma once

#include <QString>
#include <stdexcept>

namespace orv {

// The program's failures are exceptions carrying the text the user sees.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message)
        : std::runtime_error(message.toStdString()), message(message) {}
    QString message;
};

} // namespace orv
