#include "record/LibavEncoder.h"

#include "core/Exception.h"

#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <map>
#include <omp.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libimagequant.h>
#include <libswscale/swscale.h>
}

namespace orv {

namespace {

QString avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;

Frame newFrame(AVPixelFormat format, QSize size) {
    Frame frame(av_frame_alloc());
    if (!frame) throw std::bad_alloc();
    frame->format = format;
    frame->width = size.width();
    frame->height = size.height();
    if (av_frame_get_buffer(frame.get(), 0) < 0) throw std::bad_alloc();
    return frame;
}

// One stream of one codec in one container, written through a QIODevice.
class Muxer {
public:
    Muxer(QIODevice& out, const char* container, const AVCodec* codec) : m_out(out) {
        // libav's remarks stay off standard error, where a command's failure is one line;
        // its errors come back as codes.
        av_log_set_level(AV_LOG_QUIET);
        if (!codec)
            throw Exception(QStringLiteral("this system's libavcodec has no %1 encoder")
                                .arg(QLatin1String(container)));
        if (avformat_alloc_output_context2(&m_format, nullptr, container, nullptr) < 0)
            throw Exception(QStringLiteral("this system's libavformat cannot write %1")
                                .arg(QLatin1String(container)));
        constexpr int bufferSize = 1 << 16;
        auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
        m_format->pb =
            avio_alloc_context(buffer, bufferSize, 1, this, nullptr, &Muxer::write, &Muxer::seek);
        m_stream = avformat_new_stream(m_format, nullptr);
        m_codec = avcodec_alloc_context3(codec);
        if (!buffer || !m_format->pb || !m_stream || !m_codec) throw std::bad_alloc();
        if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
            m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    ~Muxer() {
        avcodec_free_context(&m_codec);
        if (m_format->pb) {
            av_freep(&m_format->pb->buffer);
            avio_context_free(&m_format->pb);
        }
        avformat_free_context(m_format);
    }
    Muxer(const Muxer&) = delete;
    Muxer& operator=(const Muxer&) = delete;

    AVCodecContext* codec() { return m_codec; }
    // Sets an option of the container's writer, which it may read until the end.
    void setOption(const char* name, int64_t value) {
        check(av_opt_set_int(m_format->priv_data, name, value, 0), name);
    }

    // Opens the codec with `options` and writes the container's header.
    void start(AVDictionary* options, AVDictionary* muxerOptions) {
        const int opened = avcodec_open2(m_codec, m_codec->codec, &options);
        av_dict_free(&options);
        check(opened, "cannot start the encoder");
        check(avcodec_parameters_from_context(m_stream->codecpar, m_codec), "encoder");
        m_stream->time_base = m_codec->time_base;
        const int written = avformat_write_header(m_format, &muxerOptions);
        av_dict_free(&muxerOptions);
        check(written, "cannot write the header");
    }

    // `duration`: the frame's, in the codec's time base, which the last packet needs for
    // the stream's length.
    void send(const AVFrame* frame, qint64 duration = 0) {
        if (frame && duration) m_durations[frame->pts] = duration;
        check(avcodec_send_frame(m_codec, frame), "cannot encode a frame");
        AVPacket* packet = av_packet_alloc();
        if (!packet) throw std::bad_alloc();
        int received;
        while ((received = avcodec_receive_packet(m_codec, packet)) == 0) {
            if (const auto it = m_durations.find(packet->pts); it != m_durations.end()) {
                packet->duration = it->second;
                m_durations.erase(it);
            }
            av_packet_rescale_ts(packet, m_codec->time_base, m_stream->time_base);
            packet->stream_index = m_stream->index;
            const int written = av_interleaved_write_frame(m_format, packet);
            if (written < 0) {
                av_packet_free(&packet);
                check(written, "cannot write a frame");
            }
        }
        av_packet_free(&packet);
        if (received != AVERROR(EAGAIN) && received != AVERROR_EOF)
            check(received, "cannot encode a frame");
    }

    void finish() {
        send(nullptr);
        check(av_write_trailer(m_format), "cannot end the file");
        avio_flush(m_format->pb);
        if (m_format->pb->error < 0) check(m_format->pb->error, "cannot end the file");
    }

private:
    void check(int code, const char* what) {
        if (code >= 0) return;
        // A refused write says why in the device's words (a full disk), not libav's.
        if (!m_writeError.isEmpty()) throw Exception(m_writeError);
        throw Exception(QStringLiteral("%1: %2").arg(QLatin1String(what), avError(code)));
    }

    static int write(void* opaque, uint8_t* data, int size) {
        auto* self = static_cast<Muxer*>(opaque);
        if (self->m_out.write(reinterpret_cast<const char*>(data), size) == size) return size;
        self->m_writeError = self->m_out.errorString();
        return AVERROR(EIO);
    }
    static int64_t seek(void* opaque, int64_t offset, int whence) {
        auto* self = static_cast<Muxer*>(opaque);
        switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET:
            break;
        case SEEK_CUR:
            offset += self->m_out.pos();
            break;
        default: // the size, SEEK_END: not known to a file being written
            return -1;
        }
        return self->m_out.seek(offset) ? offset : -1;
    }

