#pragma once

#include "desktop/X11Session.h"

namespace orv {

// XWayland under wlroots' window manager, sway's: windows are placed through sway's IPC,
// which frames a window only once it is mapped, and dragged by the pointer's raw motion.
// The focus is not taken back after a capture: under sway that cost the picture the
// clipboard (Qt could no longer set the X selection's owner), and sway needs none of it.
// Its bridge between the X and the Wayland clipboards owns the X clipboard manager's
// selection, but takes nothing over when the program ends: the keeper does.
class SwaySession : public X11Session {
public:
    bool startSystemMoveResize(QWidget* window, QPoint globalPress, Qt::Edges edges = {},
                               Qt::MouseButton button = Qt::LeftButton) override;
    bool ownMovesFollowPointer() const override;
    void moveWindow(QWidget* window, QPoint topLeft) override;
    QMargins windowFrameMargins(QWidget* window) override;
    QPoint framePosition(QWidget* window) override;
    void seeThroughWhereShapesAreIgnored(QWidget* window) override;
    void hideForCapture(QWidget& window) override;
    void takeFocusBack(QWidget& window) override;
    void putOnClipboard(const QImage& picture, ImageWriter png,
                        const std::function<void()>& showWindows) override;
    void keepClipboardAfterExit() override;

protected:
    void placeShown(QWidget* window, const std::function<QRect(const QMargins&)>& fit) override;
};

} // namespace orv
