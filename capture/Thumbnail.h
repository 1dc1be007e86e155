#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

class QPainter;
class QWidget;

namespace orv {

class DesktopSession;

// The thumbnail: `capture` drawn over black into a box of `box` pixels, its longer side
// spanning the box, whole pixels repeated or dropped.
void paintThumbnail(QPainter& canvas, const QRect& clip, QSize box, const QImage& capture);

// The viewer: `capture` at full size in a modal window owned by `owner`, the frame hidden
// while it is open.
void viewCapture(DesktopSession& session, QWidget& owner, QWidget& frame, const QImage& capture);

} // namespace orv
