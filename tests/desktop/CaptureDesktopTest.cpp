#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QThread>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

// The clipboard as another program pastes it.
QImage PastedImage() {
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
    if (!xclip.waitForFinished(10000) || xclip.exitCode() != 0) return {};
    return QImage::fromData(xclip.readAllStandardOutput(), "PNG");
}

// Waits until the clipboard holds a picture of `size` and returns it.
QImage WaitForPastedImage(QSize size) {
    QImage pasted;
    WaitFor([&] {
        pasted = PastedImage();
        return pasted.size() == size;
    });
    return pasted;
}

int DifferentPixels(const QImage& got, const QImage& want) {
    if (got.size() != want.size()) return -1;
    int wrong = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if (qRgb(qRed(got.pixel(x, y)), qGreen(got.pixel(x, y)), qBlue(got.pixel(x, y))) !=
                want.pixel(x, y))
                ++wrong;
    return wrong;
}

// Clicks at a point of the remote control, which the first run puts at (462, 254).
void ClickRemote(int x, int y, int clicks = 1) {
    XDo({"mousemove", "--sync", QString::number(462 + x), QString::number(254 + y), "click",
         "--repeat", QString::number(clicks), "--delay", "80", "1"});
}
void ClickCapture() {
    ClickRemote(50, 155); // sbRecord: (10, 144) 80 x 22
}
void ClickFullScreen() {
    ClickRemote(28, 183); // SpeedButton1: (10, 172) 36 x 22
}

class CaptureDesktop : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(orv.start());
        ASSERT_EQ(WindowGeometry(orv.remoteWindow), QRect(462, 254, 100, 260));
        ASSERT_EQ(WindowGeometry(orv.frameWindow), QRect(256, 192, 512, 384));
    }

    RootPattern screen;
    QTemporaryDir home;
    OrvProcess orv{home.path()};
    // The frame's hole: its window less the 4-pixel sizing border and the 12-pixel band.
    const QRect hole{272, 208, 480, 352};
};

} // namespace

TEST_F(CaptureDesktop, HoleAndFullScreenReachTheClipboardPixelForPixel) {
    // The remote control covers part of the hole; it hides while the screen is copied.
    ASSERT_TRUE(hole.intersects(WindowGeometry(orv.remoteWindow)));
    ClickCapture();
    EXPECT_EQ(DifferentPixels(WaitForPastedImage(hole.size()), screen.Picture.copy(hole)), 0);
    ASSERT_TRUE(WaitFor([&] { return IsViewable(orv.remoteWindow); }));
    EXPECT_TRUE(IsViewable(orv.frameWindow));

    ClickFullScreen();
    ASSERT_TRUE(WaitFor([&] { return !IsViewable(orv.frameWindow); }));
    ClickCapture();
    EXPECT_EQ(DifferentPixels(WaitForPastedImage(screen.Picture.size()), screen.Picture), 0);
    ASSERT_TRUE(WaitFor([&] { return IsViewable(orv.remoteWindow); }));
    // Full-screen mode outlasts the capture: the frame stays hidden.
    QThread::msleep(300);
    QCoreApplication::processEvents();
    EXPECT_FALSE(IsViewable(orv.frameWindow));

    ClickFullScreen();
    EXPECT_TRUE(WaitFor([&] { return IsViewable(orv.frameWindow); }));
}

TEST_F(CaptureDesktop, ThumbnailDoubleClickOpensTheViewer) {
    ClickCapture();
    ASSERT_FALSE(WaitForPastedImage(hole.size()).isNull());
    ASSERT_TRUE(WaitFor([&] { return IsViewable(orv.remoteWindow); }));
    ClickRemote(50, 69, 2); // PaintBox1: (10, 29) 80 x 80
    QString viewer;
    ASSERT_TRUE(WaitFor([&] {
        viewer = XDo({"search", "--all", "--onlyvisible", "--pid",
                      QString::number(orv.process().processId()), "--name", "^ORV! View$"});
        return !viewer.isEmpty();
    }));
    EXPECT_FALSE(IsViewable(orv.frameWindow));
    const QRect view = WindowGeometry(viewer);
    EXPECT_EQ(view.width(), hole.width() + 2);
    EXPECT_GT(view.height(), hole.height() + 2); // and the status bar

    XDo({"windowactivate", "--sync", viewer});
    XDo({"key", "Escape"});
    EXPECT_TRUE(WaitFor([&] { return IsViewable(orv.frameWindow); }));
    EXPECT_FALSE(IsViewable(viewer));
}
