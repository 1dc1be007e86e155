/*
 * Drives the remote control window and its about box with synthetic Qt events and checks what the
 * user would see: geometry, mask, glyphs, hints, focus, menu and skins. The window tests work on
 * the `remote`, `frame` and `app` of the shared fixture, and addresses or messages that would
 * leave the program end up in a recording desktop, whose lists they compare. Menus and boxes hold
 * the calling code in their own event loop, so a test queues a timer first and lets it act from
 * inside that loop. Skin tests either restart the application with a prepared store or call the
 * loader directly, because a skin loaded at start-up changes how later ones are sized. Two plain
 * tests at the end check the hiding guard and the help pages without the fixture.
 */
#include "remote/RemoteControl.h"
#include "capture/CaptureFlow.h"
#include "core/Exception.h"
#include "desktop/HelpBook.h"
#include "frame/CaptureFrame.h"
#include "remote/AboutBox.h"
#include "tests/support/TestSupport.h"
#include "widgets/ScopedHide.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

namespace orv {

namespace {

const QString fixtures = QStringLiteral(ORV_SOURCE_DIR "/tests/fixtures/");

// Makes a settings store that holds just the skin entry, with the path as UTF-8, for restartWith()
// to put in place before a start.
QByteArray storeWithSkin(const QString& skin) {
    return storeText("\"Skin\"=\"" + skin.toUtf8() + "\"\n");
}

// Both windows, with their settings in a fresh store.
class RemoteControlTest : public OrvTest {
protected:
    // The store is written while the application is stopped, so that the start after it reads the
    // new settings.
    void restartWith(const QByteArray& store) {
        stop();
        home.writeStore(store);
        start();
    }
    // Moves before showing, so the window first appears at the wanted place, then waits for
    // exposure because the callers go on to send pointer and key events to it.
    void showAt(QPoint place) {
        remote->move(place);
        remote->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(remote));
    }
    // Creates a file in the temporary directory and returns its full path. The content is never a
    // picture, so the extension in `name` decides how far a loader gets before it fails. The file
    // is flushed and closed when `f` goes out of scope.
    QString writeText(const QString& name) {
        QFile f(m_dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write("this is not a picture\n");
        return f.fileName();
    }

    // Runs `use` on the about box once the menu's About has opened it modally.
    void withAboutBox(const std::function<void(AboutBox&)>& use) {
        // Guards against a silent pass: if the box is not found, `use` never runs and none of its
        // expectations are checked, so the flag has to fail the test instead.
        bool seen = false;
        // Queued before showAbout() because that call does not return while the box is open; the
        // timer fires in the box's own event loop.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<AboutBox*>(QApplication::activeModalWidget());
            if (!box) return;
            seen = true;
            use(*box);
            // `use` may have closed the box already. If not, it has to be accepted here, or
            // showAbout() would go on waiting.
            if (box->isVisible()) box->accept();
        });
        remote->showAbout();
        EXPECT_TRUE(seen) << "no modal about box";
    }

    // Bound once to the fixture's recorder. Tests that check its lists case by case clear them
    // before each case.
    RecordingDesktop& m_desktop = services.desktop;
    QTemporaryDir m_dir;
};

