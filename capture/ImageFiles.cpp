#include "capture/ImageFiles.h"

#include "core/Exception.h"
#include "settings/AtomicFile.h"

#include <QCoreApplication>
#include <QtEndian>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <jpeglib.h>
#include <libdeflate.h>

namespace orv {

namespace {

// The writers read 32-bit pixels 0xffRRGGBB; captures already have that form.
// Qt's conversions give a null image where memory runs out; that is an error here, not an
// empty picture.
QImage converted(const QImage& img, QImage::Format format) {
    QImage result = img.convertToFormat(format);
    if (result.isNull() && !img.isNull()) throw std::bad_alloc();
    return result;
}

QImage rgb32(const QImage& img) {
    return img.format() == QImage::Format_RGB32 ? img : converted(img, QImage::Format_RGB32);
}

// The devices written to take a write whole or fail it (the atomic file writes all).
bool write(QIODevice& out, const char* data, qint64 size) {
    return out.write(data, size) == size;
}

void writeOrThrow(QIODevice& out, const char* data, qint64 size) {
    if (!write(out, data, size)) throw Exception(out.errorString());
}

} // namespace

void writeBmp(const QImage& img, QIODevice& out) {
    const QImage src = rgb32(img);
    const int w = src.width(), h = src.height();
    const qint64 rowBytes = (qint64(w) * 3 + 3) / 4 * 4;
    const qint64 pixelBytes = rowBytes * h;
    if (54 + pixelBytes > 0xffffffffLL)
        throw Exception(QCoreApplication::translate("orv::ImageFiles",
                                                    "The image is too large for a BMP file"));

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
    writeOrThrow(out, reinterpret_cast<const char*>(header), sizeof header);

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
        writeOrThrow(out, reinterpret_cast<const char*>(chunk.data()), n * rowBytes);
    }
}

