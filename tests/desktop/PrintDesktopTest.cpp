#include "capture/CaptureFlow.h"
#include "frame/CaptureFrame.h"
#include "print/PrintPreview.h"
#include "print/Printer.h"
#include "remote/RemoteControl.h"
#include "settings/IniFile.h"
#include "tests/support/PrintSupport.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace orv {

// These tests print through the private CUPS servers that the test fixture started:
// "letter" has the default queue orvtest (US Letter, 600 dpi, 12-point margins) whose jobs
// land in a file, "none" has no queue. Qt's CUPS support finds them through CUPS_SERVER.
namespace {

// The job is done when the queue is empty again.
bool waitForJob(const QString& output) {
    return waitFor(
        [&] { return runCommand("lpstat", {"-o"}).isEmpty() && QFileInfo(output).size() > 0; },
        30000);
}

// Renders the output's first page at 600 dpi around where `picture` should stand (its
// top-left corner `at` in printer dots, at the screen size of 96 pixels per inch) and
// checks that it stands there and that every pixel, read at its centre, kept its colour:
// a smoothed or JPEG picture would blend a one-pixel checkerboard.
void expectPrinted(const QString& output, const QImage& picture, QPoint at, const char* name) {
    QTemporaryDir work;
    const QRect expected(at, picture.size() * 600 / 96);
    const QRect region = expected.adjusted(-10, -10, 10, 10);
    runCommand("pdftoppm", {"-r", "600", "-f", "1", "-l", "1", "-x", QString::number(region.x()),
                            "-y", QString::number(region.y()), "-W",
                            QString::number(region.width()), "-H", QString::number(region.height()),
                            "-singlefile", "-png", output, work.filePath("page")});
    const QImage page = QImage(work.filePath("page.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(page.size(), region.size()) << name;
    // The renderer fills the pixel beyond an edge that falls exactly between two.
    const QRect drawn =
        boundsWhere(page, [](QRgb rgb) { return rgb != 0xffffff; }).translated(region.topLeft());
    EXPECT_EQ(drawn.topLeft(), expected.topLeft()) << name;
    EXPECT_LE(std::abs(drawn.width() - expected.width()), 1) << name;
    EXPECT_LE(std::abs(drawn.height() - expected.height()), 1) << name;
    int worst = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb want = picture.pixel(x, y);
            const QRgb got = page.pixel(10 + int((x + 0.5) * 6.25), 10 + int((y + 0.5) * 6.25));
            worst = std::max({worst, std::abs(qRed(want) - qRed(got)),
                              std::abs(qGreen(want) - qGreen(got)),
                              std::abs(qBlue(want) - qBlue(got))});
        }
    EXPECT_LE(worst, 16) << name;
}

// A desktop showing `picture` at `at` on white, beneath every other window.
class PictureDesktop : public QWidget {
public:
    PictureDesktop(const QImage& picture, QPoint at)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint),
          m_picture(picture), m_at(at) {
        setGeometry(0, 0, 1024, 768);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.drawImage(m_at, m_picture);
    }

private:
    QImage m_picture;
    QPoint m_at;
};

// A private CUPS server of one test's own, with the fixture's queue orvtest, which the test
// may stop. The test's process then prints there.
class OwnCups {
public:
    OwnCups() {
        runCommand(ORV_SOURCE_DIR "/tests/sessions/test-cups", {"start", m_dir.path()});
        server = fileIn("server");
        output = fileIn("output");
        qputenv("CUPS_SERVER", server.toLocal8Bit());
        qunsetenv("PRINTER");
        qunsetenv("LPDEST");
    }
    ~OwnCups() { stop(); }
    void stop() { runCommand(ORV_SOURCE_DIR "/tests/sessions/test-cups", {"stop", m_dir.path()}); }
    QString server, output;

private:
    QString fileIn(const char* name) const {
        QFile f(m_dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : "";
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST(PrintDesktop, TheCurrentPrinterIsTheDefaultQueueAtItsOwnPaperAndResolution) {
    ASSERT_TRUE(useCups("letter"));
    Printing printing;
    ASSERT_TRUE(printing.hasPrinter());
    QPrinter& printer = printing.current();
    EXPECT_EQ(printer.printerName(), "orvtest");
    // The queue offers 300 dpi first; its default is 600.
    EXPECT_EQ(queueDefaultResolution("orvtest"), 600);
    const PrinterMetrics m = metricsOf(printer);
    EXPECT_EQ(m.lpx, 600);
    EXPECT_EQ(m.lpy, 600);
    EXPECT_EQ(m.pox, 100);
    EXPECT_EQ(m.poy, 100);
    EXPECT_EQ(m.hr, 4900);
    EXPECT_EQ(m.vr, 6400);
    EXPECT_EQ(m.pw, 5100);
    EXPECT_EQ(m.ph, 6600);
    EXPECT_EQ(&printing.current(), &printer); // kept for the run
}

TEST(PrintDesktop, NoQueueAtAllSaysNoPrinterInstalledAndOpensNoDialog) {
    ASSERT_TRUE(useCups("none"));
    OrvHarness orv;
    orv.start();
    orv.frame->show();
    bool dialog = false;
    QTimer::singleShot(0, [&] { dialog = QApplication::activeModalWidget() != nullptr; });
    orv.remote->requestPrint();
    QCoreApplication::processEvents();
    EXPECT_EQ(orv.services.desktop.messages, QStringList{"No printer installed"});
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(orv.frame->isVisible());
    EXPECT_FALSE(QFile::exists(orv.home.path() + "/Quenmark/orv.ini"));
}

// The capture goes through the dialog's Print to the real queue; the PDF that lands in the
// queue's file holds it losslessly, at its screen size, where the preview shows it.
TEST(PrintDesktop, PrintsTheCaptureCrispAtItsPlaceThroughCups) {
    ASSERT_TRUE(useCups("letter"));
    const QString output = cupsFixtureFile("letter/output");
    ASSERT_FALSE(output.isEmpty());
    struct Case {
        const char* name;
        bool center;
        const char *left, *top;
        int copies;
        QPoint at; // the picture's corner on the paper, in printer dots
    };
    const Case cases[] = {
        {"centred", true, "0", "0", 1, QPoint(1050, 2175)},
        {"offset", false, "1", "2.5", 2, QPoint(600, 1500)},
        {"on the margins", false, "0", "0", 1, QPoint(100, 100)},
    };
    const QImage picture = testPicture();
    for (const Case& c : cases) {
        OrvHarness orv;
        orv.start();
        orv.app->capture().setCurrent(picture);
        QFile::remove(output);
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<PrintPreview*>(QApplication::activeModalWidget());
            if (!dialog) return;
            dialog->centerHorizontallyBox->setChecked(c.center);
            dialog->centerVerticallyBox->setChecked(c.center);
            dialog->leftOffsetEdit->setText(c.left);
            dialog->topOffsetEdit->setText(c.top);
            dialog->copiesSpin->setValue(c.copies);
            EXPECT_EQ(dialog->statusBar->panelText(0), "   Printer: orvtest");
            EXPECT_EQ(dialog->statusBar->panelText(1), "Paper size: 8.5 x 11.0 inches");
            QTest::mouseClick(dialog->printButton, Qt::LeftButton);
        });
        orv.remote->requestPrint();
        const QStringList& errors = orv.services.desktop.errors;
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        ASSERT_TRUE(waitForJob(output)) << c.name;

        const QString info = runCommand("pdfinfo", {output});
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+" + QString::number(c.copies))))
            << c.name << info.toStdString();
        EXPECT_TRUE(info.contains("612 x 792 pts")) << c.name;
        EXPECT_FALSE(info.contains(
            QRegularExpression("^Title:[ \\t]*\\S", QRegularExpression::MultilineOption)))
            << c.name;

        // page num type width height color comp bpc enc ...
        const QStringList images = runCommand("pdfimages", {"-list", output}).split('\n').mid(2);
        ASSERT_EQ(images.size(), c.copies) << c.name;
        const QStringList fields = images[0].simplified().split(' ');
        EXPECT_EQ(fields.mid(3, 2), QStringList({"480", "360"})) << c.name;
        EXPECT_EQ(fields.mid(8, 2), QStringList({"image", "no"})) // Flate, not interpolated
            << c.name << images[0].toStdString();

        expectPrinted(output, picture, c.at, c.name);
    }
}

// A job that CUPS does not take is reported with CUPS's reason, and the preview stays open
// with the user's settings, so nothing is lost: once the queue takes jobs again, Print
// prints them.
TEST(PrintDesktop, AJobCupsRefusesIsReportedAndThePreviewStaysOpen) {
    OwnCups cups;
    ASSERT_FALSE(cups.server.isEmpty());
    TempConfigHome home;
    TestServices services;
    RecordingDesktop& desktop = services.desktop;
    auto open = [&] {
        auto form = std::make_unique<PrintPreview>(nullptr, testPicture(), *services.printing,
                                                   desktop, *services.session);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    };

    runCommand("cupsreject", {"orvtest"});
    auto form = open();
    form->centerHorizontallyBox->setChecked(false);
    form->leftOffsetEdit->setText("1");
    QTest::mouseClick(form->printButton, Qt::LeftButton);
    EXPECT_EQ(
        desktop.errors,
        QStringList{"Unable to print on orvtest: Destination \"orvtest\" is not accepting jobs."});
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(runCommand("lpstat", {"-o"}).isEmpty());
    EXPECT_FALSE(QFile::exists(cups.output));

    runCommand("cupsaccept", {"orvtest"});
    desktop.errors.clear();
    QTest::mouseClick(form->printButton, Qt::LeftButton);
    EXPECT_TRUE(desktop.errors.isEmpty()) << desktop.errors.join('\n').toStdString();
    EXPECT_FALSE(form->isVisible());
    ASSERT_TRUE(waitForJob(cups.output));
    expectPrinted(cups.output, testPicture(), QPoint(600, 2175), "accepted again");
    form.reset();

    // The server goes away while the preview is open.
    form = open();
    cups.stop();
    QTest::mouseClick(form->printButton, Qt::LeftButton);
    // libcups names only the missing socket.
    EXPECT_EQ(desktop.errors, QStringList{"Unable to print on orvtest: No such file or directory"});
    EXPECT_TRUE(form->isVisible());
}

// Opening and closing the dialog stores the bounds it was given, under a window manager
// that decorates it.
TEST(PrintDesktop, TheDialogsBoundsComeBackUnchanged) {
    ASSERT_TRUE(useCups("letter"));
    struct Case {
        const char* name;
        QByteArray file;
        QRect bounds;
    };
    const Case cases[] = {
        {"defaults", "", QRect(266, 196, 492, 375)},
        {"stored", "[Print]\nLeft=100\nTop=80\nWidth=500\nHeight=420\n", QRect(100, 80, 500, 420)},
    };
    for (const Case& c : cases) {
        TempConfigHome home;
        TestServices services;
        const QString ini = home.path() + "/Quenmark/orv.ini";
        QDir().mkpath(home.path() + "/Quenmark");
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.file);
        f.close();
        for (int round = 0; round < 2; ++round) {
            auto form = std::make_unique<PrintPreview>(nullptr, testPicture(), *services.printing,
                                                       services.desktop, *services.session);
            form->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
            // Once the window manager has framed it, the frame stands at the stored place.
            ASSERT_TRUE(waitFor([&] { return form->frameGeometry() != form->geometry(); }));
            EXPECT_EQ(form->frameGeometry().topLeft(), c.bounds.topLeft()) << c.name;
            form.reset();
            const IniFile stored(ini);
            EXPECT_EQ(QRect(stored.readInteger("Print", "Left", -1),
                            stored.readInteger("Print", "Top", -1),
                            stored.readInteger("Print", "Width", -1),
                            stored.readInteger("Print", "Height", -1)),
                      c.bounds)
                << c.name << " round " << round;
        }
        EXPECT_TRUE(services.desktop.errors.isEmpty());
    }
}

// A maximized dialog stores bounds in the classic frame that are larger than the screen; the
// next opening shows the window, and every button, within the screen's available area.
TEST(PrintDesktop, AMaximizedDialogReopensWithinTheScreen) {
    ASSERT_TRUE(useCups("letter"));
    TempConfigHome home;
    TestServices services;
    RecordingDesktop& desktop = services.desktop;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        auto form = std::make_unique<PrintPreview>(nullptr, testPicture(), *services.printing,
                                                   desktop, *services.session);
        form->showMaximized();
        ASSERT_TRUE(waitFor([&] { return form->isMaximized() && form->frameGeometry() == area; }));
    }
    for (int round = 0; round < 2; ++round) {
        auto form = std::make_unique<PrintPreview>(nullptr, testPicture(), *services.printing,
                                                   desktop, *services.session);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ASSERT_TRUE(waitFor([&] { return form->frameGeometry() != form->geometry(); }));
        const QRect frame = form->frameGeometry();
        EXPECT_TRUE(area.contains(frame))
            << "round " << round << ": " << frame.x() << ',' << frame.y() << ' ' << frame.width()
            << 'x' << frame.height();
        for (QWidget* w : std::initializer_list<QWidget*>{form->printButton, form->statusBar})
            EXPECT_TRUE(area.contains(QRect(w->mapToGlobal(QPoint()), w->size()))) << round;
        EXPECT_FALSE(form->isMaximized());
    }
    EXPECT_TRUE(desktop.errors.isEmpty());
}