// Sends the event the platform sends when the pointer rests on a widget.
void restOn(QWidget* w) {
    // The event needs the same point twice, in widget coordinates and in screen coordinates, since
    // a tooltip is placed on the screen.
    const QPoint p = w->rect().center();
    QHelpEvent e(QEvent::ToolTip, p, w->mapToGlobal(p));
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST_F(RemoteControlTest, IsAFramelessOnTopCapsuleOf100By260) {
    EXPECT_EQ(remote->size(), QSize(100, 260));
    EXPECT_EQ(remote->minimumSize(), remote->maximumSize()); // cannot be resized
    EXPECT_TRUE(remote->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(remote->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(remote->windowTitle(), "Orvilo!");
    EXPECT_EQ(remote->contextMenuPolicy(), Qt::NoContextMenu);
    // The four corner pixels are cut away, while at rows 31, 100 and 178 the shape reaches the
    // outer columns. With a width of 100 the last column is 99, so x = 100 is already outside.
    struct Case {
        QPoint pixel;
        bool inside;
    } cases[] = {
        {{0, 0}, false},   {{0, 259}, false},   {{99, 259}, false}, {{99, 0}, false},
        {{0, 100}, true},  {{99, 178}, true},   {{0, 31}, true},    {{99, 31}, true},
        {{50, 130}, true}, {{100, 130}, false},
    };
    const QRegion shape = remote->mask();
    for (const Case& c : cases)
        EXPECT_EQ(shape.contains(c.pixel), c.inside) << c.pixel.x() << "," << c.pixel.y();
}

TEST_F(RemoteControlTest, EveryControlHasItsNamePlaceHintAndState) {
    struct Case {
        QWidget* widget;
        const char* name;
        QRect place;
        const char* hint; // the accessible name; the tooltip names the keys too
        const char* tooltip;
        bool enabled;
    } cases[] = {
        {remote->body, "body", {0, 0, 100, 260}, "Remote control", "Remote control", true},
        {remote->closeButton,
         "closeButton",
         {64, 8, 17, 17},
         "Close",
         "Close (Menu, Shift+F10)",
         true},
        {remote->thumbnail,
         "thumbnail",
         {10, 29, 80, 80},
         "Double-click to view",
         "Double-click to view (Ctrl+C copies)",
         true},
        {remote->printButton,
         "printButton",
         {10, 116, 36, 22},
         "Print...",
         "Print... (Ctrl+P)",
         false},
        {remote->saveButton,
         "saveButton",
         {54, 116, 36, 22},
         "Save as...",
         "Save as... (Ctrl+S)",
         false},
        {remote->captureButton,
         "captureButton",
         {10, 144, 80, 22},
         "Capture",
         "Capture (Print)",
         true},
        {remote->fullScreenButton,
         "fullScreenButton",
         {10, 172, 36, 22},
         "Full screen",
         "Full screen (F11)",
         true},
        {remote->preferencesButton,
         "preferencesButton",
         {54, 172, 36, 22},
         "Preferences...",
         "Preferences...",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fatal, because the lines below dereference the pointer.
        ASSERT_TRUE(c.widget);
        EXPECT_EQ(c.widget->objectName(), c.name);
        EXPECT_EQ(c.widget->parentWidget(), remote);
        EXPECT_EQ(c.widget->geometry(), c.place);
        EXPECT_EQ(c.widget->accessibleName(), c.hint);
        EXPECT_EQ(c.widget->toolTip(), c.tooltip);
        EXPECT_EQ(c.widget->isEnabled(), c.enabled);
        // Controls that are not tool buttons skip these two checks. Among the tool buttons only
        // the full screen button may stay down.
        if (auto* button = qobject_cast<QToolButton*>(c.widget)) {
            EXPECT_TRUE(button->autoRaise());
            EXPECT_EQ(button->isCheckable(), c.widget == remote->fullScreenButton);
        }
    }
    // The body lies beneath everything else.
    EXPECT_EQ(remote->children().indexOf(remote->body), 0);
    EXPECT_EQ(remote->body->picture(), QImage(":/body.bmp"));
    // A picture is present from the start, although the table above expects Print and Save to be
    // disabled. Having a current picture is therefore not enough to enable them; setCurrent() is
    // what does it in the focus test.
    EXPECT_EQ(app->capture().current().size(), QSize(102, 77));
}

TEST_F(RemoteControlTest, GlyphsAreTransparentAndDisabledButtonsShowTheirGreyedHalf) {
    struct Case {
        QToolButton* button;
        const char* glyph;
        int disabledHalf; // the x of the image the disabled state shows, -1: none of its own
    } cases[] = {{remote->saveButton, "save", 16},
                 {remote->printButton, "print", 16},
                 {remote->captureButton, "record", -1},
                 {remote->closeButton, "close", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glyph);
        const QImage glyph(QString(":/glyphs/%1.bmp").arg(c.glyph));
        // The pixel at the left end of row 15 gives the background colour. Pixels of that colour
        // must come out fully transparent, and the others must keep their exact value.
        const QRgb background = glyph.pixel(0, 15);
        // Compares a 16 by 16 icon image with the part of the glyph bitmap that starts at column
        // `fromX`. For the disabled save button `fromX` is 16, so shown pixel (3, 5) is held
        // against bitmap pixel (19, 5).
        auto expectShows = [&](const QImage& shown, int fromX) {
            // A wrong size ends the lambda here, which keeps the loops below from reading outside
            // the image.
            ASSERT_EQ(shown.size(), QSize(16, 16));
            int symbolPixels = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const QRgb g = glyph.pixel(fromX + x, y);
                    const QRgb s = shown.pixel(x, y);
                    if (g == background) {
                        EXPECT_EQ(qAlpha(s), 0) << x << "," << y;
                    } else {
                        EXPECT_EQ(s, g) << x << "," << y;
                        ++symbolPixels;
                    }
                }
            // An icon that is all background would pass the loop above, so at least one symbol
            // pixel has to be found.
            EXPECT_GT(symbolPixels, 0);
        };
        const QIcon icon = c.button->icon();
        expectShows(
            icon.pixmap(16, 16, QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32), 0);
        // Glyphs marked -1 have no greyed half in their bitmap, so there is nothing to compare
        // their disabled look with.
        if (c.disabledHalf >= 0)
            expectShows(icon.pixmap(16, 16, QIcon::Disabled)
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32),
                        c.disabledHalf);
    }
}

TEST_F(RemoteControlTest, HintsShowOnlyWhileShowHintIsOn) {
    showAt({100, 100});
    // The second `true` shows that hints come back after they were switched off.
    for (bool on : {true, false, true}) {
        SCOPED_TRACE(on);
        remote->setShowHint(on);
        // hideText() may take effect with a delay. Without the wait, a tooltip left from the
        // previous round could be taken for a new one when hints are off.
        QToolTip::hideText();
        ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        restOn(remote->captureButton);
        EXPECT_EQ(QToolTip::isVisible(), on);
        if (on) {
            EXPECT_EQ(QToolTip::text(), "Capture (Print)");
            continue;
        }
        // With hints off, all direct children are tried, not just the capture button, so that no
        // control shows its tooltip regardless of the setting.
        for (QWidget* w : remote->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            restOn(w);
            EXPECT_FALSE(QToolTip::isVisible()) << w->objectName().toStdString();
        }
    }
    // The tooltip belongs to the whole application and would otherwise outlast this test.
    QToolTip::hideText();
}

// Offscreen there is no window manager, so the window follows the pointer itself.
TEST_F(RemoteControlTest, PressesOnTheBodyOrADisabledButtonMoveTheWindowOthersDoNot) {
    struct Case {
        const char* what;
        QWidget* widget;
        Qt::MouseButton button;
        bool moves;
    } cases[] = {
        {"left on the body", remote->body, Qt::LeftButton, true},
        {"right on the body", remote->body, Qt::RightButton, false},
        {"middle on the body", remote->body, Qt::MiddleButton, false},
        {"left on the disabled save button", remote->saveButton, Qt::LeftButton, true},
        {"left on the disabled print button", remote->printButton, Qt::LeftButton, true},
        {"left on the close button", remote->closeButton, Qt::LeftButton, false},
        {"right on the capture button", remote->captureButton, Qt::RightButton, false},
        {"left on the thumbnail", remote->thumbnail, Qt::LeftButton, false},
    };
    showAt({300, 200});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint before = remote->pos();
        // On the body, (50, 226) lies below the lowest buttons, which end at y = 194, so no
        // control covers it. On the others, (8, 8) is inside even the smallest, the 17 by 17 close
        // button.
        const QPoint at = c.widget == remote->body ? QPoint(50, 226) : QPoint(8, 8);
        QTest::mousePress(c.widget, c.button, {}, at);
        // Far off the control, so that releasing there clicks nothing.
        QTest::mouseMove(c.widget, at + QPoint(-150, 140));
        QTest::mouseRelease(c.widget, c.button, {}, at + QPoint(-150, 140));
        // A case that moves must end at (150, 340), which is (300, 200) plus the pointer's path of
        // (-150, 140). The others must stay at (300, 200).
        EXPECT_EQ(remote->pos(), c.moves ? before + QPoint(-150, 140) : before);
        // Puts the window back so that the moves do not add up and carry it off the screen over
        // the cases.
        remote->move(300, 200);
    }
    EXPECT_TRUE(m_desktop.errors.isEmpty()) << m_desktop.errors.join('\n').toStdString();
}

// The button is checkable, so the first click leaves it down and the second brings it up again.
TEST_F(RemoteControlTest, SpeedButton1GoesDownAndUpOnClicks) {
    showAt({462, 254});
    for (bool down : {true, false}) {
        QTest::mouseClick(remote->fullScreenButton, Qt::LeftButton);
        EXPECT_EQ(remote->fullScreenButton->isChecked(), down);
    }
}

// What the desktop tests cannot send without a browser or a press that hides: F1, and the
// focus drawn on the control that has it and on no other.
TEST_F(RemoteControlTest, F1OpensTheHelpAndTheFocusedControlShowsIt) {
    showAt({462, 254});
    // Key events and focus changes depend on an active window, so the test activates it and waits
    // before it looks at the focus.
    QApplication::setActiveWindow(remote);
    ASSERT_TRUE(QTest::qWaitForWindowActive(remote));
    EXPECT_EQ(QApplication::focusWidget(), remote); // Return would capture
    QTest::keyClick(remote, Qt::Key_F1);
    ASSERT_EQ(m_desktop.urls.size(), 1);
    EXPECT_TRUE(m_desktop.urls[0].toLocalFile().endsWith("/index.html"));

    // Tab passes over disabled widgets, so without this call the walk below would skip Print and
    // Save and miss the expected order.
    app->capture().setCurrent(QImage(30, 20, QImage::Format_RGB32)); // Save and Print enabled
    const QList<QWidget*> order = {remote->closeButton,      remote->thumbnail,
                                   remote->printButton,      remote->saveButton,
                                   remote->captureButton,    remote->fullScreenButton,
                                   remote->preferencesButton};
    auto look = [](QWidget* w) { return w->grab().toImage(); };
    // Reference images, taken while the window itself has the focus. They must come after
    // setCurrent(), since enabling the two buttons changes how they look.
    QList<QImage> unfocused;
    for (QWidget* w : order)
        unfocused << look(w);
    for (int i = 0; i < order.size(); ++i) {
        // The key goes to whichever widget has the focus now: first the window, then each control
        // in turn.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), order[i]) << i;
        // Compares all the controls at every step. The focused one must differ from its reference
        // image, and the others must match theirs, which also proves that the previous control has
        // dropped its focus mark.
        for (int j = 0; j < order.size(); ++j)
            EXPECT_EQ(look(order[j]) != unfocused[j], i == j) << i << " " << j;
    }
    // Escape on a focused control hands the focus back to the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), remote);
}

TEST_F(RemoteControlTest, TheCloseButtonOpensTheMenuBesideItWithItsItemsInOrder) {
    showAt({462, 254});
    QPoint menuAt;
    QStringList items;
    // Runs while the menu is open, as the click below comes back only after it closes. If no popup
    // is found, `menuAt` and `items` stay empty and the comparisons fail.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        menuAt = menu->pos();
        for (QAction* a : menu->actions())
            if (a->isVisible()) items << (a->isSeparator() ? "-" : a->text());
        menu->close();
    });
    QTest::mouseClick(remote->closeButton, Qt::LeftButton);
    // The window is at (462, 254), so the menu opens at an offset of (80, 10). That is the close
    // button's last column, 64 + 17 - 1 = 80, and two pixels below its top at 8.
    EXPECT_EQ(menuAt, QPoint(542, 264));
    EXPECT_EQ(items, QStringList({"Minimize", "About", "Help", "Record", "-", "Exit"}));
    // The menu holds seven actions, but only six were listed above: the one that stops a recording
    // is in the menu all the time and hidden while nothing is recorded.
    EXPECT_EQ(remote->menu->actions(),
              QList<QAction*>({remote->minimizeAction, remote->aboutAction, remote->helpAction,
                               remote->recordAction, remote->stopRecordingAction,
                               remote->separatorAction, remote->exitAction}));
}

