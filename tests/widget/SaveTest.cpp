/*
 * Presses the Save button on a prepared capture and follows it through a dialog to a file in a
 * temporary folder. Most tests swap in a scripted dialog, then check the file, the questions
 * asked, the errors reported and the name, type and folder offered at the next opening. Answers
 * are taken one per opening, so they have to be queued before the press they belong to, and an
 * empty queue acts as a cancel. The real Qt dialog is driven once, by a timer that fires inside
 * its modal loop. The file size limit and HOME belong to the whole process, so the tests that
 * change them also put them back.
 */
#include "capture/CaptureFlow.h"
#include "capture/SaveAs.h"
#include "desktop/SaveDialogs.h"
#include "frame/CaptureFrame.h"
#include "remote/RemoteControl.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace orv {

namespace {

// The 176 x 126 capture as a BMP file: the headers and 126 rows of 176 x 3 bytes.
constexpr int captureBmpBytes = bmpHeaderBytes + 126 * 528;

// Answers the save dialog and the replace question from a script, and records how they
// were asked.
class ScriptedDialogs : public SaveDialogs {
public:
    // What one opening was given, plus whether the capture frame was on screen at that moment.
    struct Opening {
        QStringList typeNames;
        int filterIndex;
        QString fileName;
        QString folder;
        bool frameVisible;
    };
    // In order of the presses since the list was last cleared, so openings[1] is the second press.
    QList<Opening> openings;
    QList<SaveDialogResult> answers; // one per opening
    bool changeType = false;         // the user picks another type first
    QStringList questions;
    bool replaceAnswer = false;
    // Has to be set before the first save, which reads it without a null check.
    const QWidget* frame = nullptr; // whose visibility each opening records

    SaveDialogResult save(QWidget*, const QList<FileType>& types, int filterIndex,
                          const QString& fileName, const QString& folder,
                          const std::function<void()>& typeChanged) override {
        QStringList names;
        for (const auto& t : types)
            names << t.name;
        // Recorded before the type change is reported, so an opening shows the state it started
        // with; the effect of a change appears in the next one.
        openings << Opening{names, filterIndex, fileName, folder, frame->isVisible()};
        // The flag is cleared as it is read, so setting it affects one opening only. The callback
        // runs before the answer is returned, as it does when a user changes the type with the
        // dialog still open.
        if (std::exchange(changeType, false)) typeChanged();
        // Without a queued answer a default result is returned, which the tests use as a cancel.
        return answers.isEmpty() ? SaveDialogResult{} : answers.takeFirst();
    }
    bool confirm(QWidget*, const QString& question) override {
        questions << question;
        return replaceAnswer;
    }
};

// The scripted dialogs are handed over in the constructor because gtest builds the fixture before
// it calls SetUp, so they are in place when OrvTest::SetUp runs. The frame is passed on only after
// that call.
class Save : public OrvTest {
protected:
    Save() { services.saveDialogs = &m_dialogs; }
    void SetUp() override {
        OrvTest::SetUp();
        m_dialogs.frame = frame;
        remote->show();
        QImage shot(176, 126, QImage::Format_RGB32);
        shot.fill(qRgb(10, 200, 30));
        app->capture().setCurrent(shot); // as a capture does
    }

