#pragma once

#include "clipboard/ClipboardPicture.h"

namespace orv {

// On X11 a clipboard lives in the program that owns it. So that a capture stays pasteable
// after orv ends, the ending program hands its picture to a clipboard manager or, where
// none takes it, to a small detached keeper process: orv itself in a hidden mode.

// The hidden mode's argument: `orv --keep-clipboard` reads a picture from standard input.
inline constexpr char keepClipboardArgument[] = "--keep-clipboard";

// Call while the application and its X connection still exist, as the program ends. When
// the program owns the clipboard with a picture and no clipboard manager takes it over
// (none is asked where `askManager` is false), a keeper starts and owns it; this returns
// once it does (or could not).
void keepClipboardAfterExit(bool askManager = true);

// The keeper's own run: serves the picture read from standard input, its PNG form written
// by `png`, until another program takes the clipboard or the X server goes away. Returns the
// exit status.
int runClipboardKeeper(int& argc, char** argv, ImageWriter png);

} // namespace orv
