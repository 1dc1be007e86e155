#include "tests/support/TestSupport.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

namespace orv {

namespace {

// A program of the test server's own (xcalc, xlogo) at `geometry` while this lives; its
// window is found by its title, since these programs do not say their pid.
struct Client {
    Client(const QString& program, const QString& title, const QString& geometry) {
        process.start(program, {"-geometry", geometry});
        if (!process.waitForStarted(5000)) return;
        waitFor([&] {
            window =
                xDo({"search", "--onlyvisible", "--name", "^" + title + "$"}).section('\n', 0, 0);
            return !window.isEmpty();
        });
    }
    ~Client() {
        process.kill();
        process.waitForFinished(5000);
    }
    QProcess process;
    QString window;
};

// A pixel's colour without its alpha, which the clipboard's picture may leave unset.
QRgb rgb(QRgb pixel) {
    return pixel & RGB_MASK;
}

// The pixels of `area` of `picture` that are not black.
int litPixels(const QImage& picture, const QRect& area) {
    int lit = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (rgb(picture.pixel(x, y)) != 0) ++lit;
    return lit;
}

} // namespace

// The picture of the real program that the AppStream data and the README show: the capture
// frame over two windows, and the remote control after a capture, on a fresh settings
// folder at 96 dpi. It is written to ORV_SCREENSHOTS_DIR; docs/screenshot.png is a copy.
TEST(Screenshots, TheFrameOverTwoWindowsAndTheRemoteControlAfterACapture) {
    QImage background(xScreen()->width_in_pixels, xScreen()->height_in_pixels,
                      QImage::Format_RGB32);
    background.fill(QColor(0x5a, 0x7a, 0x9c));
    RootPattern desktop(xConnection(), background);
    copyText(); // an earlier test's picture may have this one's size

    const Client calculator("xcalc", "Calculator", "230x260+330+250");
    const Client logo("xlogo", "xlogo", "150x200+590+310");
    ASSERT_FALSE(calculator.window.isEmpty());
    ASSERT_FALSE(logo.window.isEmpty());
    xDo({"windowraise", logo.window});

    const QRect frame(256, 192, 512, 352);
    const QPoint remote(800, 246);
    TempConfigHome home;
    writeStore(home.path(), {{"CropLeft", frame.x()},
                             {"CropTop", frame.y()},
                             {"CropWidth", frame.width()},
                             {"CropHeight", frame.height()},
                             {"Left", remote.x()},
                             {"Top", remote.y()},
                             {"ShowHint", 0}});
    OrvProcess orv(home.path());
    ASSERT_TRUE(orv.start());
    ASSERT_EQ(windowGeometry(orv.frameWindow), frame);
    ASSERT_EQ(windowGeometry(orv.remoteWindow).topLeft(), remote);
    const QRect thumbnail(remote + QPoint(10, 29), QSize(80, 80));
    ASSERT_EQ(litPixels(screenshot("before-capture"), thumbnail), 0);

    xDo({"mousemove", "--sync", QString::number(remote.x() + 50), QString::number(remote.y() + 155),
         "click", "1"}); // Capture
    const QRect hole = frame.adjusted(16, 16, -16, -16);
    QImage pasted;
    ASSERT_TRUE(waitFor([&] { return (pasted = pastedImage()).size() == hole.size(); }));
    ASSERT_TRUE(waitFor([&] { return isViewable(orv.remoteWindow); }));
    xDo({"mousemove", "--sync", "0", "0"}); // no hover frame on a button

    // The capture is what the picture shows of the windows through the hole (their title
    // bars change with the focus, which Capture took), and the thumbnail shows it: 480 x
    // 320 fitted into 80 x 80 fills two thirds of it, between black bars.
    const QRect shown(240, 178, 680, 380);
    QImage shot;
    const auto showsTheCapture = [&] {
        for (const QString& window : {calculator.window, logo.window}) {
            const QRect seen = windowGeometry(window) & hole;
            if (seen.isEmpty()) return false;
            for (int y = seen.top(); y <= seen.bottom(); ++y)
                for (int x = seen.left(); x <= seen.right(); ++x)
                    if (rgb(shot.pixel(x, y)) != rgb(pasted.pixel(x - hole.x(), y - hole.y())))
                        return false;
        }
        return true;
    };
    EXPECT_TRUE(waitFor([&] {
        shot = screenshot("screenshot");
        return showsTheCapture() && litPixels(shot, thumbnail) > 80 * 80 / 2;
    })) << "the screenshot does not show the capture through the hole and in the thumbnail: "
        << litPixels(shot, thumbnail) << " lit pixels there";
    for (const QString& window : {calculator.window, logo.window})
        EXPECT_TRUE(shown.contains(windowGeometry(window))) << window.toStdString();
    EXPECT_TRUE(shown.contains(QRect(remote, QSize(100, 260))));

    ASSERT_TRUE(QDir().mkpath(ORV_SCREENSHOTS_DIR));
    EXPECT_TRUE(shot.copy(shown).save(ORV_SCREENSHOTS_DIR "/orv.png"));
    orv.terminate();
    orv.waitForExit();
}

} // namespace orv
