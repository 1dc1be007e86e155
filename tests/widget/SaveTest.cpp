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
#include <QTest>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// The 176 x 126 capture as a BMP file: the headers and 126 rows of 176 x 3 bytes.
constexpr int CaptureBmpBytes = BmpHeaderBytes + 126 * 528;

// Answers the save dialog and the replace question from a script, and records how they
// were asked.
class ScriptedDialogs : public platform::SaveDialogs {
public:
    struct Opening {
        QStringList TypeNames;
        int FilterIndex;
        QString FileName;
        bool FrameVisible;
    };
    QList<Opening> Openings;
    QList<platform::SaveDialogResult> Answers; // one per opening
    bool ChangeType = false;                   // the user picks another type first
    QStringList Questions;
    bool ReplaceAnswer = false;
    const QWidget* Frame = nullptr; // whose visibility each opening records

    platform::SaveDialogResult save(QWidget*, const QList<platform::FileType>& types,
                                    int filterIndex, const QString& fileName,
                                    const std::function<void()>& typeChanged) override {
        QStringList names;
        for (const auto& t : types)
            names << t.Name;
        Openings << Opening{names, filterIndex, fileName, Frame->isVisible()};
        if (std::exchange(ChangeType, false)) typeChanged();
        return Answers.isEmpty() ? platform::SaveDialogResult{} : Answers.takeFirst();
    }
    bool confirm(QWidget*, const QString& question) override {
        Questions << question;
        return ReplaceAnswer;
    }
};

class Save : public OrvTest {
protected:
    Save() { Services.SaveDialogs = &dialogs; }
    void SetUp() override {
        OrvTest::SetUp();
        dialogs.Frame = MainForm;
        ControlForm->show();
        QImage shot(176, 126, QImage::Format_RGB32);
        shot.fill(qRgb(10, 200, 30));
        App->capture().setCurrent(shot); // as a capture does
    }

    platform::SaveDialogResult accept(const QString& name, int type) {
        return {true, dir.filePath(name), type};
    }
    // As the user presses the button: a failure reaches the application's error report.
    void save() { QTest::mouseClick(ControlForm->sbSave, Qt::LeftButton); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
    const TSaveDialog& kept() { return App->saveAs().SaveDialog1(); }

    ScriptedDialogs dialogs;
    RecordingDesktop& desktop = Services.Desktop;
    QTemporaryDir dir;
};

} // namespace

TEST_F(Save, TypeAndNameAreKeptBetweenOpenings) {
    dialogs.Answers = {accept("shot.jpeg", 2), {}, {}, accept("b.bmp", 1), accept("c.PNG", 3), {}};
    save();
    ASSERT_EQ(dialogs.Openings.size(), 1);
    const auto first = dialogs.Openings[0];
    EXPECT_EQ(first.TypeNames,
              (QStringList{"Bitmap files (*.bmp)", "JPEG files (*.jpg)", "PNG files (*.png)"}));
    EXPECT_EQ(first.FilterIndex, 1);
    EXPECT_EQ(first.FileName, "");
    EXPECT_FALSE(first.FrameVisible);
    EXPECT_EQ(files(), QStringList{"shot.jpg"});
    EXPECT_TRUE(ReadFile(dir.filePath("shot.jpg")).startsWith("\xff\xd8\xff"));

    save(); // cancelled: keeps both
    dialogs.ChangeType = true;
    save(); // another type picked, then cancelled: the name goes, the type stays
    save();
    ASSERT_EQ(dialogs.Openings.size(), 4);
    EXPECT_EQ(dialogs.Openings[1].FilterIndex, 2);
    EXPECT_EQ(dialogs.Openings[1].FileName, dir.filePath("shot.jpeg"));
    EXPECT_EQ(dialogs.Openings[2].FileName, dir.filePath("shot.jpeg"));
    EXPECT_EQ(dialogs.Openings[3].FilterIndex, 2);
    EXPECT_EQ(dialogs.Openings[3].FileName, "");
    EXPECT_EQ(kept().FilterIndex, 1);
    EXPECT_EQ(kept().FileName, dir.filePath("b.bmp"));
    EXPECT_EQ(files(), (QStringList{"b.bmp", "shot.jpg"}));
    EXPECT_EQ(ReadFile(dir.filePath("b.bmp")).size(), CaptureBmpBytes);

    save(); // the third type
    save();
    ASSERT_EQ(dialogs.Openings.size(), 6);
    EXPECT_EQ(dialogs.Openings[5].FilterIndex, 3);
    EXPECT_EQ(dialogs.Openings[5].FileName, dir.filePath("c.PNG"));
    EXPECT_EQ(files(), (QStringList{"b.bmp", "c.png", "shot.jpg"}));
    EXPECT_EQ(QImage::fromData(ReadFile(dir.filePath("c.png")), "PNG")
                  .convertToFormat(QImage::Format_RGB32),
              App->capture().current());
    EXPECT_TRUE(desktop.Errors.isEmpty()) << desktop.Errors.join('\n').toStdString();
}

