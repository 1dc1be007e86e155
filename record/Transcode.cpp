/*
 * Decodes an animated PNG frame by frame and feeds the frames to an encoder of the chosen format.
 * Each packet read goes to the decoder, and the frames that come out are converted to 32-bit
 * images and given a tick worked out from their timestamp. Once the packets run out the decoder is
 * drained, and the encoder is then finished with the time at which the last frame ends.
 */
#include "record/Transcode.h"

#include "core/Exception.h"

#include <QFile>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace orv {

namespace {

// What libavformat and libavcodec opened, closed on every way out.
struct Reader {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scale = nullptr;
    // These calls accept null, so a Reader that was only partly opened can be destroyed as well.
    ~Reader() {
        sws_freeContext(scale);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

[[noreturn]] void unreadable() {
    throw Exception(QStringLiteral("the recording cannot be read back"));
}

} // namespace

void transcodeRecording(const QString& animatedPng, RecordFormat format, QIODevice& out, int fps,
                        const PngWriter& png) {
    // This level holds for the whole process, not just for this call.
    av_log_set_level(AV_LOG_QUIET);
    Reader r;
    if (!r.packet || !r.frame) throw std::bad_alloc();
    if (avformat_open_input(&r.format, QFile::encodeName(animatedPng).constData(),
                            av_find_input_format("apng"), nullptr) < 0 ||
        avformat_find_stream_info(r.format, nullptr) < 0 || r.format->nb_streams < 1)
        unreadable();
    const AVStream* stream = r.format->streams[0];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    r.codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    if (!r.codec || avcodec_parameters_to_context(r.codec, stream->codecpar) < 0 ||
        avcodec_open2(r.codec, decoder, nullptr) < 0)
        unreadable();
    const QSize size(r.codec->width, r.codec->height);
    const std::unique_ptr<FrameEncoder> encoder = makeFrameEncoder(format, out, size, fps, png);
    const double secondsPerUnit = av_q2d(stream->time_base);
    qint64 last = -1, end = 0;

    const auto take = [&] {
        // A packet may yield no frame or several, so this reads until the decoder has none to
        // give.
        while (avcodec_receive_frame(r.codec, r.frame) == 0) {
            // The context is reused as long as the frame's size and pixel format stay the same.
            // BGRA is how Format_RGB32 lies in memory on little-endian machines.
            r.scale = sws_getCachedContext(
                r.scale, r.frame->width, r.frame->height, AVPixelFormat(r.frame->format),
                size.width(), size.height(), AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
            QImage image(size, QImage::Format_RGB32);
            if (!r.scale || image.isNull()) throw std::bad_alloc();
            uint8_t* target[] = {image.bits()};
            const int stride[] = {int(image.bytesPerLine())};
            sws_scale(r.scale, r.frame->data, r.frame->linesize, 0, r.frame->height, target,
                      stride);
            // With a time unit of 0.01 s at 25 fps, timestamp 8 gives 8 * 0.01 * 25 = tick 2. Two
            // frames that round to the same tick would clash, so the later one moves to last + 1
            // and ticks always rise.
            const qint64 tick =
                std::max(last + 1, qint64(std::llround(double(r.frame->best_effort_timestamp) *
                                                       secondsPerUnit * fps)));
            encoder->add(image, tick);
            last = tick;
            // The last frame's duration counts towards the length: timestamp 8 lasting 12 units
            // ends at tick 5. It is at least one tick even if the duration is 0.
            end = std::max(tick + 1, qint64(std::llround(double(r.frame->best_effort_timestamp +
                                                                r.frame->pkt_duration) *
                                                         secondsPerUnit * fps)));
        }
    };
    while (av_read_frame(r.format, r.packet) >= 0) {
        const int sent = avcodec_send_packet(r.codec, r.packet);
        // Released before the result is checked, as av_read_frame hands out a new reference each
        // time.
        av_packet_unref(r.packet);
        if (sent < 0) unreadable();
        take();
    }
    // A null packet tells the decoder that the input has ended, so that it gives out the frames it
    // still holds.
    avcodec_send_packet(r.codec, nullptr);
    take();
    // Not one frame was decoded, so there is nothing to finish a file with.
    if (last < 0) unreadable();
    encoder->finish(end);
}

} // namespace orv