TEST_F(RemoteControlTest, MenuItemsRunTheirHandlers) {
    showAt({462, 254});
    // Picks an item as a user would. The timer is set before showMenu() so that it fires while the
    // menu is open, and it clicks the middle of the item's rectangle, which triggers the item and
    // closes the menu.
    auto choose = [this](QAction* item) {
        QTimer::singleShot(0, [item] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu)
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        });
        remote->showMenu();
    };
    choose(remote->helpAction);
    ASSERT_EQ(m_desktop.urls.size(), 1);
    EXPECT_EQ(m_desktop.urls[0], QUrl::fromLocalFile(helpPage(helpContents, 0)));

    bool aboutShown = false;
    // A repeating timer, because a single shot could fire while the menu is still up and miss the
    // box. It checks every 10 ms and accepts the box when it appears, which lets choose() return.
    QTimer watch; // the box opens once the menu has gone
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<AboutBox*>(QApplication::activeModalWidget())) {
            aboutShown = true;
            box->accept();
        }
    });
    watch.start();
    choose(remote->aboutAction);
    watch.stop();
    EXPECT_TRUE(aboutShown);

    choose(remote->exitAction);
    EXPECT_FALSE(remote->isVisible());
    EXPECT_TRUE(m_desktop.errors.isEmpty()) << m_desktop.errors.join('\n').toStdString();
}

