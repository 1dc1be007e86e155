#include "capture/ImageFiles.h"

#include "core/Exception.h"
#include "settings/AtomicFile.h"

#include <QCoreApplication>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <thread>
#include <vector>

#include <jpeglib.h>
// after jpeglib.h, which it needs
#include <jerror.h>
#include <libdeflate.h>
#define ZLIB_CONST // input the compressor only reads
#include <zlib.h>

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

int machineThreads() {
    return QThread::idealThreadCount();
}

// Runs work(0) to work(count - 1), none of which may throw, on up to `threads` threads: the
// calling one and helpers started for the call. Where the system refuses a thread (its
// address space or its number of processes used up), those there are do all of the work,
// so that none of it waits on a thread that could not start.
void runInParallel(int count, int threads, const std::function<void(int)>& work) {
    std::atomic<int> next = 0;
    const auto drain = [&] {
        for (int i; (i = next++) < count;)
            work(i);
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < std::min(threads, count); ++t) {
        try {
            helpers.emplace_back(drain);
        } catch (...) {
            break;
        }
    }
    drain();
    for (std::thread& helper : helpers)
        helper.join();
}

// libjpeg's state for one strip's encode, into memory. Errors leave libjpeg through
// longjmp back to encode (a C++ exception must not cross its C frames).
struct JpegJob {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    jpeg_destination_mgr dest;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
    JOCTET* file = nullptr; // from malloc, grown by doubling
    size_t capacity = 0;
    size_t size = 0; // once finished

    JpegJob() = default;
    JpegJob(const JpegJob&) = delete;
    JpegJob& operator=(const JpegJob&) = delete;
    ~JpegJob() { std::free(file); }
};

JpegJob& jobOf(j_common_ptr info) {
    return *static_cast<JpegJob*>(info->client_data);
}

void errorExit(j_common_ptr info) {
    info->err->format_message(info, jobOf(info).message);
    std::longjmp(jobOf(info).jump, 1);
}

void initDestination(j_compress_ptr info) {
    JpegJob& job = jobOf(reinterpret_cast<j_common_ptr>(info));
    job.dest.next_output_byte = job.file;
    job.dest.free_in_buffer = job.capacity;
}

boolean emptyOutputBuffer(j_compress_ptr info) {
    JpegJob& job = jobOf(reinterpret_cast<j_common_ptr>(info));
    const size_t used = job.capacity;
    auto* grown = static_cast<JOCTET*>(std::realloc(job.file, 2 * job.capacity));
    if (!grown) ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
    job.file = grown;
    job.capacity *= 2;
    job.dest.next_output_byte = job.file + used;
    job.dest.free_in_buffer = job.capacity - used;
    return TRUE;
}

void termDestination(j_compress_ptr info) {
    JpegJob& job = jobOf(reinterpret_cast<j_common_ptr>(info));
    job.size = job.capacity - job.dest.free_in_buffer;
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
    job.capacity = 16 << 10;
    job.file = static_cast<JOCTET*>(std::malloc(job.capacity));
    if (!job.file) ERREXIT1(&info, JERR_OUT_OF_MEMORY, 0);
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

// libjpeg's defaults sample the colour at half resolution both ways: a row of MCUs is 16
// pixels high and holds one MCU per 16 columns.
constexpr int mcuSize = 16;

// Where the markers of one of libjpeg's files are: its frame header (SOF0) and the scan's
// entropy-coded data, which runs to the end-of-image marker.
struct JpegLayout {
    size_t frame = 0, scan = 0, data = 0;
};

JpegLayout layoutOf(const JOCTET* file, size_t size) {
    JpegLayout layout;
    for (size_t at = 2; at + 4 <= size && file[at] == 0xff;) {
        const size_t end = at + 2 + qFromBigEndian<quint16>(file + at + 2);
        if (file[at + 1] == 0xc0) layout.frame = at;
        if (file[at + 1] == 0xda) {
            layout.scan = at;
            layout.data = end;
            return layout;
        }
        at = end;
    }
    throw Exception(QCoreApplication::translate(
        "orv::ImageFiles", "The image cannot be compressed")); // libjpeg wrote no scan
}

} // namespace

