#include "capture/ImageFiles.h"
#include "core/Exception.h"
#include "record/FrameEncoder.h"
#include "record/RecordMath.h"
#include "record/Recorder.h"
#include "record/Transcode.h"
#include "tests/support/RecordingSupport.h"
#include "x11/ScreenGrabber.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace orv {

TEST(RecordMath, FormatsByExtension) {
    struct Case {
        const char* name;
        std::optional<RecordFormat> format;
    } cases[] = {
        {"a.mp4", RecordFormat::Mp4},   {"a.MP4", RecordFormat::Mp4},
        {"a.webm", RecordFormat::WebM}, {"a.gif", RecordFormat::Gif},
        {"a.png", RecordFormat::Apng},  {"b/a.APNG", RecordFormat::Apng},
        {"a.mkv", std::nullopt},        {"mp4", std::nullopt},
        {"a.gif.txt", std::nullopt},    {"a", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recordFormatForFileName(c.name), c.format) << c.name;
}

TEST(RecordMath, FrameTimesAndTheTicksAGrabThatEndedLateSkips) {
    struct Case {
        qint64 elapsedNs;
        int fps;
        qint64 next;
    } cases[] = {
        {-5, 30, 0},                      // before the start
        {0, 30, 1},                       // at a frame's time: the next one
        {33'333'332, 30, 1},              // just before frame 1 is due
        {33'333'334, 30, 2},              // just after: 1 is past
        {100'000'000, 30, 4},             // 3 is due exactly then: gone
        {1'000'000'000, 60, 61},          //
        {3600'000'000'000LL, 60, 216001}, // an hour on: no overflow, no drift
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tickAfter(c.elapsedNs, c.fps), c.next) << c.elapsedNs << " at " << c.fps;
        if (c.next > 0) {
            EXPECT_LE(tickTimeNs(c.next - 1, c.fps), c.elapsedNs);
            EXPECT_GT(tickTimeNs(c.next, c.fps), c.elapsedNs);
        }
    }
}

TEST(RecordMath, GifDelaysAddUpToTheTimeThatPassed) {
    for (const int fps : {1, 7, 24, 30, 50, 60}) {
        // A second's worth of frames ends at 100 hundredths exactly; no frame is more than
        // half a hundredth off its time.
        EXPECT_EQ(gifCentiseconds(fps, fps), 100) << fps;
        for (qint64 tick = 0; tick < 3 * fps; ++tick)
            EXPECT_LE(std::abs(gifCentiseconds(tick, fps) * fps - tick * 100), fps / 2 + 1)
                << tick << " at " << fps;
    }
}

TEST(RecordMath, EvenSizesAndChangedRectangles) {
    EXPECT_EQ(evenSize({1, 1}), QSize(2, 2));
    EXPECT_EQ(evenSize({640, 481}), QSize(640, 482));
    EXPECT_EQ(evenSize({333, 100}), QSize(334, 100));

    QImage a(40, 30, QImage::Format_RGB32);
    a.fill(Qt::white);
    struct Case {
        QList<QPoint> changed;
        QRect want;
    } cases[] = {
        {{}, {}},
        {{{0, 0}}, {0, 0, 1, 1}},
        {{{39, 29}}, {39, 29, 1, 1}},
        {{{5, 20}, {30, 3}}, {5, 3, 26, 18}},
        {{{0, 15}, {39, 15}}, {0, 15, 40, 1}},
    };
    for (const Case& c : cases) {
        QImage b = a.copy();
        for (const QPoint& p : c.changed)
            b.setPixel(p, qRgb(0, 0, 0));
        EXPECT_EQ(changedRect(a, b), c.want);
    }
}

namespace {

// Frames of a known animation, some ticks left out as a slow grab would leave them.
struct Timeline {
    QSize size;
    int fps;
    QList<qint64> ticks;
    qint64 end;
};

void encode(RecordFormat format, const QString& path, const Timeline& t) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const auto encoder = makeFrameEncoder(format, file, t.size, t.fps, &writePng);
    for (const qint64 tick : t.ticks)
        encoder->add(animationState(t.size, int(tick)), tick);
    encoder->finish(t.end);
}

} // namespace

// Each format read back by a real decoder: one frame per frame given (GIF's at 60 fps
// leaves out those within the same hundredth), each lasting until the next one's time, so
// that dropped frames keep the speed; the lossless one pixel for pixel, the others each
// nearest to its own picture.
TEST(FrameEncoders, DecodersReadTheFramesAtTheirTimes) {
    const Timeline gaps{{161, 91}, 30, {0, 1, 2, 5, 6, 7, 8, 12, 13, 14}, 15};
    struct Case {
        const char* name;
        RecordFormat format;
        Timeline timeline;
        double tolerance; // mean error per channel against the picture
    } cases[] = {
        {"a.mp4", RecordFormat::Mp4, gaps, 12},
        {"a.webm", RecordFormat::WebM, gaps, 12},
        {"a.gif", RecordFormat::Gif, gaps, 12},
        {"a.png", RecordFormat::Apng, gaps, 0},
        // Odd sides: VP9 keeps them, H.264 repeats the last column and row (below).
        {"odd.mp4", RecordFormat::Mp4, {{33, 17}, 10, {0, 1, 2, 3}, 4}, 16},
        {"odd.webm", RecordFormat::WebM, {{33, 17}, 10, {0, 1, 2, 3}, 4}, 16},
        {"odd.apng", RecordFormat::Apng, {{33, 17}, 10, {0, 1, 2, 3}, 4}, 0},
        {"fast.gif", RecordFormat::Gif, {{64, 48}, 60, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10}, 12},
    };
    const QTemporaryDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Timeline& t = c.timeline;
        const QString path = folder.filePath(c.name);
        ASSERT_NO_FATAL_FAILURE(encode(c.format, path, t));
        const DecodedRecording got = decodeRecording(path);
        ASSERT_TRUE(got.error.isEmpty()) << got.error.toStdString();
        EXPECT_NEAR(got.totalMs, t.end * 1000 / t.fps, 10);
        QList<qint64> shown = t.ticks;
        if (c.format == RecordFormat::Gif && t.fps == 60)
            shown = {0, 1, 3, 4, 6, 7, 9}; // at 0 2 3 5 7 8 10 12 13 15 hundredths
        ASSERT_EQ(got.frames.size(), shown.size());
        for (qsizetype i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(i);
            const qint64 next = i + 1 < shown.size() ? shown[i + 1] : t.end;
            EXPECT_NEAR(got.durationsMs[i], (next - shown[i]) * 1000.0 / t.fps, 10);
            QImage frame = got.frames[i];
            if (c.format == RecordFormat::Mp4) {
                ASSERT_EQ(frame.size(), evenSize(t.size));
                frame = frame.copy(QRect(QPoint(), t.size));
            }
            ASSERT_EQ(frame.size(), t.size);
            if (c.tolerance == 0)
                EXPECT_TRUE(frame == animationState(t.size, int(shown[i])));
            else
                EXPECT_EQ(stateShown(frame, 0, int(t.end), c.tolerance), shown[i]);
        }
        if (c.format == RecordFormat::Gif || c.format == RecordFormat::Apng) {
            EXPECT_EQ(got.loop, "0");
        }
    }
}

