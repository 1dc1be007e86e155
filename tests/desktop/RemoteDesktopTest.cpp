#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv {

namespace {

QString num(int v) {
    return QString::number(v);
}

// The windows of the program that are on the screen, the popup menu's included.
QStringList visibleWindows(OrvProcess& orv) {
    return xDo({"search", "--onlyvisible", "--pid", num(int(orv.process().processId()))})
        .split('\n', Qt::SkipEmptyParts);
}

} // namespace

// The window manager moves the window for a left press on the body, or on a disabled
// button; other buttons and enabled controls leave it where it is.
TEST(RemoteDesktop, LeftPressesOnTheBodyOrOnTheDisabledSaveButtonMoveTheWindow) {
    QTemporaryDir home;
    OrvProcess orv(home.path());
    ASSERT_TRUE(orv.start());
    struct Case {
        const char* what;
        QPoint grip; // in the window
        int button;
        bool moves;
    } cases[] = {
        {"left on the body", {50, 226}, 1, true},
        {"right on the body", {50, 226}, 3, false},
        {"middle on the body", {50, 226}, 2, false},
        {"left on the disabled save button", {72, 127}, 1, true},
        {"left on the thumbnail", {50, 70}, 1, false},
    };
    const QPoint by(60, -40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint before = windowGeometry(orv.remoteWindow).topLeft();
        mouseDrag(before + c.grip, by, 5, c.button);
        xDo({"mousemove", "--sync", "1000", "740"}); // out of the way
        const QPoint want = c.moves ? before + by : before;
        if (!c.moves) waitFor([] { return false; }, 500); // time for a wrong move to show
        EXPECT_TRUE(waitFor([&] { return windowGeometry(orv.remoteWindow).topLeft() == want; }))
            << "at " << windowGeometry(orv.remoteWindow).x() << ","
            << windowGeometry(orv.remoteWindow).y();
        EXPECT_EQ(visibleWindows(orv).size(), 2); // no menu of any kind opened
    }
    orv.terminate();
    EXPECT_TRUE(orv.waitForExit());
}

TEST(RemoteDesktop, TheCloseButtonOpensTheMenuAtTheWindowsLeftPlus80AndTopPlus10) {
    QTemporaryDir home;
    OrvProcess orv(home.path());
    ASSERT_TRUE(orv.start());
    const QPoint remote = windowGeometry(orv.remoteWindow).topLeft();
    ASSERT_EQ(remote, QPoint(462, 254));
    xDo({"mousemove", "--sync", num(remote.x() + 72), num(remote.y() + 16), "click", "1"});
    QString menu;
    ASSERT_TRUE(waitFor([&] {
        for (const QString& w : visibleWindows(orv))
            if (w != orv.remoteWindow && w != orv.frameWindow) menu = w;
        return !menu.isEmpty();
    }));
    EXPECT_EQ(windowGeometry(menu).topLeft(), QPoint(542, 264));
    xDo({"key", "Escape"});
    EXPECT_TRUE(waitFor([&] { return visibleWindows(orv).size() == 2; }));
    orv.terminate();
    EXPECT_TRUE(orv.waitForExit());
}

} // namespace orv
