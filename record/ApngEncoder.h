#pragma once

#include "record/FrameEncoder.h"

namespace orv {

// Animated PNG, lossless, looping forever. Each frame after the first holds only the
// rectangle that changed, written over the frame before; the PNG writer compresses it.
// The frame count is written in at the end, so the device must seek.
std::unique_ptr<FrameEncoder> makeApngEncoder(QIODevice& out, QSize size, int fps,
                                              const PngWriter& png);

} // namespace orv
