#pragma once

#include "desktop/X11Session.h"

namespace orv {

// XWayland under a Wayland compositor that is its window manager too, mutter's or kwin's.
class XWaylandSession : public X11Session {
public:
    bool startSystemMoveResize(QWidget* window, QPoint globalPress, Qt::Edges edges = {},
                               Qt::MouseButton button = Qt::LeftButton) override;
    void seeThroughWhereShapesAreIgnored(QWidget* window) override;
    void takeFocusBack(QWidget& window) override;
    void hideForCapture(QWidget& window) override;
};

} // namespace orv
