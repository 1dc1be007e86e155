/*
 * Drives the preferences dialog and the picture browser through their widgets, then compares what
 * the remote control, the capture frame and the settings store hold afterwards. The fixture puts a
 * recording file browser in place before the program starts, writes a red and a blue skin and
 * loads the red one, so that one pixel tells which skin is in use. A modal dialog blocks the call
 * that opens it, so tests hand their actions to runPreferences, which runs them from a timer
 * inside the dialog's own event loop. The PictureDialog tests at the end do without the fixture
 * and open the real browser on a temporary folder.
 */
#include "desktop/FileDialogs.h"
#include "frame/CaptureFrame.h"
#include "remote/PreferencesDialog.h"
#include "remote/RemoteControl.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

namespace orv {

namespace {

// Records each browse and answers with a prepared choice instead of a modal dialog.
class RecordingFileDialogs : public FileDialogs {
public:
    // Adds one entry to both lists on each call, so the same index in each belongs to the same
    // browse. The answer is the prepared choice whatever folder and filter are asked for.
    QString openPicture(QWidget*, const QString& folder, const QString& filter) override {
        folders << folder;
        filters << filter;
        return choice;
    }
    QStringList folders;
    QStringList filters;
    QString choice; // "" stands for the user cancelling
};

// The five ways out of the dialog that finish() can act out; applies() tells the two that accept
// from the three that dismiss it.
enum class End { Ok, Enter, Cancel, Escape, CloseBox };

bool applies(End end) {
    return end == End::Ok || end == End::Enter;
}

// How the user leaves the dialog; the keys go to a check box, as if it had the focus.
void finish(PreferencesDialog& dialog, End end) {
    switch (end) {
    case End::Ok:
        dialog.okButton->click();
        break;
    case End::Enter:
        // The key goes to a check box and not to the button, so it accepts only if it passes on to
        // the dialog, whose default button is OK.
        QTest::keyClick(dialog.hintsBox, Qt::Key_Return);
        break;
    case End::Cancel:
        dialog.cancelButton->click();
        break;
    case End::Escape:
        QTest::keyClick(dialog.hintsBox, Qt::Key_Escape);
        break;
    case End::CloseBox:
        // close() sends the same close event as the window's close box, and QDialog answers that
        // event by rejecting.
        dialog.close();
        break;
    }
}

// QImage takes the file format from the extension, so one helper writes BMP and JPEG alike. The
// default size matters to skinColour(), which reads the middle of a 100 x 260 picture. A save that
// fails is recorded as a test failure, but the path is still returned.
QString writePicture(const QString& path, QColor colour, QSize size = {100, 260}) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    EXPECT_TRUE(picture.save(path)) << path.toStdString();
    return path;
}

// The file is closed, and with that flushed, when f goes out of scope on return, so the text is on
// disk before anything tries to load it as a skin.
QString writeNotes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("no picture here");
    return f.fileName();
}

// JPEG is lossy, so its colours come back only roughly. Each channel may be off by up to 15: a
// green of 160 accepts 145 to 175.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 16 && std::abs(a.green() - b.green()) < 16 &&
           std::abs(a.blue() - b.blue()) < 16;
}

// The settings a case compares as one value. The tables fill it by position, so the order rulers,
// update, hide, hints has to stay the same here, in model() and in the tables.
struct Model {
    bool showRulers, updateRulers, hideRemote, showHint;
    bool operator==(const Model&) const = default;
};

// googletest finds this operator through the namespace of Model and uses it in failure messages;
// without it a mismatch would print as raw bytes.
std::ostream& operator<<(std::ostream& os, const Model& m) {
    return os << "{rulers " << m.showRulers << ", update " << m.updateRulers << ", hide "
              << m.hideRemote << ", hints " << m.showHint << "}";
}

