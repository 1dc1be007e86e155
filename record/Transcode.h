#pragma once

#include "record/FrameEncoder.h"

namespace orv {

// Turns a recording made as an animated PNG (as the windows record, losslessly, before the
// user has picked a type) into `format` on `out`, each frame at its own time at `fps`
// frames per second. Throws Exception when the recording cannot be read or the new file
// cannot be written.
void transcodeRecording(const QString& animatedPng, RecordFormat format, QIODevice& out, int fps,
                        const PngWriter& png);

} // namespace orv