TEST_F(RemoteControlTest, SkinsAtStartUpThatFailKeepTheBuiltInBodySilently) {
    const QImage builtIn(":/body.bmp");
    // The files fail at different stages: one does not exist, one has an extension that is no
    // picture's, and one has a picture extension but holds text.
    const QString cases[] = {
        "",
        m_dir.filePath("missing.bmp"),
        writeText("notes.txt"),
        writeText("text.bmp"),
    };
    for (const QString& skin : cases) {
        SCOPED_TRACE(skin.toStdString());
        restartWith(storeWithSkin(skin));
        // The setting keeps the name that failed to load; only the picture falls back to the
        // built-in one.
        EXPECT_EQ(remote->skin(), skin);
        EXPECT_EQ(remote->body->picture(), builtIn);
        // The failure must leave automatic sizing off, because that decides whether later skins
        // resize the body or are stretched to it.
        EXPECT_FALSE(remote->body->autoSize());
        EXPECT_EQ(remote->body->size(), QSize(100, 260));
    }
    // A failed skin at start-up is not reported, unlike a direct loadSkin() call, which throws.
    EXPECT_TRUE(m_desktop.errors.isEmpty()) << m_desktop.errors.join('\n').toStdString();
    EXPECT_TRUE(m_desktop.messages.isEmpty());
}