    QIODevice& m_out;
    QString m_writeError;
    std::map<int64_t, qint64> m_durations; // by the frames' times
    AVFormatContext* m_format = nullptr;
    AVStream* m_stream = nullptr;
    AVCodecContext* m_codec = nullptr;
};

class VideoEncoder : public FrameEncoder {
public:
    VideoEncoder(RecordFormat format, QIODevice& out, QSize size, int fps)
        : m_size(size), m_muxer(out, format == RecordFormat::Mp4 ? "mp4" : "webm",
                                avcodec_find_encoder_by_name(
                                    format == RecordFormat::Mp4 ? "libx264" : "libvpx-vp9")) {
        AVCodecContext* c = m_muxer.codec();
        // H.264's 4:2:0 has even sizes only (its header crops by two pixels at least), so
        // an odd side gets one more column or row; VP9 takes any size.
        const QSize coded = format == RecordFormat::Mp4 ? evenSize(size) : size;
        c->width = coded.width();
        c->height = coded.height();
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->time_base = AVRational{1, fps};
        c->framerate = AVRational{fps, 1};
        c->gop_size = 2 * fps;
        c->thread_count = 0; // as many as the encoder sees fit
        // swscale's conversion: BT.601, limited range.
        c->colorspace = AVCOL_SPC_SMPTE170M;
        c->color_primaries = AVCOL_PRI_SMPTE170M;
        c->color_trc = AVCOL_TRC_SMPTE170M;
        c->color_range = AVCOL_RANGE_MPEG;
        AVDictionary* options = nullptr;
        if (format == RecordFormat::Mp4) {
            // x264's speed for live encoding, at its default quality.
            av_dict_set(&options, "preset", "veryfast", 0);
            av_dict_set(&options, "crf", "23", 0);
        } else {
            // libvpx's real-time mode; constant quality, no bit rate aimed at.
            av_dict_set(&options, "deadline", "realtime", 0);
            av_dict_set(&options, "cpu-used", "8", 0);
            av_dict_set(&options, "row-mt", "1", 0);
            av_dict_set(&options, "crf", "32", 0);
            av_dict_set(&options, "b", "0", 0);
        }
        m_muxer.start(options, nullptr);
        for (Frame& frame : m_frames)
            frame = newFrame(AV_PIX_FMT_YUV420P, coded);
        // No scaling: the flags only pick the converter, and bicubic's is swscale's fast
        // unscaled one (point's took a third more of the CPU per frame).
        m_scale = sws_getContext(size.width(), size.height(), AV_PIX_FMT_BGRA, size.width(),
                                 size.height(), AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr,
                                 nullptr);
        if (!m_scale) throw std::bad_alloc();
    }
    ~VideoEncoder() override { sws_freeContext(m_scale); }

