#include "app/Settings.h"
#include "frame/CaptureFrame.h"
#include "remote/RemoteControl.h"
#include "settings/Registry.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
std::optional<RegValue> stored(const TempConfigHome& home, const char* name) {
    return RegFile::parse(home.readStore()).value(ProgramKeySection(), name);
}
// Each test starts the program when it has prepared the store.
class Lifecycle : public testing::Test, public OrvHarness {};
} // namespace

TEST_F(Lifecycle, FirstRunStoresAllElevenValuesWithTheirTypes) {
    start();
    EXPECT_TRUE(ControlForm->showRulers());
    EXPECT_TRUE(ControlForm->updateRulers());
    EXPECT_TRUE(ControlForm->hideRemote());
    EXPECT_TRUE(ControlForm->ShowHint());
    EXPECT_FALSE(ControlForm->dragFullWindows());
    EXPECT_EQ(ControlForm->size(), QSize(100, 260));
    stop();
    const RecordingDesktop& desktop = Services.Desktop;
    EXPECT_TRUE(desktop.Errors.isEmpty()) << desktop.Errors.join('\n').toStdString();
    for (const char* name : {"Left", "Top", "ShowRulers", "UpdateRulers", "HideRemote", "ShowHint",
                             "CropLeft", "CropTop", "CropWidth", "CropHeight"}) {
        auto v = stored(Home, name);
        ASSERT_TRUE(v) << name;
        EXPECT_EQ(v->Type, uint32_t(RegType::Dword)) << name;
    }
    auto skin = stored(Home, "Skin");
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->Type, uint32_t(RegType::Sz));
}

// Each stored value is read on its own; what cannot be read gets its default and is
// written back with its proper type.
TEST_F(Lifecycle, StoredValuesAreReadByTypeAndWrittenBackProperly) {
    struct Case {
        QByteArray line;
        std::function<void(OrvHarness&)> check;
        const char* name;
        QByteArray rewritten; // the value's line after exit
    };
    // clang-format off
    const Case cases[] = {
        {"\"ShowRulers\"=dword:00000002\n", [](OrvHarness& o) { EXPECT_TRUE(o.ControlForm->showRulers()); }, "ShowRulers", "\"ShowRulers\"=dword:00000001"},
        {"\"ShowRulers\"=dword:00000000\n", [](OrvHarness& o) { EXPECT_FALSE(o.ControlForm->showRulers()); }, "ShowRulers", "\"ShowRulers\"=dword:00000000"},
        {"\"Left\"=\"100\"\n", [](OrvHarness& o) { EXPECT_NE(o.ControlForm->x(), 100); }, "Left", "\"Left\"=dword:"},
        {"\"Left\"=dword:fffffed4\n", [](OrvHarness& o) { EXPECT_EQ(o.ControlForm->x(), -300); }, "Left", "\"Left\"=dword:fffffed4"},
        {"\"HideRemote\"=hex:01,00,00,00\n", [](OrvHarness& o) { EXPECT_TRUE(o.ControlForm->hideRemote()); }, "HideRemote", "\"HideRemote\"=dword:00000001"},
        {"\"UpdateRulers\"=hex(4):00\n", [](OrvHarness& o) { EXPECT_FALSE(o.ControlForm->updateRulers()); }, "UpdateRulers", "\"UpdateRulers\"=dword:00000000"},
        {"\"Skin\"=str(2):\"%HOME%/skin.bmp\"\n", [](OrvHarness& o) { EXPECT_EQ(o.ControlForm->skin(), "%HOME%/skin.bmp"); }, "Skin", "\"Skin\"=\"%HOME%/skin.bmp\""},
        // A path that is not UTF-8 comes back byte for byte when nobody changed it.
        {"\"Skin\"=\"/tmp/caf\xe9.bmp\"\n", [](OrvHarness& o) { EXPECT_EQ(o.ControlForm->skin(), QString::fromUtf8("/tmp/caf\xe9.bmp")); }, "Skin", "\"Skin\"=\"/tmp/caf\xe9.bmp\"\n"},
        {"\"CropWidth\"=dword:0000000a\n", [](OrvHarness& o) { EXPECT_EQ(o.MainForm->clientWidth(), 2 * o.MainForm->bandWidth() + 1); }, "CropWidth", "\"CropWidth\"=dword:00000021"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        OrvHarness orv;
        orv.Home.writeStore(StoreText(c.line));
        orv.start();
        c.check(orv);
        orv.stop();
        EXPECT_TRUE(orv.Home.readStore().contains(c.rewritten))
            << orv.Home.readStore().toStdString();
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
        const QByteArray text =
            StoreText(c.value.isEmpty() ? QByteArray() : "\"DragFullWindows\"=" + c.value + "\n",
                      DesktopKeySection());
        orv.Home.writeStore(text);
        orv.start();
        EXPECT_EQ(orv.ControlForm->dragFullWindows(), c.on) << c.value.toStdString();
        orv.stop();
        // Nothing is ever written to the system's key.
        EXPECT_TRUE(orv.Home.readStore().startsWith(text)) << orv.Home.readStore().toStdString();
    }
}

TEST_F(Lifecycle, ForeignValuesAndCommentsSurviveTheSaves) {
    const QByteArray foreign = "REGEDIT4\n; kept comment\n\n[HKEY_CURRENT_USER\\Software\\Other]\n"
                               "\"Colour\"=hex:01,02,03\n\n";
    Home.writeStore(foreign + StoreText("\"Extra\"=\"keep me\"\n"));
    start();
    stop();
    const QByteArray after = Home.readStore();
    EXPECT_TRUE(after.startsWith(foreign)) << after.toStdString();
    EXPECT_TRUE(after.contains("\"Extra\"=\"keep me\"\n"));
    EXPECT_TRUE(after.contains("\"CropLeft\"=dword:"));
}

TEST_F(Lifecycle, AnUnwritableStoreGivesDefaultsAndTwoMessagesAtExit) {
    // The store's folder cannot be made: its parent is a file (this holds for root too).
    QFile blocker(Home.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_CONFIG_HOME", (Home.path() + "/blocker/config").toLocal8Bit());
    start();
    EXPECT_TRUE(ControlForm->showRulers());
    stop();
    EXPECT_EQ(Services.Desktop.Errors, QStringList({"Failed to set data for 'CropLeft'",
                                                    "Failed to set data for 'ShowRulers'"}));
}

TEST_F(Lifecycle, MinimizeAndRestoreKeepTheFrameInStep) {
    start();
    ControlForm->show();
    ASSERT_TRUE(MainForm->isVisible()); // shown by the remote control's show handler
    struct Case {
        bool frameVisible;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        MainForm->setVisible(c.frameVisible);
        ControlForm->setWindowState(Qt::WindowMinimized);
        EXPECT_FALSE(MainForm->isVisible());
        ControlForm->setWindowState(Qt::WindowNoState);
        EXPECT_EQ(MainForm->isVisible(), c.frameVisible);
    }
}

TEST_F(Lifecycle, ClosingTheFrameClosesTheRemoteControl) {
    start();
    ControlForm->show();
    QMetaObject::invokeMethod(
        MainForm, [this] { MainForm->close(); }, Qt::QueuedConnection);
    QTimer::singleShot(2000, qApp, &QCoreApplication::quit); // in case nothing ends the loop
    qApp->exec();
    EXPECT_FALSE(ControlForm->isVisible());
    EXPECT_FALSE(MainForm->isVisible());
}
