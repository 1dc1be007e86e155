#include "capture/ImageFiles.h"

#include "platform/AtomicFile.h"
#include "platform/Error.h"

#include <QtEndian>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace {

// Both writers read 32-bit pixels 0xffRRGGBB; captures already have that form.
QImage Rgb32(const QImage& img) {
    return img.format() == QImage::Format_RGB32 ? img : img.convertToFormat(QImage::Format_RGB32);
}

// The devices written to take a write whole or fail it (the atomic file writes all).
bool Write(QIODevice& out, const char* data, qint64 size) {
    return out.write(data, size) == size;
}

void WriteOrThrow(QIODevice& out, const char* data, qint64 size) {
    if (!Write(out, data, size)) throw Exception(out.errorString());
}

} // namespace

void WriteBmp(const QImage& img, QIODevice& out) {
    const QImage src = Rgb32(img);
    const int w = src.width(), h = src.height();
    const qint64 rowBytes = (qint64(w) * 3 + 3) / 4 * 4;
    const qint64 pixelBytes = rowBytes * h;
    if (54 + pixelBytes > 0xffffffffLL) throw Exception("The image is too large for a BMP file");

    uchar header[54] = {'B', 'M'};
    qToLittleEndian<quint32>(quint32(54 + pixelBytes), header + 2);
    qToLittleEndian<quint32>(54, header + 10); // reserved words stay 0
    qToLittleEndian<quint32>(40, header + 14);
    qToLittleEndian<qint32>(w, header + 18);
    qToLittleEndian<qint32>(h, header + 22); // positive: bottom-up
    qToLittleEndian<quint16>(1, header + 26);
    qToLittleEndian<quint16>(24, header + 28);
    // Compression, resolution and colour counts stay 0.
    qToLittleEndian<quint32>(quint32(pixelBytes), header + 34);
    WriteOrThrow(out, reinterpret_cast<const char*>(header), sizeof header);

    // Several rows per write keep the calls few without a copy of the whole picture.
    const int rowsPerChunk = int(std::max<qint64>(1, (256 << 10) / rowBytes));
    std::vector<uchar> chunk(size_t(rowBytes) * rowsPerChunk, 0);
    for (int y = h - 1; y >= 0;) {
        uchar* row = chunk.data();
        int n = 0;
        for (; n < rowsPerChunk && y >= 0; ++n, --y, row += rowBytes) {
            const QRgb* p = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                row[3 * x] = uchar(qBlue(p[x]));
                row[3 * x + 1] = uchar(qGreen(p[x]));
                row[3 * x + 2] = uchar(qRed(p[x]));
            }
        }
        WriteOrThrow(out, reinterpret_cast<const char*>(chunk.data()), n * rowBytes);
    }
}

namespace {

// libjpeg's state for one encode. Errors leave libjpeg through longjmp back to
// Encode (a C++ exception must not cross its C frames).
struct JpegJob {
    jpeg_compress_struct Info;
    jpeg_error_mgr Errors;
    jpeg_destination_mgr Dest;
    std::jmp_buf Jump;
    QIODevice* Out = nullptr;
    bool WriteFailed = false;
    char Message[JMSG_LENGTH_MAX] = {};
    JOCTET Buffer[64 << 10];
};

JpegJob& Job(j_common_ptr info) {
    return *static_cast<JpegJob*>(info->client_data);
}

[[noreturn]] void Fail(JpegJob& job) {
    std::longjmp(job.Jump, 1);
}

void ErrorExit(j_common_ptr info) {
    info->err->format_message(info, Job(info).Message);
    Fail(Job(info));
}

void Flush(JpegJob& job, size_t size) {
    if (!Write(*job.Out, reinterpret_cast<const char*>(job.Buffer), qint64(size))) {
        job.WriteFailed = true;
        Fail(job);
    }
}

void InitDestination(j_compress_ptr info) {
    JpegJob& job = Job(reinterpret_cast<j_common_ptr>(info));
    job.Dest.next_output_byte = job.Buffer;
    job.Dest.free_in_buffer = sizeof job.Buffer;
}

boolean EmptyOutputBuffer(j_compress_ptr info) {
    JpegJob& job = Job(reinterpret_cast<j_common_ptr>(info));
    Flush(job, sizeof job.Buffer);
    InitDestination(info);
    return TRUE;
}

void TermDestination(j_compress_ptr info) {
    JpegJob& job = Job(reinterpret_cast<j_common_ptr>(info));
    Flush(job, sizeof job.Buffer - job.Dest.free_in_buffer);
}

void WriteRows(jpeg_compress_struct& info, const uchar* bits, qsizetype stride) {
    JSAMPROW rows[16];
    while (info.next_scanline < info.image_height) {
        const JDIMENSION n = std::min<JDIMENSION>(16, info.image_height - info.next_scanline);
        for (JDIMENSION i = 0; i < n; ++i)
            rows[i] = const_cast<uchar*>(bits + (info.next_scanline + i) * stride);
        jpeg_write_scanlines(&info, rows, n);
    }
}

// Only C data lives in this frame, so a longjmp out of libjpeg skips no destructor.
bool Encode(JpegJob& job, const uchar* bits, qsizetype stride, int w, int h) {
    jpeg_compress_struct& info = job.Info;
    info.err = jpeg_std_error(&job.Errors);
    job.Errors.error_exit = ErrorExit;
    info.client_data = &job;
    if (setjmp(job.Jump)) return false;

    jpeg_create_compress(&info);
    job.Dest.init_destination = InitDestination;
    job.Dest.empty_output_buffer = EmptyOutputBuffer;
    job.Dest.term_destination = TermDestination;
    info.dest = &job.Dest;
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    // The rows go in as they are: 0xffRRGGBB words, whose bytes are B, G, R, X in memory
    // on a little-endian machine.
    info.input_components = 4;
    info.in_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    WriteRows(info, bits, stride);
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

void WriteJpeg(const QImage& img, QIODevice& out) {
    const QImage src = Rgb32(img);
    auto job = std::make_unique<JpegJob>();
    job->Out = &out;
    const bool done = Encode(*job, src.constBits(), src.bytesPerLine(), src.width(), src.height());
    jpeg_destroy_compress(&job->Info);
    if (!done)
        throw Exception(job->WriteFailed ? out.errorString()
                                         : QString::fromLocal8Bit(job->Message));
}

void SaveImageFile(const QImage& img, const QString& path, bool jpeg) {
    platform::AtomicFile file(path); // discards its temporary file unless committed
    const auto createError = [&] { return Exception(QString("Cannot create file %1").arg(path)); };
    if (!file.open(QIODevice::WriteOnly)) throw createError();
    const auto writeError = [&](const QString& reason) {
        return Exception(QString("Cannot write file %1: %2").arg(path, reason));
    };
    try {
        if (jpeg)
            WriteJpeg(img, file);
        else
            WriteBmp(img, file);
    } catch (const Exception& e) {
        throw writeError(e.Message);
    }
    // Whether the final name can be made at all shows only when it is given.
    if (!file.commit()) throw file.renameFailed() ? createError() : writeError(file.errorString());
}
