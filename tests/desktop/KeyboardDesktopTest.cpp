#include "desktop/Screen.h"
#include "frame/FrameGeometry.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv {

// Keys typed on the real windows, through the X server's test extension as a keyboard
// sends them, to whichever window the window manager gave the focus.
namespace {

class KeyboardDesktop : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(useCups("letter"));
        // A home of the user's own, outside the temporary folders, with a pictures folder.
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(QDir(m_home.path()).mkdir("Pictures"));
        qputenv("HOME", QFile::encodeName(m_home.path()));
        m_orv.emplace(m_config.path());
        copyText(); // no picture on the clipboard before the first capture
        ASSERT_TRUE(m_orv->start());
        m_remote = windowGeometry(m_orv->remoteWindow);
    }
    void TearDown() override { qputenv("HOME", m_oldHome); }

    // The program's windows on the screen, other than the remote control and the frame,
    // by name ("" for none).
    QStringList others() {
        QStringList names;
        for (const QString& w : xDo({"search", "--onlyvisible", "--pid",
                                     QString::number(m_orv->process().processId())})
                                    .split('\n', Qt::SkipEmptyParts))
            if (w != m_orv->remoteWindow && w != m_orv->frameWindow)
                names << xDo({"getwindowname", w});
        return names;
    }
    // Waits until exactly the window named `name` is open beside the two.
    bool opens(const QString& name) {
        return waitFor([&] { return others() == QStringList{name}; });
    }
    bool noneOpen(int settle = 500) {
        waitFor([] { return false; }, settle); // time for a wrong window to show
        return others().isEmpty();
    }
    void keys(const QStringList& names) { xDo(QStringList{"key", "--delay", "60"} + names); }
    // Whether the X server sends the keys to `window`, as it comes to.
    bool hasKeyboard(const QString& window) {
        return waitFor([&] { return xDo({"getwindowfocus"}) == window; });
    }
    // The user clicks the remote control's body, which gives it the focus. The button stays
    // down for a moment, as a finger holds it: the press starts the window manager's move.
    void focusRemote() {
        xDo({"mousemove", "--sync", QString::number(m_remote.x() + 50),
             QString::number(m_remote.y() + 226), "mousedown", "1", "sleep", "0.1", "mouseup",
             "1"});
        ASSERT_TRUE(hasKeyboard(m_orv->remoteWindow));
        xDo({"mousemove", "--sync", "1000", "740"}); // away: no hint comes up
    }

    QByteArray m_oldHome = qgetenv("HOME");
    QTemporaryDir m_home{QDir::currentPath() + "/home-XXXXXX"};
    QTemporaryDir m_config;
    std::optional<OrvProcess> m_orv;
    QRect m_remote;
};

} // namespace

TEST_F(KeyboardDesktop, ShortcutsOnTheFocusedRemoteControlRunItsButtonsAndMenu) {
    focusRemote();
    // Before the first capture there is nothing to save, print or copy.
    keys({"ctrl+s", "ctrl+p", "ctrl+c"});
    EXPECT_TRUE(noneOpen());
    EXPECT_EQ(pasteClipboard("text/plain", 2000), "some text");

    // Return with no control focused captures the hole; the remote comes back focused.
    const QRect frame = windowGeometry(m_orv->frameWindow);
    const int inset =
        sizingBorderForPpi(screenPixelsPerInch()) + bandWidthForPpi(screenPixelsPerInch());
    const QSize hole = frame.size() - QSize(2 * inset, 2 * inset);
    keys({"Return"});
    QImage shot;
    EXPECT_TRUE(waitFor([&] { return (shot = pastedImage(2000)).size() == hole; }))
        << shot.width() << "x" << shot.height();
    ASSERT_TRUE(hasKeyboard(m_orv->remoteWindow));

    // Ctrl+C puts the same picture back after another program took the clipboard.
    copyText("taken");
    keys({"ctrl+c"});
    EXPECT_TRUE(waitFor([&] { return pastedImage(2000) == shot; }));

    // The keys of the buttons and the menu, each closed again with Escape.
    struct Case {
        const char* key;
        const char* opens;
    } cases[] = {
        {"ctrl+s", "Save As"},
        {"ctrl+p", "ORV! Print Preview"},
        {"Menu", "orv"},      // the popup menu, named for the program
        {"shift+F10", "orv"}, // the same where the keyboard has no menu key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        keys({c.key});
        EXPECT_TRUE(opens(c.opens)) << others().join(", ").toStdString();
        keys({"Escape"});
        EXPECT_TRUE(waitFor([&] { return others().isEmpty(); }));
        ASSERT_TRUE(hasKeyboard(m_orv->remoteWindow));
    }

    // F11 toggles full-screen mode: the frame goes, and comes back.
    keys({"F11"});
    EXPECT_TRUE(waitFor([&] { return !isViewable(m_orv->frameWindow); }));
    keys({"F11"});
    EXPECT_TRUE(waitFor([&] { return isViewable(m_orv->frameWindow); }));

    // The menu opened from the keyboard has its first item, Minimize, highlighted: one Down
    // reaches About (from nothing highlighted, it would reach Minimize).
    keys({"Menu"});
    ASSERT_TRUE(opens("orv"));
    keys({"Down", "Return"});
    EXPECT_TRUE(opens("About Orvilo!")) << others().join(", ").toStdString();
    keys({"Escape"});
    EXPECT_TRUE(waitFor([&] { return others().isEmpty(); }));
    ASSERT_TRUE(hasKeyboard(m_orv->remoteWindow));

    // Ctrl+Q ends the program, storing its settings as every way out does.
    keys({"ctrl+q"});
    EXPECT_TRUE(m_orv->waitForExit());
    EXPECT_EQ(m_orv->process().exitCode(), 0);
    EXPECT_NE(storedInteger(m_config.path(), "Left"), INT_MIN);
}

