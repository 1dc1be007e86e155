/*
 * Builds one animated PNG by taking apart the still PNG that the given writer makes of each frame
 * and rewrapping its compressed data in animation chunks. Adding a frame compares it with the
 * canvas, encodes the changed rectangle and holds the result back, because its delay is known only
 * when the next frame or the end brings a later tick. The first frame also starts the file.
 * Finishing must come last: it writes the held frame, then goes back to fill in the frame count.
 */
#include "record/ApngEncoder.h"

#include "core/Exception.h"

#include <QBuffer>
#include <QtEndian>
#include <libdeflate.h>

namespace orv {

namespace {

struct Chunk {
    QByteArray type;
    QByteArray data;
};

// The chunks of a PNG file as the writer made it.
QList<Chunk> chunksOf(const QByteArray& png) {
    QList<Chunk> chunks;
    // Starts past the 8-byte signature. A chunk takes 12 bytes beside its data (length, type,
    // CRC), so an IHDR with 13 bytes of data moves `at` from 8 to 33.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        // A chunk cut short ends the walk; those before it are kept.
        if (at + 12 + length > png.size()) break;
        chunks.append({png.mid(at + 4, 4), png.mid(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}

QByteArray bigEndian32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray bigEndian16(quint16 value) {
    QByteArray bytes(2, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

class ApngEncoder : public FrameEncoder {
public:
    ApngEncoder(QIODevice& out, int fps, const PngWriter& png)
        : m_out(out), m_fps(fps), m_png(png) {}

    void add(const QImage& frame, qint64 tick) override {
        QRect changed;
        if (m_canvas.isNull()) {
            changed = frame.rect();
            m_canvas = frame.copy();
        } else {
            changed = changedRect(m_canvas, frame);
            // A frame that changes nothing still takes its place in time: one pixel as it was.
            if (changed.isEmpty()) changed = QRect(0, 0, 1, 1);
            // Brings the canvas up to this frame, at 4 bytes a pixel as in Format_RGB32, since the
            // next frame is compared with it.
            for (int y = changed.top(); y <= changed.bottom(); ++y)
                std::memcpy(m_canvas.scanLine(y) + changed.left() * 4,
                            frame.constScanLine(y) + changed.left() * 4,
                            size_t(changed.width()) * 4);
        }
        QByteArray file;
        QBuffer buffer(&file);
        buffer.open(QIODevice::WriteOnly);
        m_png(changed == frame.rect() ? frame : frame.copy(changed), buffer);
        QByteArray data;
        for (const Chunk& chunk : chunksOf(file)) {
            // PNG lets one compressed stream be split over several IDAT chunks; joined, it needs
            // only one fdAT and one sequence number.
            if (chunk.type == "IDAT") data += chunk.data;
            // The first frame covers the whole picture, so its IHDR gives the file's size. Later
            // ones are dropped, so the writer must keep to the same bit depth and colour type.
            if (chunk.type == "IHDR" && m_frames == 0 && !m_pending) startFile(chunk.data);
        }
        if (m_pending) writePending(tick);
        m_pending = Pending{changed, tick, data};
    }

    void finish(qint64 endTick) override {
        if (!m_pending) throw Exception(QStringLiteral("the recording has no frame"));
        writePending(endTick);
        writeChunk("IEND", {});
        // Now the count is known.
        const qint64 end = m_out.pos();
        if (!m_out.seek(m_animationControl))
            throw Exception(
                QStringLiteral("cannot write the frame count: %1").arg(m_out.errorString()));
        // As long as the placeholder, so it replaces exactly those 20 bytes, CRC included.
        writeChunk("acTL", bigEndian32(m_frames) + bigEndian32(0));
        if (!m_out.seek(end))
            throw Exception(QStringLiteral("cannot end the file: %1").arg(m_out.errorString()));
    }

private:
    struct Pending {
        QRect rect;
        qint64 tick;
        QByteArray data;
    };

    void startFile(const QByteArray& header) {
        write(QByteArray("\x89PNG\r\n\x1a\n", 8));
        writeChunk("IHDR", header);
        m_animationControl = m_out.pos();
        writeChunk("acTL", bigEndian32(0) + bigEndian32(0)); // frames, plays: forever
    }

    void writePending(qint64 nextTick) {
        const Pending& p = *m_pending;
        // The delay is a fraction of a second: ticks over frames per second.
        const quint16 ticks = quint16(std::clamp<qint64>(nextTick - p.tick, 1, 65535));
        // A frame held since tick 10, with the next at 13 and 25 frames per second, gets a delay
        // of 3/25 s.
        writeChunk("fcTL", bigEndian32(m_sequence++) + bigEndian32(quint32(p.rect.width())) +
                               bigEndian32(quint32(p.rect.height())) +
                               bigEndian32(quint32(p.rect.x())) + bigEndian32(quint32(p.rect.y())) +
                               bigEndian16(ticks) + bigEndian16(quint16(m_fps)) +
                               QByteArray(2, '\0')); // dispose none, blend source
        if (m_frames == 0) {
            writeChunk("IDAT", p.data);
        } else {
            // fcTL and fdAT share one counter: the first frame uses 0, the second 1 and 2.
            writeChunk("fdAT", bigEndian32(m_sequence++) + p.data);
        }
        ++m_frames;
        m_pending.reset();
    }

    void writeChunk(const char* type, const QByteArray& data) {
        const QByteArray body = QByteArray(type, 4) + data;
        // The CRC covers the type and the data but not the length.
        const quint32 crc = libdeflate_crc32(0, body.constData(), size_t(body.size()));
        write(bigEndian32(quint32(data.size())) + body + bigEndian32(crc));
    }

    void write(const QByteArray& bytes) {
        if (m_out.write(bytes) != bytes.size()) throw Exception(m_out.errorString());
    }

    QIODevice& m_out;
    int m_fps;
    PngWriter m_png;
    QImage m_canvas;                  // the picture the frames so far make
    std::optional<Pending> m_pending; // written once the next frame's time is known
    qint64 m_animationControl = 0;
    quint32 m_frames = 0;
    quint32 m_sequence = 0;
};

} // namespace

std::unique_ptr<FrameEncoder> makeApngEncoder(QIODevice& out, QSize, int fps,
                                              const PngWriter& png) {
    return std::make_unique<ApngEncoder>(out, fps, png);
}

} // namespace orv
