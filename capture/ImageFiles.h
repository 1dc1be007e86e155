#pragma once

#include <QImage>
#include <QString>

class QIODevice;

namespace orv {

// Writes `img` as an uncompressed 24-bit Windows bitmap: rows bottom-up, each pixel blue,
// green, red, each row filled to a multiple of 4 bytes. Throws Exception when the device
// refuses the data.
void writeBmp(const QImage& img, QIODevice& out);

// Writes `img` as a baseline colour JPEG (JFIF) with libjpeg's standard settings at
// quality 90, strips of it encoded on all of the machine's cores as the restart intervals
// of one scan. Throws Exception when encoding fails or the device refuses the data.
void writeJpeg(const QImage& img, QIODevice& out);

// writeJpeg with about `strips` strips: as many as the MCU rows and a restart interval's
// 16-bit count allow. One strip is libjpeg's file without restarts.
void writeJpegInStrips(const QImage& img, QIODevice& out, int strips);

// Writes `img` as a PNG file of 8-bit RGB pixels, lossless for captures (32-bit RGB; other
// formats go through Qt's conversion to it). Each row gets the filter whose output has the
// smallest sum of absolute values; strips of rows are filtered and compressed with zlib on
// all of the machine's cores and joined into one stream. Any thread may call it; a
// QBuffer takes the file into memory. Throws Exception for an empty image and when the
// device refuses the data.
void writePng(const QImage& img, QIODevice& out);

// writePng with the rows in `strips` strips (at most one a row); the file is the same
// picture for any number.
void writePngInStrips(const QImage& img, QIODevice& out, int strips);

// How many strips, each of whole rows, the writers cut `bytes` of `rows` rows into for
// `threads` threads.
int stripCount(qsizetype bytes, int rows, int threads);

enum class ImageFormat { Bmp, Jpeg, Png };

// Saves `img` in `format` under `path`. The data go to a temporary file in the same
// folder that replaces `path` only once complete, so a failed save leaves an existing
// file as it was. Throws Exception with "Cannot create file <path>" when the file cannot
// be made and "Cannot write file <path>: <reason>" when writing fails.
void saveImageFile(const QImage& img, const QString& path, ImageFormat format);

} // namespace orv