namespace {

// libjpeg's state for one encode. Errors leave libjpeg through longjmp back to
// Encode (a C++ exception must not cross its C frames).
struct JpegJob {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    jpeg_destination_mgr dest;
    std::jmp_buf jump;
    QIODevice* out = nullptr;
    bool writeFailed = false;
    char message[JMSG_LENGTH_MAX] = {};
    JOCTET buffer[64 << 10];
};

JpegJob& jobOf(j_common_ptr info) {
    return *static_cast<JpegJob*>(info->client_data);
}

[[noreturn]] void fail(JpegJob& job) {
    std::longjmp(job.jump, 1);
}

void errorExit(j_common_ptr info) {
    info->err->format_message(info, jobOf(info).message);
    fail(jobOf(info));
}

void flush(JpegJob& job, size_t size) {
    if (!write(*job.out, reinterpret_cast<const char*>(job.buffer), qint64(size))) {
        job.writeFailed = true;
        fail(job);
    }
}

void initDestination(j_compress_ptr info) {
    JpegJob& job = jobOf(reinterpret_cast<j_common_ptr>(info));
    job.dest.next_output_byte = job.buffer;
    job.dest.free_in_buffer = sizeof job.buffer;
}

boolean emptyOutputBuffer(j_compress_ptr info) {
    JpegJob& job = jobOf(reinterpret_cast<j_common_ptr>(info));
    flush(job, sizeof job.buffer);
    initDestination(info);
    return TRUE;
}

void termDestination(j_compress_ptr info) {
    JpegJob& job = jobOf(reinterpret_cast<j_common_ptr>(info));
    flush(job, sizeof job.buffer - job.dest.free_in_buffer);
}

void writeRows(jpeg_compress_struct& info, const uchar* bits, qsizetype stride) {
    JSAMPROW rows[16];
    while (info.next_scanline < info.image_height) {
        const JDIMENSION n = std::min<JDIMENSION>(16, info.image_height - info.next_scanline);
        for (JDIMENSION i = 0; i < n; ++i)
            rows[i] = const_cast<uchar*>(bits + (info.next_scanline + i) * stride);
        jpeg_write_scanlines(&info, rows, n);
    }
}

// Only C data lives in this frame, so a longjmp out of libjpeg skips no destructor.
bool encode(JpegJob& job, const uchar* bits, qsizetype stride, int w, int h) {
    jpeg_compress_struct& info = job.info;
    info.err = jpeg_std_error(&job.errors);
    job.errors.error_exit = errorExit;
    info.client_data = &job;
    if (setjmp(job.jump)) return false;

    jpeg_create_compress(&info);
    job.dest.init_destination = initDestination;
    job.dest.empty_output_buffer = emptyOutputBuffer;
    job.dest.term_destination = termDestination;
    info.dest = &job.dest;
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    // The rows go in as they are: 0xffRRGGBB words, whose bytes are B, G, R, X in memory
    // on a little-endian machine.
    info.input_components = 4;
    info.in_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    writeRows(info, bits, stride);
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

void writeJpeg(const QImage& img, QIODevice& out) {
    const QImage src = rgb32(img);
    auto job = std::make_unique<JpegJob>();
    job->out = &out;
    const bool done = encode(*job, src.constBits(), src.bytesPerLine(), src.width(), src.height());
    jpeg_destroy_compress(&job->info);
    if (!done)
        throw Exception(job->writeFailed ? out.errorString()
                                         : QString::fromLocal8Bit(job->message));
}

namespace {

// PNG's row filters replace each byte by its difference from a prediction made of the
// byte to its left (a), above (b) and above-left (c), three bytes to a pixel. They read
// only unfiltered rows, so no byte waits for the one before it and the loops vectorise.
constexpr qsizetype pixelBytes = 3;

void filterSub(const uchar* __restrict row, qsizetype n, uchar* __restrict out) {
    for (qsizetype i = 0; i < pixelBytes; ++i)
        out[i] = row[i];
    for (qsizetype i = pixelBytes; i < n; ++i)
        out[i] = uchar(row[i] - row[i - pixelBytes]);
}

void filterUp(const uchar* __restrict row, const uchar* __restrict up, qsizetype n,
              uchar* __restrict out) {
    for (qsizetype i = 0; i < n; ++i)
        out[i] = uchar(row[i] - up[i]);
}

// The average rounded down, (a & b) + ((a ^ b) >> 1), stays within a byte.
void filterAverage(const uchar* __restrict row, const uchar* __restrict up, qsizetype n,
                   uchar* __restrict out) {
    for (qsizetype i = 0; i < pixelBytes; ++i)
        out[i] = uchar(row[i] - (up[i] >> 1));
    for (qsizetype i = pixelBytes; i < n; ++i) {
        const uchar a = row[i - pixelBytes], b = up[i];
        out[i] = uchar(row[i] - ((a & b) + ((a ^ b) >> 1)));
    }
}

// 16-bit arithmetic, which is enough for the distances and lets the vectoriser take
// eight or sixteen bytes at a time.
void filterPaeth(const uchar* __restrict row, const uchar* __restrict up, qsizetype n,
                 uchar* __restrict out) {
    for (qsizetype i = 0; i < pixelBytes; ++i)
        out[i] = uchar(row[i] - up[i]); // a and c are 0: b is nearest
    for (qsizetype i = pixelBytes; i < n; ++i) {
        const qint16 a = row[i - pixelBytes], b = up[i], c = up[i - pixelBytes];
        const qint16 toA = qint16(b - c), toB = qint16(a - c), sum = qint16(toA + toB);
        const qint16 pa = toA < 0 ? qint16(-toA) : toA, pb = toB < 0 ? qint16(-toB) : toB,
                     pc = sum < 0 ? qint16(-sum) : sum;
        uchar prediction = uchar(pb <= pc ? b : c);
        prediction = pa <= pb && pa <= pc ? uchar(a) : prediction;
        out[i] = uchar(row[i] - prediction);
    }
}

// The sum of the filtered bytes' sizes taken as signed numbers: the smaller, the better
// the row compresses (libpng's rule for choosing a filter).
quint32 filterCost(const uchar* __restrict bytes, qsizetype n) {
    quint32 sum = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qint8 v = qint8(bytes[i]);
        sum += quint32(v < 0 ? -v : v);
    }
    return sum;
}

// The rows as PNG compresses them: each a filter type byte and the filtered bytes of
// its pixels, red, green, blue. `src` holds 0xffRRGGBB words.
std::unique_ptr<uchar[]> filterRows(const QImage& src, qsizetype& size) {
    const int w = src.width(), h = src.height();
    const qsizetype n = qsizetype(w) * pixelBytes;
    size = (n + 1) * h;
    auto filtered = std::make_unique_for_overwrite<uchar[]>(size_t(size));
    std::vector<uchar> above(size_t(n), 0); // the row above the first counts as zeros
    std::vector<uchar> scratch(size_t(n) * 4);
    uchar* const sub = &scratch[0];
    uchar* const upper = &scratch[n];
    uchar* const average = &scratch[2 * n];
    uchar* const paeth = &scratch[3 * n];
    // Qt turns a band of rows at a time into R, G, B bytes, which needs no copy of the
    // whole picture.
    constexpr int bandRows = 64;
    for (int top = 0; top < h; top += bandRows) {
        const int rows = std::min(bandRows, h - top);
        const QImage band = converted(
            QImage(src.constScanLine(top), w, rows, src.bytesPerLine(), QImage::Format_RGB32),
            QImage::Format_RGB888);
        for (int r = 0; r < rows; ++r) {
            const uchar* row = band.constScanLine(r);
            const uchar* up = r > 0 ? band.constScanLine(r - 1) : above.data();
            filterSub(row, n, sub);
            filterUp(row, up, n, upper);
            filterAverage(row, up, n, average);
            filterPaeth(row, up, n, paeth);
            // Indexed by filter type; type 0 leaves the row as it is.
            const uchar* const byType[5] = {row, sub, upper, average, paeth};
            int best = 0;
            quint32 bestCost = filterCost(row, n);
            for (int type = 1; type < 5; ++type)
                if (const quint32 cost = filterCost(byType[type], n); cost < bestCost) {
                    best = type;
                    bestCost = cost;
                }
            uchar* out = filtered.get() + (n + 1) * (top + r);
            out[0] = uchar(best);
            std::memcpy(out + 1, byType[best], size_t(n));
        }
        std::memcpy(above.data(), band.constScanLine(rows - 1), size_t(n));
    }
    return filtered;
}

void writeChunk(QIODevice& out, const char* type, const uchar* data, qsizetype size) {
    uchar head[8];
    qToBigEndian<quint32>(quint32(size), head);
    std::memcpy(head + 4, type, 4);
    quint32 crc = libdeflate_crc32(0, head + 4, 4);
    if (size > 0) crc = libdeflate_crc32(crc, data, size_t(size));
    uchar tail[4];
    qToBigEndian<quint32>(crc, tail);
    writeOrThrow(out, reinterpret_cast<const char*>(head), sizeof head);
    writeOrThrow(out, reinterpret_cast<const char*>(data), size);
    writeOrThrow(out, reinterpret_cast<const char*>(tail), sizeof tail);
}

struct FreeCompressor {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

} // namespace

void writePng(const QImage& img, QIODevice& out) {
    if (img.isNull())
        throw Exception(QCoreApplication::translate("orv::ImageFiles",
                                                    "A PNG file cannot hold an empty image"));
    const QImage src = rgb32(img);
    qsizetype filteredSize = 0;
    const std::unique_ptr<uchar[]> filtered = filterRows(src, filteredSize);

    // Level 2: on text and flat panels both faster and smaller than level 1; on a busy
    // screen its files come out 5-8 % below libpng's at level 2 in about half the time,
    // where level 3 adds a third to the time (bench_png).
    const std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor(
        libdeflate_alloc_compressor(2));
    if (!compressor) throw std::bad_alloc();
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), size_t(filteredSize));
    const auto compressed = std::make_unique_for_overwrite<uchar[]>(bound);
    const qsizetype compressedSize = qsizetype(libdeflate_zlib_compress(
        compressor.get(), filtered.get(), size_t(filteredSize), compressed.get(), bound));
    if (compressedSize == 0)
        throw Exception(
            QCoreApplication::translate("orv::ImageFiles", "The image cannot be compressed"));

