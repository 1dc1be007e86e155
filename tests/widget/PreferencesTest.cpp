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

namespace {

// Records each browse and answers with a prepared choice instead of a modal dialog.
class RecordingFileDialogs : public platform::FileDialogs {
public:
    QString openPicture(QWidget*, const QString& folder, const QString& filter) override {
        Folders << folder;
        Filters << filter;
        return Choice;
    }
    QStringList Folders;
    QStringList Filters;
    QString Choice; // "" stands for the user cancelling
};

enum class End { Ok, Enter, Cancel, Escape, CloseBox };

bool applies(End end) {
    return end == End::Ok || end == End::Enter;
}

// How the user leaves the dialog; the keys go to a check box, as if it had the focus.
void finish(TOptionsForm& dialog, End end) {
    switch (end) {
    case End::Ok:
        dialog.Button1->click();
        break;
    case End::Enter:
        QTest::keyClick(dialog.cbHints, Qt::Key_Return);
        break;
    case End::Cancel:
        dialog.Button2->click();
        break;
    case End::Escape:
        QTest::keyClick(dialog.cbHints, Qt::Key_Escape);
        break;
    case End::CloseBox:
        dialog.close();
        break;
    }
}

QString writePicture(const QString& path, QColor colour, QSize size = {100, 260}) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    EXPECT_TRUE(picture.save(path)) << path.toStdString();
    return path;
}

QString writeNotes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("no picture here");
    return f.fileName();
}

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 16 && std::abs(a.green() - b.green()) < 16 &&
           std::abs(a.blue() - b.blue()) < 16;
}

struct Model {
    bool ShowRulers, UpdateRulers, HideRemote, ShowHint;
    bool operator==(const Model&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Model& m) {
    return os << "{rulers " << m.ShowRulers << ", update " << m.UpdateRulers << ", hide "
              << m.HideRemote << ", hints " << m.ShowHint << "}";
}

class Preferences : public OrvTest {
protected:
    Preferences() { Services.FileDialogs = &Dialogs; }
    void SetUp() override {
        OrvTest::SetUp();
        RedSkin = writePicture(Dir.filePath("red.bmp"), Qt::red);
        BlueSkin = writePicture(Dir.filePath("blue.bmp"), Qt::blue);
        ControlForm->show(); // shows the frame too
        ASSERT_TRUE(MainForm->isVisible());
        useSkin(RedSkin);
    }

    void useSkin(const QString& path) {
        ControlForm->LoadSkin(path);
        ControlForm->setSkin(path);
    }

    // Opens the preferences as the Preferences button does; `use` acts on the open dialog
    // and ends it.
    void runPreferences(const std::function<void(TOptionsForm&)>& use) {
        bool found = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TOptionsForm*>(QApplication::activeModalWidget());
            found = dialog && dialog->isVisible();
            if (found) use(*dialog);
            if (QWidget* left = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "a modal window was left open";
                left->close();
            }
        });
        ControlForm->sbPreferencesClick();
        EXPECT_TRUE(found) << "no preferences dialog was shown";
    }

    QColor skinColour() { return ControlForm->imBody->picture().pixelColor(50, 130); }

    Model model() {
        return {ControlForm->showRulers(), ControlForm->updateRulers(), ControlForm->hideRemote(),
                ControlForm->ShowHint()};
    }

    // The settings as the program starts with them: the frame drags as they say.
    void setModel(const Model& m, bool dragFullWindows) {
        ControlForm->setShowRulers(m.ShowRulers);
        ControlForm->setUpdateRulers(m.UpdateRulers);
        ControlForm->setHideRemote(m.HideRemote);
        ControlForm->SetShowHint(m.ShowHint);
        ControlForm->setDragFullWindows(dragFullWindows);
    }

    RecordingFileDialogs Dialogs;
    RecordingDesktop& Desktop = Services.Desktop;
    QTemporaryDir Dir;
    QString RedSkin, BlueSkin;
};

} // namespace

