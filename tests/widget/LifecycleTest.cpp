#include "app/Application.h"
#include "app/Settings.h"
#include "frame/MainUnit.h"
#include "remote/ControlUnit.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
const QByteArray Header = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quenmark\\Orvilo!]\n";

std::optional<RegValue> stored(const TempConfigHome& home, const char* name) {
    return RegFile::parse(home.readStore()).value("HKEY_LOCAL_MACHINE\\" + SettingsKey, name);
}
} // namespace

TEST(Lifecycle, FirstRunStoresAllElevenValuesWithTheirTypes) {
    TempConfigHome home;
    RecordingDesktop desktop;
    {
        OrvForms forms;
        EXPECT_TRUE(ControlForm->ShowRulers);
        EXPECT_TRUE(ControlForm->UpdateRulers);
        EXPECT_TRUE(ControlForm->HideRemote);
        EXPECT_TRUE(ControlForm->ShowHint());
        EXPECT_FALSE(ControlForm->DragFullWindows);
        EXPECT_EQ(ControlForm->size(), QSize(100, 260));
    }
    EXPECT_TRUE(desktop.Errors.isEmpty()) << desktop.Errors.join('\n').toStdString();
    for (const char* name : {"Left", "Top", "ShowRulers", "UpdateRulers", "HideRemote", "ShowHint",
                             "CropLeft", "CropTop", "CropWidth", "CropHeight"}) {
        auto v = stored(home, name);
        ASSERT_TRUE(v) << name;
        EXPECT_EQ(v->Type, uint32_t(RegType::Dword)) << name;
    }
    auto skin = stored(home, "Skin");
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->Type, uint32_t(RegType::Sz));
}

// Each stored value is read on its own; what cannot be read gets its default and is
// written back with its proper type.
TEST(Lifecycle, StoredValuesAreReadByTypeAndWrittenBackProperly) {
    struct Case {
        QByteArray line;
        std::function<void()> check;
        const char* name;
        QByteArray rewritten; // the value's line after exit
    };
    const Case cases[] = {
        {"\"ShowRulers\"=dword:00000002\n", [] { EXPECT_TRUE(ControlForm->ShowRulers); },
         "ShowRulers", "\"ShowRulers\"=dword:00000001"},
        {"\"ShowRulers\"=dword:00000000\n", [] { EXPECT_FALSE(ControlForm->ShowRulers); },
         "ShowRulers", "\"ShowRulers\"=dword:00000000"},
        {"\"Left\"=\"100\"\n", [] { EXPECT_NE(ControlForm->x(), 100); }, "Left", "\"Left\"=dword:"},
        {"\"Left\"=dword:fffffed4\n", [] { EXPECT_EQ(ControlForm->x(), -300); }, "Left",
         "\"Left\"=dword:fffffed4"},
        {"\"HideRemote\"=hex:01,00,00,00\n", [] { EXPECT_TRUE(ControlForm->HideRemote); },
         "HideRemote", "\"HideRemote\"=dword:00000001"},
        {"\"UpdateRulers\"=hex(4):00\n", [] { EXPECT_FALSE(ControlForm->UpdateRulers); },
         "UpdateRulers", "\"UpdateRulers\"=dword:00000000"},
        {"\"Skin\"=str(2):\"%HOME%/skin.bmp\"\n",
         [] { EXPECT_EQ(ControlForm->Skin, "%HOME%/skin.bmp"); }, "Skin",
         "\"Skin\"=\"%HOME%/skin.bmp\""},
        // A path that is not UTF-8 comes back byte for byte when nobody changed it.
        {"\"Skin\"=\"/tmp/caf\xe9.bmp\"\n",
         [] { EXPECT_EQ(ControlForm->Skin, QString::fromUtf8("/tmp/caf\xe9.bmp")); }, "Skin",
         "\"Skin\"=\"/tmp/caf\xe9.bmp\"\n"},
        {"\"CropWidth\"=dword:0000000a\n",
         [] { EXPECT_EQ(MainForm->ClientWidth(), 2 * MainForm->BandWidth + 1); }, "CropWidth",
         "\"CropWidth\"=dword:00000021"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        TempConfigHome home;
        RecordingDesktop desktop;
        home.writeStore(Header + c.line);
        {
            OrvForms forms;
            c.check();
        }
        EXPECT_TRUE(home.readStore().contains(c.rewritten)) << home.readStore().toStdString();
    }
}

TEST(Lifecycle, DragFullWindowsIsOnOnlyForTheExactTextOne) {
    struct Case {
        QByteArray value;
        bool on;
    } cases[] = {{"\"1\"", true},   {"\"0\"", false}, {"\"2\"", false},          {"\"01\"", false},
                 {"\"1 \"", false}, {"\"\"", false},  {"dword:00000001", false}, {"", false}};
    for (const Case& c : cases) {
        TempConfigHome home;
        RecordingDesktop desktop;
        QByteArray text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n";
        if (!c.value.isEmpty()) text += "\"DragFullWindows\"=" + c.value + "\n";
        home.writeStore(text);
        OrvForms forms;
        EXPECT_EQ(ControlForm->DragFullWindows, c.on) << c.value.toStdString();
        forms.destroy();
        // Nothing is ever written to the system's key.
        EXPECT_TRUE(home.readStore().startsWith(text)) << home.readStore().toStdString();
    }
}

TEST(Lifecycle, ForeignValuesAndCommentsSurviveTheSaves) {
    TempConfigHome home;
    RecordingDesktop desktop;
    const QByteArray foreign = "REGEDIT4\n; kept comment\n\n[HKEY_CURRENT_USER\\Software\\Other]\n"
                               "\"Colour\"=hex:01,02,03\n\n";
    home.writeStore(foreign + Header + "\"Extra\"=\"keep me\"\n");
    OrvForms().destroy();
    const QByteArray after = home.readStore();
    EXPECT_TRUE(after.startsWith(foreign)) << after.toStdString();
    EXPECT_TRUE(after.contains("\"Extra\"=\"keep me\"\n"));
    EXPECT_TRUE(after.contains("\"CropLeft\"=dword:"));
}

TEST(Lifecycle, AnUnwritableStoreGivesDefaultsAndTwoMessagesAtExit) {
    TempConfigHome home;
    RecordingDesktop desktop;
    // The store's folder cannot be made: its parent is a file (this holds for root too).
    QFile blocker(home.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_CONFIG_HOME", (home.path() + "/blocker/config").toLocal8Bit());
    {
        OrvForms forms;
        EXPECT_TRUE(ControlForm->ShowRulers);
    }
    EXPECT_EQ(desktop.Errors, QStringList({"Failed to set data for 'CropLeft'",
                                           "Failed to set data for 'ShowRulers'"}));
}

TEST(Lifecycle, MinimizeAndRestoreKeepTheFrameInStep) {
    TempConfigHome home;
    RecordingDesktop desktop;
    OrvForms forms;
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

TEST(Lifecycle, ClosingTheFrameClosesTheRemoteControl) {
    TempConfigHome home;
    RecordingDesktop desktop;
    OrvForms forms;
    ControlForm->show();
    QMetaObject::invokeMethod(
        MainForm, [] { MainForm->close(); }, Qt::QueuedConnection);
    QTimer::singleShot(2000, qApp, &QCoreApplication::quit); // in case nothing ends the loop
    qApp->exec();
    EXPECT_FALSE(ControlForm->isVisible());
    EXPECT_FALSE(MainForm->isVisible());
}
