#pragma once

#include <QImage>
#include <QList>
#include <QString>

namespace orv {

// A recording as real decoders read it: Pillow for GIF and animated PNG, ffmpeg for MP4
// and WebM.
struct DecodedRecording {
    QString error;          // what the decoder said, when it could not read the file
    QList<QImage> frames;   // each as shown, Format_RGB32
    QList<int> durationsMs; // each frame's, as the file times it
    int totalMs = 0;
    QString loop; // GIF and PNG: "0" for forever
};
DecodedRecording decodeRecording(const QString& file);

// The pictures of a test animation: state `k` differs from every other in every pixel's
// blue, and holds gradients a palette cannot hold exactly.
QImage animationState(QSize size, int k);
// The state from `first` to `last` a decoded frame shows: the one nearest to it on
// average; -1 when it is near none (off by more than `tolerance` per channel on average).
int stateShown(const QImage& frame, int first, int last, double tolerance);

} // namespace orv
