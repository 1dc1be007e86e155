#include "capture/CaptureMath.h"

#include "platform/Numbers.h"

#include <algorithm>

QString ChangeFileExt(const QString& name, const QString& ext) {
    const qsizetype dot = name.lastIndexOf(u'.');
    const qsizetype cut = dot > name.lastIndexOf(u'/') ? dot : name.size();
    return name.left(cut) + ext;
}

QRect ThumbnailRect(int w, int h, int bw, int bh) {
    const double s = w > h ? double(w) / bw : double(h) / bh;
    const double dw = w / s, dh = h / s;
    const double mx = (bw - dw) * 0.5, my = (bh - dh) * 0.5;
    const int left = rnd(mx), top = rnd(my);
    return QRect(left, top, rnd(dw + mx) - left, rnd(dh + my) - top);
}

QPoint ViewerPosition(int screenW, int screenH, int winW, int winH) {
    return QPoint(std::max(0, (screenW - winW) / 2), std::max(0, (screenH - winH) / 2));
}
