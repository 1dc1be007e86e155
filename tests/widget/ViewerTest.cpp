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

namespace {

// A picture whose columns alternate red and blue and whose rows alternate in brightness,
// so that each pixel of a stretched copy tells which source pixel it came from.
QImage Stripes(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = y % 2 ? 255 : 128;
            img.setPixel(x, y, x % 2 ? qRgb(0, 0, v) : qRgb(v, 0, 0));
        }
    return img;
}

class Viewer : public OrvTest {
protected:
    void SetUp() override {
        OrvTest::SetUp();
        ControlForm->show();
    }
    void setCapture(const QImage& picture) { App->capture().setCurrent(picture); }

    // The thumbnail as the paint box paints itself.
    QImage paintThumbnail() {
        QImage canvas(ControlForm->PaintBox1->size(), QImage::Format_RGB32);
        canvas.fill(Qt::white);
        ControlForm->PaintBox1->render(&canvas);
        return canvas;
    }

    // Opens the viewer and runs `inspect` on it while it is open.
    void openViewer(const std::function<void(TViewForm&)>& inspect) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* view = qobject_cast<TViewForm*>(QApplication::activeModalWidget());
            if (view) {
                seen = true;
                inspect(*view);
                view->close();
            }
        });
        ControlForm->PaintBox1DblClick();
        EXPECT_TRUE(seen) << "no modal viewer";
    }

    RecordingDesktop& desktop = Services.Desktop;
};

} // namespace

TEST_F(Viewer, ThumbnailFitsTheCaptureOnBlackWithWholePixels) {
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
        ControlForm->PaintBox1->resize(c.box);
        const QImage picture = Stripes(c.capture.width(), c.capture.height());
        setCapture(picture);
        const QImage shown = paintThumbnail();
        const QRect r = c.want;
        int wrong = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                QRgb want = qRgb(0, 0, 0);
                if (r.contains(x, y)) {
                    // Nearest neighbour: the source pixel under this pixel's centre.
                    const int sx = int((x - r.x() + 0.5) * picture.width() / r.width());
                    const int sy = int((y - r.y() + 0.5) * picture.height() / r.height());
                    want = picture.pixel(sx, sy);
                }
                if (shown.pixel(x, y) != want && wrong++ < 3)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << shown.pixel(x, y)
                                  << " want " << want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(Viewer, StartsOnTheBlackPicture) {
    const QImage shown = paintThumbnail();
    for (QPoint p : {QPoint(0, 0), QPoint(40, 40), QPoint(79, 79)})
        EXPECT_EQ(shown.pixel(p), qRgb(0, 0, 0));
    openViewer([](TViewForm& view) { EXPECT_EQ(view.SimpleText->text(), "Image size: 102 x 77"); });
}

TEST_F(Viewer, ShowsTheCaptureAtFullSizeWithItsSize) {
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
        setCapture(Stripes(c.capture.width(), c.capture.height()));
        openViewer([&](TViewForm& view) {
            EXPECT_FALSE(MainForm->isVisible());
            EXPECT_EQ(view.windowTitle(), "ORV! View");
            EXPECT_EQ(view.SimpleText->text(), c.status);
            const int bar = view.StatusBar1->height();
            EXPECT_GT(bar, 0);
            EXPECT_EQ(view.size(), ViewerClientSize(c.capture.width(), c.capture.height(), bar));
            EXPECT_EQ(view.StatusBar1->geometry().top(), c.capture.height() + 2);
            // The picture at 1:1 from the top-left corner, and nothing to scroll.
            EXPECT_EQ(view.Image1->geometry(), QRect(QPoint(0, 0), c.capture));
            EXPECT_EQ(view.Image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
                      App->capture().current());
            EXPECT_FALSE(view.ScrollBox1->horizontalScrollBar()->isVisible());
            EXPECT_FALSE(view.ScrollBox1->verticalScrollBar()->isVisible());
            EXPECT_EQ(view.ScrollBox1->frameShape(), QFrame::NoFrame);
            // The whole window centred on the screen.
            const QRect window = view.frameGeometry();
            EXPECT_TRUE(screen.contains(window)) << window.x() << "," << window.y();
            EXPECT_LE(std::abs(window.left() - screen.left() - (screen.right() - window.right())),
                      1);
            EXPECT_LE(std::abs(window.top() - screen.top() - (screen.bottom() - window.bottom())),
                      1);
        });
    }
    EXPECT_TRUE(desktop.Errors.isEmpty()) << desktop.Errors.join('\n').toStdString();
}

// The window with its frame stays on the screen; the picture keeps its size and scrolls.
TEST_F(Viewer, ALargerCaptureScrollsWithinTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (QSize capture : {screen.size() + QSize(224, 168), QSize(screen.width() * 2, 100),
                          QSize(100, screen.height() * 2)}) {
        SCOPED_TRACE(testing::Message() << capture.width() << "x" << capture.height());
        setCapture(Stripes(capture.width(), capture.height()));
        openViewer([&](TViewForm& view) {
            const QRect window = view.frameGeometry();
            EXPECT_TRUE(screen.contains(window)) << window.x() << "," << window.y() << " "
                                                 << window.width() << "x" << window.height();
            const bool wide = capture.width() + 2 > view.width();
            const bool high = capture.height() + 2 + view.StatusBar1->height() > view.height();
            EXPECT_TRUE(wide || high);
            // The long way fills the screen.
            EXPECT_EQ(window.width() == screen.width(), wide);
            EXPECT_EQ(window.height() == screen.height(), high);
            EXPECT_EQ(view.Image1->size(), capture);
            // At least the scroll bar of the way it is cut, once the scroll box has settled.
            const QScrollBar* h = view.ScrollBox1->horizontalScrollBar();
            const QScrollBar* v = view.ScrollBox1->verticalScrollBar();
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return (!wide || h->isVisible()) && (!high || v->isVisible()); }));
            // The status bar whole at the bottom of the window.
            EXPECT_EQ(view.StatusBar1->geometry().bottom(), view.height() - 1);
            EXPECT_TRUE(view.SimpleText->isVisible());
        });
    }
}

TEST_F(Viewer, ATinyCaptureLeavesRoomForTheStatusText) {
    for (QSize capture : {QSize(1, 1), QSize(3, 2), QSize(40, 1)}) {
        SCOPED_TRACE(testing::Message() << capture.width() << "x" << capture.height());
        setCapture(Stripes(capture.width(), capture.height()));
        openViewer([&](TViewForm& view) {
            const QString text = view.SimpleText->text();
            EXPECT_EQ(text,
                      QString("Image size: %1 x %2").arg(capture.width()).arg(capture.height()));
            EXPECT_LE(view.SimpleText->fontMetrics().horizontalAdvance(text),
                      view.SimpleText->contentsRect().width());
            EXPECT_TRUE(view.StatusBar1->rect().contains(view.SimpleText->geometry()));
            EXPECT_EQ(view.StatusBar1->width(), view.width());
            EXPECT_EQ(view.Image1->geometry(), QRect(QPoint(0, 0), capture));
        });
    }
}

TEST_F(Viewer, ClosingRestoresTheFramesVisibility) {
    for (bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "frame shown");
        ControlForm->SpeedButton1->setChecked(fullScreen);
        MainForm->setVisible(!fullScreen);
        openViewer([this](TViewForm&) { EXPECT_FALSE(MainForm->isVisible()); });
        EXPECT_EQ(MainForm->isVisible(), !fullScreen);
        EXPECT_TRUE(ControlForm->findChildren<TViewForm*>().isEmpty()) << "viewer not freed";
    }
}
