/*
 * Maps a recording format to its encoder, with MP4 and WebM sharing one; the PNG writer is passed
 * on only for animated PNG.
 */
#include "record/FrameEncoder.h"

#include "record/ApngEncoder.h"
#include "record/LibavEncoder.h"

namespace orv {

std::unique_ptr<FrameEncoder> makeFrameEncoder(RecordFormat format, QIODevice& out, QSize size,
                                               int fps, const PngWriter& png) {
    switch (format) {
    case RecordFormat::Mp4:
    case RecordFormat::WebM:
        return makeVideoEncoder(format, out, size, fps);
    case RecordFormat::Gif:
        return makeGifEncoder(out, size, fps);
    case RecordFormat::Apng:
        // Leaves for the return after the switch, so no path ends without an encoder.
        break;
    }
    return makeApngEncoder(out, size, fps, png);
}

} // namespace orv
