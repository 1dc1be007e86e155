/*
 * Runs the program against a store file in a home of its own and checks what it reads at start,
 * what it writes at exit, and how its two windows follow each other. The store tests prepare the
 * store, call start(), look at the live remote and frame where needed, call stop() and then read
 * the store or the messages. Table tests build a separate harness for each case, so that one
 * case's saved values do not reach the next. Messages gather in the recording desktop's list,
 * which is still readable after stop().
 */
#include "app/Settings.h"
#include "frame/CaptureFrame.h"
#include "remote/RemoteControl.h"
#include "settings/Registry.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

namespace orv {

namespace {
// Parses the store file afresh on each call, so a test sees what has been written to disk, not
// what the program holds in memory. The result is empty when the program's section lacks the name.
std::optional<RegValue> stored(const TempConfigHome& home, const char* name) {
    return RegFile::parse(home.readStore()).value(programKeySection(), name);
}
// Each test starts the program when it has prepared the store.
class Lifecycle : public testing::Test, public OrvHarness {};
} // namespace

TEST_F(Lifecycle, FirstRunStoresAllElevenValuesWithTheirTypes) {
    start();
    EXPECT_TRUE(remote->showRulers());
    EXPECT_TRUE(remote->updateRulers());
    EXPECT_TRUE(remote->hideRemote());
    EXPECT_TRUE(remote->showHint());
    EXPECT_FALSE(remote->dragFullWindows());
    EXPECT_EQ(remote->size(), QSize(100, 260));
    stop();
    const RecordingDesktop& desktop = services.desktop;
    EXPECT_TRUE(desktop.errors.isEmpty()) << desktop.errors.join('\n').toStdString();
    // Ten numbers here and the Skin text below make up the eleven values.
    for (const char* name : {"Left", "Top", "ShowRulers", "UpdateRulers", "HideRemote", "ShowHint",
                             "CropLeft", "CropTop", "CropWidth", "CropHeight"}) {
        auto v = stored(home, name);
        // Ends the test on a missing value, because the next line dereferences it.
        ASSERT_TRUE(v) << name;
        EXPECT_EQ(v->type, uint32_t(RegType::Dword)) << name;
    }
    auto skin = stored(home, "Skin");
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->type, uint32_t(RegType::Sz));
}

