#pragma once

#include "desktop/X11Session.h"

namespace orv {

// The i3 tiling window manager, which floats the program's windows as asked (X11Session).
class I3Session : public X11Session {
public:
    bool startSystemMoveResize(QWidget* window, QPoint globalPress, Qt::Edges edges = {},
                               Qt::MouseButton button = Qt::LeftButton) override;
};

} // namespace orv
