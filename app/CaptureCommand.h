#pragma once

#include "app/CommandLine.h"
#include "core/Exception.h"

#include <functional>
#include <optional>

namespace orv {

class DisplayConnection;
enum class ImageFormat;

// A request that cannot be carried out as asked: the command's bad usage.
class UsageError : public Exception {
public:
    using Exception::Exception;
};

// The screen rectangle a command copies: the stored hole, the primary screen or the given
// region. Throws Exception when it lies outside every screen, UsageError when it is larger
// than all of them together.
QRect commandRegion(const CommandLine& line, const DisplayConnection& display);

// Runs a command's work with Qt's remarks kept off standard error: a failure is one line
// there, status 1, and a UsageError status 2. Returns the exit status.
int runCommand(const std::function<void()>& work);

// The format a file name's extension asks for, without regard to case; none when the
// extension is not one of .png, .jpg, .jpeg and .bmp.
std::optional<ImageFormat> formatForFileName(const QString& fileName);

// `orv capture`: one picture, no window, written and/or put on the clipboard. Errors go
// to standard error as one line. Returns the exit status.
int runCaptureCommand(const CommandLine& line);

} // namespace orv
