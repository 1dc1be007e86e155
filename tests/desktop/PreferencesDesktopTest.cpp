#include "platform/Registry.h"
#include "platform/Screen.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

QString findDialog(OrvProcess& orv) {
    return XDo({"search", "--all", "--onlyvisible", "--pid",
                QString::number(orv.process().processId()), "--name", "^ORV! Preferences$"})
        .section('\n', 0, 0);
}

// Opens the preferences with the Preferences button, clears "Show hints" from the
// keyboard (OK has the focus; three tabs reach the box) and confirms with Enter.
void clearHintsInTheDialog(OrvProcess& orv) {
    XDo({"mousemove", "--sync", "--window", orv.remoteWindow, "72", "183", "click", "1"});
    QString dialog;
    ASSERT_TRUE(WaitFor([&] { return !(dialog = findDialog(orv)).isEmpty(); }));
    EXPECT_FALSE(IsViewable(orv.frameWindow)); // hidden while the dialog is open
    const QRect client = WindowGeometry(dialog);
    const int ppi = platform::ScreenPixelsPerInch();
    EXPECT_EQ(client.size(), QSize(platform::ScaleToPpi(373, ppi), platform::ScaleToPpi(241, ppi)));
    // Centred on the screen; the window manager may shift it by its border's pixel.
    const QPoint offCentre = client.center() - QRect(0, 0, 1024, 768).center();
    EXPECT_LE(offCentre.manhattanLength(), 2) << offCentre.x() << "," << offCentre.y();
    XDo({"windowactivate", "--sync", dialog});
    XDo({"key", "--delay", "50", "Tab", "Tab", "Tab", "space", "Return"});
    EXPECT_TRUE(WaitFor([&] { return findDialog(orv).isEmpty(); }));
    EXPECT_TRUE(WaitFor([&] { return IsViewable(orv.frameWindow); }));
}
} // namespace

// The settings live in memory until the program ends normally: a killed run stores
// nothing, and the next run starts from the old settings.
TEST(PreferencesDesktop, ChangesAreStoredAtANormalExitAndLostWhenKilled) {
    QTemporaryDir home;
    WriteStoreFile(home.path(), StoreText("\"ShowHint\"=dword:00000001\n"));
    {
        OrvProcess orv(home.path());
        ASSERT_TRUE(orv.start());
        clearHintsInTheDialog(orv);
        orv.process().kill(); // SIGKILL
        ASSERT_TRUE(orv.waitForExit());
    }
    EXPECT_EQ(StoredInteger(home.path(), "ShowHint"), 1);

    // Hints start on again, so the same keys clear them once more.
    OrvProcess orv(home.path());
    ASSERT_TRUE(orv.start());
    clearHintsInTheDialog(orv);
    orv.terminate();
    ASSERT_TRUE(orv.waitForExit());
    EXPECT_EQ(orv.process().exitCode(), 0);
    EXPECT_EQ(StoredInteger(home.path(), "ShowHint"), 0);
}
