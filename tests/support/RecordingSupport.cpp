#include "tests/support/RecordingSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

namespace orv {

namespace {

QString run(const QString& program, const QStringList& args, QString* error) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = program + ": " + QString::fromUtf8(p.readAllStandardError()).trimmed();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QList<QImage> framesIn(const QString& folder) {
    QList<QImage> frames;
    for (const QString& name : QDir(folder).entryList({"frame-*.png"}, QDir::Files, QDir::Name))
        frames << QImage(folder + "/" + name).convertToFormat(QImage::Format_RGB32);
    return frames;
}

} // namespace

DecodedRecording decodeRecording(const QString& file) {
    DecodedRecording d;
    QTemporaryDir folder;
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == "gif" || suffix == "png" || suffix == "apng") {
        const QString out = run(
            ORV_PILLOW_PYTHON,
            {ORV_SOURCE_DIR "/tests/support/animation-frames.py", file, folder.path()}, &d.error);
        if (!d.error.isEmpty()) return d;
        for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
            if (line.startsWith("loop ")) {
                d.loop = line.mid(5);
                continue;
            }
            d.durationsMs << line.toInt();
            d.totalMs += line.toInt();
        }
    } else {
        // Each frame's time, then the stream's end.
        const QString times =
            run("ffprobe",
                {"-v", "error", "-select_streams", "v", "-show_entries",
                 "frame=best_effort_timestamp_time:format=duration", "-of", "csv=p=0", file},
                &d.error);
        if (!d.error.isEmpty()) return d;
        QList<double> at;
        for (const QString& line : times.split('\n', Qt::SkipEmptyParts))
            at << line.trimmed().remove(',').toDouble();
        if (at.size() < 2) {
            d.error = "ffprobe found no frame";
            return d;
        }
        const double end = at.takeLast();
        for (qsizetype i = 0; i < at.size(); ++i)
            d.durationsMs << int(
                std::lround(((i + 1 < at.size() ? at[i + 1] : end) - at[i]) * 1000));
        d.totalMs = int(std::lround(end * 1000));
        run("ffmpeg",
            {"-v", "error", "-i", file, "-fps_mode", "passthrough",
             folder.path() + "/frame-%04d.png"},
            &d.error);
    }
    d.frames = framesIn(folder.path());
    if (d.error.isEmpty() && d.frames.size() != d.durationsMs.size())
        d.error = QString("%1 frames decoded but %2 timed")
                      .arg(d.frames.size())
                      .arg(d.durationsMs.size());
    return d;
}

QImage animationState(QSize size, int k) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb((x * 3 + k * 5) & 255, (y * 2) & 255, (k * 47 + (x + y) / 16) & 255);
    }
    return image;
}

int stateShown(const QImage& frame, int first, int last, double tolerance) {
    int best = -1;
    double bestDistance = tolerance;
    for (int k = first; k <= last; ++k) {
        const QImage state = animationState(frame.size(), k);
        double sum = 0;
        qint64 n = 0;
        for (int y = 0; y < frame.height(); y += 3)
            for (int x = 0; x < frame.width(); x += 3) {
                const QRgb a = frame.pixel(x, y), b = state.pixel(x, y);
                sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                       std::abs(qBlue(a) - qBlue(b));
                ++n;
            }
        const double distance = sum / double(3 * n);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = k;
        }
    }
    return best;
}

} // namespace orv