    // Each frame goes to the encoder once the next one's time, and so its duration, is
    // known.
    void add(const QImage& image, qint64 tick) override {
        AVFrame* frame = m_frames[m_pending ? 1 - m_current : m_current].get();
        if (av_frame_make_writable(frame) < 0) throw std::bad_alloc();
        const uint8_t* source[] = {image.constBits()};
        const int stride[] = {int(image.bytesPerLine())};
        sws_scale(m_scale, source, stride, 0, image.height(), frame->data, frame->linesize);
        padOddEdges(frame);
        frame->pts = tick;
        if (m_pending) {
            sendPending(tick);
            m_current = 1 - m_current;
        }
        m_pending = true;
    }

    void finish(qint64 endTick) override {
        if (m_pending) sendPending(endTick);
        m_muxer.finish();
    }

private:
    void sendPending(qint64 nextTick) {
        AVFrame* frame = m_frames[m_current].get();
        m_muxer.send(frame, nextTick - frame->pts);
        m_pending = false;
    }

    // An odd last column or row is repeated into the one the coding adds.
    void padOddEdges(AVFrame* frame) const {
        const int w = m_size.width(), h = m_size.height();
        uint8_t* luma = frame->data[0];
        const int stride = frame->linesize[0];
        if (frame->width > w)
            for (int y = 0; y < h; ++y)
                luma[y * stride + w] = luma[y * stride + w - 1];
        if (frame->height > h)
            std::memcpy(luma + h * stride, luma + (h - 1) * stride, size_t(frame->width));
    }

    QSize m_size;
    Muxer m_muxer;
    Frame m_frames[2]; // the one waiting for its duration, and the next
    int m_current = 0; // the one waiting
    bool m_pending = false;
    SwsContext* m_scale = nullptr;
};

struct LiqDeleter {
    void operator()(liq_attr* a) const { liq_attr_destroy(a); }
    void operator()(liq_image* i) const { liq_image_destroy(i); }
    void operator()(liq_result* r) const { liq_result_destroy(r); }
};
template <typename T> using Liq = std::unique_ptr<T, LiqDeleter>;

// A frame's remapping error (a mean square error per channel) above this much over its
// scene's own, or above twice it, starts a new scene with a palette of its own. Dithering
// alone makes an error of 10 to 30 on a busy picture.
constexpr double sceneErrorMargin = 20;

class GifEncoder : public FrameEncoder {
public:
    GifEncoder(QIODevice& out, QSize size, int fps)
        : m_fps(fps), m_muxer(out, "gif", avcodec_find_encoder(AV_CODEC_ID_GIF)),
          m_attr(liq_attr_create()) {
        if (!m_attr) throw std::bad_alloc();
        // libimagequant's OpenMP threads spin between frames, which costs more than it
        // saves, and their remapping differs from run to run, so that the unchanged parts
        // of a frame would not come out equal to the frame before: one thread, this one.
        omp_set_num_threads(1);
        // A little below the default effort: the palette is made while the recording runs.
        liq_set_speed(m_attr.get(), 6);
        AVCodecContext* c = m_muxer.codec();
        c->width = size.width();
        c->height = size.height();
        c->pix_fmt = AV_PIX_FMT_PAL8;
        c->time_base = AVRational{1, 100};
        AVDictionary* muxerOptions = nullptr;
        av_dict_set(&muxerOptions, "loop", "0", 0); // forever
        m_muxer.start(nullptr, muxerOptions);
        m_frame = newFrame(AV_PIX_FMT_PAL8, size);
    }

