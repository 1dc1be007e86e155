#include "settings/Registry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace orv {

// The settings live in memory until the program ends normally: a killed run stores
// nothing, and the next run starts from the old settings.
TEST(PreferencesDesktop, ChangesAreStoredAtANormalExitAndLostWhenKilled) {
    QTemporaryDir home;
    writeStoreFile(home.path(), storeText("\"ShowHint\"=dword:00000001\n"));
    {
        OrvProcess orv(home.path());
        ASSERT_TRUE(orv.start());
        clearHintsInPreferences(orv);
        orv.process().kill(); // SIGKILL
        ASSERT_TRUE(orv.waitForExit());
    }
    EXPECT_EQ(storedInteger(home.path(), "ShowHint"), 1);

    // Hints start on again, so the same keys clear them once more.
    OrvProcess orv(home.path());
    ASSERT_TRUE(orv.start());
    clearHintsInPreferences(orv);
    orv.terminate();
    ASSERT_TRUE(orv.waitForExit());
    EXPECT_EQ(orv.process().exitCode(), 0);
    EXPECT_EQ(storedInteger(home.path(), "ShowHint"), 0);
}

} // namespace orv
