/*
 * Pure geometry and file-name arithmetic: each function works from its arguments alone and keeps
 * no state.
 */
#include "capture/CaptureMath.h"

#include "core/Numbers.h"

#include <algorithm>

namespace orv {

QString changeFileExt(const QString& name, const QString& ext) {
    const qsizetype dot = name.lastIndexOf(u'.');
    // With neither character both searches give -1, so the extension is appended, as it is for
    // "a.b/c".
    const qsizetype cut = dot > name.lastIndexOf(u'/') ? dot : name.size();
    return name.left(cut) + ext;
}

QRect thumbnailRect(int w, int h, int bw, int bh) {
    const double s = w > h ? double(w) / bw : double(h) / bh;
    const double dw = w / s, dh = h / s;
    const double mx = (bw - dw) * 0.5, my = (bh - dh) * 0.5;
    const int left = rnd(mx), top = rnd(my);
    // Size comes from rounded edges: 32 x 25 in a 32 x 32 box spans 3.5 to 28.5, giving top 4,
    // height 24.
    return QRect(left, top, rnd(dw + mx) - left, rnd(dh + my) - top);
}

QRect viewerClientRect(QSize wanted, QSize minimum, const QRect& available, const QMargins& frame) {
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    // Bounding comes last, so the free area wins over the minimum.
    const QSize client = wanted.expandedTo(minimum).boundedTo(available.size() - frameSize);
    const QSize window = client + frameSize;
    const QPoint corner(std::max(0, (available.width() - window.width()) / 2),
                        std::max(0, (available.height() - window.height()) / 2));
    return QRect(available.topLeft() + corner + QPoint(frame.left(), frame.top()), client);
}

} // namespace orv
