#pragma once

#include <QRect>
#include <QString>
#include <QtGlobal>
#include <optional>

class QImage;

namespace orv {

enum class RecordFormat { Mp4, WebM, Gif, Apng };

// The format a file name's extension asks for, without regard to case: .mp4, .webm, .gif,
// .png and .apng; none for any other.
std::optional<RecordFormat> recordFormatForFileName(const QString& fileName);

// When frame `tick` is due, in nanoseconds from the start, at `fps` frames per second.
qint64 tickTimeNs(qint64 tick, int fps);
// The first frame time (in frame periods from the start) that lies after `elapsedNs`:
// the tick a grab that ended then waits for. The ones skipped are frames dropped.
qint64 tickAfter(qint64 elapsedNs, int fps);

// A frame time in the hundredths of a second GIF counts delays in, rounded, so that the
// delays add up to the time that passed.
qint64 gifCentiseconds(qint64 tick, int fps);

// The size a 4:2:0 video of `size` is coded at: each side made even.
QSize evenSize(QSize size);

// The smallest rectangle that holds every pixel in which `a` and `b` (32-bit images of one
// size) differ; empty when they are equal.
QRect changedRect(const QImage& a, const QImage& b);

} // namespace orv
