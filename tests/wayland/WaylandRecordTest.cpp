#include "tests/support/RecordingSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/wayland/WaylandSupport.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace orv {

namespace {

constexpr int counterRate = 10;
const QRect counterPlace(300, 300, 160, 100);
// The counter with the native desktop round it, which XWayland cannot see.
const QRect recorded(280, 290, 200, 120);

// orv in the session to its end: its exit status (-1 for a crash or a hang) and standard
// error.
std::pair<int, QString> runOrv(const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    prepareInSession(p, QStringLiteral(ORV_BINARY), args, env);
    p.start();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return {-1, {}};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
}

class WaylandRecord : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        if (IsSkipped()) return;
        m_env.insert("HOME", m_out.path());
        m_env.insert("XDG_CONFIG_HOME", m_out.path());
        keepRestoreToken(m_out);
    }
    SessionFolder m_out;
    QProcessEnvironment m_env;
};

} // namespace

// Two seconds of an X window's counter under the pointer, with the native desktop round
// it, through the screen cast: 20 frames at 10 per second, each the screen exactly as it
// was (no pointer in them), in order, the counter moving on through the recording
// although the compositor sends a frame only when the screen changes.
TEST_F(WaylandRecord, TheCommandLineRecordsTheScreenCastsFramesOfTheRegion) {
    if (sessionRestoreToken(*m_pointer).isEmpty())
        GTEST_SKIP() << "this session casts no screen (the wlroots portal needs a GPU's buffers)";
    if (sessionDesktop() == "kde")
        GTEST_SKIP() << "kwin's virtual screen here sends the screen cast no frames";
    const CounterWindow counter(sessionEnvironment().value("DISPLAY"), counterPlace, counterRate);
    m_pointer->moveTo(counterPlace.center(), false);
    // What the compositor shows round the counter (its shadow on the desktop): the pointer
    // stays on the counter, which each frame's own state replaces.
    QImage around;
    ASSERT_TRUE(waitFor([&] {
        around = grabScreen().copy(recorded).convertToFormat(QImage::Format_RGB32);
        return around.size() == recorded.size();
    }));
    const int first = counter.shown();
    const QString file = m_out.path() + "/counter.png";
    const auto [status, err] = runOrv(
        {"record", "--region", "280,290,200,120", "--fps", "10", "--duration", "2", file}, m_env);
    ASSERT_EQ(status, 0) << err.toStdString();
    EXPECT_EQ(err, "");
    const int last = counter.shown();
    const DecodedRecording got = decodeRecording(file);
    ASSERT_TRUE(got.error.isEmpty()) << got.error.toStdString();
    EXPECT_NEAR(got.frames.size(), 20, 1);
    EXPECT_NEAR(got.totalMs, 2000, 100);
    const QRect counterInFrame = counterPlace.translated(-recorded.topLeft());
    QList<int> shown;
    for (const QImage& frame : got.frames) {
        ASSERT_EQ(frame.size(), recorded.size());
        shown << stateShown(frame.copy(counterInFrame), first, last, 1000);
        QImage screen = around;
        QPainter(&screen).drawImage(counterInFrame.topLeft(),
                                    animationState(counterPlace.size(), shown.last()));
        EXPECT_EQ(differentPixels(frame, screen), 0)
            << "frame " << shown.size() - 1 << " is not the screen";
    }
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << [&] {
        QStringList l;
        for (int k : shown)
            l << QString::number(k);
        return l.join(' ').toStdString();
    }();
    EXPECT_NEAR(shown.last() - shown.first(), 2 * counterRate, 3);
}

