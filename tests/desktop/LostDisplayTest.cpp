#include "tests/support/TestSupport.h"

#include <csignal>
#include <gtest/gtest.h>

namespace orv {

// The X server goes away under the running program (a crashed or killed server, the end of
// a remote session): Qt ends the program, and the values of the run are stored on the way.
TEST(LostDisplay, TheLastPlacesAndOptionsAreStoredWhenTheXServerDies) {
    PrivateXServer x;
    ASSERT_TRUE(x.running());
    QTemporaryDir home;
    writeStoreFile(home.path(), storeText("\"ShowHint\"=dword:00000001\n"));
    OrvProcess orv(home.path());
    ASSERT_TRUE(orv.start());
    ASSERT_TRUE(moveWindow(orv.frameWindow, QPoint(300, 250)));
    ASSERT_TRUE(moveWindow(orv.remoteWindow, QPoint(40, 30)));
    // The dialog comes after the moves, so the program has seen them once it has shown.
    clearHintsInPreferences(orv);

    ASSERT_EQ(::kill(pid_t(x.pid()), SIGTERM), 0);
    ASSERT_TRUE(orv.waitForExit());
    EXPECT_EQ(orv.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(orv.process().exitCode(), 1);
    EXPECT_EQ(storedFrame(home.path()).topLeft(), QPoint(300, 250));
    EXPECT_EQ(storedInteger(home.path(), "CropWidth"), 512);
    EXPECT_EQ(storedRemote(home.path()), QPoint(40, 30));
    EXPECT_EQ(storedInteger(home.path(), "ShowHint"), 0);
}

} // namespace orv
