#include "desktop/I3Session.h"

namespace orv {

bool I3Session::startSystemMoveResize(QWidget* window, QPoint globalPress, Qt::Edges edges,
                                      Qt::MouseButton button) {
    // i3 resizes from the corner nearest the press, whatever edge it is asked for.
    return !edges && X11Session::startSystemMoveResize(window, globalPress, edges, button);
}

} // namespace orv
