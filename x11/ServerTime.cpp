/*
 * Waits for the X server on Qt's own connection, running Qt's event handling in short turns until
 * an answer comes or a deadline passes. One wait makes the server send a property notification and
 * watches for it with a native event filter; the other asks for a selection's owner again and
 * again. Other handlers of the program can run during either call.
 */
#include "x11/ServerTime.h"

#include "x11/Xcb.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <cstdlib>
#include <xcb/xcb.h>

namespace orv {

namespace {

// Notices the notification of one property change on one window, on its way to Qt.
class PropertyNotifyFilter : public QAbstractNativeEventFilter {
public:
    PropertyNotifyFilter(xcb_window_t window, xcb_atom_t atom) : m_window(window), m_atom(atom) {}
    bool seen = false;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client, so it is masked off: 0x9c and 0x1c both
        // give 28, a property notification.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
        if (notify->window == m_window && notify->atom == m_atom) seen = true;
        return false; // Qt reads its time from it
    }

private:
    const xcb_window_t m_window;
    const xcb_atom_t m_atom;
};

} // namespace

void bringQtTimeUpToDate(uint32_t window, int ms) {
    xcb_connection_t* c = programXConnection();
    if (!c || !window) return;
    const xcb_atom_t atom = internAtom(c, "_ORV_TIME");
    PropertyNotifyFilter filter(window, atom);
    // Installed before events are processed, so the notification cannot pass unseen.
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    // Appending nothing changes nothing but the time.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, atom, XCB_ATOM_INTEGER, 32, 0, nullptr);
    // xcb buffers requests; left unsent, this one could bring no notification before the deadline.
    xcb_flush(c);
    const QDeadlineTimer deadline(ms);
    // Ends alike on the notification and on the deadline; the caller is not told which.
    while (!filter.seen && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    QCoreApplication::instance()->removeNativeEventFilter(&filter);
}

bool waitForSelectionOwner(const char* selection, int ms) {
    xcb_connection_t* c = programXConnection();
    if (!c) return false;
    const xcb_atom_t atom = internAtom(c, selection);
    const QDeadlineTimer deadline(ms);
    // Asks before it looks at the deadline, so an `ms` of 0 still asks once. With 100, the 10 ms
    // sleeps allow about eleven asks at most.
    for (;;) {
        xcb_get_selection_owner_reply_t* reply =
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom), nullptr);
        const bool owned = reply && reply->owner != XCB_NONE;
        std::free(reply);
        if (owned) return true;
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
}

} // namespace orv