// The windows' lossless recording turned into each type keeps every frame at its time.
TEST(FrameEncoders, ARecordingTurnedIntoAnotherTypeKeepsItsFramesAndTimes) {
    const QTemporaryDir folder;
    const Timeline t{{120, 70}, 30, {0, 1, 4, 5, 6, 9}, 11};
    const QString source = folder.filePath("source.png");
    ASSERT_NO_FATAL_FAILURE(encode(RecordFormat::Apng, source, t));
    for (const RecordFormat format :
         {RecordFormat::Mp4, RecordFormat::WebM, RecordFormat::Gif, RecordFormat::Apng}) {
        const QString path = folder.filePath(QString("t%1.%2")
                                                 .arg(int(format))
                                                 .arg(format == RecordFormat::Mp4    ? "mp4"
                                                      : format == RecordFormat::WebM ? "webm"
                                                      : format == RecordFormat::Gif  ? "gif"
                                                                                     : "png"));
        SCOPED_TRACE(path.toStdString());
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            transcodeRecording(source, format, file, t.fps, &writePng);
        }
        const DecodedRecording got = decodeRecording(path);
        ASSERT_TRUE(got.error.isEmpty()) << got.error.toStdString();
        ASSERT_EQ(got.frames.size(), t.ticks.size());
        EXPECT_NEAR(got.totalMs, t.end * 1000 / t.fps, 10);
        for (qsizetype i = 0; i < t.ticks.size(); ++i) {
            const qint64 next = i + 1 < t.ticks.size() ? t.ticks[i + 1] : t.end;
            EXPECT_NEAR(got.durationsMs[i], (next - t.ticks[i]) * 1000.0 / t.fps, 10) << i;
            if (format == RecordFormat::Apng) {
                EXPECT_TRUE(got.frames[i] == animationState(t.size, int(t.ticks[i]))) << i;
            } else {
                EXPECT_EQ(stateShown(got.frames[i], 0, int(t.end), 12), t.ticks[i]) << i;
            }
        }
    }
}