TEST_F(RemoteControlTest, ASkinLoadedAtStartUpSizesTheBodyAndLaterSkinsToo) {
    restartWith(storeWithSkin(fixtures + "skin-120x300.bmp"));
    EXPECT_TRUE(remote->body->autoSize());
    EXPECT_EQ(remote->body->size(), QSize(120, 300));
    EXPECT_EQ(remote->size(), QSize(100, 260)); // only the part in the capsule is seen
    // Automatic sizing stays on after the start, so a later 32 by 32 icon shrinks the body to its
    // own size.
    remote->loadSkin(fixtures + "skin.ico");
    EXPECT_EQ(remote->body->size(), QSize(32, 32));
}

// There is no restart here: the fixture's own start loaded no skin, so the body keeps its 100 by
// 260 and the picture is scaled when drawn, while picture() still returns it at full size.
TEST_F(RemoteControlTest, AfterAFailedStartUpLaterSkinsAreStretchedToTheBody) {
    remote->loadSkin(fixtures + "skin-120x300.bmp");
    EXPECT_EQ(remote->body->picture().size(), QSize(120, 300));
    EXPECT_EQ(remote->body->size(), QSize(100, 260));
    // Drawn stretched: the red top half and the blue bottom half meet at the middle.
    const QImage shown = remote->body->grab().toImage();
    // Scaling 300 rows to 260 moves the colour border from row 150 to row 130, so rows 125 and 135
    // lie on either side of it. Drawn unscaled, row 135 would still be red.
    EXPECT_EQ(shown.pixelColor(50, 125), QColor(200, 40, 40));
    EXPECT_EQ(shown.pixelColor(50, 135), QColor(40, 40, 200));
}

