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

namespace {

const QString Fixtures = QStringLiteral(ORV_SOURCE_DIR "/tests/fixtures/");

QByteArray storeWithSkin(const QString& skin) {
    return StoreText("\"Skin\"=\"" + skin.toUtf8() + "\"\n");
}

// Both windows, with their settings in a fresh store.
class RemoteControl : public OrvTest {
protected:
    void restartWith(const QByteArray& store) {
        stop();
        Home.writeStore(store);
        start();
    }
    void showAt(QPoint place) {
        ControlForm->move(place);
        ControlForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ControlForm));
    }
    QString writeText(const QString& name) {
        QFile f(Dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write("this is not a picture\n");
        return f.fileName();
    }

    // Runs `use` on the about box once the menu's About has opened it modally.
    void withAboutBox(const std::function<void(TAboutBox&)>& use) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
            if (!box) return;
            seen = true;
            use(*box);
            if (box->isVisible()) box->accept();
        });
        ControlForm->miAboutClick();
        EXPECT_TRUE(seen) << "no modal about box";
    }

    RecordingDesktop& Desktop = Services.Desktop;
    QTemporaryDir Dir;
};

// Sends the event the platform sends when the pointer rests on a widget.
void restOn(QWidget* w) {
    const QPoint p = w->rect().center();
    QHelpEvent e(QEvent::ToolTip, p, w->mapToGlobal(p));
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST_F(RemoteControl, IsAFramelessOnTopCapsuleOf100By260) {
    EXPECT_EQ(ControlForm->size(), QSize(100, 260));
    EXPECT_EQ(ControlForm->minimumSize(), ControlForm->maximumSize()); // cannot be resized
    EXPECT_TRUE(ControlForm->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(ControlForm->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(ControlForm->windowTitle(), "Orvilo!");
    EXPECT_EQ(ControlForm->contextMenuPolicy(), Qt::NoContextMenu);
    struct Case {
        QPoint pixel;
        bool inside;
    } cases[] = {
        {{0, 0}, false},   {{0, 259}, false},   {{99, 259}, false}, {{99, 0}, false},
        {{0, 100}, true},  {{99, 178}, true},   {{0, 31}, true},    {{99, 31}, true},
        {{50, 130}, true}, {{100, 130}, false},
    };
    const QRegion shape = ControlForm->mask();
    for (const Case& c : cases)
        EXPECT_EQ(shape.contains(c.pixel), c.inside) << c.pixel.x() << "," << c.pixel.y();
}

TEST_F(RemoteControl, EveryControlHasItsNamePlaceHintAndState) {
    struct Case {
        QWidget* widget;
        const char* name;
        QRect place;
        const char* hint;
        bool enabled;
    } cases[] = {
        {ControlForm->imBody, "imBody", {0, 0, 100, 260}, "Remote control", true},
        {ControlForm->sbClose, "sbClose", {64, 8, 17, 17}, "Close", true},
        {ControlForm->PaintBox1, "PaintBox1", {10, 29, 80, 80}, "Double-click to view", true},
        {ControlForm->sbPrint, "sbPrint", {10, 116, 36, 22}, "Print...", false},
        {ControlForm->sbSave, "sbSave", {54, 116, 36, 22}, "Save as...", false},
        {ControlForm->sbRecord, "sbRecord", {10, 144, 80, 22}, "Capture", true},
        {ControlForm->SpeedButton1, "SpeedButton1", {10, 172, 36, 22}, "Full screen", true},
        {ControlForm->sbPreferences, "sbPreferences", {54, 172, 36, 22}, "Preferences...", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.widget);
        EXPECT_EQ(c.widget->objectName(), c.name);
        EXPECT_EQ(c.widget->parentWidget(), ControlForm);
        EXPECT_EQ(c.widget->geometry(), c.place);
        EXPECT_EQ(c.widget->toolTip(), c.hint);
        EXPECT_EQ(c.widget->isEnabled(), c.enabled);
        if (auto* button = qobject_cast<QToolButton*>(c.widget)) {
            EXPECT_TRUE(button->autoRaise());
            EXPECT_EQ(button->isCheckable(), c.widget == ControlForm->SpeedButton1);
        }
    }
    // The body lies beneath everything else.
    EXPECT_EQ(ControlForm->children().indexOf(ControlForm->imBody), 0);
    EXPECT_EQ(ControlForm->imBody->picture(), QImage(":/body.bmp"));
    EXPECT_EQ(App->capture().current().size(), QSize(102, 77));
}

TEST_F(RemoteControl, GlyphsAreTransparentAndDisabledButtonsShowTheirGreyedHalf) {
    struct Case {
        QToolButton* button;
        const char* glyph;
        int disabledHalf; // the x of the image the disabled state shows, -1: none of its own
    } cases[] = {{ControlForm->sbSave, "save", 16},
                 {ControlForm->sbPrint, "print", 16},
                 {ControlForm->sbRecord, "record", -1},
                 {ControlForm->sbClose, "close", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glyph);
        const QImage glyph(QString(":/glyphs/%1.bmp").arg(c.glyph));
        const QRgb background = glyph.pixel(0, 15);
        auto expectShows = [&](const QImage& shown, int fromX) {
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
            EXPECT_GT(symbolPixels, 0);
        };
        const QIcon icon = c.button->icon();
        expectShows(
            icon.pixmap(16, 16, QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32), 0);
        if (c.disabledHalf >= 0)
            expectShows(icon.pixmap(16, 16, QIcon::Disabled)
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32),
                        c.disabledHalf);
    }
}

TEST_F(RemoteControl, HintsShowOnlyWhileShowHintIsOn) {
    showAt({100, 100});
    for (bool on : {true, false, true}) {
        SCOPED_TRACE(on);
        ControlForm->SetShowHint(on);
        QToolTip::hideText();
        ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        restOn(ControlForm->sbRecord);
        EXPECT_EQ(QToolTip::isVisible(), on);
        if (on) {
            EXPECT_EQ(QToolTip::text(), "Capture");
            continue;
        }
        for (QWidget* w : ControlForm->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            restOn(w);
            EXPECT_FALSE(QToolTip::isVisible()) << w->objectName().toStdString();
        }
    }
    QToolTip::hideText();
}

// Offscreen there is no window manager, so the window follows the pointer itself.
TEST_F(RemoteControl, PressesOnTheBodyOrADisabledButtonMoveTheWindowOthersDoNot) {
    struct Case {
        const char* what;
        QWidget* widget;
        Qt::MouseButton button;
        bool moves;
    } cases[] = {
        {"left on the body", ControlForm->imBody, Qt::LeftButton, true},
        {"right on the body", ControlForm->imBody, Qt::RightButton, false},
        {"middle on the body", ControlForm->imBody, Qt::MiddleButton, false},
        {"left on disabled sbSave", ControlForm->sbSave, Qt::LeftButton, true},
        {"left on disabled sbPrint", ControlForm->sbPrint, Qt::LeftButton, true},
        {"left on sbClose", ControlForm->sbClose, Qt::LeftButton, false},
        {"right on sbRecord", ControlForm->sbRecord, Qt::RightButton, false},
        {"left on the thumbnail", ControlForm->PaintBox1, Qt::LeftButton, false},
    };
    showAt({300, 200});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint before = ControlForm->pos();
        const QPoint at = c.widget == ControlForm->imBody ? QPoint(50, 226) : QPoint(8, 8);
        QTest::mousePress(c.widget, c.button, {}, at);
        // Far off the control, so that releasing there clicks nothing.
        QTest::mouseMove(c.widget, at + QPoint(-150, 140));
        QTest::mouseRelease(c.widget, c.button, {}, at + QPoint(-150, 140));
        EXPECT_EQ(ControlForm->pos(), c.moves ? before + QPoint(-150, 140) : before);
        ControlForm->move(300, 200);
    }
    EXPECT_TRUE(Desktop.Errors.isEmpty()) << Desktop.Errors.join('\n').toStdString();
}

TEST_F(RemoteControl, SpeedButton1GoesDownAndUpOnClicks) {
    showAt({462, 254});
    for (bool down : {true, false}) {
        QTest::mouseClick(ControlForm->SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(ControlForm->SpeedButton1->isChecked(), down);
    }
}

TEST_F(RemoteControl, SbCloseOpensTheMenuBesideItWithItsItemsInOrder) {
    showAt({462, 254});
    QPoint menuAt;
    QStringList items;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        menuAt = menu->pos();
        for (QAction* a : menu->actions())
            items << (a->isSeparator() ? "-" : a->text());
        menu->close();
    });
    QTest::mouseClick(ControlForm->sbClose, Qt::LeftButton);
    EXPECT_EQ(menuAt, QPoint(542, 264));
    EXPECT_EQ(items, QStringList({"Minimize", "About", "Help", "-", "Exit"}));
    EXPECT_EQ(ControlForm->PopupMenu1->actions(),
              QList<QAction*>({ControlForm->Minimize1, ControlForm->miAbout, ControlForm->Help1,
                               ControlForm->N1, ControlForm->Exit1}));
}