    // An accepted answer for a name relative to the temporary folder. The type counts from 1, like
    // the filter index: 1 is BMP, 2 JPEG and 3 PNG.
    SaveDialogResult accept(const QString& name, int type) {
        return {true, m_dir.filePath(name), type};
    }
    // As the user presses the button: a failure reaches the application's error report.
    void save() { QTest::mouseClick(remote->saveButton, Qt::LeftButton); }
    // Plain files directly in the temporary folder, sorted by name. Subfolders and what is in them
    // do not appear, so tests that save into one check the path itself.
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name); }
    const SaveDialogState& kept() { return app->saveAs().dialogState(); }

    ScriptedDialogs m_dialogs;
    RecordingDesktop& m_desktop = services.desktop;
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(Save, TypeAndNameAreKeptBetweenOpenings) {
    // Six answers for six presses. The empty ones are cancels, and the third press also reports a
    // type change first.
    m_dialogs.answers = {accept("shot.jpeg", 2), {}, {}, accept("b.bmp", 1),
                         accept("c.PNG", 3),     {}};
    save();
    ASSERT_EQ(m_dialogs.openings.size(), 1);
    const auto first = m_dialogs.openings[0];
    EXPECT_EQ(first.typeNames,
              (QStringList{"Bitmap files (*.bmp)", "JPEG files (*.jpg)", "PNG files (*.png)"}));
    EXPECT_EQ(first.filterIndex, 1);
    EXPECT_EQ(first.fileName, "");
    // The frame is hidden while the dialog is open.
    EXPECT_FALSE(first.frameVisible);
    // The file gets the forced extension, but the name kept for the next opening is the one the
    // dialog returned, shot.jpeg.
    EXPECT_EQ(files(), QStringList{"shot.jpg"});
    EXPECT_TRUE(readFile(m_dir.filePath("shot.jpg")).startsWith("\xff\xd8\xff"));

    save(); // cancelled: keeps both
    m_dialogs.changeType = true;
    save(); // another type picked, then cancelled: the name goes, the type stays
    save();
    ASSERT_EQ(m_dialogs.openings.size(), 4);
    EXPECT_EQ(m_dialogs.openings[1].filterIndex, 2);
    EXPECT_EQ(m_dialogs.openings[1].fileName, m_dir.filePath("shot.jpeg"));
    EXPECT_EQ(m_dialogs.openings[2].fileName, m_dir.filePath("shot.jpeg"));
    // A type change empties the kept name at once, even if that dialog is then cancelled. The
    // index follows accepted answers only: still 2 from shot.jpeg here, then 1 once b.bmp is
    // accepted.
    EXPECT_EQ(m_dialogs.openings[3].filterIndex, 2);
    EXPECT_EQ(m_dialogs.openings[3].fileName, "");
    EXPECT_EQ(kept().filterIndex, 1);
    EXPECT_EQ(kept().fileName, m_dir.filePath("b.bmp"));
    EXPECT_EQ(files(), (QStringList{"b.bmp", "shot.jpg"}));
    // A BMP row is padded to a multiple of 4 bytes. 176 x 3 = 528 already is one, so the pixels
    // take exactly 126 x 528 = 66528 bytes after the headers.
    EXPECT_EQ(readFile(m_dir.filePath("b.bmp")).size(), captureBmpBytes);

    save(); // the third type
    save();
    ASSERT_EQ(m_dialogs.openings.size(), 6);
    EXPECT_EQ(m_dialogs.openings[5].filterIndex, 3);
    EXPECT_EQ(m_dialogs.openings[5].fileName, m_dir.filePath("c.PNG"));
    EXPECT_EQ(files(), (QStringList{"b.bmp", "c.png", "shot.jpg"}));
    // PNG is lossless, so the pixels must match exactly. QImage's comparison also covers the pixel
    // format, hence the conversion first.
    EXPECT_EQ(QImage::fromData(readFile(m_dir.filePath("c.png")), "PNG")
                  .convertToFormat(QImage::Format_RGB32),
              app->capture().current());
    EXPECT_TRUE(m_desktop.errors.isEmpty()) << m_desktop.errors.join('\n').toStdString();
}

