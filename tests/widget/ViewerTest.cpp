/*
 * Checks how a capture is shown, both as the thumbnail in the remote and at full size in the modal
 * viewer. Striped pictures are set as the current capture, so a shifted or wrongly scaled pixel
 * shows up as a wrong colour. The viewer blocks its caller while it is open, so the checks on it
 * run from a timer inside its event loop, which then closes it. Large captures are sized from the
 * screen in use, so that they exceed it whatever its resolution.
 */
#include "capture/Viewer.h"
#include "capture/CaptureFlow.h"
#include "capture/CaptureMath.h"
#include "frame/CaptureFrame.h"
#include "remote/RemoteControl.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace orv {

namespace {

// A picture whose columns alternate red and blue and whose rows alternate in brightness,
// so that each pixel of a stretched copy tells which source pixel it came from.
QImage stripes(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Even rows get 128 and odd rows 255: (0,0) is dark red, (1,0) dark blue and (0,1)
            // bright red. Being off by one row or column therefore always changes the colour.
            const int v = y % 2 ? 255 : 128;
            img.setPixel(x, y, x % 2 ? qRgb(0, 0, v) : qRgb(v, 0, 0));
        }
    return img;
}

class ViewerTest : public OrvTest {
protected:
    void SetUp() override {
        OrvTest::SetUp();
        remote->show();
    }
    void setCapture(const QImage& picture) { app->capture().setCurrent(picture); }

    // The thumbnail as the paint box paints itself.
    QImage paintThumbnail() {
        QImage canvas(remote->thumbnail->size(), QImage::Format_RGB32);
        // White appears in no expected picture, so an area the thumbnail leaves unpainted is
        // noticed instead of passing as the black surround.
        canvas.fill(Qt::white);
        remote->thumbnail->render(&canvas);
        return canvas;
    }

    // Opens the viewer and runs `inspect` on it while it is open.
    void openViewer(const std::function<void(Viewer&)>& inspect) {
        // Without this flag a viewer that never opened would skip every check in inspect and the
        // test would still pass.
        bool seen = false;
        // Has to be queued before requestView, which returns only once the viewer has closed.
        QTimer::singleShot(0, [&] {
            auto* view = qobject_cast<Viewer*>(QApplication::activeModalWidget());
            if (view) {
                seen = true;
                inspect(*view);
                // Ends the modal loop. A failed ASSERT in inspect returns from inspect alone, so
                // the viewer is closed in that case as well.
                view->close();
            }
        });
        remote->requestView();
        EXPECT_TRUE(seen) << "no modal viewer";
    }

    RecordingDesktop& m_desktop = services.desktop;
};

} // namespace

