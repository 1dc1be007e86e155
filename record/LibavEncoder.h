#pragma once

#include "record/FrameEncoder.h"

namespace orv {

// H.264 in MP4 and VP9 in WebM, 4:2:0, through libavcodec and libavformat. H.264 holds
// even sizes only: an odd last column or row is repeated into one more.
std::unique_ptr<FrameEncoder> makeVideoEncoder(RecordFormat format, QIODevice& out, QSize size,
                                               int fps);

// GIF: a palette per scene from libimagequant, dithered, looping forever; frames whose
// time falls in the same hundredth of a second as the one before are left out, as GIF
// counts its delays in hundredths and viewers slow delays below 2 of them down.
std::unique_ptr<FrameEncoder> makeGifEncoder(QIODevice& out, QSize size, int fps);

} // namespace orv