// Each stored value is read on its own; what cannot be read gets its default and is
// written back with its proper type.
TEST_F(Lifecycle, StoredValuesAreReadByTypeAndWrittenBackProperly) {
    // A flag stored as 2 reads as true and comes back as 1. Left is signed: fffffed4 is 2^32 -
    // 300, so it reads as -300. UpdateRulers is true on a first run, so getting false from the
    // single byte 00 shows that the byte was read and not replaced by the default.
    struct Case {
        QByteArray line;
        std::function<void(OrvHarness&)> check;
        const char* name;
        // Searched for as a substring: a row that stops after "dword:" accepts any number and
        // checks just the type.
        QByteArray rewritten; // the value's line after exit
    };
    // clang-format off
    const Case cases[] = {
        {"\"ShowRulers\"=dword:00000002\n", [](OrvHarness& o) { EXPECT_TRUE(o.remote->showRulers()); }, "ShowRulers", "\"ShowRulers\"=dword:00000001"},
        {"\"ShowRulers\"=dword:00000000\n", [](OrvHarness& o) { EXPECT_FALSE(o.remote->showRulers()); }, "ShowRulers", "\"ShowRulers\"=dword:00000000"},
        {"\"Left\"=\"100\"\n", [](OrvHarness& o) { EXPECT_NE(o.remote->x(), 100); }, "Left", "\"Left\"=dword:"},
        {"\"Left\"=dword:fffffed4\n", [](OrvHarness& o) { EXPECT_EQ(o.remote->x(), -300); }, "Left", "\"Left\"=dword:fffffed4"},
        {"\"HideRemote\"=hex:01,00,00,00\n", [](OrvHarness& o) { EXPECT_TRUE(o.remote->hideRemote()); }, "HideRemote", "\"HideRemote\"=dword:00000001"},
        {"\"UpdateRulers\"=hex(4):00\n", [](OrvHarness& o) { EXPECT_FALSE(o.remote->updateRulers()); }, "UpdateRulers", "\"UpdateRulers\"=dword:00000000"},
        {"\"Skin\"=str(2):\"%HOME%/skin.bmp\"\n", [](OrvHarness& o) { EXPECT_EQ(o.remote->skin(), "%HOME%/skin.bmp"); }, "Skin", "\"Skin\"=\"%HOME%/skin.bmp\""},
        // A path that is not UTF-8 comes back byte for byte when nobody changed it.
        {"\"Skin\"=\"/tmp/caf\xe9.bmp\"\n", [](OrvHarness& o) { EXPECT_EQ(o.remote->skin(), QString::fromUtf8("/tmp/caf\xe9.bmp")); }, "Skin", "\"Skin\"=\"/tmp/caf\xe9.bmp\"\n"},
        {"\"CropWidth\"=dword:0000000a\n", [](OrvHarness& o) { EXPECT_EQ(o.frame->clientWidth(), 2 * o.frame->bandWidth() + 1); }, "CropWidth", "\"CropWidth\"=dword:00000021"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        OrvHarness orv;
        orv.home.writeStore(storeText(c.line));
        orv.start();
        // Must come before stop(), as it looks at the running windows.
        c.check(orv);
        orv.stop();
        EXPECT_TRUE(orv.home.readStore().contains(c.rewritten))
            << orv.home.readStore().toStdString();
    }
}

TEST_F(Lifecycle, DragFullWindowsIsOnOnlyForTheExactTextOne) {
    struct Case {
        QByteArray value;
        bool on;
    } cases[] = {{"\"1\"", true},   {"\"0\"", false}, {"\"2\"", false},          {"\"01\"", false},
                 {"\"1 \"", false}, {"\"\"", false},  {"dword:00000001", false}, {"", false}};
    for (const Case& c : cases) {
        OrvHarness orv;
        // An empty value leaves the line out altogether, unlike the row whose value is a pair of
        // quotes, which stores an empty text.
        const QByteArray text =
            storeText(c.value.isEmpty() ? QByteArray() : "\"DragFullWindows\"=" + c.value + "\n",
                      desktopKeySection());
        orv.home.writeStore(text);
        orv.start();
        EXPECT_EQ(orv.remote->dragFullWindows(), c.on) << c.value.toStdString();
        orv.stop();
        // Nothing is ever written to the system's key.
        EXPECT_TRUE(orv.home.readStore().startsWith(text)) << orv.home.readStore().toStdString();
    }
}

TEST_F(Lifecycle, ForeignValuesAndCommentsSurviveTheSaves) {
    const QByteArray foreign = "REGEDIT4\n; kept comment\n\n[HKEY_CURRENT_USER\\Software\\Other]\n"
                               "\"Colour\"=hex:01,02,03\n\n";
    home.writeStore(foreign + storeText("\"Extra\"=\"keep me\"\n"));
    start();
    stop();
    const QByteArray after = home.readStore();
    // The foreign part must come back byte for byte and still be first, comment and blank lines
    // included.
    EXPECT_TRUE(after.startsWith(foreign)) << after.toStdString();
    EXPECT_TRUE(after.contains("\"Extra\"=\"keep me\"\n"));
    EXPECT_TRUE(after.contains("\"CropLeft\"=dword:"));
}

TEST_F(Lifecycle, AnUnwritableStoreGivesDefaultsAndTwoMessagesAtExit) {
    // The store's folder cannot be made: its parent is a file (this holds for root too).
    QFile blocker(home.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Has to be set before start(), so that both loading and saving meet the blocked folder.
    qputenv("XDG_CONFIG_HOME", (home.path() + "/blocker/config").toLocal8Bit());
    start();
    EXPECT_TRUE(remote->showRulers());
    stop();
    // Comparing whole lists fixes the number and order of the messages: one for CropLeft, then one
    // for ShowRulers, and none for the other values.
    EXPECT_EQ(services.desktop.errors, QStringList({"Failed to set data for 'CropLeft'",
                                                    "Failed to set data for 'ShowRulers'"}));
}

TEST_F(Lifecycle, MinimizeAndRestoreKeepTheFrameInStep) {
    start();
    remote->show();
    ASSERT_TRUE(frame->isVisible()); // shown by the remote control's show handler
    struct Case {
        bool frameVisible;
    } cases[] = {{true}, {false}};
    // A frame that was hidden before minimizing must stay hidden on restore, so showing it every
    // time would fail the second case.
    for (const Case& c : cases) {
        frame->setVisible(c.frameVisible);
        remote->setWindowState(Qt::WindowMinimized);
        EXPECT_FALSE(frame->isVisible());
        remote->setWindowState(Qt::WindowNoState);
        EXPECT_EQ(frame->isVisible(), c.frameVisible);
    }
}

TEST_F(Lifecycle, ClosingTheFrameClosesTheRemoteControl) {
    start();
    remote->show();
    // Queued so that the close happens inside exec(); a quit requested before the loop runs would
    // have no effect.
    QMetaObject::invokeMethod(
        frame, [this] { frame->close(); }, Qt::QueuedConnection);
    // Reaching this limit does not fail the test by itself; the visibility checks after the loop
    // decide.
    QTimer::singleShot(2000, qApp, &QCoreApplication::quit); // in case nothing ends the loop
    qApp->exec();
    EXPECT_FALSE(remote->isVisible());
    EXPECT_FALSE(frame->isVisible());
}

} // namespace orv
