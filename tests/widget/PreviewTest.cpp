/*
 * Checks the print preview: where it puts the capture on the page, how the units, offset and
 * centring controls move it, what it loads from and stores to the settings file, and when it
 * prints or reports an error. The printer writes to a PDF file and the desktop records messages,
 * so nothing needs a real device or a user. The expected page figures are printer dots times the
 * preview's scale, rounded to pixels, and hold for the letter page on a screen of 96 pixels per
 * inch. Settings are in the file once the dialog has been destroyed, so tests end its life before
 * they read them back. Only the last test starts the whole program.
 */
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

namespace orv {

namespace {

const QRgb outline = qRgb(0, 128, 0);

// Pixels of the capture on the page: anything but the paper and its outline.
QRect imageOnPage(const QImage& page) {
    // The colours arrive here without their alpha byte, while qRgb() sets it to 255, hence the
    // mask on the outline. The bounds fit the capture only if its outermost rows and columns are
    // not wholly white or outline green.
    return boundsWhere(page, [](QRgb c) { return c != 0xffffff && c != (outline & 0xffffff); });
}

// The dialog on its own; the tests of the Print button start the program as well.
class Preview : public testing::Test, public OrvHarness {
protected:
    Preview() { services.printing = &m_printing; }
    void SetUp() override {
        // The worked figures are for a 96-pixels-per-inch screen.
        ASSERT_EQ(screenPixelsPerInch(), 96);
    }

