#pragma once

#include "app/CommandLine.h"

#include <optional>

namespace orv {

enum class ImageFormat;

// The format a file name's extension asks for, without regard to case; none when the
// extension is not one of .png, .jpg, .jpeg and .bmp.
std::optional<ImageFormat> formatForFileName(const QString& fileName);

// `orv capture`: one picture, no window, written and/or put on the clipboard. Errors go
// to standard error as one line. Returns the exit status.
int runCaptureCommand(const CommandLine& line);

} // namespace orv
