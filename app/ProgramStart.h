#pragma once

#include <optional>

// What both programs do first. A write past a file-size limit is made to fail with EFBIG,
// which the writers report, instead of ending the program before it stores its settings;
// and `--keep-clipboard` runs the clipboard keeper. Returns the keeper's exit status when
// it ran, nothing when the program goes on.
std::optional<int> StartProgram(int argc, char** argv);
