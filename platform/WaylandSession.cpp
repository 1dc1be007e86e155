/*
 * Supplies screen pictures from the portal or the X server, and makes up for what X windows lack
 * under Wayland compositors. The screen source is picked once, at construction, and each grab is
 * passed to it. For shaped windows, the mask kept by Qt is the shared state: it is set by
 * SetWindowRegion and read again by an event filter at each show, which turns it into the X input
 * region.
 */
#include "platform/WaylandSession.h"

#include "platform/Error.h"
#include "platform/PortalScreenshot.h"
#include "platform/SessionType.h"
#include "platform/X11.h"
#include "platform/Xcb.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QRegion>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace platform {

namespace {
// The size of XWayland's root window, onto which the portal's picture is mapped.
QSize xScreenSize() {
    xcb_connection_t* c = ProgramXConnection();
    if (!c) throw Exception(QStringLiteral("Screen capture needs an X11 display"));
    const xcb_window_t root = RootWindow(c);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr);
    if (!geometry)
        throw Exception(QStringLiteral("Cannot copy the screen: the X connection is broken"));
    const QSize size(geometry->width, geometry->height);
    std::free(geometry);
    return size;
}
} // namespace

QImage PortalScreenSource::grab(const QRect& rect) {
    if (rect.isEmpty())
        throw Exception(QString("Cannot capture an empty rectangle of %1 x %2 pixels")
                            .arg(rect.width())
                            .arg(rect.height()));
    // Asked before the portal is, so that a missing X connection throws before any picture is
    // taken.
    const QSize screen = xScreenSize();
    return CropDesktopPicture(PortalScreenshot(), screen, rect);
}

namespace {
bool chooseReporting() {
    QString warning;
    const bool portal = PortalChosen(&warning);
    if (!warning.isEmpty()) std::fprintf(stderr, "orv: %s\n", qPrintable(warning));
    return portal;
}
} // namespace

SessionScreenSource::SessionScreenSource() : Portal(chooseReporting()) {}

QImage SessionScreenSource::grab(const QRect& rect) {
    return Portal ? PortalSource.grab(rect) : X11.grab(rect);
}

namespace {
// The input region, which needs the native window: given again each time it is shown.
void setInputRegion(QWidget* window, const QRegion& region) {
    xcb_connection_t* c = ProgramXConnection();
    // winId() would create the native window too early, so nothing is done until it exists; the
    // show filter then applies the mask.
    if (!c || !window->testAttribute(Qt::WA_WState_Created)) return;
    // This reply belongs to the connection's cache and must not be freed, unlike the geometry
    // reply above.
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
    if (!shape || !shape->present) return;
    std::vector<xcb_rectangle_t> rects;
    // An empty region stands for no mask. Passing no rectangles would make the window take no
    // input at all, so its whole area is given instead.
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
        // The event is only observed; returning true would keep the window from handling its own
        // show.
        return false;
    }
};

bool seeThrough(const QWidget* window) {
    return window->testAttribute(Qt::WA_TranslucentBackground) && ProgramXConnection();
}
} // namespace

void SeeThroughWhereShapesAreIgnored(QWidget* window) {
    if (!InWaylandSession()) return;
    window->setAttribute(Qt::WA_TranslucentBackground);
    // The window is the filter's parent and deletes it, so the filter never outlives what it
    // watches.
    window->installEventFilter(new InputRegionOnShow(window));
}

void TakeFocusBack(QWidget& window) {
    // Under sway the focus taken back cost the picture the clipboard (Qt could no longer
    // set the X selection's owner); sway needs none of it.
    if (!InWaylandSession() || UnderWlrootsWindowManager() || !window.isVisible() ||
        window.isActiveWindow())
        return;
    // Activation is only a request, and its result arrives as an event, so events are processed
    // until the window is active or a second has passed. Timers and input handlers can run
    // meanwhile, so callers must be ready for that.
    window.activateWindow();
    const QDeadlineTimer deadline(1000);
    while (!window.isActiveWindow() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}

void SetWindowRegion(QWidget* window, const QRegion& region) {
    // The mask is set first and in every case: if the native window does not exist yet, the stored
    // mask is what the show filter later reads.
    window->setMask(region);
    if (seeThrough(window)) setInputRegion(window, region);
}

} // namespace platform