TEST_F(Save, TheSelectedTypesExtensionIsForced) {
    QDir(dir.path()).mkdir("my.dir");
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
    const char* const signatures[] = {"BM", "\xff\xd8\xff", "\x89PNG\r\n\x1a\n"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.returned);
        dialogs.Answers = {accept(c.returned, c.type)};
        save();
        const QByteArray data = ReadFile(dir.filePath(c.written));
        EXPECT_TRUE(data.startsWith(signatures[c.type - 1]));
        EXPECT_FALSE(QFile::exists(dir.filePath(c.returned)));
    }
    EXPECT_TRUE(dialogs.Questions.isEmpty());
    EXPECT_TRUE(desktop.Errors.isEmpty()) << desktop.Errors.join('\n').toStdString();
}

// The dialog asked about the name it returned; the forced name is asked about here.
TEST_F(Save, ReplacingUnderTheForcedNameIsAsked) {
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
            ASSERT_TRUE(WriteFile(dir.filePath(c.written), "old"));
            dialogs.Questions.clear();
            dialogs.ReplaceAnswer = yes;
            dialogs.Answers = {accept(c.returned, c.type)};
            save();
            ASSERT_EQ(dialogs.Questions.size(), 1);
            EXPECT_TRUE(dialogs.Questions[0].contains(dir.filePath(c.written)));
            const QByteArray data = ReadFile(dir.filePath(c.written));
            EXPECT_EQ(data.startsWith(c.signature), yes);
            EXPECT_EQ(data == "old", !yes);
            EXPECT_TRUE(MainForm->isVisible());
        }
    // The name the dialog returned, already confirmed there: no second question.
    for (const Case& c : cases) {
        dialogs.Questions.clear();
        dialogs.Answers = {accept(c.written, c.type)};
        save();
        EXPECT_TRUE(dialogs.Questions.isEmpty()) << c.written;
    }
}

TEST_F(Save, FailureIsReportedAndRestoresTheFrame) {
    ASSERT_TRUE(WriteFile(dir.filePath("plain"), "a file, not a folder"));
    ASSERT_TRUE(WriteFile(dir.filePath("kept.bmp"), "old contents"));
    ASSERT_TRUE(WriteFile(dir.filePath("kept.png"), "old contents"));
    struct Case {
        const char* name;
        int type;
        QString message;
        rlim_t fileSizeLimit;
    } cases[] = {
        {"missing/a.bmp", 1, "Cannot create file " + dir.filePath("missing/a.bmp"), RLIM_INFINITY},
        {"plain/a.bmp", 1, "Cannot create file " + dir.filePath("plain/a.bmp"), RLIM_INFINITY},
        {"missing/a.png", 3, "Cannot create file " + dir.filePath("missing/a.png"), RLIM_INFINITY},
        // The disk fills up halfway through the file (past the PNG file's header).
        {"kept.bmp", 1, "Cannot write file " + dir.filePath("kept.bmp") + ":", 20000},
        {"kept.png", 3, "Cannot write file " + dir.filePath("kept.png") + ":", 40},
    };
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit unlimited{};
    getrlimit(RLIMIT_FSIZE, &unlimited);
    for (const Case& c : cases)
        for (bool fullScreen : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (fullScreen ? " full screen" : ""));
            MainForm->setVisible(!fullScreen);
            desktop.Errors.clear();
            dialogs.Answers = {accept(c.name, c.type)};
            rlimit limited = unlimited;
            limited.rlim_cur = std::min(c.fileSizeLimit, unlimited.rlim_max);
            setrlimit(RLIMIT_FSIZE, &limited);
            save();
            setrlimit(RLIMIT_FSIZE, &unlimited);
            ASSERT_EQ(desktop.Errors.size(), 1);
            EXPECT_TRUE(desktop.Errors[0].startsWith(c.message)) << desktop.Errors[0].toStdString();
            EXPECT_EQ(MainForm->isVisible(), !fullScreen);
            // The dialog's answer is kept although the save failed.
            EXPECT_EQ(kept().FileName, dir.filePath(c.name));
        }
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(ReadFile(dir.filePath("kept.bmp")), "old contents");
    EXPECT_EQ(ReadFile(dir.filePath("kept.png")), "old contents");
    EXPECT_EQ(files(), (QStringList{"kept.bmp", "kept.png", "plain"})); // no half-written leftovers
}