TEST_F(RemoteControlTest, LoadSkinRaisesAndKeepsThePictureOnEveryFailure) {
    // A good skin is loaded first, so that falling back to the built-in body after a failure would
    // show up as a change.
    remote->loadSkin(fixtures + "skin.wmf");
    const QImage before = remote->body->picture();
    // clang-format off
    struct Case {
        QString file;
        QString message;
    } cases[] = {
        {"", "Unknown picture file extension (.)"},
        {writeText("notes.txt"), "Unknown picture file extension (.txt)"},
        {writeText("text.bmp"), "Bitmap image is not valid"},
        {m_dir.filePath("missing.jpg"), QString("Cannot open file \"%1\". No such file or directory").arg(m_dir.filePath("missing.jpg"))},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        try {
            remote->loadSkin(c.file);
            // Reached only if loadSkin() returns normally. ADD_FAILURE() does not throw, so the
            // remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message, c.message);
        }
        // Checked after each failure, so a half-finished load cannot go unnoticed behind a correct
        // message.
        EXPECT_EQ(remote->body->picture(), before);
    }
}

TEST_F(RemoteControlTest, AboutBoxShowsTheProductAndOpensTheMakersAddresses) {
    showAt({462, 254});
    withAboutBox([&](AboutBox& box) {
        EXPECT_EQ(box.parentWidget(), remote);
        EXPECT_EQ(box.productName->text(), "Orvilo!");
        EXPECT_TRUE(box.version->text().contains(ORV_VERSION));
        EXPECT_FALSE(box.programIcon->pixmap().isNull());
        // clang-format off
        struct Case {
            QPushButton* button;
            bool opens;
            QUrl url;
            QString message;
        } cases[] = {
            {box.webButton, true, QUrl(ORV_WEBSITE), ""},
            {box.webButton, false, QUrl(ORV_WEBSITE), "Can't execute default browser"},
            {box.mailButton, true, QUrl("mailto:" ORV_EMAIL), ""},
            {box.mailButton, false, QUrl("mailto:" ORV_EMAIL), "Can't execute default emailer"},
            {box.helpButton, true, QUrl::fromLocalFile(helpPage(helpContents, 0)), ""},
        };
        // clang-format on
        for (const Case& c : cases) {
            SCOPED_TRACE(c.button->text().toStdString());
            // Emptied for each case, since the comparisons below expect exactly one address and at
            // most one message.
            m_desktop.urls.clear();
            m_desktop.messages.clear();
            // Decides whether the recorder reports success. When it does not, the address must
            // still have been tried once, and the box must say that the program could not be
            // started.
            m_desktop.openSucceeds = c.opens;
            QTest::mouseClick(c.button, Qt::LeftButton);
            EXPECT_EQ(m_desktop.urls, QList<QUrl>({c.url}));
            EXPECT_EQ(m_desktop.messages,
                      c.message.isEmpty() ? QStringList() : QStringList(c.message));
        }
    });
}

