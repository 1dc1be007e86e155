#include "remote/RemoteControl.h"
#include "settings/StartupSkinMark.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>
#include <optional>

namespace orv {

namespace {

const QString fixtures = QStringLiteral(ORV_SOURCE_DIR "/tests/fixtures/");

} // namespace

// The mark a start leaves when its skin's load ends it keeps that skin, and only that
// one, from loading at the next starts; every load that ends leaves no mark behind.
TEST(StartupSkin, OnlyTheSkinWhoseLoadEndedTheLastStartStaysUnloaded) {
    const QString good = fixtures + "skin-120x300.bmp", damaged = fixtures + "make-fixtures.py";
    struct Case {
        const char* what;
        QString skin;
        std::optional<QString> mark; // left by the last start
        bool loads;
        bool markStays;
    } cases[] = {
        {"no mark", good, std::nullopt, true, false},
        {"the mark of this skin", good, good, false, true},
        {"the mark of another skin", good, fixtures + "skin.ico", true, false},
        {"a damaged skin", damaged, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrvHarness orv;
        orv.home.writeStore(storeText("\"Skin\"=\"" + c.skin.toUtf8() + "\"\n"));
        if (c.mark) {
            QFile mark(startupSkinMarkPath());
            ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
            mark.write(c.mark->toUtf8());
        }
        orv.start();
        EXPECT_EQ(orv.remote->body->picture().size(), c.loads ? QSize(120, 300) : QSize(100, 260));
        EXPECT_EQ(orv.remote->skin(), c.skin);
        EXPECT_EQ(QFile::exists(startupSkinMarkPath()), c.markStays);
        // A skin loaded later, as the preferences load it, lifts the mark.
        orv.remote->loadSkin(good);
        EXPECT_FALSE(QFile::exists(startupSkinMarkPath()));
    }
}

} // namespace orv