    void add(const QImage& image, qint64 tick) override {
        const qint64 pts = gifCentiseconds(tick, m_fps);
        if (m_lastPts >= 0 && pts - m_lastPts < 2) return;
        m_lastPts = pts;
        // liq takes RGBA bytes; the rows are turned round as it reads them.
        Liq<liq_image> input(liq_image_create_custom(m_attr.get(), &GifEncoder::readRow,
                                                     const_cast<QImage*>(&image), image.width(),
                                                     image.height(), 0));
        if (!input) throw std::bad_alloc();
        if (!m_scene || !remap(input.get()) ||
            remapError(image) > std::max(2 * m_sceneError, m_sceneError + sceneErrorMargin)) {
            liq_result* result = nullptr;
            if (liq_image_quantize(input.get(), m_attr.get(), &result) != LIQ_OK)
                throw Exception(QStringLiteral("cannot make a palette for a frame"));
            m_scene.reset(result);
            liq_set_dithering_level(result, 1.0f);
            if (!remap(input.get())) throw Exception(QStringLiteral("cannot remap a frame"));
            m_sceneError = remapError(image);
        }
        const liq_palette* palette = liq_get_palette(m_scene.get());
        auto* colours = reinterpret_cast<uint32_t*>(m_frame->data[1]);
        for (unsigned i = 0; i < 256; ++i) {
            const liq_color c = i < palette->count ? palette->entries[i] : liq_color{0, 0, 0, 255};
            colours[i] = 0xff000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
        }
        m_frame->pts = pts;
        m_muxer.send(m_frame.get());
    }

    void finish(qint64 endTick) override {
        // GIF's writer times each frame by the next; the last one by this.
        m_muxer.setOption("final_delay",
                          std::max<qint64>(2, gifCentiseconds(endTick, m_fps) - m_lastPts));
        m_muxer.finish();
    }

private:
    bool remap(liq_image* input) {
        if (av_frame_make_writable(m_frame.get()) < 0) throw std::bad_alloc();
        std::vector<unsigned char*> rows(size_t(m_frame->height));
        for (int y = 0; y < m_frame->height; ++y)
            rows[size_t(y)] = m_frame->data[0] + y * m_frame->linesize[0];
        return liq_write_remapped_image_rows(m_scene.get(), input, rows.data()) == LIQ_OK;
    }

    // How far the remapped frame lies from `image`: the mean square difference per channel
    // over every fourth pixel of every fourth row. (liq keeps the error of a palette's
    // first remapping only.)
    double remapError(const QImage& image) const {
        const liq_palette* palette = liq_get_palette(m_scene.get());
        double sum = 0;
        qint64 n = 0;
        for (int y = 0; y < image.height(); y += 4) {
            const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            const uint8_t* index = m_frame->data[0] + y * m_frame->linesize[0];
            for (int x = 0; x < image.width(); x += 4, ++n) {
                const liq_color c = palette->entries[index[x]];
                const int dr = qRed(in[x]) - c.r, dg = qGreen(in[x]) - c.g, db = qBlue(in[x]) - c.b;
                sum += dr * dr + dg * dg + db * db;
            }
        }
        return sum / (3.0 * double(n));
    }

    static void readRow(liq_color rowOut[], int row, int width, void* user) {
        const auto* in =
            reinterpret_cast<const QRgb*>(static_cast<QImage*>(user)->constScanLine(row));
        for (int x = 0; x < width; ++x)
            rowOut[x] =
                liq_color{uchar(qRed(in[x])), uchar(qGreen(in[x])), uchar(qBlue(in[x])), 255};
    }

    int m_fps;
    qint64 m_lastPts = -1;
    Muxer m_muxer;
    Frame m_frame;
    Liq<liq_attr> m_attr;
    Liq<liq_result> m_scene;
    double m_sceneError = 0;
};

} // namespace

std::unique_ptr<FrameEncoder> makeVideoEncoder(RecordFormat format, QIODevice& out, QSize size,
                                               int fps) {
    return std::make_unique<VideoEncoder>(format, out, size, fps);
}

std::unique_ptr<FrameEncoder> makeGifEncoder(QIODevice& out, QSize size, int fps) {
    return std::make_unique<GifEncoder>(out, size, fps);
}

} // namespace orv
