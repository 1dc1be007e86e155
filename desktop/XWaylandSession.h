#pragma once

#include "desktop/X11Session.h"

namespace orv {

// XWayland under a Wayland compositor that is its window manager too, mutter's or kwin's.
class XWaylandSession : public X11Session {
public:
    // `windowManager`: the name the compositor gives itself as the X window manager.
    explicit XWaylandSession(const QByteArray& windowManager = {});

    void standWhereAsked(QWidget* dialog) override;
    bool startSystemMoveResize(QWidget* window, QPoint globalPress, Qt::Edges edges = {},
                               Qt::MouseButton button = Qt::LeftButton) override;
    void seeThroughWhereShapesAreIgnored(QWidget* window) override;
    void takeFocusBack(QWidget& window) override;
    void hideForCapture(QWidget& window) override;

protected:
    void placeShown(QWidget* window, const std::function<QRect(const QMargins&)>& fit) override;

private:
    const bool m_attachesModalDialogs;
};

} // namespace orv
