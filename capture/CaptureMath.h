#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace orv {

// Arithmetic of capturing, viewing and saving, kept free of any window.
// QRect here is used as (left, top, width, height); its right edge is left + width.

// `name` with its extension replaced by `ext` (which starts with "."): a "." after the
// last "/" ends the name's own part; "\" and ":" are ordinary characters.
QString changeFileExt(const QString& name, const QString& ext);

// Where a w x h capture is drawn in a bw x bh thumbnail box: its longer side spans the
// box, centred, each edge rounded on its own (an exact half to the even neighbour).
// The result may be empty.
QRect thumbnailRect(int w, int h, int bw, int bh);

// The viewer's client area for a w x h capture: a 2-pixel margin and the status bar.
inline QSize viewerClientSize(int w, int h, int statusBarHeight) {
    return QSize(w + 2, h + 2 + statusBarHeight);
}

// The viewer's client area in screen coordinates: the size it asks for (`wanted`, at least
// `minimum`), shrunk so that it and the window manager's `frame` around it stay within the
// screen's free area `available`, the whole window centred there (integer division) and
// never above or left of it. A picture larger than the result scrolls.
QRect viewerClientRect(QSize wanted, QSize minimum, const QRect& available, const QMargins& frame);

// What a capture copies: the hole while the frame is shown, else the whole primary screen.
inline QRect captureRect(bool frameVisible, const QRect& holeScreenRect,
                         const QRect& primaryScreen) {
    return frameVisible ? holeScreenRect : primaryScreen;
}

} // namespace orv
