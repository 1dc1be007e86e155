#include "desktop/Screen.h"
#include "frame/FrameGeometry.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace orv {

namespace {

// Waits until the clipboard holds a picture of `size` and returns it.
QImage waitForPastedImage(QSize size) {
    QImage pasted;
    waitFor([&] {
        pasted = pastedImage();
        return pasted.size() == size;
    });
    return pasted;
}

int differentPixels(const QImage& got, const QImage& want) {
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
void clickRemote(int x, int y, int clicks = 1) {
    xDo({"mousemove", "--sync", QString::number(462 + x), QString::number(254 + y), "click",
         "--repeat", QString::number(clicks), "--delay", "80", "1"});
}
void clickCapture() {
    clickRemote(50, 155); // captureButton: (10, 144) 80 x 22
}
void clickFullScreen() {
    clickRemote(28, 183); // fullScreenButton: (10, 172) 36 x 22
}

class CaptureDesktop : public testing::Test {
protected:
    void SetUp() override {
        // An earlier test's picture, held by a keeper, may have the same size as this one's.
        copyText();
        ASSERT_TRUE(m_orv.start());
        ASSERT_EQ(windowGeometry(m_orv.remoteWindow), QRect(462, 254, 100, 260));
        ASSERT_EQ(windowGeometry(m_orv.frameWindow), QRect(256, 192, 512, 384));
    }

    // The viewer the thumbnail opened, once it shows.
    QString waitForViewer() {
        QString viewer;
        waitFor([&] {
            viewer = xDo({"search", "--all", "--onlyvisible", "--pid",
                          QString::number(m_orv.process().processId()), "--name", "^ORV! View$"});
            return !viewer.isEmpty();
        });
        return viewer;
    }

    RootPattern m_screen;
    QTemporaryDir m_home;
    OrvProcess m_orv{m_home.path()};
    // The frame's hole: its window less the sizing border and the band (4 and 12 pixels at
    // 96 dpi).
    const int m_inset =
        sizingBorderForPpi(screenPixelsPerInch()) + bandWidthForPpi(screenPixelsPerInch());
    const QRect m_hole = QRect(256, 192, 512, 384).adjusted(m_inset, m_inset, -m_inset, -m_inset);
};

} // namespace

// The hole shows the desktop beneath, pixel for pixel, wherever the remote control does
// not cover it.
TEST_F(CaptureDesktop, TheHoleShowsTheDesktopBeneath) {
    const QRect remote = windowGeometry(m_orv.remoteWindow);
    int wrong = -1;
    EXPECT_TRUE(waitFor([&] {
        const QImage shot = screenshot("hole");
        wrong = 0;
        for (int y = m_hole.top(); y <= m_hole.bottom(); ++y)
            for (int x = m_hole.left(); x <= m_hole.right(); ++x)
                if (!remote.contains(x, y) && shot.pixel(x, y) != m_screen.picture.pixel(x, y))
                    ++wrong;
        return wrong == 0;
    })) << wrong
        << " pixels of the hole differ from the desktop";
}

TEST_F(CaptureDesktop, HoleAndFullScreenReachTheClipboardPixelForPixel) {
    // The remote control covers part of the hole; it hides while the screen is copied.
    ASSERT_TRUE(m_hole.intersects(windowGeometry(m_orv.remoteWindow)));
    clickCapture();
    EXPECT_EQ(differentPixels(waitForPastedImage(m_hole.size()), m_screen.picture.copy(m_hole)), 0);
    ASSERT_TRUE(waitFor([&] { return isViewable(m_orv.remoteWindow); }));
    EXPECT_TRUE(isViewable(m_orv.frameWindow));

    clickFullScreen();
    ASSERT_TRUE(waitFor([&] { return !isViewable(m_orv.frameWindow); }));
    clickCapture();
    EXPECT_EQ(differentPixels(waitForPastedImage(m_screen.picture.size()), m_screen.picture), 0);
    ASSERT_TRUE(waitFor([&] { return isViewable(m_orv.remoteWindow); }));
    // Full-screen mode outlasts the capture: the frame stays hidden.
    QThread::msleep(300);
    QCoreApplication::processEvents();
    EXPECT_FALSE(isViewable(m_orv.frameWindow));

    clickFullScreen();
    EXPECT_TRUE(waitFor([&] { return isViewable(m_orv.frameWindow); }));
}

// An ordinary window the user brings to the front, over the whole screen (or its tile):
// the band and the remote control stay above it, and the hole shows it.
TEST_F(CaptureDesktop, AWindowBroughtToTheFrontStaysBelowBandAndRemoteControl) {
    xcb_connection_t* c = xConnection();
    const xcb_screen_t* s = xScreen();
    const uint32_t magenta = 0xff00ff;
    const xcb_window_t cover = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, cover, s->root, 0, 0, s->width_in_pixels,
                      s->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual,
                      XCB_CW_BACK_PIXEL, &magenta);
    xcb_map_window(c, cover);
    xcb_flush(c);
    const QString id = QString::number(cover);
    ASSERT_TRUE(waitFor([&] { return isViewable(id); }));
    xDo({"windowraise", id});
    xDo({"windowactivate", id});

