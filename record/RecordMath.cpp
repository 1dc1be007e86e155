/*
 * Integer arithmetic and comparisons behind recording: a file suffix picks the format, frame ticks
 * turn into times and back, sizes round up to even, and two frames are compared for the area that
 * changed. The functions keep no state and do not call each other.
 */
#include "record/RecordMath.h"

#include <QFileInfo>
#include <QImage>
#include <cstring>

namespace orv {

std::optional<RecordFormat> recordFormatForFileName(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("mp4")) return RecordFormat::Mp4;
    if (suffix == QLatin1String("webm")) return RecordFormat::WebM;
    if (suffix == QLatin1String("gif")) return RecordFormat::Gif;
    if (suffix == QLatin1String("png") || suffix == QLatin1String("apng"))
        return RecordFormat::Apng;
    return std::nullopt;
}

constexpr qint64 nsPerSecond = 1'000'000'000;

qint64 tickTimeNs(qint64 tick, int fps) {
    return tick * nsPerSecond / fps;
}

qint64 tickAfter(qint64 elapsedNs, int fps) {
    // The division rounds down, so adding 1 moves past the current period: at 10 fps, 250 ms gives
    // 2 + 1 = 3, and exactly 200 ms gives 3 too.
    return elapsedNs < 0 ? 0 : elapsedNs * fps / nsPerSecond + 1;
}

qint64 gifCentiseconds(qint64 tick, int fps) {
    // Adding half of fps rounds to the nearest: at 30 fps tick 1 gives 115 / 30 = 3 and tick 2
    // gives 215 / 30 = 7.
    return (tick * 100 + fps / 2) / fps;
}

QSize evenSize(QSize size) {
    return QSize((size.width() + 1) & ~1, (size.height() + 1) & ~1);
}

QRect changedRect(const QImage& a, const QImage& b) {
    const int width = a.width(), height = a.height();
    const auto row = [](const QImage& image, int y) {
        return reinterpret_cast<const quint32*>(image.constScanLine(y));
    };
    const size_t rowBytes = size_t(width) * 4;
    int top = 0;
    while (top < height && std::memcmp(row(a, top), row(b, top), rowBytes) == 0)
        ++top;
    if (top == height) return {};
    int bottom = height - 1;
    // Needs no bound: row `top` is known to differ, so the search stops there at the latest.
    while (std::memcmp(row(a, bottom), row(b, bottom), rowBytes) == 0)
        --bottom;
    int left = width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const quint32 *pa = row(a, y), *pb = row(b, y);
        int x = 0;
        // Only columns outside the range found so far are compared, as others cannot widen it.
        while (x < left && pa[x] == pb[x])
            ++x;
        left = std::min(left, x);
        int r = width - 1;
        while (r > right && pa[r] == pb[r])
            --r;
        right = std::max(right, r);
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace orv