// The program with its remote control and frame on show and the red skin loaded. Each test gets a
// new instance, and so a new skin folder and empty browse records.
class Preferences : public OrvTest {
protected:
    // googletest constructs the fixture before it calls SetUp(), so the recording browser is
    // already in place when OrvTest::SetUp() runs.
    Preferences() { services.fileDialogs = &m_dialogs; }
    void SetUp() override {
        OrvTest::SetUp();
        m_redSkin = writePicture(m_dir.filePath("red.bmp"), Qt::red);
        m_blueSkin = writePicture(m_dir.filePath("blue.bmp"), Qt::blue);
        remote->show(); // shows the frame too
        ASSERT_TRUE(frame->isVisible());
        useSkin(m_redSkin);
    }

    // Both calls get the same path, so that the picture on the body and the path reported by
    // skin() agree before a test begins. The tests check the two separately, since a failed load
    // must leave both alone.
    void useSkin(const QString& path) {
        remote->loadSkin(path);
        remote->setSkin(path);
    }

    // Opens the preferences as the Preferences button does; `use` acts on the open dialog
    // and ends it.
    void runPreferences(const std::function<void(PreferencesDialog&)>& use) {
        // Stays false when the timer meets no visible preferences dialog, which turns a missing
        // dialog into a failure at the end instead of a test that passes without having run `use`.
        bool found = false;
        // Has to be queued before the dialog is requested, because that call returns only once the
        // dialog has ended. The zero timer then fires in the dialog's event loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<PreferencesDialog*>(QApplication::activeModalWidget());
            found = dialog && dialog->isVisible();
            if (found) use(*dialog);
            // Asked anew, since `use` has normally ended the dialog by now. If it has not, for
            // example after a failed ASSERT, closing the window here lets the blocked request
            // return instead of hanging the run.
            if (QWidget* left = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "a modal window was left open";
                left->close();
            }
        });
        remote->requestPreferences();
        EXPECT_TRUE(found) << "no preferences dialog was shown";
    }

    // The centre of a skin in writePicture's default size, 100 x 260. The skins are of one colour,
    // so a single pixel is enough.
    QColor skinColour() { return remote->body->picture().pixelColor(50, 130); }

    Model model() {
        return {remote->showRulers(), remote->updateRulers(), remote->hideRemote(),
                remote->showHint()};
    }

    // The settings as the program starts with them: the frame drags as they say.
    void setModel(const Model& m, bool dragFullWindows) {
        remote->setShowRulers(m.showRulers);
        remote->setUpdateRulers(m.updateRulers);
        remote->setHideRemote(m.hideRemote);
        remote->setShowHint(m.showHint);
        // Not part of Model, because the dialog does not edit it. While it is on, the update box
        // is expected to be disabled and the stored update setting to survive OK.
        remote->setDragFullWindows(dragFullWindows);
    }

    // services holds the address of this member, so it has to outlive every dialog that may
    // browse.
    RecordingFileDialogs m_dialogs;
    // Another name for the recorder inside services; the errors and the opened addresses that the
    // tests read are collected there.
    RecordingDesktop& m_desktop = services.desktop;
    QTemporaryDir m_dir;
    QString m_redSkin, m_blueSkin;
};

} // namespace

