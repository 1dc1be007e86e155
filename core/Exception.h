#pragma once

#include <QString>
#include <stdexcept>

// The program's failures are exceptions carrying the text the user sees.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message)
        : std::runtime_error(message.toStdString()), Message(message) {}
    QString Message;
};
