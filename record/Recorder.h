#pragma once

#include "core/Descriptor.h"
#include "record/FrameEncoder.h"

#include <QRect>
#include <QString>
#include <atomic>
#include <memory>

namespace orv {

class ScreenSource;

// What a recording came to.
struct RecordingResult {
    qint64 frames = 0;  // in the file
    qint64 dropped = 0; // due but not grabbed in time, or not encoded in time
    qint64 ticks = 0;   // frame times that passed: frames + dropped
};

// Records `rect` of a screen source at `fps` frames per second into an encoder, on two
// threads of its own: one grabs each frame when a monotonic clock makes it due, and skips
// (and counts) those whose time has passed rather than fall behind; the other encodes.
// When the encoder falls behind by more than a second of frames (or 256 MiB of them),
// new frames are dropped rather than held. Grabbing begins at once.
class Recorder {
public:
    // `maxTicks`: the number of frame times to record, 0 for no limit. The source and the
    // encoder must outlive the recorder.
    Recorder(ScreenSource& source, const QRect& rect, int fps, qint64 maxTicks,
             FrameEncoder& encoder);
    ~Recorder(); // stops and waits
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Ends grabbing; returns at once.
    void stop();
    // Readable once grabbing has ended: at the limit, at stop(), or at a failure.
    int endedDescriptor() const;
    // Waits for grabbing to end (at the limit, or at stop()), then for the encoding, and
    // ends the file. Throws the grab's or the encoder's
    // Exception, if one failed.
    RecordingResult finish();

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace orv
