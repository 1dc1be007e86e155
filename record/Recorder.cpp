/*
 * Records on two threads joined by a bounded queue. The grab thread waits for each tick's due
 * time, grabs and queues the frame; the encode thread takes frames out in order and passes them to
 * the encoder. A stop or a failure sets flags under one mutex and wakes both through one condition
 * variable. The encoder is finished only after grabbing has ended and the queue is empty, and the
 * caller collects the counts or the failure by joining both threads.
 */
#include "record/Recorder.h"

#include "core/Exception.h"
#include "x11/ScreenGrabber.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace orv {

namespace {

using Clock = std::chrono::steady_clock; // CLOCK_MONOTONIC

constexpr qint64 maxQueuedBytes = qint64(256) << 20;

struct Queued {
    QImage frame;
    qint64 tick;
};

} // namespace

// The mutex guards the queue, the flags, the counts and the failure. The source, encoder, rect,
// fps, limit and capacity are set before the threads start and stay as they are. Only grabLoop
// uses the source and only encodeLoop the encoder, so neither is called under the lock.
struct Recorder::State {
    ScreenSource& source;
    FrameEncoder& encoder;
    QRect rect;
    int fps;
    qint64 maxTicks;
    size_t capacity;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Queued> queue;
    bool stopping = false;
    bool grabEnded = false;
    qint64 endTick = 0;
    qint64 dropped = 0;
    qint64 encoded = 0;
    std::exception_ptr failure;
    FileDescriptor endedRead, endedWrite;
    std::thread grabThread, encodeThread;
    bool finished = false;

    State(ScreenSource& s, FrameEncoder& e, const QRect& r, int f, qint64 m)
        : source(s), encoder(e), rect(r), fps(f), maxTicks(m) {
        // At least 1, so that an empty rect does not divide by zero.
        const qint64 frameBytes = std::max<qint64>(1, qint64(r.width()) * r.height() * 4);
        // For 1920 x 1080 a frame takes 8,294,400 bytes and 256 MiB hold 32 of them: at 60 fps the
        // capacity is 32, at 30 fps it is 30.
        capacity = size_t(std::clamp<qint64>(maxQueuedBytes / frameBytes, 2, fps));
    }

    void fail(std::exception_ptr error) {
        std::lock_guard lock(mutex);
        // The first error is kept; a later one from the other thread would hide the cause.
        if (!failure) failure = error;
        stopping = true;
        changed.notify_all();
    }

    void grabLoop() {
        const Clock::time_point start = Clock::now();
        qint64 tick = 0;
        try {
            for (;;) {
                if (maxTicks && tick >= maxTicks) break;
                // The first frame is always taken, however soon the stop comes: a file
                // without a frame would play nowhere.
                if (tick > 0) {
                    std::unique_lock lock(mutex);
                    // Due times are counted from the start, not from the previous frame, so delays
                    // do not add up.
                    const auto due = start + std::chrono::nanoseconds(tickTimeNs(tick, fps));
                    // True only when stopping; a timeout returns false and the frame is grabbed.
                    // The tick given up here is not counted, so endTick stays the number of ticks
                    // that passed.
                    if (changed.wait_until(lock, due, [&] { return stopping; })) break;
                }
                QImage frame = source.grab(rect);
                {
                    std::lock_guard lock(mutex);
                    if (queue.size() < capacity) {
                        queue.push_back({std::move(frame), tick});
                        changed.notify_all();
                    } else {
                        // The tick is used up all the same, so the frames that follow keep their
                        // right times.
                        ++dropped;
                    }
                }
                const qint64 elapsed =
                    std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start)
                        .count();
                // tick + 1 guards against rounding: at 3 fps tick 1 is due at 333,333,333 ns, for
                // which tickAfter gives 1 again.
                qint64 next = std::max(tick + 1, tickAfter(elapsed, fps));
                if (maxTicks) next = std::min(next, maxTicks);
                {
                    std::lock_guard lock(mutex);
                    // Counts the ticks jumped over: going from 5 to 8 drops 6 and 7.
                    dropped += next - tick - 1;
                }
                tick = next;
            }
        } catch (...) {
            fail(std::current_exception());
        }
        {
            // Reached after a failure too, so that the encode thread and whoever watches the
            // descriptor learn that grabbing is over.
            std::lock_guard lock(mutex);
            grabEnded = true;
            endTick = tick;
            changed.notify_all();
        }
        const char byte = 1;
        [[maybe_unused]] const bool told = writeAll(endedWrite.get(), &byte, 1);
    }

    void encodeLoop() {
        try {
            for (;;) {
                Queued next;
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return !queue.empty() || grabEnded || failure; });
                    // After a failure the frames still queued are given up and the encoder is not
                    // finished.
                    if (failure) return;
                    // An empty queue without a failure means that grabbing has ended, so every
                    // queued frame has been encoded.
                    if (queue.empty()) break;
                    next = std::move(queue.front());
                    queue.pop_front();
                }
                encoder.add(next.frame, next.tick);
                std::lock_guard lock(mutex);
                ++encoded;
            }
            // Read without the lock: grabEnded was seen under it, and endTick is not written after
            // that.
            encoder.finish(endTick);
        } catch (...) {
            fail(std::current_exception());
        }
    }
};

Recorder::Recorder(ScreenSource& source, const QRect& rect, int fps, qint64 maxTicks,
                   FrameEncoder& encoder)
    : d(std::make_unique<State>(source, encoder, rect, fps, maxTicks)) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::bad_alloc();
    d->endedRead.reset(fds[0]);
    d->endedWrite.reset(fds[1]);
    d->encodeThread = std::thread([this] { d->encodeLoop(); });
    d->grabThread = std::thread([this] { d->grabLoop(); });
}

Recorder::~Recorder() {
    stop();
    if (d->grabThread.joinable()) d->grabThread.join();
    if (d->encodeThread.joinable()) d->encodeThread.join();
}

void Recorder::stop() {
    std::lock_guard lock(d->mutex);
    d->stopping = true;
    d->changed.notify_all();
}

int Recorder::endedDescriptor() const {
    return d->endedRead.get();
}

RecordingResult Recorder::finish() {
    // Call this once only, since joining a thread a second time throws. It does not ask for a stop
    // itself: without a limit, stop() must come first or this waits on.
    d->grabThread.join();
    d->encodeThread.join();
    std::lock_guard lock(d->mutex);
    if (d->failure) std::rethrow_exception(d->failure);
    return {d->encoded, d->dropped, d->endTick};
}

} // namespace orv