TEST_F(RemoteControl, MenuItemsRunTheirHandlers) {
    showAt({462, 254});
    auto choose = [this](QAction* item) {
        QTimer::singleShot(0, [item] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu)
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        });
        ControlForm->sbCloseClick();
    };
    choose(ControlForm->Help1);
    ASSERT_EQ(Desktop.Urls.size(), 1);
    EXPECT_EQ(Desktop.Urls[0], QUrl::fromLocalFile(platform::HelpPage(platform::HELP_CONTENTS, 0)));

    bool aboutShown = false;
    QTimer watch; // the box opens once the menu has gone
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget())) {
            aboutShown = true;
            box->accept();
        }
    });
    watch.start();
    choose(ControlForm->miAbout);
    watch.stop();
    EXPECT_TRUE(aboutShown);

    choose(ControlForm->Exit1);
    EXPECT_FALSE(ControlForm->isVisible());
    EXPECT_TRUE(Desktop.Errors.isEmpty()) << Desktop.Errors.join('\n').toStdString();
}

TEST_F(RemoteControl, SkinsAtStartUpThatFailKeepTheBuiltInBodySilently) {
    const QImage builtIn(":/body.bmp");
    const QString cases[] = {
        "",
        Dir.filePath("missing.bmp"),
        writeText("notes.txt"),
        writeText("text.bmp"),
    };
    for (const QString& skin : cases) {
        SCOPED_TRACE(skin.toStdString());
        restartWith(storeWithSkin(skin));
        EXPECT_EQ(ControlForm->skin(), skin);
        EXPECT_EQ(ControlForm->imBody->picture(), builtIn);
        EXPECT_FALSE(ControlForm->imBody->autoSize());
        EXPECT_EQ(ControlForm->imBody->size(), QSize(100, 260));
    }
    EXPECT_TRUE(Desktop.Errors.isEmpty()) << Desktop.Errors.join('\n').toStdString();
    EXPECT_TRUE(Desktop.Messages.isEmpty());
}