TEST_F(Save, CancelWritesNothingAndRestoresTheFrame) {
    for (bool fullScreen : {false, true}) {
        MainForm->setVisible(!fullScreen);
        save();
        EXPECT_EQ(MainForm->isVisible(), !fullScreen);
    }
    ASSERT_EQ(dialogs.Openings.size(), 2);
    EXPECT_FALSE(dialogs.Openings[0].FrameVisible);
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(desktop.Errors.isEmpty());
}

// The real dialog: the types' names as given, files of either letter case listed, the
// kept name and type, and the user's type change reported.
TEST(SaveDialog, ListsBothCasesAndReportsTypeChanges) {
    QTemporaryDir dir;
    for (const char* name : {"a.BMP", "b.bmp", "c.JPG", "d.jpeg", "e.Jpeg", "f.png", "g.PNG"})
        ASSERT_TRUE(WriteFile(dir.filePath(name), "x"));
    const QList<platform::FileType> types = {
        {"Bitmap files (*.bmp)", {"*.bmp"}},
        {"JPEG files (*.jpg)", {"*.jpg", "*.jpeg"}},
        {"PNG files (*.png)", {"*.png"}},
    };
    int typeChanges = 0;
    QString listed[3];
    QString shownName;
    QStringList typeNames;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return ADD_FAILURE() << "no modal file dialog";
        auto* view = dialog->findChild<QListView*>("listView");
        auto* combo = dialog->findChild<QComboBox*>("fileTypeCombo");
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (view && combo && edit) {
            for (int i = 0; i < combo->count(); ++i)
                typeNames << combo->itemText(i);
            shownName = edit->text();
            // The folder is read and filtered in the background.
            auto list = [&](const QString& expected) {
                QStringList names;
                WaitFor([&] {
                    names.clear();
                    for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
                        names << view->model()->index(r, 0, view->rootIndex()).data().toString();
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
        QMetaObject::invokeMethod(dialog, "accept"); // as the Save button does
    });
    const auto result = platform::SaveDialogs().save(nullptr, types, 1, dir.filePath("old.bmp"),
                                                     [&] { ++typeChanges; });
    EXPECT_EQ(typeNames,
              (QStringList{"Bitmap files (*.bmp)", "JPEG files (*.jpg)", "PNG files (*.png)"}));
    EXPECT_EQ(shownName, "old.bmp");
    EXPECT_EQ(listed[0], "a.BMP b.bmp");
    EXPECT_EQ(listed[1], "c.JPG d.jpeg e.Jpeg");
    EXPECT_EQ(listed[2], "f.png g.PNG");
    EXPECT_EQ(typeChanges, 2);
    EXPECT_TRUE(result.Accepted);
    EXPECT_EQ(result.FilterIndex, 3);
    EXPECT_EQ(result.FileName, dir.filePath("new.png")); // the type's extension, as typed without

    // Opening on the second type keeps the name as it was kept.
    std::unique_ptr<QFileDialog> second(
        platform::CreateSaveDialog(nullptr, types, 2, dir.filePath("old.jpeg")));
    EXPECT_EQ(platform::SelectedType(*second, types), 2);
    EXPECT_EQ(second->defaultSuffix(), "jpg");
    EXPECT_EQ(second->findChild<QLineEdit*>("fileNameEdit")->text(), "old.jpeg");
}