// The whole road in the real program: Capture copies the frame's hole, Print opens the
// preview, Enter prints it centred on the default queue's paper.
TEST(PrintDesktop, TheProgramPrintsWhatItCapturedCentredOnThePage) {
    ASSERT_TRUE(useCups("letter"));
    const QString output = cupsFixtureFile("letter/output");
    QFile::remove(output);
    const QRect hole(272, 208, 480, 352); // the first run's frame, less border and band
    const QImage picture = testPicture().copy(0, 0, hole.width(), hole.height());
    PictureDesktop beneath(picture, hole.topLeft());
    beneath.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&beneath));

    QTemporaryDir home;
    OrvProcess orv(home.path());
    ASSERT_TRUE(orv.start());
    // The remote control out of the hole, so the capture is the picture alone.
    ASSERT_TRUE(moveWindow(orv.remoteWindow, QPoint(880, 400)));
    auto clickRemote = [](int x, int y) {
        xDo({"mousemove", "--sync", QString::number(880 + x), QString::number(400 + y), "click",
             "1"});
    };
    QTest::qWait(300);    // our picture repaints where the remote control was
    copyText();           // so that a picture on the clipboard comes from this capture
    clickRemote(50, 155); // Capture
    ASSERT_TRUE(waitFor([] { return !pastedImage().isNull(); }));
    ASSERT_TRUE(waitFor([&] { return isViewable(orv.remoteWindow); }));
    clickRemote(28, 127); // Print
    QString dialog;
    ASSERT_TRUE(waitFor([&] {
        dialog = xDo({"search", "--onlyvisible", "--name", "^ORV! Print Preview$"});
        return !dialog.isEmpty();
    }));
    xDo({"windowactivate", "--sync", dialog.section('\n', 0, 0)});
    xDo({"key", "Return"});
    ASSERT_TRUE(waitForJob(output));
    // 480 x 352 pixels at 96 per inch are 3000 x 2200 dots, centred on 5100 x 6600.
    expectPrinted(output, picture, QPoint(1050, 2200), "captured");

    orv.terminate();
    ASSERT_TRUE(orv.waitForExit());
    const IniFile ini(home.path() + "/Quenmark/orv.ini");
    EXPECT_EQ(ini.readString("Print", "CenterHorz", ""), "1");
    EXPECT_EQ(ini.readString("Print", "Width", ""), "492");
}

} // namespace orv