    const QRect frame = windowGeometry(m_orv.frameWindow);
    // Inside the remote control's rounded outline.
    const QRect remote = windowGeometry(m_orv.remoteWindow).adjusted(20, 40, -20, -40);
    int covered = -1;
    EXPECT_TRUE(waitFor([&] {
        const QImage shot = screenshot("brought-to-the-front");
        if (qRgb(255, 0, 255) != shot.pixel(m_hole.topLeft() + QPoint(5, 5))) return false;
        covered = 0;
        for (int y = frame.top(); y <= frame.bottom(); ++y)
            for (int x = frame.left(); x <= frame.right(); ++x)
                if ((!m_hole.contains(x, y) || remote.contains(x, y)) &&
                    shot.pixel(x, y) == qRgb(255, 0, 255))
                    ++covered;
        return covered == 0;
    })) << covered
        << " pixels of the band or the remote control are covered";
    xcb_destroy_window(c, cover);
    xcb_flush(c);
}

TEST_F(CaptureDesktop, ThumbnailDoubleClickOpensTheViewer) {
    clickCapture();
    ASSERT_FALSE(waitForPastedImage(m_hole.size()).isNull());
    ASSERT_TRUE(waitFor([&] { return isViewable(m_orv.remoteWindow); }));
    clickRemote(50, 69, 2); // thumbnail: (10, 29) 80 x 80
    const QString viewer = waitForViewer();
    ASSERT_FALSE(viewer.isEmpty());
    EXPECT_FALSE(isViewable(m_orv.frameWindow));
    const QRect view = windowGeometry(viewer);
    EXPECT_EQ(view.width(), m_hole.width() + 2);
    EXPECT_GT(view.height(), m_hole.height() + 2); // and the status bar

    xDo({"windowactivate", "--sync", viewer});
    xDo({"key", "Escape"});
    EXPECT_TRUE(waitFor([&] { return isViewable(m_orv.frameWindow); }));
    EXPECT_FALSE(isViewable(viewer));
}

// A minimize from the menu and a restore from the task bar leave the remote control mapped
// normally: each later capture hides it and shows it again, with the frame.
TEST_F(CaptureDesktop, CapturesAfterMinimizeAndRestoreShowBothWindowsAgain) {
    clickRemote(72, 16); // closeButton: its menu opens at (542, 264), Minimize first
    ASSERT_TRUE(waitFor([&] {
        return xDo({"search", "--onlyvisible", "--pid",
                    QString::number(m_orv.process().processId())})
                   .split('\n', Qt::SkipEmptyParts)
                   .size() == 3;
    }));
    xDo({"mousemove", "--sync", "560", "274", "click", "1"});
    ASSERT_TRUE(
        waitFor([&] { return !isViewable(m_orv.remoteWindow) && !isViewable(m_orv.frameWindow); }));
    xDo({"windowactivate", m_orv.remoteWindow});
    ASSERT_TRUE(
        waitFor([&] { return isViewable(m_orv.remoteWindow) && isViewable(m_orv.frameWindow); }));
    for (int capture = 1; capture <= 3; ++capture) {
        SCOPED_TRACE(capture);
        copyText();
        // A point of captureButton the pointer is not on yet: xdotool's --sync waits for a move.
        clickRemote(40 + 4 * capture, 155);
        ASSERT_EQ(waitForPastedImage(m_hole.size()).size(), m_hole.size());
        EXPECT_TRUE(waitFor(
            [&] { return isViewable(m_orv.remoteWindow) && isViewable(m_orv.frameWindow); }));
    }
}