// Tab and Shift+Tab go through the controls in reading order, skipping the disabled ones;
// Space or Return presses the focused control, and Escape leaves none focused.
TEST_F(KeyboardDesktop, TabMovesThroughTheControlsAndSpaceOrReturnPressesThem) {
    focusRemote();
    struct Case {
        QStringList keys;
        const char* opens;
    } cases[] = {
        {{"Tab", "Return"}, "orv"},             // the menu button opens the menu
        {{"Tab", "Tab", "space"}, "ORV! View"}, // the thumbnail
        // Capture comes third: Print and Save as are still disabled.
        {{"Tab", "Tab", "Tab", "Tab", "Tab", "Return"}, "ORV! Preferences"},
        {{"shift+Tab", "space"}, "ORV! Preferences"},
        {{"shift+Tab", "shift+Tab", "shift+Tab", "Tab", "Tab", "Return"}, "ORV! Preferences"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.join(' ').toStdString());
        keys(c.keys);
        EXPECT_TRUE(opens(c.opens)) << others().join(", ").toStdString();
        keys({"Escape"});
        EXPECT_TRUE(waitFor([&] { return others().isEmpty(); }));
        ASSERT_TRUE(hasKeyboard(m_orv->remoteWindow));
        keys({"Escape"}); // no control focused: the next Tab starts from the top
    }

    // Tab three times reaches Capture (the menu button, the thumbnail, Capture: Print and
    // Save are still disabled); Space captures; then Save as is in the chain too.
    copyText();
    keys({"Tab", "Tab", "Tab", "space"});
    EXPECT_TRUE(waitFor([&] { return !pastedImage(2000).isNull(); }));
    ASSERT_TRUE(hasKeyboard(m_orv->remoteWindow));
    keys({"Escape", "Tab", "Tab", "Tab", "Tab", "Return"});
    EXPECT_TRUE(opens("Save As"));
    keys({"Escape"});
    EXPECT_TRUE(waitFor([&] { return others().isEmpty(); }));
    m_orv->terminate();
    EXPECT_TRUE(m_orv->waitForExit());
}

// The first Save as, from the keyboard, opens in the pictures folder, and Return there
// saves under the typed name.
TEST_F(KeyboardDesktop, AFirstSaveFromTheKeyboardLandsInThePicturesFolder) {
    focusRemote();
    keys({"Return"});
    ASSERT_TRUE(waitFor([&] { return !pastedImage(2000).isNull(); }));
    ASSERT_TRUE(hasKeyboard(m_orv->remoteWindow));
    keys({"ctrl+s"});
    ASSERT_TRUE(opens("Save As"));
    xDo({"type", "--delay", "30", "first"});
    keys({"Return"});
    const QString saved = m_home.filePath("Pictures/first.bmp");
    EXPECT_TRUE(waitFor([&] { return QFile::exists(saved); })) << saved.toStdString();
    EXPECT_TRUE(waitFor([&] { return others().isEmpty(); }));
    m_orv->terminate();
    EXPECT_TRUE(m_orv->waitForExit());
}

// Keys typed on the frame do nothing: no capture, no dialog, no change of mode.
TEST_F(KeyboardDesktop, TheFrameIgnoresKeys) {
    const QRect before = windowGeometry(m_orv->frameWindow);
    // As a window manager that gives the focus to the window under the pointer does.
    xDo({"windowfocus", "--sync", m_orv->frameWindow});
    ASSERT_TRUE(hasKeyboard(m_orv->frameWindow));
    keys({"Return", "space", "Tab", "Return", "F11", "ctrl+s", "Menu", "ctrl+q", "Left", "Up"});
    EXPECT_TRUE(noneOpen());
    EXPECT_EQ(pasteClipboard("text/plain", 2000), "some text");
    EXPECT_TRUE(isViewable(m_orv->frameWindow));
    EXPECT_EQ(windowGeometry(m_orv->frameWindow), before);
    EXPECT_EQ(m_orv->process().state(), QProcess::Running);
    m_orv->terminate();
    EXPECT_TRUE(m_orv->waitForExit());
}

} // namespace orv
