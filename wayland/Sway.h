#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>
#include <optional>

class QWidget;

namespace orv {

// sway centres a floating XWayland window each time it is mapped and at every configure
// request, whatever place the window asks for; only its IPC moves windows. In a sway
// session (SWAYSOCK set, on XWayland) this asks sway to float the shown top-level
// `window` with its outer top-left corner at `topLeft`, and `size` large unless that is
// empty; again shortly while sway has still to take a window just mapped. Returns false
// outside sway, where the caller asks the X way.
bool placeThroughSway(QWidget* window, QPoint topLeft, QSize size = {});

// sway frames a window (title bar and border, unless it draws none) only once the window
// is mapped, and Qt learns nothing of that frame. For a top-level `window` being shown
// this floats it once sway has it and puts it at the outer rectangle `place` gives for
// the frame sway put around it (an empty size keeps the size; nothing leaves the window
// where sway put it). Returns false outside sway.
bool placeShownThroughSway(QWidget* window,
                           std::function<std::optional<QRect>(const QMargins& frame)> place);

// The frame sway puts around `window`: the one it was given when last placed; before
// that, none for a window without a title bar and the latest other window's for one with
// (sway frames them alike), none before the first. Nothing outside sway.
std::optional<QMargins> swayFrameMargins(const QWidget* window);

// Whether windows are placed through sway.
bool swayIsPlacing();

} // namespace orv