TEST_F(Save, TheSelectedTypesExtensionIsForced) {
    // A dot in a folder name must not be taken for the start of an extension: my.dir/d has to
    // become my.dir/d.bmp.
    QDir(m_dir.path()).mkdir("my.dir");
    // Only the part after the last dot of the file name is replaced, so c.b.c becomes c.b.bmp, and
    // a name without a dot gets the extension appended. The backslash is an ordinary character in
    // a name here, not a separator.
    struct Case {
        const char* returned;
        int type;
        const char* written;
    } cases[] = {
        {"a", 1, "a.bmp"},
        {"b.jpeg", 1, "b.bmp"},
        {"c.b.c", 1, "c.b.bmp"},
        {"my.dir/d", 1, "my.dir/d.bmp"},
        {"e.JPEG", 2, "e.jpg"},
        {"f.bmp", 2, "f.jpg"},
        {"back\\slash", 1, "back\\slash.bmp"},
        {"g", 3, "g.png"},
        {"h.PNG", 3, "h.png"},
        {"i.jpg", 3, "i.png"},
        {"j.png", 1, "j.bmp"},
        {"k.png", 2, "k.jpg"},
    };
    // How a file of each type begins, in the order of the types. Types count from 1, hence the
    // index type - 1 below.
    const char* const signatures[] = {"BM", "\xff\xd8\xff", "\x89PNG\r\n\x1a\n"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.returned);
        m_dialogs.answers = {accept(c.returned, c.type)};
        save();
        const QByteArray data = readFile(m_dir.filePath(c.written));
        EXPECT_TRUE(data.startsWith(signatures[c.type - 1]));
        // Nothing may be left under the returned name. For h.PNG, written as h.png, this relies on
        // a file system that tells letter case apart.
        EXPECT_FALSE(QFile::exists(m_dir.filePath(c.returned)));
    }
    // Every row writes a new name, so there was nothing to replace and nothing to ask.
    EXPECT_TRUE(m_dialogs.questions.isEmpty());
    EXPECT_TRUE(m_desktop.errors.isEmpty()) << m_desktop.errors.join('\n').toStdString();
}

// The dialog asked about the name it returned; the forced name is asked about here.
TEST_F(Save, ReplacingUnderTheForcedNameIsAsked) {
    // In each row the returned name differs from the written one, if only in letter case as with
    // b.PNG, so the dialog cannot have asked about the file that would be replaced.
    struct Case {
        const char* returned;
        int type;
        const char* written;
        const char* signature;
    } cases[] = {
        {"a.jpeg", 1, "a.bmp", "BM"},
        {"b.PNG", 3, "b.png", "\x89PNG"},
        {"c.bmp", 3, "c.png", "\x89PNG"},
    };
    for (const Case& c : cases)
        for (bool yes : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.returned << (yes ? " yes" : " no"));
            // Put back for every round, because a round answered with yes has replaced it.
            ASSERT_TRUE(writeFile(m_dir.filePath(c.written), "old"));
            m_dialogs.questions.clear();
            m_dialogs.replaceAnswer = yes;
            m_dialogs.answers = {accept(c.returned, c.type)};
            save();
            ASSERT_EQ(m_dialogs.questions.size(), 1);
            // The question has to name the file that would be lost, not the name the user entered.
            EXPECT_TRUE(m_dialogs.questions[0].contains(m_dir.filePath(c.written)));
            const QByteArray data = readFile(m_dir.filePath(c.written));
            // With yes the file is a new picture, with no it is still the old text. Checking both
            // ways also catches a file that is neither.
            EXPECT_EQ(data.startsWith(c.signature), yes);
            EXPECT_EQ(data == "old", !yes);
            EXPECT_TRUE(frame->isVisible());
        }
    // The name the dialog returned, already confirmed there: no second question.
    for (const Case& c : cases) {
        // The files from the last yes round still exist, so a question would come up here if an
        // existing target alone were enough to cause one.
        m_dialogs.questions.clear();
        m_dialogs.answers = {accept(c.written, c.type)};
        save();
        EXPECT_TRUE(m_dialogs.questions.isEmpty()) << c.written;
    }
}

