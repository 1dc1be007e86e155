#pragma once

#include <optional>

namespace orv {

// What both programs do first. A write past a file-size limit is made to fail with EFBIG,
// which the writers report, instead of ending the program before it stores its settings;
// and `--keep-clipboard` runs the clipboard keeper. Returns the keeper's exit status when
// it ran, nothing when the program goes on.
std::optional<int> startProgram(int argc, char** argv);

} // namespace orv