// After a capture, Record in the remote control's menu records the hole through the screen
// cast, and
// `orv record --stop` ends it: saved as MP4 (the dialog's first type), every frame is the
// counter beneath the hole as it was, in order, moving on.
TEST_F(WaylandRecord, RecordInTheWindowsRecordsTheHoleThroughTheScreenCast) {
    if (sessionRestoreToken(*m_pointer).isEmpty())
        GTEST_SKIP() << "this session casts no screen (the wlroots portal needs a GPU's buffers)";
    if (sessionDesktop() == "kde")
        GTEST_SKIP() << "kwin's virtual screen here sends the screen cast no frames";
    SessionOrv orv;
    ASSERT_NO_FATAL_FAILURE(start(orv));
    const int inset = 4 + 12; // the frame's sizing border and band
    const QRect hole = frame.adjusted(inset, inset, -inset, -inset);
    const CounterWindow counter(sessionEnvironment().value("DISPLAY"), hole, counterRate);
    // A capture first: its screen cast stays open while the recording opens one of its own
    // with the same restore token, without asking again.
    sessionCopyText("none");
    ASSERT_TRUE(m_pointer->click(captureButton));
    ASSERT_TRUE(waitFor([&] { return sessionPastedImage().size() == hole.size(); }, 30000));
    ASSERT_TRUE(waitFor([&] { return isViewable(orv.remoteWindow); }));
    const int first = counter.shown();
    ASSERT_TRUE(m_pointer->click(remote + QPoint(72, 16))); // the menu button
    QString menu;
    ASSERT_TRUE(waitFor([&] {
        for (const QString& w :
             xDo({"search", "--onlyvisible", "--pid", QString::number(orv.process().processId())})
                 .split('\n', Qt::SkipEmptyParts))
            if (w != orv.remoteWindow && w != orv.frameWindow) menu = w;
        return !menu.isEmpty();
    }));
    ASSERT_TRUE(m_pointer->click(windowGeometry(menu).topLeft() + QPoint(20, 77))); // Record
    const QString socket = sessionEnvironment().value("XDG_RUNTIME_DIR") + "/orv-record.socket";
    ASSERT_TRUE(waitFor([&] { return QFile::exists(socket); }, 15000));
    QThread::msleep(1500);
    const auto [stopped, stopErr] = runOrv({"record", "--stop"}, m_env);
    EXPECT_EQ(stopped, 0) << stopErr.toStdString();
    const int last = counter.shown();

    QString dialog;
    ASSERT_TRUE(waitFor(
        [&] {
            const QStringList found = orv.windows("^Save As$");
            dialog = found.isEmpty() ? QString() : found.first();
            return !dialog.isEmpty();
        },
        30000));
    const QString file = m_out.path() + "/windows.mp4";
    xDo({"windowactivate", "--sync", dialog});
    xDo({"type", file});
    xDo({"key", "Return"});
    ASSERT_TRUE(waitFor([&] { return QFile::exists(file); }, 30000));
    const DecodedRecording got = decodeRecording(file);
    ASSERT_TRUE(got.error.isEmpty()) << got.error.toStdString();
    EXPECT_GE(got.frames.size(), 30 * 3 / 2); // the pause of 1.5 s at least
    QList<int> shown;
    for (const QImage& frame : got.frames) {
        ASSERT_EQ(frame.size(), hole.size());
        shown << stateShown(frame, first, last, 12);
        EXPECT_GE(shown.last(), 0) << "frame " << shown.size() - 1 << " is not the counter alone";
    }
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_GE(shown.last() - shown.first(), counterRate); // a second and more of it
    orv.terminate();
}

// Where no screen cast serves, orv record says so, fails and writes nothing.
TEST_F(WaylandRecord, WithoutAScreenCastRecordingIsRefused) {
    struct Case {
        const char* name;
        QStringList env;
    } cases[] = {{"screenshots chosen", {"ORV_SCREEN_SOURCE=screenshot"}},
                 {"the session's own", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.env.isEmpty() && !sessionRestoreToken(*m_pointer).isEmpty()) continue; // it serves
        QProcessEnvironment env = m_env;
        for (const QString& setting : c.env)
            env.insert(setting.section('=', 0, 0), setting.section('=', 1));
        const QString file = m_out.path() + "/refused.png";
        const auto [status, err] =
            runOrv({"record", "--region", "300,300,160,100", "--duration", "1", file}, env);
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(err.startsWith("orv: recording needs an X11 session or the desktop portal's "
                                   "screen cast; in this Wayland session orv records nothing"))
            << err.toStdString();
        EXPECT_FALSE(QFile::exists(file));
    }
}

} // namespace orv