TEST_F(Save, FailureIsReportedAndRestoresTheFrame) {
    // A plain file in the place of a folder, so that creating plain/a.bmp fails although that
    // path's first part exists.
    ASSERT_TRUE(writeFile(m_dir.filePath("plain"), "a file, not a folder"));
    ASSERT_TRUE(writeFile(m_dir.filePath("kept.bmp"), "old contents"));
    ASSERT_TRUE(writeFile(m_dir.filePath("kept.png"), "old contents"));
    struct Case {
        const char* name;
        int type;
        // Only the start of the message is compared; for a failed write, further text may follow
        // the colon.
        QString message;
        // The largest file in bytes the process may write during the save. The BMP has 66528 bytes
        // of pixels alone, so 20000 stops it partway. A PNG's signature and header chunk take 8 +
        // 25 = 33 bytes, so 40 stops it just after them.
        rlim_t fileSizeLimit;
    } cases[] = {
        {"missing/a.bmp", 1, "Cannot create file " + m_dir.filePath("missing/a.bmp"),
         RLIM_INFINITY},
        {"plain/a.bmp", 1, "Cannot create file " + m_dir.filePath("plain/a.bmp"), RLIM_INFINITY},
        {"missing/a.png", 3, "Cannot create file " + m_dir.filePath("missing/a.png"),
         RLIM_INFINITY},
        // The disk fills up halfway through the file (past the PNG file's header).
        {"kept.bmp", 1, "Cannot write file " + m_dir.filePath("kept.bmp") + ":", 20000},
        {"kept.png", 3, "Cannot write file " + m_dir.filePath("kept.png") + ":", 40},
    };
    // Going over the file size limit raises this signal, which ends the process by default. When
    // it is ignored, the write fails with an error instead, as it does on a full disk.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit unlimited{};
    getrlimit(RLIMIT_FSIZE, &unlimited);
    for (const Case& c : cases)
        for (bool fullScreen : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (fullScreen ? " full screen" : ""));
            frame->setVisible(!fullScreen);
            m_desktop.errors.clear();
            m_dialogs.answers = {accept(c.name, c.type)};
            rlimit limited = unlimited;
            // Only the soft limit is lowered, since a process without privileges cannot raise its
            // hard limit again. The soft limit may not exceed the hard one either, so
            // RLIM_INFINITY is cut down to that.
            limited.rlim_cur = std::min(c.fileSizeLimit, unlimited.rlim_max);
            setrlimit(RLIMIT_FSIZE, &limited);
            save();
            // The limit applies to every file the process writes, so it is lifted before the
            // checks, whose own output may go to a file.
            setrlimit(RLIMIT_FSIZE, &unlimited);
            ASSERT_EQ(m_desktop.errors.size(), 1);
            EXPECT_TRUE(m_desktop.errors[0].startsWith(c.message))
                << m_desktop.errors[0].toStdString();
            // Restoring means the state before the press: a frame that was already hidden in full
            // screen stays hidden.
            EXPECT_EQ(frame->isVisible(), !fullScreen);
            // The dialog's answer is kept although the save failed.
            EXPECT_EQ(kept().fileName, m_dir.filePath(c.name));
        }
    std::signal(SIGXFSZ, oldHandler);
    // The saves that ran into the limit were aimed at these two files, twice each, and must have
    // left the old bytes in place.
    EXPECT_EQ(readFile(m_dir.filePath("kept.bmp")), "old contents");
    EXPECT_EQ(readFile(m_dir.filePath("kept.png")), "old contents");
    EXPECT_EQ(files(), (QStringList{"kept.bmp", "kept.png", "plain"})); // no half-written leftovers
}

TEST_F(Save, CancelWritesNothingAndRestoresTheFrame) {
    for (bool fullScreen : {false, true}) {
        frame->setVisible(!fullScreen);
        // No answer is queued, so this press is a cancel.
        save();
        EXPECT_EQ(frame->isVisible(), !fullScreen);
    }
    ASSERT_EQ(m_dialogs.openings.size(), 2);
    // Only the first opening tells anything: in the second round the frame was hidden before the
    // press.
    EXPECT_FALSE(m_dialogs.openings[0].frameVisible);
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(m_desktop.errors.isEmpty());
}