TEST_F(RemoteControl, ASkinLoadedAtStartUpSizesTheBodyAndLaterSkinsToo) {
    restartWith(storeWithSkin(Fixtures + "skin-120x300.bmp"));
    EXPECT_TRUE(ControlForm->imBody->autoSize());
    EXPECT_EQ(ControlForm->imBody->size(), QSize(120, 300));
    EXPECT_EQ(ControlForm->size(), QSize(100, 260)); // only the part in the capsule is seen
    ControlForm->LoadSkin(Fixtures + "skin.ico");
    EXPECT_EQ(ControlForm->imBody->size(), QSize(32, 32));
}

TEST_F(RemoteControl, AfterAFailedStartUpLaterSkinsAreStretchedToTheBody) {
    ControlForm->LoadSkin(Fixtures + "skin-120x300.bmp");
    EXPECT_EQ(ControlForm->imBody->picture().size(), QSize(120, 300));
    EXPECT_EQ(ControlForm->imBody->size(), QSize(100, 260));
    // Drawn stretched: the red top half and the blue bottom half meet at the middle.
    const QImage shown = ControlForm->imBody->grab().toImage();
    EXPECT_EQ(shown.pixelColor(50, 125), QColor(200, 40, 40));
    EXPECT_EQ(shown.pixelColor(50, 135), QColor(40, 40, 200));
}

TEST_F(RemoteControl, LoadSkinRaisesAndKeepsThePictureOnEveryFailure) {
    ControlForm->LoadSkin(Fixtures + "skin.wmf");
    const QImage before = ControlForm->imBody->picture();
    // clang-format off
    struct Case {
        QString file;
        QString message;
    } cases[] = {
        {"", "Unknown picture file extension (.)"},
        {writeText("notes.txt"), "Unknown picture file extension (.txt)"},
        {writeText("text.bmp"), "Bitmap image is not valid"},
        {Dir.filePath("missing.jpg"), QString("Cannot open file \"%1\". No such file or directory").arg(Dir.filePath("missing.jpg"))},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        try {
            ControlForm->LoadSkin(c.file);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message, c.message);
        }
        EXPECT_EQ(ControlForm->imBody->picture(), before);
    }
}

