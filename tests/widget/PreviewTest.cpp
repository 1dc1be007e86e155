#include "desktop/Screen.h"
#include "frame/CaptureFrame.h"
#include "print/PrintPreview.h"
#include "remote/RemoteControl.h"
#include "settings/IniFile.h"
#include "tests/support/PrintSupport.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QRgb Outline = qRgb(0, 128, 0);

// Pixels of the capture on the page: anything but the paper and its outline.
QRect ImageOnPage(const QImage& page) {
    return BoundsWhere(page, [](QRgb c) { return c != 0xffffff && c != (Outline & 0xffffff); });
}

// The dialog on its own; the tests of the Print button start the program as well.
class Preview : public testing::Test, public OrvHarness {
protected:
    Preview() { Services.Printing = &Printing; }
    void SetUp() override {
        // The worked figures are for a 96-pixels-per-inch screen.
        ASSERT_EQ(platform::ScreenPixelsPerInch(), 96);
    }

    std::unique_ptr<TPreviewForm> make(const QImage& capture = TestPicture()) {
        return std::make_unique<TPreviewForm>(nullptr, capture, Printing, Desktop);
    }
    std::unique_ptr<TPreviewForm> open(const QImage& capture = TestPicture()) {
        auto form = make(capture);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    QString iniPath() const { return Home.path() + "/Quenmark/orv.ini"; }
    void writeIni(const QByteArray& text) const {
        QDir().mkpath(Home.path() + "/Quenmark");
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QString stored(const char* key) const {
        return TIniFile(iniPath()).ReadString("Print", key, "(absent)");
    }

    RecordingDesktop& Desktop = Services.Desktop;
    QTemporaryDir Out;
    PdfPrinting Printing{Out.filePath("job.pdf")};
};

TEST_F(Preview, DesignSizeShowsTheLetterPageAtTheWorkedFigures) {
    auto form = open();
    EXPECT_EQ(form->outerWidth(), 492);
    EXPECT_EQ(form->outerHeight(), 375);
    ASSERT_EQ(form->PaintBox1->size(), QSize(311, 311));
    EXPECT_DOUBLE_EQ(form->previewScale(), 303.0 / 6600);
    ASSERT_EQ(form->pageBitmap().size(), QSize(234, 303));
    EXPECT_EQ(BoundsOf(form->pageBitmap(), Outline), QRect(QPoint(5, 5), QPoint(229, 297)));
    EXPECT_EQ(ImageOnPage(form->pageBitmap()), QRect(48, 100, 138, 103));

    // Drawn centred into the paint box, over the shadow-coloured background.
    const QImage shown = form->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.copy(38, 4, 234, 303), form->pageBitmap());
    EXPECT_EQ(shown.pixel(20, 100), form->palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(shown.pixel(0, 100), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(100, 0), qRgb(0, 0, 0));

    EXPECT_EQ(form->StatusBar1->panelText(1), "Paper size: 8.5 x 11.0 inches");
}

TEST_F(Preview, TabRunsDownTheButtonsAndThenThroughTheSettings) {
    auto form = open();
    const QList<QWidget*> order = {form->btPrint,   form->btPrinterSetup, form->btClose,
                                   form->ComboBox1, form->cbCenterVert,   form->cbCenterHorz,
                                   form->edYOffset, form->edXOffset,      form->SpinEdit1,
                                   form->btPrint};
    form->btPrint->setFocus();
    for (QWidget* expected : order) {
        QWidget* focus = QApplication::focusWidget();
        // The editable boxes' own line edits stand for them.
        while (focus && !order.contains(focus))
            focus = focus->parentWidget();
        EXPECT_EQ(focus, expected) << expected->metaObject()->className();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

TEST_F(Preview, OffsetsAndCenteringPlaceTheImageOnThePage) {
    struct Case {
        const char* name;
        bool centerHorz, centerVert;
        const char *left, *top;
        QRect image;
    };
    const Case cases[] = {
        {"centred", true, true, "0", "0", QRect(48, 100, 138, 103)},
        {"on the printable corner", false, false, "0", "0", QRect(5, 5, 138, 103)},
        {"3 inches from the left", false, false, "3", "0", QRect(83, 5, 138, 103)},
        // 4 + 5 inches run past the printable area: the right edge meets it at 230.
        {"4 inches from the left", false, false, "4", "0", QRect(92, 5, 138, 103)},
        {"5 inches from the top", false, false, "0", "5", QRect(5, 138, 138, 103)},
        {"centred across only", true, false, "2", "1", QRect(48, 28, 138, 103)},
    };
    for (const Case& c : cases) {
        auto form = open();
        form->cbCenterHorz->setChecked(c.centerHorz);
        form->cbCenterVert->setChecked(c.centerVert);
        form->edXOffset->setText(c.left);
        form->edYOffset->setText(c.top);
        EXPECT_EQ(ImageOnPage(form->pageBitmap()), c.image) << c.name;
    }
}

TEST_F(Preview, AnUnreadableOffsetLeavesTheImageWhereItWas) {
    auto form = open();
    form->cbCenterHorz->setChecked(false);
    form->edXOffset->setText("1");
    const QRect at = ImageOnPage(form->pageBitmap());
    ASSERT_EQ(at.left(), 28); // rnd(1 inch x 303/6600 x 600)
    for (const char* text : {"", "-", "1,016.00", "2 in"}) {
        form->edXOffset->setText(text);
        EXPECT_EQ(ImageOnPage(form->pageBitmap()), at) << text;
        EXPECT_DOUBLE_EQ(form->settings().OffsetX, 1.0) << text;
    }
    form->edXOffset->setText("3");
    EXPECT_EQ(ImageOnPage(form->pageBitmap()).left(), 83);
}

TEST_F(Preview, TheUnitsBoxSwitchesOnlyOnExactlyMmAndNeverRedraws) {
    auto form = open();
    form->cbCenterHorz->setChecked(false);
    form->cbCenterVert->setChecked(false);
    form->edXOffset->setText("1.006");
    form->edYOffset->setText("0"); // clamped to the margin, 1/6 inch
    const QImage page = form->pageBitmap();

    // Typed into the focused box, as a user types: a completer, if any, sees the keys too.
    QLineEdit* units = form->ComboBox1->lineEdit();
    form->activateWindow();
    units->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ASSERT_TRUE(units->hasFocus());
    units->selectAll();
    QTest::keyClicks(units, "m");
    EXPECT_EQ(form->ComboBox1->currentText(), "m");
    EXPECT_EQ(form->lbTopUnits->text(), "m");
    EXPECT_EQ(form->lbLeftUnits->text(), "m");
    EXPECT_TRUE(form->settings().Inches);
    EXPECT_EQ(form->edXOffset->text(), "1.01");
    EXPECT_EQ(form->edYOffset->text(), "0.17");
    EXPECT_EQ(form->StatusBar1->panelText(1), "Paper size: 8.5 x 11.0 inches");

    QTest::keyClicks(units, "m");
    EXPECT_EQ(form->lbTopUnits->text(), "mm");
    EXPECT_EQ(form->lbLeftUnits->text(), "mm");
    EXPECT_FALSE(form->settings().Inches);
    EXPECT_EQ(form->edXOffset->text(), "25.55");
    EXPECT_EQ(form->edYOffset->text(), "4.23");
    EXPECT_EQ(form->StatusBar1->panelText(1), "Paper size: 216 x 279 mm");
    // No layout ran: it would have read the rounded texts back into the offsets.
    EXPECT_DOUBLE_EQ(form->settings().OffsetX, 1.006);
    EXPECT_EQ(form->pageBitmap(), page);

    // Less than the margin's 4.23 mm is clamped to it again.
    form->edYOffset->setText("4.2");
    EXPECT_EQ(ImageOnPage(form->pageBitmap()).top(), 5);
    EXPECT_DOUBLE_EQ(form->settings().OffsetY, 100.0 / 600);
    EXPECT_DOUBLE_EQ(form->settings().OffsetX, 25.55 / 25.4);

    form->ComboBox1->setCurrentIndex(0);
    EXPECT_EQ(form->lbLeftUnits->text(), "inches");
    EXPECT_EQ(form->edYOffset->text(), "0.17");
}

TEST_F(Preview, PrinterSetupRefreshesOnlyWhenConfirmed) {
    struct Case {
        const char* name;
        bool fromStatusBar;
        bool confirm;
    };
    const Case cases[] = {
        {"Setup... confirmed", false, true},
        {"status bar double-click confirmed", true, true},
        {"Setup... cancelled", false, false},
    };
    for (const Case& c : cases) {
        Printing.Printer.setPageOrientation(QPageLayout::Portrait);
        Printing.SetupCalls = 0;
        Printing.OnSetup = [&](QPrinter& printer) {
            if (c.confirm) printer.setPageOrientation(QPageLayout::Landscape);
            return c.confirm;
        };
        auto form = open();
        if (c.fromStatusBar)
            QTest::mouseDClick(form->StatusBar1, Qt::LeftButton, {}, QPoint(50, 10));
        else
            QTest::mouseClick(form->btPrinterSetup, Qt::LeftButton);
        EXPECT_EQ(Printing.SetupCalls, 1) << c.name;
        if (c.confirm) {
            EXPECT_EQ(form->metrics().PW, 6600) << c.name;
            EXPECT_EQ(form->metrics().PH, 5100) << c.name;
            EXPECT_EQ(form->pageBitmap().size(), QSize(303, 234)) << c.name;
            EXPECT_EQ(ImageOnPage(form->pageBitmap()), QRect(82, 65, 138, 103)) << c.name;
            EXPECT_EQ(form->StatusBar1->panelText(1), "Paper size: 11.0 x 8.5 inches");
        } else {
            EXPECT_EQ(form->metrics().PW, 5100) << c.name;
            EXPECT_EQ(form->pageBitmap().size(), QSize(234, 303)) << c.name;
        }
    }
}

TEST_F(Preview, ResizingRedrawsAndStopsAtTheMinimumSize) {
    auto form = open();
    form->setOuterBounds(form->x(), form->y(), 600, 500);
    EXPECT_EQ(form->PaintBox1->size(), QSize(419, 436));
    EXPECT_EQ(form->pageBitmap().size(), QSize(331, 428)); // the height ratio, 428 / 6600
    form->setOuterBounds(form->x(), form->y(), 200, 100);
    EXPECT_EQ(form->outerWidth(), 375);
    EXPECT_EQ(form->outerHeight(), 375);
}

TEST_F(Preview, LoadsTheSettingsFileAndStoresItOnClosing) {
    writeIni("; kept\n[Print]\nInches=0\nXOffset=1\nYOffset=0.5\nLeft=10\nTop=20\n"
             "Width=0x200\nHeight=400\nCenterVert=0\nCenterHorz=1\n[Other]\nA=b\n");
    {
        auto form = open();
        EXPECT_EQ(form->ComboBox1->currentText(), "mm");
        EXPECT_EQ(form->lbTopUnits->text(), "mm");
        EXPECT_EQ(form->edXOffset->text(), "25.40");
        EXPECT_EQ(form->edYOffset->text(), "12.70");
        EXPECT_EQ(QRect(form->x(), form->y(), form->outerWidth(), form->outerHeight()),
                  QRect(10, 20, 512, 400));
        EXPECT_FALSE(form->cbCenterVert->isChecked());
        EXPECT_TRUE(form->cbCenterHorz->isChecked());
        EXPECT_EQ(form->SpinEdit1->value(), 1);
        EXPECT_FALSE(form->cbBackground->isEnabled());
        form->edYOffset->setText("25.4");
        form->reject();
    }
    EXPECT_EQ(stored("Inches"), "0");
    EXPECT_EQ(stored("XOffset"), "1.00");
    EXPECT_EQ(stored("YOffset"), "1.00");
    EXPECT_EQ(stored("Left"), "10");
    EXPECT_EQ(stored("Width"), "512");
    EXPECT_EQ(stored("Height"), "400");
    EXPECT_EQ(stored("CenterVert"), "0");
    EXPECT_EQ(TIniFile(iniPath()).ReadString("Other", "A", ""), "b");
    EXPECT_TRUE(Desktop.Errors.isEmpty());
}

// Bounds that do not fit the screen open the dialog within its available area, with every
// button on it, and what was shown is what gets stored.
TEST_F(Preview, StoredBoundsThatDoNotFitOpenWithinTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QByteArray bounds;
    };
    const Case cases[] = {
        {"huge", "Left=0\nTop=0\nWidth=100000\nHeight=2147483647\n"},
        {"larger than the screen", "Left=10\nTop=10\nWidth=5000\nHeight=5000\n"},
        {"beyond the edges", "Left=5000\nTop=-3000\nWidth=492\nHeight=375\n"},
    };
    for (const Case& c : cases) {
        writeIni("[Print]\n" + c.bounds);
        QRect shown;
        {
            auto form = open();
            shown = QRect(form->x(), form->y(), form->outerWidth(), form->outerHeight());
            EXPECT_TRUE(area.contains(shown)) << c.name << ": " << shown.x() << ',' << shown.y()
                                              << ' ' << shown.width() << 'x' << shown.height();
            for (QWidget* button : {form->btPrint, form->btPrinterSetup, form->btClose})
                EXPECT_TRUE(area.contains(QRect(button->mapToGlobal(QPoint()), button->size())))
                    << c.name;
        }
        const TIniFile ini(iniPath());
        EXPECT_EQ(QRect(ini.ReadInteger("Print", "Left", -1), ini.ReadInteger("Print", "Top", -1),
                        ini.ReadInteger("Print", "Width", -1),
                        ini.ReadInteger("Print", "Height", -1)),
                  shown)
            << c.name;
    }
}

TEST_F(Preview, AFileThatCannotBeWrittenIsReportedAndTheDialogStillCloses) {
    QDir().mkpath(iniPath()); // a folder where the file should be
    open().reset();
    ASSERT_EQ(Desktop.Errors.size(), 1);
    EXPECT_EQ(Desktop.Errors[0], "Unable to write to " + iniPath());
}

// Enter presses the default button Print, which prints and closes; Esc closes without
// printing. Both save the settings.
TEST_F(Preview, EnterPrintsAndEscCloses) {
    struct Case {
        const char* name;
        Qt::Key key;
        int result;
        bool printed;
    };
    const Case cases[] = {
        {"Enter", Qt::Key_Return, QDialog::Accepted, true},
        {"Esc", Qt::Key_Escape, QDialog::Rejected, false},
    };
    const QString pdf = Printing.Printer.outputFileName();
    for (const Case& c : cases) {
        QFile::remove(iniPath());
        QFile::remove(pdf);
        auto form = make();
        QTimer::singleShot(0, form.get(), [&] {
            form->edXOffset->setFocus();
            form->edXOffset->setText("2");
            QTest::keyClick(form->edXOffset, c.key);
        });
        EXPECT_EQ(form->exec(), c.result) << c.name;
        form.reset();
        EXPECT_EQ(QFile::exists(pdf), c.printed) << c.name;
        EXPECT_EQ(stored("XOffset"), "2.00") << c.name;
        EXPECT_EQ(stored("Width"), "492") << c.name;
    }
}

// The preview stays open, so the user can print again once the cause is gone.
TEST_F(Preview, APrintThatCannotStartIsReportedAndThePreviewStaysOpen) {
    const QString pdf = Printing.Printer.outputFileName();
    Printing.Printer.setOutputFileName(Out.filePath("missing/job.pdf"));
    auto form = open();
    QTest::mouseClick(form->btPrint, Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(Desktop.Errors.size(), 1);
    EXPECT_TRUE(Desktop.Errors[0].startsWith("Unable to print on"))
        << Desktop.Errors[0].toStdString();

    Printing.Printer.setOutputFileName(pdf);
    QTest::mouseClick(form->btPrint, Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(Desktop.Errors.size(), 1);
}

// The frame steps aside while the dialog or the message is up and comes back as it was.
TEST_F(Preview, PrintRestoresTheFramesVisibility) {
    struct Case {
        const char* name;
        bool frameVisible, printer;
    };
    const Case cases[] = {
        {"visible frame, dialog", true, true},
        {"hidden frame, dialog", false, true},
        {"visible frame, no printer", true, false},
        {"hidden frame, no printer", false, false},
    };
    for (const Case& c : cases) {
        start();
        MainForm->setVisible(c.frameVisible);
        Printing.Installed = c.printer;
        Desktop.Messages.clear();
        bool dialogOpened = false;
        bool frameVisibleMeanwhile = false;
        Desktop.OnMessage = [&] { frameVisibleMeanwhile = MainForm->isVisible(); };
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<TPreviewForm*>(QApplication::activeModalWidget())) {
                frameVisibleMeanwhile = MainForm->isVisible();
                dialogOpened = dialog->parent() == ControlForm;
                dialog->reject();
            }
        });
        ControlForm->sbPrintClick();
        QCoreApplication::processEvents(); // the timer, when no dialog ran a loop
        EXPECT_EQ(dialogOpened, c.printer) << c.name;
        EXPECT_EQ(Desktop.Messages, c.printer ? QStringList() : QStringList{"No printer installed"})
            << c.name;
        EXPECT_EQ(MainForm->isVisible(), c.frameVisible) << c.name;
        EXPECT_FALSE(frameVisibleMeanwhile) << c.name;
        Desktop.OnMessage = nullptr;
        stop();
    }
}

} // namespace
