/*
 * Checks which folder browsing for a skin starts in, given the current skin's path and the
 * program's folder.
 */
#include "remote/PreferencesDialog.h"

#include <gtest/gtest.h>

namespace orv {

TEST(SkinBrowseFolder, IsThePathUpToItsLastSlashOrTheProgramsFolder) {
    // Has no slash at its end, while a folder cut from a skin's path keeps its own, so the two
    // outcomes are easily told apart.
    const QString program = QStringLiteral("/opt/orv/bin");
    struct Case {
        QString skin;
        QString folder;
    } cases[] = {
        {"/home/ann/skins/blue.bmp", "/home/ann/skins/"},
        {"", program},
        {"blue.bmp", program},
        {"/blue.bmp", "/"},
        {"skins/blue.bmp", "skins/"},
        {"/home/ann/skins/", "/home/ann/skins/"},
        {"C:\\skins\\blue.bmp", program}, // "\" and ":" belong to the name here
        {"/home/a:b\\c/blue.bmp", "/home/a:b\\c/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(skinBrowseFolder(c.skin, program), c.folder) << c.skin.toStdString();
}

} // namespace orv