TEST_F(Preferences, LayoutCaptionsAndStatesAsDesigned) {
    TOptionsForm dialog(ControlForm, Dialogs, Services.Help);
    EXPECT_EQ(dialog.parent(), ControlForm);
    EXPECT_EQ(dialog.windowTitle(), "ORV! Preferences");
    EXPECT_EQ(dialog.minimumSize(), QSize(373, 241));
    EXPECT_EQ(dialog.maximumSize(), QSize(373, 241));
    EXPECT_EQ(dialog.font().pointSize(), 8);
    EXPECT_FALSE(dialog.windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(dialog.Button1->isDefault());

    struct Control {
        QWidget* widget;
        const char* name;
        QWidget* parent;
        QRect geometry;
        const char* caption;
        const char* state;
    };
    QGroupBox* group = dialog.GroupBox2;
    // clang-format off
    const Control controls[] = {
        {group, "GroupBox2", &dialog, {8, 8, 357, 185}, " Options ", ""},
        {dialog.cbShowRulers, "cbShowRulers", group, {12, 28, 85, 17}, "Show rulers", "ticked"},
        {dialog.cbUpdateRulers, "cbUpdateRulers", group, {40, 56, 161, 17}, "Update rulers while dragging", "ticked, disabled"},
        {dialog.cbHide, "cbHide", group, {12, 84, 193, 17}, "Hide Remote Control while capture", "ticked"},
        {dialog.cbHints, "cbHints", group, {12, 112, 133, 17}, "Show hints", "ticked"},
        {dialog.Label1, "Label1", group, {12, 144, 24, 13}, "Skin:", ""},
        {dialog.edSkin, "edSkin", group, {44, 140, 277, 21}, "", ""},
        {dialog.Button4, "Button4", group, {324, 140, 21, 21}, "...", ""},
        {dialog.Button1, "Button1", &dialog, {122, 206, 75, 25}, "OK", ""},
        {dialog.Button2, "Button2", &dialog, {206, 206, 75, 25}, "Cancel", ""},
        {dialog.Button3, "Button3", &dialog, {290, 206, 75, 25}, "Help", ""},
    };
    // clang-format on
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.widget);
        QWidget* w = c.widget;
        EXPECT_EQ(w->objectName(), c.name);
        EXPECT_EQ(w->parentWidget(), c.parent);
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
            EXPECT_LT(w->geometry().right(), group->width());
        }
        QStringList state;
        if (w->property("checked").toBool()) state << "ticked";
        if (!w->isEnabled()) state << "disabled";
        EXPECT_EQ(state.join(", "), c.state);
    }
    EXPECT_LT(dialog.Label1->geometry().right(), dialog.edSkin->x());

    QStringList chain;
    QWidget* w = dialog.Button1;
    do {
        if (w->focusPolicy() & Qt::TabFocus) chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != dialog.Button1 && chain.size() < 20);
    EXPECT_EQ(chain, QStringList({"Button1", "Button2", "Button3", "cbHints", "cbHide", "edSkin",
                                  "Button4", "cbShowRulers", "cbUpdateRulers"}));

    ControlForm->move(0, 0); // centred on the screen, not on its owner
    dialog.show();
    EXPECT_EQ(dialog.focusWidget(), dialog.Button1);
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
        setModel(c.before, c.dragFullWindows);
        useSkin(RedSkin);
        MainForm->setVisible(c.frameVisible);

        runPreferences([&](TOptionsForm& dialog) {
            EXPECT_FALSE(MainForm->isVisible());
            EXPECT_EQ(dialog.parent(), ControlForm);
            EXPECT_EQ(dialog.cbShowRulers->isChecked(), c.before.ShowRulers);
            EXPECT_EQ(dialog.cbUpdateRulers->isEnabled(), c.updateBoxEnabled);
            EXPECT_EQ(dialog.cbUpdateRulers->isChecked(),
                      c.updateBoxEnabled ? c.before.UpdateRulers : true);
            EXPECT_EQ(dialog.cbHide->isChecked(), c.before.HideRemote);
            EXPECT_EQ(dialog.cbHints->isChecked(), c.before.ShowHint);
            EXPECT_EQ(dialog.edSkin->text(), RedSkin);
            if (c.changeEverything) {
                for (QCheckBox* box :
                     {dialog.cbShowRulers, dialog.cbUpdateRulers, dialog.cbHide, dialog.cbHints})
                    box->click();
                dialog.edSkin->setText(BlueSkin);
            }
            finish(dialog, c.end);
        });

        EXPECT_EQ(model(), c.after);
        EXPECT_EQ(MainForm->dragMode(),
                  c.after.UpdateRulers ? TMainForm::DragMode::Live : TMainForm::DragMode::System);
        EXPECT_EQ(MainForm->showRulers(), c.after.ShowRulers);
        const bool newSkin = c.changeEverything && applies(c.end);
        EXPECT_EQ(ControlForm->skin(), newSkin ? BlueSkin : RedSkin);
        EXPECT_EQ(skinColour(), newSkin ? QColor(Qt::blue) : QColor(Qt::red));
        EXPECT_EQ(MainForm->isVisible(), c.frameVisible);
        EXPECT_TRUE(ControlForm->findChildren<TOptionsForm*>().isEmpty()) << "not released";
    }
    EXPECT_TRUE(Desktop.Errors.isEmpty()) << Desktop.Errors.join('\n').toStdString();
}

// The skin is read on every OK; one that cannot be read leaves skin and path as they were.
TEST_F(Preferences, OkLoadsTheSkinAndKeepsTheOldOneWhenItCannotBeRead) {
    struct Case {
        const char* name;
        std::function<QString()> text; // what the skin box holds at OK
        QString skinAfter;
        QColor colourAfter;
    };
    // clang-format off
    const Case cases[] = {
        {"an emptied box", [] { return QString(); }, RedSkin, Qt::red},
        {"a missing file", [&] { return Dir.filePath("missing.bmp"); }, RedSkin, Qt::red},
        {"not a picture", [&] { return writeNotes(Dir.filePath("notes.txt")); }, RedSkin, Qt::red},
        {"the same path, changed on disk", [&] { return writePicture(RedSkin, Qt::yellow); }, RedSkin, Qt::yellow},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useSkin(writePicture(RedSkin, Qt::red));
        runPreferences([&](TOptionsForm& dialog) {
            dialog.edSkin->setText(c.text());
            dialog.Button1->click();
        });
        EXPECT_EQ(ControlForm->skin(), c.skinAfter);
        EXPECT_EQ(skinColour(), c.colourAfter);
    }
    EXPECT_TRUE(Desktop.Errors.isEmpty()) << Desktop.Errors.join('\n').toStdString();
}

