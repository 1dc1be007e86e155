#pragma once

#include <QPoint>
#include <Qt>

class QWidget;

namespace orv {

// On XWayland a window that follows the pointer by its own moves overshoots: the pointer's
// place is counted from where the X server last had the window, which runs ahead of where
// the compositor shows it. wlroots' compositors in turn start their own move from wherever
// the pointer is when the request reaches them, not from the press, and carry on with no
// button held when it comes after the release. So in a sway session the window is moved
// (no edges) or resized by the pointer's own movements, XInput's raw motion, from the
// press at `globalPress` until `button` is released, and placed through sway. Returns
// false where that cannot be done (no sway, no XInput 2, no selectRawMotion before).
bool dragWithRawMotion(QWidget* window, QPoint globalPress, Qt::Edges edges,
                       Qt::MouseButton button);

// Asks the X server for the raw motion that dragWithRawMotion reads. It sends none during
// a press that came before the request, so this comes before the first window is shown.
void selectRawMotion();

} // namespace orv
