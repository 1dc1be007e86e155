/*
 * Collects damage events for the root window from construction on, and waits on them with two
 * deadlines, one for quiet and one overall. The watch has to exist before the change it is to see.
 * If setup stops early, m_damage stays 0 and the wait becomes a plain sleep.
 */
#include "x11/RepaintWatch.h"

#include <QDeadlineTimer>
#include <cstdlib>
#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace orv {

RepaintWatch::RepaintWatch(const QRect& area) : m_area(area) {
    m_c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_c)) return;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_c, &xcb_damage_id);
    if (!damage || !damage->present) return;
    // The extension answers only a client that has said which version it speaks.
    free(xcb_damage_query_version_reply(
        m_c, xcb_damage_query_version(m_c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    m_firstEvent = damage->first_event;
    m_damage = xcb_generate_id(m_c);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    // Raw rectangles are reported for each drawing as it happens, with no need to subtract the
    // damage in between.
    xcb_damage_create(m_c, m_damage, root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    // Watching from here on: what is drawn later is reported.
    free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
}

RepaintWatch::~RepaintWatch() {
    if (m_damage) xcb_damage_destroy(m_c, m_damage);
    xcb_disconnect(m_c);
}

void RepaintWatch::waitUntilDrawn(int quietMs, int limitMs) {
    const QDeadlineTimer limit(limitMs);
    // Quiet time counts only after the first drawing in the area, so a slow start is not taken for
    // the end.
    QDeadlineTimer quiet = QDeadlineTimer::Forever;
    if (!m_damage) {
        // Nothing to watch: the whole limit.
        while (!limit.hasExpired())
            poll(nullptr, 0, int(limit.remainingTime()));
        return;
    }
    pollfd fd = {xcb_get_file_descriptor(m_c), POLLIN, 0};
    for (;;) {
        // Events xcb has already read no longer wake poll, so its queue is emptied before each
        // wait.
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            // The top bit only marks events sent by another client.
            if ((event->response_type & 0x7f) == m_firstEvent + XCB_DAMAGE_NOTIFY) {
                const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
                const QRect drawn(notify->area.x, notify->area.y, notify->area.width,
                                  notify->area.height);
                // Each hit restarts the quiet time: with 50 and 500 ms, a last drawing at 120 ms
                // ends the wait near 170.
                if (drawn.intersects(m_area)) quiet = QDeadlineTimer(quietMs);
            }
            free(event);
        }
        if (limit.hasExpired() || quiet.hasExpired()) return;
        const qint64 wait = std::min(limit.remainingTime(), quiet.remainingTime());
        // A deadline of Forever has a remaining time of -1, which wins the minimum; the limit then
        // sets the wait.
        if (poll(&fd, 1, int(wait < 0 ? limit.remainingTime() : wait)) < 0 ||
            xcb_connection_has_error(m_c))
            return;
    }
}

} // namespace orv