int stripCount(qsizetype bytes, int rows, int threads) {
    // Strips of at least 256 KiB keep what each one costs (a PNG strip's new window and
    // sync flush, a JPEG strip's restart marker) below 0.1 % of the file; twice as many
    // strips as threads keep every thread busy when other work on the machine slows some.
    // No strip holds much more than 1 GiB, which zlib takes in one call.
    constexpr qsizetype minStrip = qsizetype(256) << 10, maxStrip = qsizetype(1) << 30;
    const qsizetype wanted =
        std::min<qsizetype>(2 * std::max(threads, 1), (bytes + minStrip - 1) / minStrip);
    const qsizetype needed = (bytes + maxStrip - 1) / maxStrip;
    return int(std::clamp<qsizetype>(std::max(wanted, needed), 1, std::max(rows, 1)));
}

void writeJpeg(const QImage& img, QIODevice& out) {
    const int mcuRows = (img.height() + mcuSize - 1) / mcuSize;
    writeJpegInStrips(
        img, out, stripCount(qsizetype(img.width()) * 3 * img.height(), mcuRows, machineThreads()));
}

// Strips of whole MCU rows encoded apart are the scan of one file with a restart interval
// of a strip: each starts its colour predictions afresh and ends on a byte boundary, as
// libjpeg does at a restart, so the file is byte for byte libjpeg's own with that interval.
// On one core libjpeg-turbo takes 16 ms for a 4K screen and 5 ms at 1080p; the strips on
// 15 threads take a seventh of that (bench_capture), for 0.03 % more bytes.
void writeJpegInStrips(const QImage& img, QIODevice& out, int strips) {
    const QImage src = rgb32(img);
    const int w = src.width(), h = src.height();
    // Taller pictures than JPEG's frame header can hold: libjpeg refuses them itself.
    if (h > JPEG_MAX_DIMENSION) strips = 1;
    const int mcuRows = std::max(1, (h + mcuSize - 1) / mcuSize);
    const int mcusPerRow = std::max(1, (w + mcuSize - 1) / mcuSize);
    // The interval is a 16-bit count of MCUs.
    const int stripMcuRows = std::min((mcuRows + std::max(strips, 1) - 1) / std::max(strips, 1),
                                      std::max(1, 0xffff / mcusPerRow));
    const int count = (mcuRows + stripMcuRows - 1) / stripMcuRows;
    std::vector<std::unique_ptr<JpegJob>> jobs(static_cast<size_t>(count));
    std::vector<std::exception_ptr> errors(jobs.size());
    runInParallel(count, machineThreads(), [&](int i) {
        try {
            auto job = std::make_unique<JpegJob>();
            const int top = i * stripMcuRows * mcuSize;
            const int rows = std::min(h, top + stripMcuRows * mcuSize) - top;
            const bool done = encode(*job, src.constScanLine(top), src.bytesPerLine(), w, rows);
            jpeg_destroy_compress(&job->info);
            if (!done) throw Exception(QString::fromLocal8Bit(job->message));
            jobs[size_t(i)] = std::move(job);
        } catch (...) {
            errors[size_t(i)] = std::current_exception();
        }
    });
    for (const std::exception_ptr& error : errors)
        if (error) std::rethrow_exception(error);

    JpegJob& first = *jobs.front();
    if (count == 1) {
        writeOrThrow(out, reinterpret_cast<const char*>(first.file), qint64(first.size));
        return;
    }
    const JpegLayout head = layoutOf(first.file, first.size);
    qToBigEndian<quint16>(quint16(h), first.file + head.frame + 5); // the whole height
    writeOrThrow(out, reinterpret_cast<const char*>(first.file), qint64(head.scan));
    uchar restartInterval[6] = {0xff, 0xdd, 0, 4};
    qToBigEndian<quint16>(quint16(stripMcuRows * mcusPerRow), restartInterval + 4);
    writeOrThrow(out, reinterpret_cast<const char*>(restartInterval), sizeof restartInterval);
    writeOrThrow(out, reinterpret_cast<const char*>(first.file + head.scan),
                 qint64(head.data - head.scan));
    for (int i = 0; i < count; ++i) {
        const JpegJob& job = *jobs[size_t(i)];
        const size_t data = i == 0 ? head.data : layoutOf(job.file, job.size).data;
        // The strip's data without its end-of-image marker, then the next restart marker
        // (RST0 to RST7 in turn) or the end of the image.
        writeOrThrow(out, reinterpret_cast<const char*>(job.file + data),
                     qint64(job.size - 2 - data));
        const uchar marker[2] = {0xff, uchar(i + 1 < count ? 0xd0 + i % 8 : 0xd9)};
        writeOrThrow(out, reinterpret_cast<const char*>(marker), sizeof marker);
    }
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

// Rows [top, bottom) as PNG compresses them, into `filtered`: each a filter type byte and
// the filtered bytes of its pixels, red, green, blue. `src` holds 0xffRRGGBB words.
void filterRows(const QImage& src, int top, int bottom, uchar* filtered) {
    const int w = src.width();
    const qsizetype n = qsizetype(w) * pixelBytes;
    // Each row in R, G, B bytes, and the one above it (zeros above the picture). The
    // conversion is done here rather than by Qt, whose warning when memory runs out can
    // deadlock when several threads give it at once.
    std::vector<uchar> rows(size_t(n) * 2, 0), scratch(size_t(n) * 4);
    uchar* row = &rows[0];
    uchar* up = &rows[n];
    const auto toRgb = [&](int y, uchar* __restrict out) {
        const QRgb* __restrict in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            out[3 * x] = uchar(in[x] >> 16);
            out[3 * x + 1] = uchar(in[x] >> 8);
            out[3 * x + 2] = uchar(in[x]);
        }
    };
    if (top > 0) toRgb(top - 1, up);
    uchar* const sub = &scratch[0];
    uchar* const upper = &scratch[n];
    uchar* const average = &scratch[2 * n];
    uchar* const paeth = &scratch[3 * n];
    for (int y = top; y < bottom; ++y) {
        toRgb(y, row);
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
        uchar* out = filtered + (n + 1) * (y - top);
        out[0] = uchar(best);
        std::memcpy(out + 1, byType[best], size_t(n));
        std::swap(row, up);
    }
}

