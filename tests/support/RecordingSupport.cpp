/*
 * Decodes recordings into frames and times, and shows a live X window whose content can be
 * recognised in them. animationState links the two: CounterWindow draws its numbered pictures from
 * a thread of its own, and stateShown finds the number again in a decoded frame. A change to that
 * picture therefore alters both the drawing and the recognition.
 */
#include "tests/support/RecordingSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace orv {

namespace {

// Returns the program's standard output. A failed start, a crash, a non-zero exit code or more
// than 120 seconds sets *error and returns an empty string; success leaves *error alone, so
// callers test the error and not the output.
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
    // Sorting by name gives the playing order because the numbers are padded with zeros:
    // frame-0002 comes before frame-0010.
    for (const QString& name : QDir(folder).entryList({"frame-*.png"}, QDir::Files, QDir::Name))
        frames << QImage(folder + "/" + name).convertToFormat(QImage::Format_RGB32);
    return frames;
}

} // namespace

DecodedRecording decodeRecording(const QString& file) {
    DecodedRecording d;
    // Deleted with its files on return, so the frames are loaded into memory before that.
    QTemporaryDir folder;
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == "gif" || suffix == "png" || suffix == "apng") {
        const QString out = run(
            ORV_PILLOW_PYTHON,
            {ORV_SOURCE_DIR "/tests/support/animation-frames.py", file, folder.path()}, &d.error);
        if (!d.error.isEmpty()) return d;
        // The script prints one duration in milliseconds per line, and a "loop" line that is kept
        // as text.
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
        // One frame time and the end are the least that can give a duration.
        if (at.size() < 2) {
            d.error = "ffprobe found no frame";
            return d;
        }
        const double end = at.takeLast();
        // A frame lasts until the next one starts, the last until the end: times 0, 0.04, 0.1 and
        // end 0.2 give 40, 60 and 100 ms. The total is rounded from the end time, not summed.
        for (qsizetype i = 0; i < at.size(); ++i)
            d.durationsMs << int(
                std::lround(((i + 1 < at.size() ? at[i + 1] : end) - at[i]) * 1000));
        d.totalMs = int(std::lround(end * 1000));
        // With passthrough ffmpeg neither repeats nor drops frames to even out the rate, so the
        // pictures match the times counted above.
        run("ffmpeg",
            {"-v", "error", "-i", file, "-fps_mode", "passthrough",
             folder.path() + "/frame-%04d.png"},
            &d.error);
    }
    d.frames = framesIn(folder.path());
    // An earlier error is kept, as it explains a wrong count better.
    if (d.error.isEmpty() && d.frames.size() != d.durationsMs.size())
        d.error = QString("%1 frames decoded but %2 timed")
                      .arg(d.frames.size())
                      .arg(d.durationsMs.size());
    return d;
}

// One step of k adds 5 to red and 47 to blue, modulo 256: the top-left pixel is (0, 0, 0) in state
// 0 and (5, 0, 47) in state 1. The states repeat after 256.
QImage animationState(QSize size, int k) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb((x * 3 + k * 5) & 255, (y * 2) & 255, (k * 47 + (x + y) / 16) & 255);
    }
    return image;
}

// Compares every third pixel of every third row with each candidate and returns the state with the
// smallest mean difference per colour channel. That mean must be below the tolerance, otherwise
// the result is -1; on a tie the lower number wins.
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

namespace orv {

CounterWindow::CounterWindow(const QString& display, const QRect& place, int rate)
    : m_place(place) {
    m_c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    m_window = xcb_generate_id(m_c);
    // In the order of the mask's bits: background, then override-redirect, which keeps a window
    // manager from moving the window away from its place.
    const uint32_t values[] = {screen->black_pixel, 1};
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, int16_t(place.x()),
                      int16_t(place.y()), uint16_t(place.width()), uint16_t(place.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    m_gc = xcb_generate_id(m_c);
    xcb_create_gc(m_c, m_gc, m_window, 0, nullptr);
    xcb_map_window(m_c, m_window);
    draw(0);
    sync();
    m_thread = std::thread([this, rate] {
        const auto start = std::chrono::steady_clock::now();
        for (int k = 1; !m_stop; ++k) {
            // Due times are counted from the start, so drawing time does not add up to a drift: at
            // a rate of 30, states 1, 2 and 3 are due at 33, 66 and 100 ms.
            std::this_thread::sleep_until(start + std::chrono::milliseconds(1000 * k / rate));
            draw(k);
            // Set after draw has synced, so the number never runs ahead of what the server has
            // drawn.
            m_shown = k;
        }
    });
}

CounterWindow::~CounterWindow() {
    m_stop = true;
    // The thread uses the window and the connection, so it must end before they go; it may still
    // draw one more state.
    m_thread.join();
    xcb_destroy_window(m_c, m_window);
    xcb_disconnect(m_c);
}

void CounterWindow::lower() {
    const uint32_t below = XCB_STACK_MODE_BELOW;
    xcb_configure_window(m_c, m_window, XCB_CONFIG_WINDOW_STACK_MODE, &below);
    sync();
}

void CounterWindow::sync() {
    // The server handles a connection's requests in order, so this reply means the earlier ones
    // are done. The caller owns the reply and frees it.
    std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
}

void CounterWindow::draw(int k) {
    const QImage picture = animationState(m_place.size(), k);
    // Sent as depth 24 with four bytes a pixel and no padding between rows: 100 x 50 pixels are
    // 20000 bytes.
    xcb_put_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, m_gc, uint16_t(picture.width()),
                  uint16_t(picture.height()), 0, 0, 0, 24, uint32_t(picture.sizeInBytes()),
                  picture.constBits());
    sync();
}

} // namespace orv