TEST_F(RemoteControlTest, AboutBoxOkEndsItsModalRun) {
    showAt({462, 254});
    // withAboutBox() is not used here because it accepts the box itself, which would hide an OK
    // button that does nothing.
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<AboutBox*>(QApplication::activeModalWidget()))
            QTest::mouseClick(box->okButton, Qt::LeftButton);
    });
    QTimer::singleShot(5000, [] { // should the box not be found, end the test all the same
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    remote->showAbout();
    EXPECT_EQ(remote->findChildren<AboutBox*>().size(), 0); // released
}

// The frame is hidden while the box is open and gets its visibility back when it closes.
TEST_F(RemoteControlTest, AboutBoxRestoresTheFramesVisibility) {
    showAt({462, 254});
    for (bool frameVisible : {true, false}) {
        SCOPED_TRACE(testing::Message() << "visible " << frameVisible);
        frame->setVisible(frameVisible);
        // Starts as false, so the test also fails if the box never opens. The state has to be read
        // inside the callback, because the frame is restored by the time showAbout() returns.
        bool hiddenWhileOpen = false;
        withAboutBox([&](AboutBox&) { hiddenWhileOpen = !frame->isVisible(); });
        EXPECT_TRUE(hiddenWhileOpen);
        EXPECT_EQ(frame->isVisible(), frameVisible);
        EXPECT_EQ(remote->findChildren<AboutBox*>().size(), 0);
    }
}

// However the dialog's run ends, a failure included, the window gets its visibility back.
TEST(ScopedHide, RestoresTheVisibilityOnEveryExit) {
    QWidget window;
    for (bool visible : {true, false})
        for (bool fails : {false, true}) {
            SCOPED_TRACE(testing::Message() << "visible " << visible << " fails " << fails);
            window.setVisible(visible);
            bool hiddenMeanwhile = false;
            try {
                // The guard needs a name to live until the end of the try block. An unnamed
                // temporary would be destroyed at the semicolon and show the window again before
                // the next line looks at it.
                const ScopedHide hidden(window);
                hiddenMeanwhile = !window.isVisible();
                // Unwinding destroys the guard before the handler is entered, so the visibility is
                // back by the check below, just as after a normal exit.
                if (fails) throw Exception("The box broke");
            } catch (const Exception&) {
            }
            EXPECT_TRUE(hiddenMeanwhile);
            EXPECT_EQ(window.isVisible(), visible);
        }
}

// Context 110 has a page of its own. Contexts without one, such as 4711 and 0, lead to the index
// page, as the contents command does.
TEST(Help, CommandsOpenTheirPagesInTheBrowser) {
    RecordingDesktop desktop;
    HelpBook help(desktop);
    struct Case {
        int command, data;
        const char* page;
    } cases[] = {{helpContents, 0, "index.html"},
                 {helpContext, 110, "preferences.html"},
                 {helpContext, 4711, "index.html"},
                 {helpContext, 0, "index.html"}};
    for (const Case& c : cases) {
        desktop.urls.clear();
        help.helpCommand(c.command, c.data);
        ASSERT_EQ(desktop.urls.size(), 1);
        EXPECT_TRUE(desktop.urls[0].isLocalFile());
        // The path is compared with helpPage(), and the file name below with a literal, so a wrong
        // mapping inside helpPage() cannot confirm itself.
        EXPECT_EQ(desktop.urls[0].toLocalFile(), helpPage(c.command, c.data));
        EXPECT_EQ(QFileInfo(desktop.urls[0].toLocalFile()).fileName(), c.page) << c.data;
    }
}

} // namespace orv
