#pragma once

#include "record/RecordMath.h"

#include <QImage>
#include <functional>
#include <memory>

class QIODevice;

namespace orv {

// Writes a PNG file of an image to a device: the program's own PNG writer, handed in from
// above so that the animated PNG's frames are compressed as its pictures are.
using PngWriter = std::function<void(const QImage&, QIODevice&)>;

// Turns frames into one file of a format. The frames come from one thread, in order, each
// at a frame time (`tick`, in frame periods from the start) later than the one before;
// ticks left out are frames dropped, whose time the frame before fills. Throws Exception
// when the device refuses data or the encoder fails.
class FrameEncoder {
public:
    virtual ~FrameEncoder() = default;
    // `frame`: Format_RGB32, of the size the encoder was made for.
    virtual void add(const QImage& frame, qint64 tick) = 0;
    // Ends the file; the last frame lasts up to `endTick`.
    virtual void finish(qint64 endTick) = 0;
};

// An encoder of `format` for frames of `size` at `fps` frames per second, writing to
// `out`, which must be open and seekable and outlive it. `png` writes the frames of an
// animated PNG. Throws Exception when the format's encoder is missing.
std::unique_ptr<FrameEncoder> makeFrameEncoder(RecordFormat format, QIODevice& out, QSize size,
                                               int fps, const PngWriter& png);

} // namespace orv
