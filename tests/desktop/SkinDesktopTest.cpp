#include "app/Settings.h"
#include "settings/Registry.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace orv {

namespace {

const QString fixtures = QStringLiteral(ORV_SOURCE_DIR "/tests/fixtures/");
const QPoint bodySpot(50, 226); // in the remote control, clear of every control

void writeStore(const QString& home, const QString& skin) {
    QDir().mkpath(home + "/Quenmark");
    QFile store(home + "/Quenmark/orv.reg");
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    store.write("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quenmark\\Orvilo!]\n\"Skin\"=\"" +
                skin.toUtf8() + "\"\n");
}

QString storedSkin(const QString& home) {
    QFile f(home + "/Quenmark/orv.reg");
    if (!f.open(QIODevice::ReadOnly)) return QString();
    const auto v = RegFile::parse(f.readAll()).value("HKEY_LOCAL_MACHINE\\" + settingsKey, "Skin");
    return v ? QString::fromUtf8(v->data) : QString();
}

// What the remote control shows at its body spot.
QColor bodyColour(OrvProcess& orv, const QString& shot) {
    return screenshot(shot).pixelColor(windowGeometry(orv.remoteWindow).topLeft() + bodySpot);
}

// Whether the remote control comes to show `want` at its body spot: its picture is loaded
// before the window maps, and painted a moment after.
bool showsBody(OrvProcess& orv, const QString& shot, const QColor& want) {
    return waitFor([&] { return bodyColour(orv, shot) == want; });
}

QColor builtInColour() {
    return QImage(ORV_SOURCE_DIR "/resources/body.bmp").pixelColor(bodySpot);
}

// The program answers the user: the body moves the window, and SIGTERM ends it well.
void movesAndEnds(OrvProcess& orv) {
    const QPoint before = windowGeometry(orv.remoteWindow).topLeft();
    mouseDrag(before + bodySpot, {60, -40}, 5);
    xDo({"mousemove", "--sync", "1000", "740"}); // out of the way of the next drag
    EXPECT_TRUE(waitFor(
        [&] { return windowGeometry(orv.remoteWindow).topLeft() == before + QPoint(60, -40); }));
    orv.terminate();
    ASSERT_TRUE(orv.waitForExit());
    EXPECT_EQ(orv.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(orv.process().exitCode(), 0);
}

} // namespace

// A skin that crashes its decoder or never finishes drawing, named in a fresh store:
// the program starts with the built-in body, answers the user, keeps the skin's path,
// and starts again just the same.
TEST(SkinDesktop, HostileSkinsLeaveTheBuiltInBodyAndTheProgramRunning) {
    ASSERT_TRUE(builtInColour().isValid());
    for (const char* file : {"skin-crash.wmf", "skin-slow.emf"}) {
        SCOPED_TRACE(file);
        QTemporaryDir home;
        writeStore(home.path(), fixtures + file);
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            OrvProcess orv(home.path());
            ASSERT_TRUE(orv.start());
            EXPECT_TRUE(showsBody(orv, "hostile-skin", builtInColour()));
            movesAndEnds(orv);
            EXPECT_EQ(storedSkin(home.path()), fixtures + file);
        }
    }
}

// A start that dies while its skin loads: the next start does not load that skin, even
// once the file is good, until the user loads it through the preferences.
TEST(SkinDesktop, ASkinWhoseLoadEndedTheLastStartWaitsForThePreferences) {
    QTemporaryDir home, dir;
    const QString skin = dir.filePath("skin.emf");
    ASSERT_TRUE(QFile::copy(fixtures + "skin-slow.emf", skin));
    writeStore(home.path(), skin);
    {
        OrvProcess orv(home.path());
        orv.process().start();
        ASSERT_TRUE(orv.process().waitForStarted());
        const QString pid = QString::number(orv.process().processId());
        ASSERT_TRUE(waitFor([&] {
            return !runCommand("pgrep", {"-P", pid}).isEmpty();
        })) << "no decoder was started";
        orv.process().kill(); // SIGKILL, while the skin loads
        ASSERT_TRUE(orv.waitForExit());
    }
    ASSERT_TRUE(QFile::remove(skin));
    ASSERT_TRUE(QFile::copy(fixtures + "skin.emf", skin));
    const QColor blue(40, 40, 200); // the good skin's lower half

    OrvProcess again(home.path());
    ASSERT_TRUE(again.start());
    EXPECT_TRUE(showsBody(again, "skipped-skin", builtInColour()));
    // The Preferences button; OK has the focus and loads the skin the box shows.
    xDo({"mousemove", "--sync", "--window", again.remoteWindow, "72", "183", "click", "1"});
    QString dialog;
    ASSERT_TRUE(waitFor([&] {
        dialog = xDo({"search", "--all", "--onlyvisible", "--pid",
                      QString::number(again.process().processId()), "--name", "^ORV! Preferences$"})
                     .section('\n', 0, 0);
        return !dialog.isEmpty();
    }));
    xDo({"windowactivate", "--sync", dialog});
    xDo({"key", "Return"});
    EXPECT_TRUE(showsBody(again, "preferred-skin", blue));
    movesAndEnds(again);
    EXPECT_EQ(storedSkin(home.path()), skin);

    OrvProcess last(home.path());
    ASSERT_TRUE(last.start());
    EXPECT_TRUE(showsBody(last, "loaded-skin", blue));
    last.terminate();
    EXPECT_TRUE(last.waitForExit());
}

} // namespace orv