// Checks the dialog in three steps: a table of controls, the Tab chain, and the focus and position
// once shown. The table runs before show(), and the skin box is expected to be empty at that point
// although the fixture has already loaded a skin.
TEST_F(Preferences, LayoutCaptionsAndStatesAsDesigned) {
    PreferencesDialog dialog(remote, *services.session, m_dialogs, services.help);
    EXPECT_EQ(dialog.parent(), remote);
    EXPECT_EQ(dialog.windowTitle(), "ORV! Preferences");
    // Equal minimum and maximum sizes fix the window, so the absolute positions in the table hold
    // however the dialog is used.
    EXPECT_EQ(dialog.minimumSize(), QSize(373, 241));
    EXPECT_EQ(dialog.maximumSize(), QSize(373, 241));
    EXPECT_EQ(dialog.font().pointSize(), 8);
    EXPECT_FALSE(dialog.windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(dialog.okButton->isDefault());

    // Geometry is relative to the named parent, so the controls inside the group count from the
    // group's corner. The state is the text the loop builds: "ticked", "disabled", both joined by
    // a comma, or nothing.
    struct Control {
        QWidget* widget;
        const char* name;
        QWidget* parent;
        QRect geometry;
        const char* caption;
        const char* state;
    };
    QGroupBox* group = dialog.optionsBox;
    // clang-format off
    const Control controls[] = {
        {group, "optionsBox", &dialog, {8, 8, 357, 185}, " Options ", ""},
        {dialog.showRulersBox, "showRulersBox", group, {12, 28, 85, 17}, "Show rulers", "ticked"},
        {dialog.updateRulersBox, "updateRulersBox", group, {40, 56, 161, 17}, "Update rulers while dragging", "ticked, disabled"},
        {dialog.hideRemoteBox, "hideRemoteBox", group, {12, 84, 193, 17}, "Hide Remote Control while capture", "ticked"},
        {dialog.hintsBox, "hintsBox", group, {12, 112, 133, 17}, "Show hints", "ticked"},
        {dialog.skinLabel, "skinLabel", group, {12, 144, 24, 13}, "Skin:", ""},
        {dialog.skinEdit, "skinEdit", group, {44, 140, 277, 21}, "", ""},
        {dialog.browseSkinButton, "browseSkinButton", group, {324, 140, 21, 21}, "...", ""},
        {dialog.okButton, "okButton", &dialog, {122, 206, 75, 25}, "OK", ""},
        {dialog.cancelButton, "cancelButton", &dialog, {206, 206, 75, 25}, "Cancel", ""},
        {dialog.helpButton, "helpButton", &dialog, {290, 206, 75, 25}, "Help", ""},
    };
    // clang-format on
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.widget);
        QWidget* w = c.widget;
        EXPECT_EQ(w->objectName(), c.name);
        EXPECT_EQ(w->parentWidget(), c.parent);
        // A group box keeps its caption in "title", while the labels, buttons, check boxes and the
        // line edit have "text". For the skin box this therefore compares its content.
        const char* captionProperty = w == group ? "title" : "text";
        EXPECT_EQ(w->property(captionProperty).toString(), c.caption);
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QLabel*>(w)) {
            // Captions in a wider font than designed grow to the right, never clipped.
            EXPECT_EQ(w->pos(), c.geometry.topLeft());
            EXPECT_EQ(w->height(), c.geometry.height());
            EXPECT_GE(w->width(), c.geometry.width());
            EXPECT_GE(w->width(), w->sizeHint().width());
        } else {
            EXPECT_EQ(w->geometry(), c.geometry);
        }
        if (c.parent == group) {
            // right() is the last column inside the widget, x + width - 1, so it must be less than
            // the group's width. The browse button ends at 324 + 21 - 1 = 344 in a group 357 wide.
            EXPECT_LT(w->geometry().right(), group->width());
        }
        QStringList state;
        // Labels and line edits have no such property; the invalid variant they return reads as
        // false, so one test serves every kind of widget.
        if (w->property("checked").toBool()) state << "ticked";
        if (!w->isEnabled()) state << "disabled";
        EXPECT_EQ(state.join(", "), c.state);
    }
    // The label may grow with the font, but only into the gap before the edit box: from x = 12 it
    // can be 32 pixels wide, ending at column 43, before it reaches the box at 44.
    EXPECT_LT(dialog.skinLabel->geometry().right(), dialog.skinEdit->x());

    QStringList chain;
    QWidget* w = dialog.okButton;
    // The focus chain is a ring that also holds widgets Tab does not stop at, so these are skipped
    // by their focus policy. The policy ignores the enabled state, which is why the disabled
    // update box is still listed. The limit of 20 names ends the walk if the ring does not lead
    // back to OK.
    do {
        if (w->focusPolicy() & Qt::TabFocus) chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != dialog.okButton && chain.size() < 20);
    EXPECT_EQ(chain,
              QStringList({"okButton", "cancelButton", "helpButton", "hintsBox", "hideRemoteBox",
                           "skinEdit", "browseSkinButton", "showRulersBox", "updateRulersBox"}));

    remote->move(0, 0); // centred on the screen, not on its owner
    dialog.show();
    EXPECT_EQ(dialog.focusWidget(), dialog.okButton);
    // The offscreen platform's pretend frame shifts the window by a pixel.
    const QPoint offCentre =
        dialog.geometry().center() - QGuiApplication::primaryScreen()->geometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 2) << offCentre.x() << "," << offCentre.y();
}

