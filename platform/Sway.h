#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

namespace platform {

// sway centres a floating XWayland window each time it is mapped and at every configure
// request, whatever place the window asks for; only its IPC moves windows. In a sway
// session (SWAYSOCK set, on XWayland) this asks sway to float the shown top-level
// `window` with its top-left corner at `topLeft`, and `size` large unless that is empty;
// again shortly while sway has still to take a window just mapped. Returns false outside
// sway, where the caller asks the X way.
bool PlaceThroughSway(QWidget* window, QPoint topLeft, QSize size = {});
// Whether windows are placed through sway.
bool SwayIsPlacing();

} // namespace platform