// zlib's level 4, its first with lazy matching, measured on the filtered rows of screens
// against libpng as scrot drives it (bench_png): text 5 %, gradients 22 %, flat panels 57 %
// and photos 3-7 % smaller than at level 2, in about the same time; levels 5 and 6 take up
// to four times as long on photos. ISA-L's igzip is three times as fast on photos and
// noise, but its text and flat panels come out larger than scrot's. libdeflate, which
// compresses as well on one thread, cannot end a strip without a final block.
constexpr int deflateLevel = 4;
// The level's bits in the zlib header (FLEVEL 1, "fast") with the check bits that make it
// a multiple of 31.
constexpr uchar zlibHeader[2] = {0x78, 0x5e};

struct PngStrip {
    int top = 0, bottom = 0;
    uLong filteredSize = 0;
    quint32 adler = 1; // of the filtered rows
    std::vector<uchar> deflated;
    std::exception_ptr error;
};

// Filters and compresses one strip as raw deflate data. All strips but the last end on a
// sync flush, whose empty stored block leaves the data byte-aligned and open, so the
// strips joined in order are one stream.
void compressStrip(const QImage& src, PngStrip& strip, bool last) {
    const qsizetype rowSize = qsizetype(src.width()) * pixelBytes + 1;
    strip.filteredSize = uLong(rowSize * (strip.bottom - strip.top));
    const auto filtered = std::make_unique_for_overwrite<uchar[]>(strip.filteredSize);
    filterRows(src, strip.top, strip.bottom, filtered.get());
    strip.adler = quint32(libdeflate_adler32(1, filtered.get(), strip.filteredSize));

    z_stream z{};
    if (deflateInit2(&z, deflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    // The bound holds for a finished stream; a sync flush adds at most 6 bytes to it.
    strip.deflated.resize(deflateBound(&z, strip.filteredSize) + 6);
    z.next_in = filtered.get();
    z.avail_in = uInt(strip.filteredSize);
    z.next_out = strip.deflated.data();
    z.avail_out = uInt(strip.deflated.size());
    const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool done = last ? result == Z_STREAM_END : result == Z_OK && z.avail_out > 0;
    strip.deflated.erase(strip.deflated.end() - z.avail_out, strip.deflated.end());
    deflateEnd(&z);
    if (!done || z.avail_in != 0)
        throw Exception(
            QCoreApplication::translate("orv::ImageFiles", "The image cannot be compressed"));
}

using Bytes = std::span<const uchar>;

// A chunk of the pieces' bytes, in order.
void writeChunk(QIODevice& out, const char* type, const std::vector<Bytes>& pieces) {
    size_t size = 0;
    for (const Bytes piece : pieces)
        size += piece.size();
    uchar head[8];
    qToBigEndian<quint32>(quint32(size), head);
    std::memcpy(head + 4, type, 4);
    quint32 crc = libdeflate_crc32(0, head + 4, 4);
    writeOrThrow(out, reinterpret_cast<const char*>(head), sizeof head);
    for (const Bytes piece : pieces) {
        crc = libdeflate_crc32(crc, piece.data(), piece.size());
        writeOrThrow(out, reinterpret_cast<const char*>(piece.data()), qint64(piece.size()));
    }
    uchar tail[4];
    qToBigEndian<quint32>(crc, tail);
    writeOrThrow(out, reinterpret_cast<const char*>(tail), sizeof tail);
}

// The pieces' bytes in order as chunks of `type`, as few as a chunk's limit of 2^31 - 1
// bytes allows.
void writeChunks(QIODevice& out, const char* type, const std::vector<Bytes>& pieces) {
    constexpr size_t maxChunk = size_t(1) << 30;
    std::vector<Bytes> chunk;
    size_t size = 0;
    for (Bytes piece : pieces)
        while (!piece.empty()) {
            const size_t n = std::min(piece.size(), maxChunk - size);
            chunk.push_back(piece.first(n));
            piece = piece.subspan(n);
            if ((size += n) == maxChunk) {
                writeChunk(out, type, chunk);
                chunk.clear();
                size = 0;
            }
        }
    if (!chunk.empty()) writeChunk(out, type, chunk);
}

} // namespace

void writePng(const QImage& img, QIODevice& out) {
    const qsizetype filtered = (qsizetype(img.width()) * pixelBytes + 1) * img.height();
    writePngInStrips(img, out, stripCount(filtered, img.height(), machineThreads()));
}

void writePngInStrips(const QImage& img, QIODevice& out, int strips) {
    if (img.isNull())
        throw Exception(QCoreApplication::translate("orv::ImageFiles",
                                                    "A PNG file cannot hold an empty image"));
    const QImage src = rgb32(img);
    const int h = src.height();
    strips = std::clamp(strips, 1, h);
    std::vector<PngStrip> parts(static_cast<size_t>(strips));
    for (int i = 0; i < strips; ++i) {
        parts[size_t(i)].top = int(qint64(h) * i / strips);
        parts[size_t(i)].bottom = int(qint64(h) * (i + 1) / strips);
    }
    runInParallel(strips, machineThreads(), [&](int i) {
        PngStrip& strip = parts[size_t(i)];
        try {
            compressStrip(src, strip, i == strips - 1);
        } catch (...) {
            strip.error = std::current_exception();
        }
    });
    quint32 adler = parts.front().adler;
    for (const PngStrip& strip : parts) {
        if (strip.error) std::rethrow_exception(strip.error);
        if (&strip != &parts.front())
            adler = quint32(adler32_combine(adler, strip.adler, z_off_t(strip.filteredSize)));
    }

    static const uchar signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    writeOrThrow(out, reinterpret_cast<const char*>(signature), sizeof signature);
    uchar header[13] = {};
    qToBigEndian<quint32>(quint32(src.width()), header);
    qToBigEndian<quint32>(quint32(h), header + 4);
    header[8] = 8; // bits per sample
    header[9] = 2; // colour type RGB; compression, filter method and interlace stay 0
    writeChunk(out, "IHDR", {Bytes(header)});
    uchar trailer[4];
    qToBigEndian<quint32>(adler, trailer);
    std::vector<Bytes> stream{Bytes(zlibHeader)};
    for (const PngStrip& strip : parts)
        stream.emplace_back(strip.deflated);
    stream.emplace_back(trailer);
    writeChunks(out, "IDAT", stream);
    writeChunk(out, "IEND", {});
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