// The dialog shows the model, and only OK (or Enter) applies what the user changed.
TEST_F(Preferences, FillsFromTheModelAndAppliesOnlyOnOk) {
    const Model allOn{true, true, true, true}, allOff{false, false, false, false};
    struct Case {
        const char* name;
        bool dragFullWindows;
        Model before;
        bool frameVisible;
        bool changeEverything; // click every box and type another skin
        End end;
        bool updateBoxEnabled; // the update box shows ticked when disabled
        Model after;
    };
    // clang-format off
    const Case cases[] = {
        {"full-window drag keeps the update setting", true, {true, false, true, true}, true, false, End::Ok, false, {true, false, true, true}},
        {"full-window drag, the rest changes", true, {true, false, true, true}, true, true, End::Enter, false, {false, false, false, false}},
        {"clearing every box", false, allOn, true, true, End::Ok, true, allOff},
        {"ticking every box", false, allOff, true, true, End::Ok, true, allOn},
        {"Cancel changes nothing", false, allOn, true, true, End::Cancel, true, allOn},
        {"Esc changes nothing", false, allOff, true, true, End::Escape, true, allOff},
        {"the close box changes nothing", false, allOn, true, true, End::CloseBox, true, allOn},
        {"a hidden frame stays hidden after OK", false, allOn, false, true, End::Ok, true, allOff},
        {"a hidden frame stays hidden after Cancel", false, allOn, false, true, End::Cancel, true, allOn},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have changed the model, the skin and the frame, so all three are set
        // again before the dialog opens.
        setModel(c.before, c.dragFullWindows);
        useSkin(m_redSkin);
        frame->setVisible(c.frameVisible);

        runPreferences([&](PreferencesDialog& dialog) {
            // The frame has to be hidden while the dialog is up, whatever it was before; the check
            // after the dialog has ended expects its former visibility back.
            EXPECT_FALSE(frame->isVisible());
            EXPECT_EQ(dialog.parent(), remote);
            EXPECT_EQ(dialog.showRulersBox->isChecked(), c.before.showRulers);
            EXPECT_EQ(dialog.updateRulersBox->isEnabled(), c.updateBoxEnabled);
            // A disabled update box shows a tick whatever the setting says. In the first case the
            // setting is false, the box is ticked, and the setting must still be false after OK.
            EXPECT_EQ(dialog.updateRulersBox->isChecked(),
                      c.updateBoxEnabled ? c.before.updateRulers : true);
            EXPECT_EQ(dialog.hideRemoteBox->isChecked(), c.before.hideRemote);
            EXPECT_EQ(dialog.hintsBox->isChecked(), c.before.showHint);
            EXPECT_EQ(dialog.skinEdit->text(), m_redSkin);
            if (c.changeEverything) {
                // click() does nothing on a disabled button. With full-window drag the update box
                // thus keeps its tick, and the expected false in that case is the old setting
                // kept, not one switched off.
                for (QCheckBox* box : {dialog.showRulersBox, dialog.updateRulersBox,
                                       dialog.hideRemoteBox, dialog.hintsBox})
                    box->click();
                dialog.skinEdit->setText(m_blueSkin);
            }
            finish(dialog, c.end);
        });

        EXPECT_EQ(model(), c.after);
        // Looks at the frame and not only at the model: the settings must have reached it. An
        // update setting of true means live dragging, false leaves dragging to the system.
        EXPECT_EQ(frame->dragMode(), c.after.updateRulers ? CaptureFrame::DragMode::Live
                                                          : CaptureFrame::DragMode::System);
        EXPECT_EQ(frame->showRulers(), c.after.showRulers);
        // Two conditions, because a typed path counts only if the dialog was accepted, and an
        // accepted dialog with an untouched box must load the red skin again.
        const bool newSkin = c.changeEverything && applies(c.end);
        EXPECT_EQ(remote->skin(), newSkin ? m_blueSkin : m_redSkin);
        EXPECT_EQ(skinColour(), newSkin ? QColor(Qt::blue) : QColor(Qt::red));
        EXPECT_EQ(frame->isVisible(), c.frameVisible);
        // The dialog is a child of the remote control, so one that was not deleted after use would
        // stay in this list and pile up with each opening.
        EXPECT_TRUE(remote->findChildren<PreferencesDialog*>().isEmpty()) << "not released";
    }
    EXPECT_TRUE(m_desktop.errors.isEmpty()) << m_desktop.errors.join('\n').toStdString();
}