TEST_F(RemoteControl, AboutBoxShowsTheProductAndOpensTheMakersAddresses) {
    showAt({462, 254});
    withAboutBox([&](TAboutBox& box) {
        EXPECT_EQ(box.parentWidget(), ControlForm);
        EXPECT_EQ(box.ProductName->text(), "Orvilo!");
        EXPECT_TRUE(box.Version->text().contains(ORV_VERSION));
        EXPECT_FALSE(box.ProgramIcon->pixmap().isNull());
        // clang-format off
        struct Case {
            QPushButton* button;
            bool opens;
            QUrl url;
            QString message;
        } cases[] = {
            {box.WebButton, true, QUrl(ORV_WEBSITE), ""},
            {box.WebButton, false, QUrl(ORV_WEBSITE), "Can't execute default browser"},
            {box.MailButton, true, QUrl("mailto:" ORV_EMAIL), ""},
            {box.MailButton, false, QUrl("mailto:" ORV_EMAIL), "Can't execute default emailer"},
            {box.HelpButton, true, QUrl::fromLocalFile(platform::HelpPage(platform::HELP_CONTENTS, 0)), ""},
        };
        // clang-format on
        for (const Case& c : cases) {
            SCOPED_TRACE(c.button->text().toStdString());
            Desktop.Urls.clear();
            Desktop.Messages.clear();
            Desktop.OpenSucceeds = c.opens;
            QTest::mouseClick(c.button, Qt::LeftButton);
            EXPECT_EQ(Desktop.Urls, QList<QUrl>({c.url}));
            EXPECT_EQ(Desktop.Messages,
                      c.message.isEmpty() ? QStringList() : QStringList(c.message));
        }
    });
}

TEST_F(RemoteControl, AboutBoxOkEndsItsModalRun) {
    showAt({462, 254});
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget()))
            QTest::mouseClick(box->OKButton, Qt::LeftButton);
    });
    QTimer::singleShot(5000, [] { // should the box not be found, end the test all the same
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    ControlForm->miAboutClick();
    EXPECT_EQ(ControlForm->findChildren<TAboutBox*>().size(), 0); // released
}

// The frame is hidden while the box is open and gets its visibility back when it closes.
TEST_F(RemoteControl, AboutBoxRestoresTheFramesVisibility) {
    showAt({462, 254});
    for (bool frameVisible : {true, false}) {
        SCOPED_TRACE(testing::Message() << "visible " << frameVisible);
        MainForm->setVisible(frameVisible);
        bool hiddenWhileOpen = false;
        withAboutBox([&](TAboutBox&) { hiddenWhileOpen = !MainForm->isVisible(); });
        EXPECT_TRUE(hiddenWhileOpen);
        EXPECT_EQ(MainForm->isVisible(), frameVisible);
        EXPECT_EQ(ControlForm->findChildren<TAboutBox*>().size(), 0);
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
                const platform::ScopedHide hidden(window);
                hiddenMeanwhile = !window.isVisible();
                if (fails) throw Exception("The box broke");
            } catch (const Exception&) {
            }
            EXPECT_TRUE(hiddenMeanwhile);
            EXPECT_EQ(window.isVisible(), visible);
        }
}

TEST(Help, CommandsOpenTheirPagesInTheBrowser) {
    using namespace platform;
    RecordingDesktop desktop;
    HelpBook help(desktop);
    struct Case {
        int command, data;
        const char* page;
    } cases[] = {{HELP_CONTENTS, 0, "index.html"},
                 {HELP_CONTEXT, 110, "preferences.html"},
                 {HELP_CONTEXT, 4711, "index.html"},
                 {HELP_CONTEXT, 0, "index.html"}};
    for (const Case& c : cases) {
        desktop.Urls.clear();
        help.HelpCommand(c.command, c.data);
        ASSERT_EQ(desktop.Urls.size(), 1);
        EXPECT_TRUE(desktop.Urls[0].isLocalFile());
        EXPECT_EQ(desktop.Urls[0].toLocalFile(), HelpPage(c.command, c.data));
        EXPECT_EQ(QFileInfo(desktop.Urls[0].toLocalFile()).fileName(), c.page) << c.data;
    }
}