TEST_F(ViewerTest, ThumbnailFitsTheCaptureOnBlackWithWholePixels) {
    // The wanted sizes come from rounding half the fitted side and doubling it around the middle
    // of the box. For 176 x 126 the half height is 40 x 126 / 176 = 28.6, so 29: top 40 - 29 = 11,
    // height 58. For 80 x 45 it is 22.5, which goes to 22: top 18, height 44. For 500 x 1 it is
    // 0.08, so nothing of the picture is left.
    struct Case {
        QSize capture, box;
        QRect want; // (left, top, width, height)
    } cases[] = {
        {{80, 45}, {80, 80}, {0, 18, 80, 44}},   {{200, 100}, {80, 80}, {0, 20, 80, 40}},
        {{100, 200}, {80, 80}, {20, 0, 40, 80}}, {{40, 20}, {80, 80}, {0, 20, 80, 40}},
        {{1, 1}, {80, 80}, {0, 0, 80, 80}},      {{500, 1}, {80, 80}, {0, 40, 80, 0}},
        {{176, 126}, {80, 80}, {0, 11, 80, 58}}, {{80, 80}, {120, 80}, {20, 0, 80, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capture.width() << "x" << c.capture.height() << " in "
                                        << c.box.width() << "x" << c.box.height());
        remote->thumbnail->resize(c.box);
        const QImage picture = stripes(c.capture.width(), c.capture.height());
        setCapture(picture);
        const QImage shown = paintThumbnail();
        const QRect r = c.want;
        int wrong = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                QRgb want = qRgb(0, 0, 0);
                // The rectangle of height 0 contains no point, so that row expects black
                // everywhere and never reaches the division by its height.
                if (r.contains(x, y)) {
                    // Nearest neighbour: the source pixel under this pixel's centre.
                    const int sx = int((x - r.x() + 0.5) * picture.width() / r.width());
                    // For 45 rows shown in 44, the first row gives 0.5 x 45 / 44 = 0.51, source
                    // row 0, and the last 43.5 x 45 / 44 = 44.49, source row 44, so the index
                    // stays inside the picture.
                    const int sy = int((y - r.y() + 0.5) * picture.height() / r.height());
                    want = picture.pixel(sx, sy);
                }
                // All wrong pixels are counted, but only the first three are printed, so that a
                // wholly wrong picture does not flood the output.
                if (shown.pixel(x, y) != want && wrong++ < 3)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << shown.pixel(x, y)
                                  << " want " << want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(ViewerTest, StartsOnTheBlackPicture) {
    const QImage shown = paintThumbnail();
    for (QPoint p : {QPoint(0, 0), QPoint(40, 40), QPoint(79, 79)})
        EXPECT_EQ(shown.pixel(p), qRgb(0, 0, 0));
    // The viewer opens before any capture has been made, on the starting picture.
    openViewer([](Viewer& view) { EXPECT_EQ(view.sizeText->text(), "Image size: 102 x 77"); });
}

TEST_F(ViewerTest, ShowsTheCaptureAtFullSizeWithItsSize) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        QSize capture;
        const char* status;
    } cases[] = {
        {{300, 200}, "Image size: 300 x 200"},
        {{640, 480}, "Image size: 640 x 480"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        setCapture(stripes(c.capture.width(), c.capture.height()));
        openViewer([&](Viewer& view) {
            EXPECT_FALSE(frame->isVisible());
            EXPECT_EQ(view.windowTitle(), "ORV! View");
            EXPECT_EQ(view.sizeText->text(), c.status);
            // The bar's height is measured, not assumed, and must be above 0, or the size checks
            // below would also hold for a window without one.
            const int bar = view.statusBar->height();
            EXPECT_GT(bar, 0);
            EXPECT_EQ(view.size(), viewerClientSize(c.capture.width(), c.capture.height(), bar));
            // The picture's area is 2 pixels higher than the picture, so a capture 200 high puts
            // the bar at 202.
            EXPECT_EQ(view.statusBar->geometry().top(), c.capture.height() + 2);
            // The picture at 1:1 from the top-left corner, and nothing to scroll.
            EXPECT_EQ(view.picture->geometry(), QRect(QPoint(0, 0), c.capture));
            // A pixmap may hold its pixels in another format, which would make equal pictures
            // compare as different.
            EXPECT_EQ(view.picture->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
                      app->capture().current());
            EXPECT_FALSE(view.scrollArea->horizontalScrollBar()->isVisible());
            EXPECT_FALSE(view.scrollArea->verticalScrollBar()->isVisible());
            EXPECT_EQ(view.scrollArea->frameShape(), QFrame::NoFrame);
            // The whole window centred on the screen.
            const QRect window = view.frameGeometry();
            EXPECT_TRUE(screen.contains(window)) << window.x() << "," << window.y();
            // The gaps on the two sides may differ by one pixel, as an odd remainder cannot be
            // halved.
            EXPECT_LE(std::abs(window.left() - screen.left() - (screen.right() - window.right())),
                      1);
            EXPECT_LE(std::abs(window.top() - screen.top() - (screen.bottom() - window.bottom())),
                      1);
        });
    }
    EXPECT_TRUE(m_desktop.errors.isEmpty()) << m_desktop.errors.join('\n').toStdString();
}

// The window with its frame stays on the screen; the picture keeps its size and scrolls.
TEST_F(ViewerTest, ALargerCaptureScrollsWithinTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Too large both ways, then in width alone, then in height alone.
    for (QSize capture : {screen.size() + QSize(224, 168), QSize(screen.width() * 2, 100),
                          QSize(100, screen.height() * 2)}) {
        SCOPED_TRACE(testing::Message() << capture.width() << "x" << capture.height());
        setCapture(stripes(capture.width(), capture.height()));
        openViewer([&](Viewer& view) {
            const QRect window = view.frameGeometry();
            EXPECT_TRUE(screen.contains(window)) << window.x() << "," << window.y() << " "
                                                 << window.width() << "x" << window.height();
            // A way counts as cut when the window is smaller than the picture plus its 2 spare
            // pixels; the height also has to hold the status bar.
            const bool wide = capture.width() + 2 > view.width();
            const bool high = capture.height() + 2 + view.statusBar->height() > view.height();
            // If neither way were cut, the scroll bar check below would ask for nothing.
            EXPECT_TRUE(wide || high);
            // The long way fills the screen.
            EXPECT_EQ(window.width() == screen.width(), wide);
            // This works in both directions: a way that is not cut must not be stretched to the
            // screen either.
            EXPECT_EQ(window.height() == screen.height(), high);
            EXPECT_EQ(view.picture->size(), capture);
            // At least the scroll bar of the way it is cut, once the scroll box has settled.
            const QScrollBar* h = view.scrollArea->horizontalScrollBar();
            const QScrollBar* v = view.scrollArea->verticalScrollBar();
            // A bar is required where the picture is cut and allowed where it is not, since one
            // bar takes up room and can make the other necessary.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return (!wide || h->isVisible()) && (!high || v->isVisible()); }));
            // The status bar whole at the bottom of the window.
            EXPECT_EQ(view.statusBar->geometry().bottom(), view.height() - 1);
            EXPECT_TRUE(view.sizeText->isVisible());
        });
    }
}

TEST_F(ViewerTest, ATinyCaptureLeavesRoomForTheStatusText) {
    for (QSize capture : {QSize(1, 1), QSize(3, 2), QSize(40, 1)}) {
        SCOPED_TRACE(testing::Message() << capture.width() << "x" << capture.height());
        setCapture(stripes(capture.width(), capture.height()));
        openViewer([&](Viewer& view) {
            const QString text = view.sizeText->text();
            EXPECT_EQ(text,
                      QString("Image size: %1 x %2").arg(capture.width()).arg(capture.height()));
            // The text's drawn width has to fit inside the label, or it would be clipped; the
            // window therefore has to be wider than a picture of one pixel.
            EXPECT_LE(view.sizeText->fontMetrics().horizontalAdvance(text),
                      view.sizeText->contentsRect().width());
            EXPECT_TRUE(view.statusBar->rect().contains(view.sizeText->geometry()));
            EXPECT_EQ(view.statusBar->width(), view.width());
            // The wider window must not stretch or move the picture.
            EXPECT_EQ(view.picture->geometry(), QRect(QPoint(0, 0), capture));
        });
    }
}

TEST_F(ViewerTest, ClosingRestoresTheFramesVisibility) {
    for (bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "frame shown");
        remote->fullScreenButton->setChecked(fullScreen);
        // Hidden beforehand in the full screen round, so that a viewer which simply showed the
        // frame on closing would fail.
        frame->setVisible(!fullScreen);
        openViewer([this](Viewer&) { EXPECT_FALSE(frame->isVisible()); });
        EXPECT_EQ(frame->isVisible(), !fullScreen);
        // Checked as soon as requestView has returned: a viewer that stayed a child of the remote
        // would add one more with every view.
        EXPECT_TRUE(remote->findChildren<Viewer*>().isEmpty()) << "viewer not freed";
    }
}

} // namespace orv