// The skin is read on every OK; one that cannot be read leaves skin and path as they were.
TEST_F(Preferences, OkLoadsTheSkinAndKeepsTheOldOneWhenItCannotBeRead) {
    // The text is a function so that a case can prepare its file at the moment it is needed, and
    // not when the table is built.
    struct Case {
        const char* name;
        std::function<QString()> text; // what the skin box holds at OK
        QString skinAfter;
        QColor colourAfter;
    };
    // clang-format off
    const Case cases[] = {
        {"an emptied box", [] { return QString(); }, m_redSkin, Qt::red},
        {"a missing file", [&] { return m_dir.filePath("missing.bmp"); }, m_redSkin, Qt::red},
        {"not a picture", [&] { return writeNotes(m_dir.filePath("notes.txt")); }, m_redSkin, Qt::red},
        {"the same path, changed on disk", [&] { return writePicture(m_redSkin, Qt::yellow); }, m_redSkin, Qt::yellow},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case overwrites red.bmp, so each turn writes the red picture again before
        // loading it.
        useSkin(writePicture(m_redSkin, Qt::red));
        runPreferences([&](PreferencesDialog& dialog) {
            // Runs with the dialog already open. In the last case it repaints red.bmp yellow and
            // returns the same path, so yellow can appear only if OK reads the file again even
            // though the path has not changed.
            dialog.skinEdit->setText(c.text());
            dialog.okButton->click();
        });
        EXPECT_EQ(remote->skin(), c.skinAfter);
        EXPECT_EQ(skinColour(), c.colourAfter);
    }
    // A skin that cannot be read is passed over in silence: none of the cases may report an error.
    EXPECT_TRUE(m_desktop.errors.isEmpty()) << m_desktop.errors.join('\n').toStdString();
}

// The browser's filter names only bitmaps, so the JPEG is typed into the box. Reading the store
// both before and after stop() shows that the path is written by ending the program and not by OK.
TEST_F(Preferences, AJpegSkinIsAcceptedAndStoredAtExit) {
    const QString jpeg = writePicture(m_dir.filePath("green.jpg"), QColor(0, 160, 0));
    runPreferences([&](PreferencesDialog& dialog) {
        dialog.skinEdit->setText(jpeg);
        dialog.okButton->click();
    });
    EXPECT_EQ(remote->skin(), jpeg);
    EXPECT_TRUE(near(skinColour(), QColor(0, 160, 0))) << skinColour().name().toStdString();
    EXPECT_FALSE(home.readStore().contains("green.jpg")); // stored only at the end
    stop();
    // The expected entry holds the path as plain UTF-8 between the quotes, with nothing escaped.
    EXPECT_TRUE(home.readStore().contains("\"Skin\"=\"" + jpeg.toUtf8() + "\""))
        << home.readStore().toStdString();
}