TEST_F(Preferences, AJpegSkinIsAcceptedAndStoredAtExit) {
    const QString jpeg = writePicture(Dir.filePath("green.jpg"), QColor(0, 160, 0));
    runPreferences([&](TOptionsForm& dialog) {
        dialog.edSkin->setText(jpeg);
        dialog.Button1->click();
    });
    EXPECT_EQ(ControlForm->skin(), jpeg);
    EXPECT_TRUE(near(skinColour(), QColor(0, 160, 0))) << skinColour().name().toStdString();
    EXPECT_FALSE(Home.readStore().contains("green.jpg")); // stored only at the end
    stop();
    EXPECT_TRUE(Home.readStore().contains("\"Skin\"=\"" + jpeg.toUtf8() + "\""))
        << Home.readStore().toStdString();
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
    const Case cases[] = {
        {"a path", RedSkin, Dir.path() + "/", BlueSkin, BlueSkin},
        {"an empty box", "", programFolder, BlueSkin, BlueSkin},
        {"a bare name", "red.bmp", programFolder, BlueSkin, BlueSkin},
        {"the browser cancelled", RedSkin, Dir.path() + "/", "", RedSkin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs.Choice = c.choice;
        runPreferences([&](TOptionsForm& dialog) {
            dialog.edSkin->setText(c.text);
            dialog.Button4->click();
            EXPECT_EQ(Dialogs.Folders.value(0), c.folder);
            EXPECT_EQ(Dialogs.Filters.value(0), "Bitmaps (*.bmp *.BMP)");
            EXPECT_EQ(dialog.edSkin->text(), c.boxAfter);
            EXPECT_EQ(skinColour(), QColor(Qt::red)); // nothing loaded yet
            dialog.Button2->click();
        });
        EXPECT_EQ(ControlForm->skin(), RedSkin);
        EXPECT_EQ(skinColour(), QColor(Qt::red));
        Dialogs.Folders.clear();
        Dialogs.Filters.clear();
    }
}

TEST_F(Preferences, HelpOpensThePreferencesTopicWithTheDialogStillOpen) {
    runPreferences([&](TOptionsForm& dialog) {
        dialog.Button3->click();
        ASSERT_FALSE(Desktop.Urls.isEmpty());
        EXPECT_TRUE(Desktop.Urls.last().toLocalFile().endsWith("/preferences.html"))
            << Desktop.Urls.last().toString().toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
        EXPECT_TRUE(dialog.isVisible());
        dialog.Button2->click();
    });
}

TEST_F(Preferences, HintsOffAfterOkShowNoHintOnTheButtons) {
    auto restOnCapture = [this] {
        QToolTip::hideText();
        QHelpEvent rest(QEvent::ToolTip, QPoint(5, 5),
                        ControlForm->sbRecord->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(ControlForm->sbRecord, &rest);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    ASSERT_EQ(restOnCapture(), "Capture");
    runPreferences([&](TOptionsForm& dialog) {
        dialog.cbHints->click();
        dialog.Button1->click();
    });
    EXPECT_FALSE(ControlForm->ShowHint());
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
        platform::CreatePictureDialog(nullptr, dir.path(), "Bitmaps (*.bmp *.BMP)"));
    dialog->show();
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
    const QStringList expected = {"Mixed.Bmp", "WIDE.BMP", "folder", "small.bmp"};
    EXPECT_TRUE(WaitFor([&] { return listed() == expected; })) << listed().join(' ').toStdString();

    auto* picture = dialog->findChild<QLabel*>("previewPicture");
    auto* caption = dialog->findChild<QLabel*>("previewCaption");
    ASSERT_TRUE(picture && caption);
    EXPECT_TRUE(picture->isVisible());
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
        list->setCurrentIndex(files->index(dir.filePath(c.file)));
        EXPECT_EQ(caption->text(), c.caption);
        EXPECT_EQ(picture->pixmap().size(), c.shown);
    }
}

TEST(PictureDialog, OpenPictureReturnsTheChosenPathOrNothing) {
    QTemporaryDir dir;
    const QString file = writePicture(dir.filePath("skin.bmp"), Qt::red);
    for (bool choose : {true, false}) {
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            EXPECT_EQ(QDir(dialog->directory()), QDir(dir.path()));
            if (choose) {
                dialog->selectFile(file);
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                dialog->reject();
            }
        });
        const QString chosen =
            platform::FileDialogs().openPicture(nullptr, dir.path(), "Bitmaps (*.bmp *.BMP)");
        EXPECT_EQ(chosen, choose ? file : QString());
    }
}
