/*
 * Keeps a see-through window's X Shape input region in step with its Qt mask. A region applied
 * before the native window exists stays in the mask only; the event filter sends it to the server
 * at the next show. Later changes go out at once.
 */
#include "desktop/WindowRegion.h"

#include "x11/Xcb.h"

#include <QEvent>
#include <QRegion>
#include <QWidget>
#include <vector>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace orv {

namespace {
// The input region, which needs the native window: given again each time it is shown.
void setInputRegion(QWidget* window, const QRegion& region) {
    xcb_connection_t* c = programXConnection();
    // Asking `winId()` of a window not yet created would create it, so this test comes first.
    if (!c || !window->testAttribute(Qt::WA_WState_Created)) return;
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
    if (!shape || !shape->present) return;
    std::vector<xcb_rectangle_t> rects;
    // An empty region stands for the whole window; sent as no rectangles, it would leave the
    // window without pointer input.
    for (const QRect& r : region.isEmpty() ? QRegion(window->rect()) : region)
        rects.push_back(
            {int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())});
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         xcb_window_t(window->winId()), 0, 0, uint32_t(rects.size()), rects.data());
    xcb_flush(c);
}

class InputRegionOnShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* window = static_cast<QWidget*>(watched);
            setInputRegion(window, window->mask());
        }
        // The event is only observed; returning true would keep the show event from the window.
        return false;
    }
};

bool seeThrough(const QWidget* window) {
    return window->testAttribute(Qt::WA_TranslucentBackground) && programXConnection();
}
} // namespace

void seeThroughByAlpha(QWidget* window) {
    window->setAttribute(Qt::WA_TranslucentBackground);
    // The window is the filter's parent and deletes it with itself.
    window->installEventFilter(new InputRegionOnShow(window));
}

void applyWindowRegion(QWidget* window, const QRegion& region) {
    window->setMask(region);
    if (seeThrough(window)) setInputRegion(window, region);
}

} // namespace orv