// Browsing only fills the box; the skin changes on OK and never on Cancel.
TEST_F(Preferences, BrowseStartsInTheSkinsFolderAndOnlyFillsTheBox) {
    const QString programFolder = QCoreApplication::applicationDirPath();
    struct Case {
        const char* name;
        QString text;
        QString folder;
        QString choice;
        QString boxAfter;
    };
    // A text with a folder in it starts the browser there, and the expected folder keeps its
    // trailing slash. A text without one, empty or a bare name, falls back to the program's
    // folder.
    const Case cases[] = {
        {"a path", m_redSkin, m_dir.path() + "/", m_blueSkin, m_blueSkin},
        {"an empty box", "", programFolder, m_blueSkin, m_blueSkin},
        {"a bare name", "red.bmp", programFolder, m_blueSkin, m_blueSkin},
        {"the browser cancelled", m_redSkin, m_dir.path() + "/", "", m_redSkin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dialogs.choice = c.choice;
        runPreferences([&](PreferencesDialog& dialog) {
            dialog.skinEdit->setText(c.text);
            dialog.browseSkinButton->click();
            // value(0) gives an empty string when nothing was recorded, so a browse that never
            // happened fails the comparison instead of reading past the list.
            EXPECT_EQ(m_dialogs.folders.value(0), c.folder);
            EXPECT_EQ(m_dialogs.filters.value(0), "Bitmaps (*.bmp *.BMP)");
            EXPECT_EQ(dialog.skinEdit->text(), c.boxAfter);
            EXPECT_EQ(skinColour(), QColor(Qt::red)); // nothing loaded yet
            dialog.cancelButton->click();
        });
        EXPECT_EQ(remote->skin(), m_redSkin);
        EXPECT_EQ(skinColour(), QColor(Qt::red));
        // Cleared so that index 0 is the browse of the next case again.
        m_dialogs.folders.clear();
        m_dialogs.filters.clear();
    }
}

TEST_F(Preferences, HelpOpensThePreferencesTopicWithTheDialogStillOpen) {
    runPreferences([&](PreferencesDialog& dialog) {
        dialog.helpButton->click();
        // last() needs a list that is not empty. A failed ASSERT leaves only this lambda, with the
        // dialog still open, and runPreferences then closes it.
        ASSERT_FALSE(m_desktop.urls.isEmpty());
        EXPECT_TRUE(m_desktop.urls.last().toLocalFile().endsWith("/preferences.html"))
            << m_desktop.urls.last().toString().toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
        EXPECT_TRUE(dialog.isVisible());
        dialog.cancelButton->click();
    });
}

TEST_F(Preferences, HintsOffAfterOkShowNoHintOnTheButtons) {
    // Sends the button the event that a resting mouse would cause, without waiting for the delay,
    // and returns the hint on show or an empty string. The event names the same point twice, in
    // the button's coordinates and in the screen's.
    auto restOnCapture = [this] {
        QToolTip::hideText();
        QHelpEvent rest(QEvent::ToolTip, QPoint(5, 5),
                        remote->captureButton->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(remote->captureButton, &rest);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // Shows first that the hint does appear while the setting is on; otherwise the empty answer at
    // the end would prove nothing.
    ASSERT_EQ(restOnCapture(), "Capture (Print)");
    runPreferences([&](PreferencesDialog& dialog) {
        dialog.hintsBox->click();
        dialog.okButton->click();
    });
    EXPECT_FALSE(remote->showHint());
    EXPECT_EQ(restOnCapture(), "");
}

// The real browser: bitmaps of either letter case and folders are listed; the preview
// shows the selected picture, shrunk to fit where it is larger.
TEST(PictureDialog, ListsBitmapsOfEitherCaseAndPreviewsTheSelection) {
    QTemporaryDir dir;
    writePicture(dir.filePath("small.bmp"), Qt::red, {40, 30});
    writePicture(dir.filePath("WIDE.BMP"), Qt::blue, {400, 200});
    writePicture(dir.filePath("Mixed.Bmp"), Qt::green, {10, 10});
    writePicture(dir.filePath("photo.jpg"), Qt::green, {10, 10});
    QDir(dir.path()).mkdir("folder");

    std::unique_ptr<QFileDialog> dialog(
        createPictureDialog(nullptr, dir.path(), "Bitmaps (*.bmp *.BMP)"));
    dialog->show();
    // Qt's own file dialog gives its list this name. A dialog drawn by the platform would have no
    // such child, so this also fails if the browser turns native.
    auto* list = dialog->findChild<QListView*>("listView");
    ASSERT_TRUE(list);
    auto* files = qobject_cast<QFileSystemModel*>(list->model());
    ASSERT_TRUE(files);
    const QModelIndex root = files->index(dir.path());
    auto listed = [&] {
        QStringList names;
        for (int row = 0; row < files->rowCount(root); ++row)
            names << files->index(row, 0, root).data().toString();
        names.sort();
        return names;
    };
    // sort() compares by character code, so capitals come before small letters. Mixed.Bmp matches
    // neither pattern of the filter letter for letter, so its presence shows that case is ignored;
    // photo.jpg must be missing.
    const QStringList expected = {"Mixed.Bmp", "WIDE.BMP", "folder", "small.bmp"};
    // QFileSystemModel reads folders in a thread of its own, so the rows arrive some time after
    // show() and have to be waited for.
    EXPECT_TRUE(waitFor([&] { return listed() == expected; })) << listed().join(' ').toStdString();

    auto* picture = dialog->findChild<QLabel*>("previewPicture");
    auto* caption = dialog->findChild<QLabel*>("previewCaption");
    ASSERT_TRUE(picture && caption);
    EXPECT_TRUE(picture->isVisible());
    // The caption gives the true size, while the picture is only ever shrunk: 400 x 200 becomes
    // 160 x 80, a factor of 0.4, and 40 x 30 stays as it is. The folder comes last, so the preview
    // of the picture before it has to be cleared.
    struct Case {
        const char* file;
        QString caption;
        QSize shown;
    } cases[] = {
        {"small.bmp", "40 x 30", {40, 30}},
        {"WIDE.BMP", "400 x 200", {160, 80}},
        {"folder", "(None)", {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Moves the current item as a click or an arrow key would. The preview is read straight
        // afterwards, so it has to follow within this call.
        list->setCurrentIndex(files->index(dir.filePath(c.file)));
        EXPECT_EQ(caption->text(), c.caption);
        EXPECT_EQ(picture->pixmap().size(), c.shown);
    }
}

// Both turns queue their action before the blocking call, as runPreferences does. A dismissed
// browser has to return an empty string, which callers take as no choice.
TEST(PictureDialog, OpenPictureReturnsTheChosenPathOrNothing) {
    QTemporaryDir dir;
    const QString file = writePicture(dir.filePath("skin.bmp"), Qt::red);
    for (bool choose : {true, false}) {
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            // Compared as QDir and not as text, so a different spelling of the same folder, such
            // as a trailing slash, does not matter.
            EXPECT_EQ(QDir(dialog->directory()), QDir(dir.path()));
            if (choose) {
                dialog->selectFile(file);
                // QFileDialog declares accept() protected, so it is called by name through the
                // meta-object.
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                dialog->reject();
            }
        });
        const QString chosen =
            FileDialogs().openPicture(nullptr, dir.path(), "Bitmaps (*.bmp *.BMP)");
        EXPECT_EQ(chosen, choose ? file : QString());
    }
}

} // namespace orv