    // Builds the dialog without showing it, for tests that run it with exec(). The caller owns it
    // and so decides when it is destroyed, which matters for the stored settings.
    std::unique_ptr<PrintPreview> make(const QImage& capture = testPicture()) {
        return std::make_unique<PrintPreview>(nullptr, capture, m_printing, m_desktop,
                                              *services.session);
    }
    // Waits until the window is exposed, so that the first layout is done before a test reads
    // sizes or the page bitmap.
    std::unique_ptr<PrintPreview> open(const QImage& capture = testPicture()) {
        auto form = make(capture);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    QString iniPath() const { return home.path() + "/Quenmark/orv.ini"; }
    // Replaces the whole file, as WriteOnly truncates it. The tests call this before they open the
    // dialog that is to read the values.
    void writeIni(const QByteArray& text) const {
        QDir().mkpath(home.path() + "/Quenmark");
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The fallback text cannot be mistaken for a stored value, so a key that was not written shows
    // up as such in a failure.
    QString stored(const char* key) const {
        return IniFile(iniPath()).readString("Print", key, "(absent)");
    }

    RecordingDesktop& m_desktop = services.desktop;
    // Declared before m_printing, whose initializer takes a path from it: members are initialized
    // in the order of their declaration.
    QTemporaryDir m_out;
    PdfPrinting m_printing{m_out.filePath("job.pdf")};
};

TEST_F(Preview, DesignSizeShowsTheLetterPageAtTheWorkedFigures) {
    auto form = open();
    EXPECT_EQ(form->outerWidth(), 492);
    EXPECT_EQ(form->outerHeight(), 375);
    ASSERT_EQ(form->preview->size(), QSize(311, 311));
    // The paint box is 311 pixels high and the page gets 303 of them for its 6600 dots. At that
    // scale the 5100 dots across make 234.1, hence a bitmap 234 pixels wide.
    EXPECT_DOUBLE_EQ(form->previewScale(), 303.0 / 6600);
    ASSERT_EQ(form->pageBitmap().size(), QSize(234, 303));
    // The printable area begins 100 dots in, which is 4.6 pixels at this scale, so the outline
    // starts at 5. The second point is the last pixel inside, not one beyond it.
    EXPECT_EQ(boundsOf(form->pageBitmap(), outline), QRect(QPoint(5, 5), QPoint(229, 297)));
    // Centred both ways: (234 - 138) / 2 = 48 from the left and (303 - 103) / 2 = 100 from the
    // top.
    EXPECT_EQ(imageOnPage(form->pageBitmap()), QRect(48, 100, 138, 103));

    // Drawn centred into the paint box, over the shadow-coloured background.
    const QImage shown = form->preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The page sits in the middle of the 311 pixel box: 77 pixels are left over across, so it
    // starts at 38, and 8 down, so it starts at 4.
    EXPECT_EQ(shown.copy(38, 4, 234, 303), form->pageBitmap());
    EXPECT_EQ(shown.pixel(20, 100), form->palette().color(QPalette::Dark).rgb());
    // Column 0 and row 0 belong to the black border of the box, which surrounds the shadow colour.
    EXPECT_EQ(shown.pixel(0, 100), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(100, 0), qRgb(0, 0, 0));

    EXPECT_EQ(form->statusBar->panelText(1), "Paper size: 8.5 x 11.0 inches");
}

TEST_F(Preview, TabRunsDownTheButtonsAndThenThroughTheSettings) {
    auto form = open();
    // Print stands at both ends, so nine presses of Tab have to lead back to where they began. The
    // background box is missing from the ring; it is disabled in this dialog.
    const QList<QWidget*> order = {form->printButton,         form->setupButton,
                                   form->closeButton,         form->unitsCombo,
                                   form->centerVerticallyBox, form->centerHorizontallyBox,
                                   form->topOffsetEdit,       form->leftOffsetEdit,
                                   form->copiesSpin,          form->printButton};
    form->printButton->setFocus();
    for (QWidget* expected : order) {
        QWidget* focus = QApplication::focusWidget();
        // The editable boxes' own line edits stand for them.
        while (focus && !order.contains(focus))
            focus = focus->parentWidget();
        EXPECT_EQ(focus, expected) << expected->metaObject()->className();
        // Sent to the widget that really has the focus, which inside an editable box is its line
        // edit and not the box named in the list.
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
    // Offsets count from the edge of the paper: 3 inches are 1800 dots, times 303 / 6600 is 82.6,
    // so column 83. An offset of 0 is moved to the margin at 5. In the last case the 2 inches are
    // ignored because that direction is centred, while 1 inch down gives 27.5 and so row 28.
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
        // The dialog of the case before has stored its settings by now, so each case sets both
        // boxes and both offsets and relies on none of them being at its default.
        auto form = open();
        form->centerHorizontallyBox->setChecked(c.centerHorz);
        form->centerVerticallyBox->setChecked(c.centerVert);
        form->leftOffsetEdit->setText(c.left);
        form->topOffsetEdit->setText(c.top);
        EXPECT_EQ(imageOnPage(form->pageBitmap()), c.image) << c.name;
    }
}

TEST_F(Preview, AnUnreadableOffsetLeavesTheImageWhereItWas) {
    auto form = open();
    form->centerHorizontallyBox->setChecked(false);
    form->leftOffsetEdit->setText("1");
    const QRect at = imageOnPage(form->pageBitmap());
    ASSERT_EQ(at.left(), 28); // rnd(1 inch x 303/6600 x 600)
    // Nothing at all, a lone sign, grouped digits and a number with a unit after it: none counts
    // as a number, so the last good offset of 1 inch stays in force each time.
    for (const char* text : {"", "-", "1,016.00", "2 in"}) {
        form->leftOffsetEdit->setText(text);
        EXPECT_EQ(imageOnPage(form->pageBitmap()), at) << text;
        EXPECT_DOUBLE_EQ(form->settings().offsetX, 1.0) << text;
    }
    // A readable text moves the image again, so the failed ones have not stopped the box from
    // working.
    form->leftOffsetEdit->setText("3");
    EXPECT_EQ(imageOnPage(form->pageBitmap()).left(), 83);
}

TEST_F(Preview, TheUnitsBoxSwitchesOnlyOnExactlyMmAndNeverRedraws) {
    auto form = open();
    form->centerHorizontallyBox->setChecked(false);
    form->centerVerticallyBox->setChecked(false);
    // Three decimals on purpose. The box will show 1.01, and if that were read back the
    // millimetres would come out as 25.65 instead of 25.55, so the test can tell whether the exact
    // value was kept.
    form->leftOffsetEdit->setText("1.006");
    form->topOffsetEdit->setText("0"); // clamped to the margin, 1/6 inch
    const QImage page = form->pageBitmap();

    // Typed into the focused box, as a user types: a completer, if any, sees the keys too.
    QLineEdit* units = form->unitsCombo->lineEdit();
    form->activateWindow();
    units->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ASSERT_TRUE(units->hasFocus());
    units->selectAll();
    // A single letter is not yet "mm", so the unit stays inches. The labels already repeat what
    // was typed, and the offsets are already rewritten with two decimals.
    QTest::keyClicks(units, "m");
    EXPECT_EQ(form->unitsCombo->currentText(), "m");
    EXPECT_EQ(form->topUnitsLabel->text(), "m");
    EXPECT_EQ(form->leftUnitsLabel->text(), "m");
    EXPECT_TRUE(form->settings().inches);
    EXPECT_EQ(form->leftOffsetEdit->text(), "1.01");
    EXPECT_EQ(form->topOffsetEdit->text(), "0.17");
    EXPECT_EQ(form->statusBar->panelText(1), "Paper size: 8.5 x 11.0 inches");

    QTest::keyClicks(units, "m");
    EXPECT_EQ(form->topUnitsLabel->text(), "mm");
    EXPECT_EQ(form->leftUnitsLabel->text(), "mm");
    EXPECT_FALSE(form->settings().inches);
    // Worked out from the exact offset, 1.006 x 25.4 = 25.5524. The top one is the margin: 100
    // dots of 600 per inch are 4.2333 mm.
    EXPECT_EQ(form->leftOffsetEdit->text(), "25.55");
    EXPECT_EQ(form->topOffsetEdit->text(), "4.23");
    // Whole millimetres here, against one decimal in inches: 8.5 x 25.4 = 215.9 and 11 x 25.4 =
    // 279.4.
    EXPECT_EQ(form->statusBar->panelText(1), "Paper size: 216 x 279 mm");
    // No layout ran: it would have read the rounded texts back into the offsets.
    EXPECT_DOUBLE_EQ(form->settings().offsetX, 1.006);
    EXPECT_EQ(form->pageBitmap(), page);

    // Less than the margin's 4.23 mm is clamped to it again.
    form->topOffsetEdit->setText("4.2");
    EXPECT_EQ(imageOnPage(form->pageBitmap()).top(), 5);
    // 4.2 mm are 99.2 dots, just under the margin of 100, so the offset becomes 100 / 600 inch.
    EXPECT_DOUBLE_EQ(form->settings().offsetY, 100.0 / 600);
    // Typing into the top box ran a layout, which read both boxes. The left offset therefore now
    // has the rounded 25.55 mm and no longer 1.006 inches.
    EXPECT_DOUBLE_EQ(form->settings().offsetX, 25.55 / 25.4);

    form->unitsCombo->setCurrentIndex(0);
    EXPECT_EQ(form->leftUnitsLabel->text(), "inches");
    EXPECT_EQ(form->topOffsetEdit->text(), "0.17");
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
        // The cases share one printer, and a confirmed setup leaves it in landscape, so every turn
        // starts by putting it back.
        m_printing.printer.setPageOrientation(QPageLayout::Portrait);
        m_printing.setupCalls = 0;
        // Plays the printer's setup dialog: it turns the page only when the case confirms, and its
        // return value tells the preview whether to take the change up.
        m_printing.onSetup = [&](QPrinter& printer) {
            if (c.confirm) printer.setPageOrientation(QPageLayout::Landscape);
            return c.confirm;
        };
        auto form = open();
        if (c.fromStatusBar)
            QTest::mouseDClick(form->statusBar, Qt::LeftButton, {}, QPoint(50, 10));
        else
            QTest::mouseClick(form->setupButton, Qt::LeftButton);
        EXPECT_EQ(m_printing.setupCalls, 1) << c.name;
        if (c.confirm) {
            EXPECT_EQ(form->metrics().pw, 6600) << c.name;
            EXPECT_EQ(form->metrics().ph, 5100) << c.name;
            // The longer side is now across and still gets 303 pixels, so the scale is the same
            // and the bitmap's sides change places.
            EXPECT_EQ(form->pageBitmap().size(), QSize(303, 234)) << c.name;
            // Half pixels are dropped when centring: (303 - 138) / 2 = 82.5 gives 82 and (234 -
            // 103) / 2 = 65.5 gives 65.
            EXPECT_EQ(imageOnPage(form->pageBitmap()), QRect(82, 65, 138, 103)) << c.name;
            EXPECT_EQ(form->statusBar->panelText(1), "Paper size: 11.0 x 8.5 inches");
        } else {
            EXPECT_EQ(form->metrics().pw, 5100) << c.name;
            EXPECT_EQ(form->pageBitmap().size(), QSize(234, 303)) << c.name;
        }
    }
}

TEST_F(Preview, ResizingRedrawsAndStopsAtTheMinimumSize) {
    auto form = open();
    form->setOuterBounds(form->x(), form->y(), 600, 500);
    // The box takes up all the extra room: 600 is 108 more than the design width, 311 + 108 = 419,
    // and 500 is 125 more than the design height, 311 + 125 = 436.
    EXPECT_EQ(form->preview->size(), QSize(419, 436));
    // The page keeps 8 pixels free, so 428 are left for its height, and 5100 x 428 / 6600 = 330.7
    // gives the width. The width of the box would allow a larger page, so the height decides.
    EXPECT_EQ(form->pageBitmap().size(), QSize(331, 428)); // the height ratio, 428 / 6600
    // Far below the minimum both ways, so the window has to stop at 375 x 375.
    form->setOuterBounds(form->x(), form->y(), 200, 100);
    EXPECT_EQ(form->outerWidth(), 375);
    EXPECT_EQ(form->outerHeight(), 375);
}

TEST_F(Preview, LoadsTheSettingsFileAndStoresItOnClosing) {
    // Offsets are kept in inches even when the unit is millimetres, so 1 appears as 25.40. The
    // width is given in hexadecimal, 0x200 = 512, and is expected back in decimal. The other
    // section has to survive the rewriting.
    writeIni("; kept\n[Print]\nInches=0\nXOffset=1\nYOffset=0.5\nLeft=10\nTop=20\n"
             "Width=0x200\nHeight=400\nCenterVert=0\nCenterHorz=1\n[Other]\nA=b\n");
    {
        auto form = open();
        EXPECT_EQ(form->unitsCombo->currentText(), "mm");
        EXPECT_EQ(form->topUnitsLabel->text(), "mm");
        EXPECT_EQ(form->leftOffsetEdit->text(), "25.40");
        EXPECT_EQ(form->topOffsetEdit->text(), "12.70");
        EXPECT_EQ(QRect(form->x(), form->y(), form->outerWidth(), form->outerHeight()),
                  QRect(10, 20, 512, 400));
        EXPECT_FALSE(form->centerVerticallyBox->isChecked());
        EXPECT_TRUE(form->centerHorizontallyBox->isChecked());
        EXPECT_EQ(form->copiesSpin->value(), 1);
        EXPECT_FALSE(form->backgroundBox->isEnabled());
        // Typed in millimetres, as the file says Inches=0, and so stored as 1.00 inch.
        form->topOffsetEdit->setText("25.4");
        form->reject();
    }
    EXPECT_EQ(stored("Inches"), "0");
    EXPECT_EQ(stored("XOffset"), "1.00");
    EXPECT_EQ(stored("YOffset"), "1.00");
    EXPECT_EQ(stored("Left"), "10");
    EXPECT_EQ(stored("Width"), "512");
    EXPECT_EQ(stored("Height"), "400");
    EXPECT_EQ(stored("CenterVert"), "0");
    EXPECT_EQ(IniFile(iniPath()).readString("Other", "A", ""), "b");
    EXPECT_TRUE(m_desktop.errors.isEmpty());
}

// Bounds that do not fit the screen open the dialog within its available area, with every
// button on it, and what was shown is what gets stored.
TEST_F(Preview, StoredBoundsThatDoNotFitOpenWithinTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QByteArray bounds;
    };
    // The first height is the largest int, so even a small amount added to it would overflow. The
    // others are too large for the screen, or fit it but lie outside it.
    const Case cases[] = {
        {"huge", "Left=0\nTop=0\nWidth=100000\nHeight=2147483647\n"},
        {"larger than the screen", "Left=10\nTop=10\nWidth=5000\nHeight=5000\n"},
        {"beyond the edges", "Left=5000\nTop=-3000\nWidth=492\nHeight=375\n"},
    };
    for (const Case& c : cases) {
        writeIni("[Print]\n" + c.bounds);
        // Declared outside the block, as it has to outlive the dialog: the file is compared with
        // it only after the dialog has been destroyed.
        QRect shown;
        {
            auto form = open();
            shown = QRect(form->x(), form->y(), form->outerWidth(), form->outerHeight());
            EXPECT_TRUE(area.contains(shown)) << c.name << ": " << shown.x() << ',' << shown.y()
                                              << ' ' << shown.width() << 'x' << shown.height();
            for (QWidget* button : {form->printButton, form->setupButton, form->closeButton})
                EXPECT_TRUE(area.contains(QRect(button->mapToGlobal(QPoint()), button->size())))
                    << c.name;
        }
        const IniFile ini(iniPath());
        // The fallback of -1 cannot equal the width or height of a window, so bounds that were not
        // stored make the comparison fail.
        EXPECT_EQ(QRect(ini.readInteger("Print", "Left", -1), ini.readInteger("Print", "Top", -1),
                        ini.readInteger("Print", "Width", -1),
                        ini.readInteger("Print", "Height", -1)),
                  shown)
            << c.name;
    }
}

TEST_F(Preview, AFileThatCannotBeWrittenIsReportedAndTheDialogStillCloses) {
    // A folder of that name makes writing fail for every user; taking away the write permission
    // would not stop an administrator.
    QDir().mkpath(iniPath()); // a folder where the file should be
    // Destroying the dialog is enough to make it store its settings, without any button or key,
    // and so brings out the one error expected.
    open().reset();
    ASSERT_EQ(m_desktop.errors.size(), 1);
    EXPECT_EQ(m_desktop.errors[0], "Unable to write to " + iniPath());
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
    const QString pdf = m_printing.printer.outputFileName();
    for (const Case& c : cases) {
        // The case before left both files behind; they are removed so that whatever is found
        // afterwards comes from this case.
        QFile::remove(iniPath());
        QFile::remove(pdf);
        auto form = make();
        // Queued before exec(), which blocks until the dialog ends, and run in its event loop. The
        // key goes to an offset box, so Enter has to find its way to the default button from
        // there.
        QTimer::singleShot(0, form.get(), [&] {
            form->leftOffsetEdit->setFocus();
            form->leftOffsetEdit->setText("2");
            QTest::keyClick(form->leftOffsetEdit, c.key);
        });
        EXPECT_EQ(form->exec(), c.result) << c.name;
        // Destroyed before the checks, so that the settings are in the file by the time they are
        // read.
        form.reset();
        EXPECT_EQ(QFile::exists(pdf), c.printed) << c.name;
        EXPECT_EQ(stored("XOffset"), "2.00") << c.name;
        EXPECT_EQ(stored("Width"), "492") << c.name;
    }
}

// The preview stays open, so the user can print again once the cause is gone.
TEST_F(Preview, APrintThatCannotStartIsReportedAndThePreviewStaysOpen) {
    const QString pdf = m_printing.printer.outputFileName();
    // The folder in this path does not exist, so the PDF cannot be created and the print job fails
    // at its start.
    m_printing.printer.setOutputFileName(m_out.filePath("missing/job.pdf"));
    auto form = open();
    QTest::mouseClick(form->printButton, Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(m_desktop.errors.size(), 1);
    EXPECT_TRUE(m_desktop.errors[0].startsWith("Unable to print on"))
        << m_desktop.errors[0].toStdString();

    m_printing.printer.setOutputFileName(pdf);
    // The same dialog prints once the path is good again: it closes as accepted, and the list of
    // errors still holds only the first one.
    QTest::mouseClick(form->printButton, Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(m_desktop.errors.size(), 1);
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
        // Each case starts the program anew and stops it at the end, so no visibility or dialog is
        // carried over to the next one.
        start();
        frame->setVisible(c.frameVisible);
        m_printing.installed = c.printer;
        m_desktop.messages.clear();
        bool dialogOpened = false;
        // False is also the expected result, so it proves something only together with the checks
        // that the dialog was opened or the message shown.
        bool frameVisibleMeanwhile = false;
        // Looks at the frame while the message is up. Without a printer no dialog appears, so this
        // and not the timer takes the sample.
        m_desktop.onMessage = [&] { frameVisibleMeanwhile = frame->isVisible(); };
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<PrintPreview*>(QApplication::activeModalWidget())) {
                frameVisibleMeanwhile = frame->isVisible();
                dialogOpened = dialog->parent() == remote;
                dialog->reject();
            }
        });
        remote->requestPrint();
        QCoreApplication::processEvents(); // the timer, when no dialog ran a loop
        EXPECT_EQ(dialogOpened, c.printer) << c.name;
        EXPECT_EQ(m_desktop.messages,
                  c.printer ? QStringList() : QStringList{"No printer installed"})
            << c.name;
        EXPECT_EQ(frame->isVisible(), c.frameVisible) << c.name;
        EXPECT_FALSE(frameVisibleMeanwhile) << c.name;
        // The callback refers to variables of this turn, so it is dropped before stop() and before
        // they go out of scope.
        m_desktop.onMessage = nullptr;
        stop();
    }
}

} // namespace

} // namespace orv
