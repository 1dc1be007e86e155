#include "x11/ScreenGrabber.h"
#include "tests/support/TestSupport.h"

#include <QGuiApplication>
#include <gtest/gtest.h>
#include <set>
#include <xcb/xcb.h>

namespace orv {

namespace {

QRect rootRect() {
    return QRect(0, 0, xScreen()->width_in_pixels, xScreen()->height_in_pixels);
}

// A picture in which no two pixels of the screen are alike. Its padding bytes are 0, as
// an X server may well deliver them.
QImage pattern(bool inverted) {
    const QRect root = rootRect();
    QImage img(root.size(), QImage::Format_RGB32);
    for (int y = 0; y < root.height(); ++y) {
        quint32* line = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < root.width(); ++x) {
            const quint32 p =
                quint32(x & 0xff) << 16 | quint32(y & 0xff) << 8 | quint32(x >> 8 | (y >> 8) << 4);
            line[x] = inverted ? ~p & 0xffffff : p;
        }
    }
    return img;
}

// Puts `img` on the root window at (0, 0) and waits until the server has drawn it.
void paintRoot(const QImage& img) {
    xcb_connection_t* c = xConnection();
    const xcb_window_t root = xScreen()->root;
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, root, 0, nullptr);
    const int rowsPerRequest = 64 * 1024 / int(img.bytesPerLine());
    for (int y = 0; y < img.height(); y += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, img.height() - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, gc, uint16_t(img.width()), uint16_t(rows),
                      0, int16_t(y), 0, 24, uint32_t(img.bytesPerLine() * rows),
                      img.constScanLine(y));
    }
    xcb_free_gc(c, gc);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// What a capture of `rect` must hold: the painted pixels, opaque, and black off the root.
QImage expected(const QImage& screen, const QRect& rect) {
    QImage img(rect.size(), QImage::Format_RGB32);
    img.fill(Qt::black);
    for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x)
            if (screen.rect().contains(rect.x() + x, rect.y() + y))
                img.setPixel(x, y, screen.pixel(rect.x() + x, rect.y() + y) | 0xff000000);
    return img;
}

// Compares every byte, the padding byte of each pixel included.
void expectSamePixels(const QImage& got, const QImage& want) {
    ASSERT_EQ(got.format(), QImage::Format_RGB32);
    ASSERT_EQ(got.size(), want.size());
    int wrong = 0;
    QString first;
    for (int y = 0; y < want.height(); ++y) {
        const quint32* g = reinterpret_cast<const quint32*>(got.constScanLine(y));
        const quint32* w = reinterpret_cast<const quint32*>(want.constScanLine(y));
        for (int x = 0; x < want.width(); ++x)
            if (g[x] != w[x] && wrong++ == 0)
                first = QString("%1,%2: got %3, want %4")
                            .arg(x)
                            .arg(y)
                            .arg(g[x], 8, 16)
                            .arg(w[x], 8, 16);
    }
    EXPECT_EQ(wrong, 0) << "first at " << first.toStdString();
}

// Run with shared memory allowed and with plain GetImage. The root window gets its own
// background back afterwards.
class ScreenGrabberTest : public testing::TestWithParam<bool> {
protected:
    void TearDown() override {
        xcb_clear_area(xConnection(), 0, xScreen()->root, 0, 0, 0, 0);
        xcb_flush(xConnection());
    }
};

} // namespace

TEST_P(ScreenGrabberTest, CopiesTheScreenAndBlackOffIt) {
    ScreenGrabber grabber(GetParam());
    ASSERT_EQ(grabber.usesShm(), GetParam()); // the test server offers MIT-SHM
    const QImage screen = pattern(false);
    paintRoot(screen);
    const int w = screen.width(), h = screen.height();
    const QRect rects[] = {
        {10, 20, 300, 200},       {0, 0, w, h},
        {w - 1, h - 1, 1, 1},     {-5, -7, 20, 30},
        {w - 30, h - 20, 50, 40}, {-10, -10, w + 20, h + 20},
        {w + 100, 5, 10, 10},     {-50, -50, 10, 10},
        {300, -40, 7, 41},
    };
    for (const QRect& rect : rects) {
        SCOPED_TRACE(testing::Message()
                     << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height());
        expectSamePixels(grabber.grab(rect), expected(screen, rect));
    }
}

TEST_P(ScreenGrabberTest, EarlierCaptureKeepsItsPixels) {
    ScreenGrabber grabber(GetParam());
    const QRect all = rootRect();
    const QImage first = pattern(false), second = pattern(true);
    paintRoot(first);
    const QImage a = grabber.grab(all);
    paintRoot(second);
    const QImage b = grabber.grab(all);
    expectSamePixels(a, expected(first, all));
    expectSamePixels(b, expected(second, all));
}

INSTANTIATE_TEST_SUITE_P(Transport, ScreenGrabberTest, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Shm" : "Plain"; });

// Memory must not grow with the number of captures: a released capture's memory goes back
// for the next one, and a capture still held is never written over.
TEST(ScreenGrabber, SharedMemoryIsReused) {
    X11ScreenSource screen; // the program's source of captures
    ASSERT_TRUE(screen.grabber().usesShm());
    const QRect all = rootRect();
    std::set<const uchar*> buffers;
    for (int i = 0; i < 10; ++i) // each capture is released before the next
        buffers.insert(screen.grab(all).constBits());
    EXPECT_EQ(buffers.size(), 1u);
    const QImage held = screen.grab(all);
    const QImage next = screen.grab(QRect(0, 0, 100, 100));
    EXPECT_NE(next.constBits(), held.constBits());
}

} // namespace orv