    static const uchar signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    writeOrThrow(out, reinterpret_cast<const char*>(signature), sizeof signature);
    uchar header[13] = {};
    qToBigEndian<quint32>(quint32(src.width()), header);
    qToBigEndian<quint32>(quint32(src.height()), header + 4);
    header[8] = 8; // bits per sample
    header[9] = 2; // colour type RGB; compression, filter method and interlace stay 0
    writeChunk(out, "IHDR", header, sizeof header);
    // A chunk holds at most 2^31 - 1 bytes.
    constexpr qsizetype maxChunk = qsizetype(1) << 30;
    for (qsizetype at = 0; at < compressedSize; at += maxChunk)
        writeChunk(out, "IDAT", compressed.get() + at, std::min(maxChunk, compressedSize - at));
    writeChunk(out, "IEND", nullptr, 0);
}

void saveImageFile(const QImage& img, const QString& path, ImageFormat format) {
    AtomicFile file(path); // discards its temporary file unless committed
    // The reason (a missing folder, no permission, not a regular file) is what the user
    // can act on.
    const auto createError = [&] {
        return Exception(QCoreApplication::translate("orv::ImageFiles", "Cannot create file %1: %2")
                             .arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly)) throw createError();
    const auto writeError = [&](const QString& reason) {
        return Exception(QCoreApplication::translate("orv::ImageFiles", "Cannot write file %1: %2")
                             .arg(path, reason));
    };
    try {
        switch (format) {
        case ImageFormat::Bmp:
            writeBmp(img, file);
            break;
        case ImageFormat::Jpeg:
            writeJpeg(img, file);
            break;
        case ImageFormat::Png:
            writePng(img, file);
            break;
        }
    } catch (const Exception& e) {
        throw writeError(e.message);
    }
    // Whether the final name can be made at all shows only when it is given.
    if (!file.commit()) throw file.renameFailed() ? createError() : writeError(file.errorString());
}

} // namespace orv