namespace {

// Where the pattern's pixel came from: it names its own column and row.
QPoint patternSource(QRgb c) {
    return QPoint(qRed(c) | (qBlue(c) & 0xf) << 8, qGreen(c) | (qBlue(c) >> 4) << 8);
}

// The window manager's frame around a client window: left, top, right, bottom.
QMargins frameExtents(const QString& window) {
    const QStringList v = runCommand("xprop", {"-id", window, "_NET_FRAME_EXTENTS"})
                              .section('=', 1)
                              .split(',', Qt::SkipEmptyParts);
    return v.size() == 4 ? QMargins(v[0].toInt(), v[2].toInt(), v[1].toInt(), v[3].toInt())
                         : QMargins();
}

} // namespace

// A capture of the whole screen cannot show at 1:1 beside its window's frame: the viewer
// keeps its window on the screen, status bar included, and scrolls the picture.
TEST_F(CaptureDesktop, FullScreenCaptureScrollsInAViewerWithinTheScreen) {
    clickFullScreen();
    ASSERT_TRUE(waitFor([&] { return !isViewable(m_orv.frameWindow); }));
    clickCapture();
    ASSERT_FALSE(waitForPastedImage(m_screen.picture.size()).isNull());
    ASSERT_TRUE(waitFor([&] { return isViewable(m_orv.remoteWindow); }));
    clickRemote(50, 69, 2);
    const QString viewer = waitForViewer();
    ASSERT_FALSE(viewer.isEmpty());

    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    QRect client;
    QMargins frame;
    // The window manager frames and places it once it is mapped.
    ASSERT_TRUE(waitFor([&] {
        client = windowGeometry(viewer);
        frame = frameExtents(viewer);
        return !frame.isNull() && free.contains(client.marginsAdded(frame));
    })) << "client "
        << client.x() << "," << client.y() << " " << client.width() << "x" << client.height()
        << ", frame " << frame.left() << "," << frame.top() << "," << frame.right() << ","
        << frame.bottom();
    EXPECT_LT(client.width(), m_screen.picture.width());
    EXPECT_LT(client.height(), m_screen.picture.height());

    // The picture at 1:1 from its top-left corner, up to the scroll bars at the right and
    // the bottom (above the status bar).
    auto shown = [&] {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, client.x(), client.y(), client.width(), client.height())
            .toImage();
    };
    QImage view;
    ASSERT_TRUE(waitFor([&] {
        view = shown();
        return patternSource(view.pixel(10, 10)) == QPoint(10, 10);
    }));
    int pictureRows = 0, pictureColumns = 0;
    for (int y = 0; y < view.height(); ++y)
        pictureRows += patternSource(view.pixel(10, y)) == QPoint(10, y);
    for (int x = 0; x < view.width(); ++x)
        pictureColumns += patternSource(view.pixel(x, 10)) == QPoint(x, 10);
    const int statusBar = 16;                              // at least, below the picture
    EXPECT_LT(pictureRows, view.height() - statusBar - 8); // and a scroll bar
    EXPECT_GT(pictureRows, view.height() / 2);
    EXPECT_LT(pictureColumns, view.width() - 8);
    EXPECT_GT(pictureColumns, view.width() / 2);

    // The wheel scrolls down, and with the horizontal wheel buttons, right.
    xDo({"mousemove", "--sync", QString::number(client.center().x()),
         QString::number(client.center().y()), "click", "--repeat", "3", "5", "click", "--repeat",
         "3", "7"});
    QPoint source;
    EXPECT_TRUE(waitFor([&] {
        source = patternSource(shown().pixel(10, 10));
        return source.x() > 10 && source.y() > 10;
    })) << source.x()
        << "," << source.y();

    xDo({"windowactivate", "--sync", viewer});
    xDo({"key", "Escape"});
    EXPECT_TRUE(waitFor([&] { return !isViewable(viewer); }));
    // Full-screen mode holds: the frame stays hidden.
    EXPECT_FALSE(isViewable(m_orv.frameWindow));
}

} // namespace orv