// The real dialog: the types' names as given, files of either letter case listed, the
// kept name and type, and the user's type change reported.
TEST(SaveDialog, ListsBothCasesAndReportsTypeChanges) {
    QTemporaryDir dir;
    // Only the names matter to the filters, so the contents need not be pictures.
    for (const char* name : {"a.BMP", "b.bmp", "c.JPG", "d.jpeg", "e.Jpeg", "f.png", "g.PNG"})
        ASSERT_TRUE(writeFile(dir.filePath(name), "x"));
    const QList<FileType> types = {
        {"Bitmap files (*.bmp)", {"*.bmp"}},
        {"JPEG files (*.jpg)", {"*.jpg", "*.jpeg"}},
        {"PNG files (*.png)", {"*.png"}},
    };
    int typeChanges = 0;
    QString listed[3];
    QString shownName;
    QStringList typeNames;
    // Queued before save() blocks, so it runs inside the dialog's event loop. The variables it
    // captures by reference outlive it, because save() returns only after the dialog has closed.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return ADD_FAILURE() << "no modal file dialog";
        // These are the object names inside Qt's own widget dialog; a native platform dialog would
        // have no such children.
        auto* view = dialog->findChild<QListView*>("listView");
        auto* combo = dialog->findChild<QComboBox*>("fileTypeCombo");
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (view && combo && edit) {
            for (int i = 0; i < combo->count(); ++i)
                typeNames << combo->itemText(i);
            shownName = edit->text();
            // The folder is read and filtered in the background.
            auto list = [&](const QString& expected) {
                // Returns the names last seen even if the wait runs out, so the comparison after
                // the dialog shows what was really listed.
                QStringList names;
                waitFor([&] {
                    names.clear();
                    for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
                        names << view->model()->index(r, 0, view->rootIndex()).data().toString();
                    // Sorted here, so the view's own order does not matter.
                    names.sort();
                    return names.join(' ') == expected;
                });
                return names.join(' ');
            };
            listed[0] = list("a.BMP b.bmp");
            QTest::keyClick(combo, Qt::Key_Down); // as the user picks the JPEG type
            listed[1] = list("c.JPG d.jpeg e.Jpeg");
            QTest::keyClick(combo, Qt::Key_Down); // and then the PNG type
            listed[2] = list("f.png g.PNG");
            edit->setText("new");
        } else {
            ADD_FAILURE() << "the dialog's parts are not found";
        }
        // Called by name because accept is protected in QFileDialog. It also runs when the parts
        // were not found, as otherwise the dialog would stay open and the test would hang.
        QMetaObject::invokeMethod(dialog, "accept"); // as the Save button does
    });
    // The listing comes from the folder of the kept name; the folder argument names one that was
    // never made.
    const auto result = SaveDialogs().save(nullptr, types, 1, dir.filePath("old.bmp"),
                                           dir.filePath("elsewhere"), [&] { ++typeChanges; });
    EXPECT_EQ(typeNames,
              (QStringList{"Bitmap files (*.bmp)", "JPEG files (*.jpg)", "PNG files (*.png)"}));
    EXPECT_EQ(shownName, "old.bmp");
    EXPECT_EQ(listed[0], "a.BMP b.bmp");
    EXPECT_EQ(listed[1], "c.JPG d.jpeg e.Jpeg");
    EXPECT_EQ(listed[2], "f.png g.PNG");
    // One report for each key press; selecting the first type while the dialog is set up does not
    // count.
    EXPECT_EQ(typeChanges, 2);
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.filterIndex, 3);
    EXPECT_EQ(result.fileName, dir.filePath("new.png")); // the type's extension, as typed without

    // Opening on the second type keeps the name as it was kept.
    std::unique_ptr<QFileDialog> second(
        createSaveDialog(nullptr, types, 2, dir.filePath("old.jpeg")));
    EXPECT_EQ(selectedType(*second, types), 2);
    // The suffix is the type's first pattern and is added only to names without an extension, so
    // old.jpeg is not changed to it.
    EXPECT_EQ(second->defaultSuffix(), "jpg");
    EXPECT_EQ(second->findChild<QLineEdit*>("fileNameEdit")->text(), "old.jpeg");

    // Without a name it opens in the folder it is given.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Bilder"));
    std::unique_ptr<QFileDialog> third(
        createSaveDialog(nullptr, types, 1, "", dir.filePath("Bilder")));
    EXPECT_EQ(third->directory().absolutePath(), dir.filePath("Bilder"));
    EXPECT_EQ(third->findChild<QLineEdit*>("fileNameEdit")->text(), "");
}

