#pragma once

#include "desktop/DesktopSession.h"

#include <QByteArray>
#include <QRect>
#include <xcb/xcb.h>

namespace orv {

// A plain EWMH window manager on an X server of its own. Without an X connection (Qt's
// offscreen platform) windows are placed by Qt alone.
class X11Session : public DesktopSession {
public:
    // `windowManager`: the name the window manager gives itself, for what some of them need
    // beyond the standard hints.
    explicit X11Session(const QByteArray& windowManager = {});

    // What a window manager needs for a floating window beyond the standard hints: a
    // window type ahead of Qt's own (for an undecorated window, and for a decorated one), zero
    // frame extents of the client's own (no shadow drawn round it), and whether that type leaves
    // the window unmanaged (no move or resize of the window manager's); whether its moves end only
    // with a release of the left button, whichever button started them; and whether it places new
    // windows itself, wherever they asked to be.
    struct FloatingHints {
        const char* firstType = nullptr;
        const char* decoratedFirstType = nullptr;
        bool ownFrameExtents = false;
        bool unmanaged = false;
        bool leftButtonMovesOnly = false;
    };

    void floatAtOwnGeometry(QWidget* window,
                            std::function<QRect(const QMargins& frame)> fit = {}) override;
    void standWhereAsked(QWidget* dialog) override;
    bool startSystemMoveResize(QWidget* window, QPoint globalPress, Qt::Edges edges = {},
                               Qt::MouseButton button = Qt::LeftButton) override;
    bool ownMovesFollowPointer() const override;
    void moveWindow(QWidget* window, QPoint topLeft) override;
    void setWindowGeometry(QWidget* window, const QRect& geometry) override;
    QMargins windowFrameMargins(QWidget* window) override;
    QPoint framePosition(QWidget* window) override;
    void mapNormally(QWidget* window) override;
    void skipTaskbar(QWidget* window) override;
    void seeThroughWhereShapesAreIgnored(QWidget* window) override;
    void setWindowRegion(QWidget* window, const QRegion& region) override;
    void takeFocusBack(QWidget& window) override;
    void hideForCapture(QWidget& window) override;
    void putOnClipboard(const QImage& picture, ImageWriter png,
                        const std::function<void()>& showWindows) override;
    void keepClipboardAfterExit() override;

    // Where a window asked to be put when it was mapped, as Qt wrote it into
    // WM_NORMAL_HINTS.
    struct AskedGeometry {
        bool positioned = false;
        bool sized = false;
        // With north-west gravity the position is the window manager's frame's, unless
        // there is none.
        bool clientPosition = false;
        QRect geometry;
    };
    static AskedGeometry askedGeometry(const QWidget* window);

protected:
    // What a floating window does each time it is shown, once it is marked to float: asks
    // again for the place it asked for, where the window manager put its frame there.
    virtual void placeShown(QWidget* window, const std::function<QRect(const QMargins&)>& fit);

    // Hides a window and runs the event loop for `ms`: where no damage on the X screen
    // tells when the compositor's own screen has lost the window (XWayland's).
    static void hideForAWhile(QWidget& window, int ms);

    // The frame the window manager has put round a window, as _NET_FRAME_EXTENTS says once
    // it is set, which may take up to `waitMs`; none where it is not by then.
    static QMargins frameExtents(xcb_connection_t* c, xcb_window_t window, int waitMs);

    // X11 positions are signed 16-bit values.
    static QPoint clampedPosition(QPoint p);

    // Whether the window manager takes _NET_WM_MOVERESIZE, and sending it one.
    static bool offersMoveResize();
    static void sendMoveResize(QWidget* window, QPoint globalPress, Qt::Edges edges,
                               Qt::MouseButton button);

private:
    const FloatingHints m_hints;
};

} // namespace orv