// A GIF of two scenes gets a palette for each: the second, of colours the first never
// had, comes out as near its picture as the first does.
TEST(FrameEncoders, AGifGetsAPaletteForEachScene) {
    const QTemporaryDir folder;
    const QString path = folder.filePath("scenes.gif");
    const QSize size(120, 80);
    QImage red(size, QImage::Format_RGB32), green(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            red.setPixel(x, y, qRgb(128 + x, y, y / 2));
            green.setPixel(x, y, qRgb(y / 2, 128 + x, y));
        }
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const auto encoder = makeFrameEncoder(RecordFormat::Gif, file, size, 10, &writePng);
        for (int tick = 0; tick < 6; ++tick)
            encoder->add(tick < 3 ? red : green, tick);
        encoder->finish(6);
    }
    const DecodedRecording got = decodeRecording(path);
    ASSERT_TRUE(got.error.isEmpty()) << got.error.toStdString();
    ASSERT_EQ(got.frames.size(), 6);
    const auto error = [](const QImage& a, const QImage& b) {
        double sum = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                       std::abs(qBlue(p) - qBlue(q));
            }
        return sum / (3.0 * a.width() * a.height());
    };
    EXPECT_LT(error(got.frames[0], red), 3);
    EXPECT_LT(error(got.frames[5], green), 3);
}

namespace {

// A screen whose grabs take longer than a frame's time now and then.
class SlowSource : public ScreenSource {
public:
    explicit SlowSource(int slowEvery) : m_slowEvery(slowEvery) {}
    QImage grab(const QRect& rect) override {
        if (m_slowEvery && ++m_grabs % m_slowEvery == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
        return animationState(rect.size(), 0);
    }

private:
    int m_slowEvery, m_grabs = 0;
};

class TickLog : public FrameEncoder {
public:
    void add(const QImage&, qint64 tick) override { ticks << tick; }
    void finish(qint64 endTick) override { end = endTick; }
    QList<qint64> ticks;
    qint64 end = -1;
};

} // namespace

// Grabs that take too long skip the frames whose time has passed and count them; the
// frames kept stay at their own times, and all frame times add up to the duration.
TEST(Recorder, DropsAndCountsFramesRatherThanFallBehind) {
    for (const int slowEvery : {0, 4}) {
        SCOPED_TRACE(slowEvery);
        SlowSource source(slowEvery);
        TickLog log;
        RecordingResult result;
        {
            Recorder recorder(source, {0, 0, 16, 16}, 60, 45, log);
            result = recorder.finish();
        }
        EXPECT_EQ(result.ticks, 45);
        EXPECT_EQ(log.end, 45);
        EXPECT_EQ(result.frames, log.ticks.size());
        EXPECT_EQ(result.frames + result.dropped, 45);
        EXPECT_TRUE(std::is_sorted(log.ticks.begin(), log.ticks.end()));
        EXPECT_EQ(std::adjacent_find(log.ticks.begin(), log.ticks.end()), log.ticks.end());
        // Each slow grab outlasts 7 frame times, and at least two of them come.
        if (slowEvery) {
            EXPECT_GE(result.dropped, 14);
        }
    }
}

// A stop as soon as the recording begins still leaves a frame; an encoder that fails
// ends the recording with its error.
TEST(Recorder, StopsWithAFrameAndReportsTheEncodersFailure) {
    SlowSource source(0);
    TickLog log;
    Recorder quick(source, {0, 0, 8, 8}, 30, 0, log);
    quick.stop();
    EXPECT_EQ(quick.finish().frames, 1);
    EXPECT_EQ(log.ticks, QList<qint64>{0});

    class Failing : public TickLog {
        void add(const QImage&, qint64) override { throw Exception("disk full"); }
    } failing;
    Recorder recorder(source, {0, 0, 8, 8}, 30, 0, failing);
    try {
        recorder.finish();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message, "disk full");
    }
}

} // namespace orv