// A first save starts in the desktop's pictures folder, wherever the user's folder names
// put it; then in the folder of the last name accepted.
TEST_F(Save, TheFirstSaveStartsInThePicturesFolderThenInTheLastFolderUsed) {
    // A home of its own, outside the temporary folders, as a user's is.
    QTemporaryDir homeDir(QDir::currentPath() + "/home-XXXXXX");
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(homeDir.path()));
    // A failed ASSERT returns from the test at once; the guard restores HOME on that path too.
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
    const QString userDirs = home.path() + "/user-dirs.dirs"; // under XDG_CONFIG_HOME
    // In the last row Pictures exists, but the desktop names Bilder, which is missing. The dialog
    // then opens in the home folder and does not fall back to Pictures.
    struct Case {
        const char* what;
        const char* userDirs; // the desktop's folder names; null: none written
        const char* made;     // the folder that exists under the home folder
        QString opensIn;
    } cases[] = {
        {"English desktop", nullptr, "Pictures", homeDir.filePath("Pictures")},
        {"German desktop", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "Bilder",
         homeDir.filePath("Bilder")},
        {"no pictures folder", nullptr, nullptr, homeDir.path()},
        {"the named folder missing", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "Pictures",
         homeDir.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The names file and both folders are removed first, so that no row finds what an earlier
        // one made.
        QFile::remove(userDirs);
        if (c.userDirs) {
            ASSERT_TRUE(writeFile(userDirs, c.userDirs));
        }
        for (const char* name : {"Pictures", "Bilder"})
            QDir(homeDir.filePath(name)).removeRecursively();
        if (c.made) {
            ASSERT_TRUE(QDir(homeDir.path()).mkdir(c.made));
        }
        m_dialogs.openings.clear();
        save(); // cancelled: no folder used yet
        save();
        ASSERT_EQ(m_dialogs.openings.size(), 2);
        // All rows run in one application, so while no name has been accepted the starting folder
        // has to be worked out anew for each opening.
        EXPECT_EQ(m_dialogs.openings[0].folder, c.opensIn);
        EXPECT_EQ(m_dialogs.openings[1].folder, c.opensIn);
    }

    QDir(m_dir.path()).mkdir("shots");
    m_dialogs.openings.clear();
    m_dialogs.answers = {accept("shots/a.png", 3)};
    save();
    m_dialogs.changeType = true; // the name goes; the folder stays
    save();
    save();
    ASSERT_EQ(m_dialogs.openings.size(), 3);
    // This opening was recorded before its type change; the one after it shows the name gone and
    // the folder kept.
    EXPECT_EQ(m_dialogs.openings[1].folder, m_dir.filePath("shots"));
    EXPECT_EQ(m_dialogs.openings[2].fileName, "");
    EXPECT_EQ(m_dialogs.openings[2].folder, m_dir.filePath("shots"));
    EXPECT_TRUE(QFile::exists(m_dir.filePath("shots/a.png")));
}

} // namespace orv
