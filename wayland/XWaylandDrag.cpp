#include "wayland/XWaylandDrag.h"

#include "wayland/Sway.h"
#include "x11/Xcb.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <xcb/xinput.h>

namespace orv {

namespace {

double toDouble(xcb_input_fp3232_t v) {
    return v.integral + v.frac / 4294967296.0;
}

// The window's rectangle once `edges` (none: the whole window) have gone `by`, no smaller
// than its minimum size.
QRect dragged(QRect r, QPoint by, Qt::Edges edges, QSize minimum) {
    if (!edges) return r.translated(by);
    if (edges & Qt::LeftEdge)
        r.setLeft(std::min(r.left() + by.x(), r.right() + 1 - minimum.width()));
    if (edges & Qt::RightEdge)
        r.setRight(std::max(r.right() + by.x(), r.left() - 1 + minimum.width()));
    if (edges & Qt::TopEdge)
        r.setTop(std::min(r.top() + by.y(), r.bottom() + 1 - minimum.height()));
    if (edges & Qt::BottomEdge)
        r.setBottom(std::max(r.bottom() + by.y(), r.top() - 1 + minimum.height()));
    return r;
}

// One drag: the pointer's place from its raw movements since the press, clamped to the
// screen as the compositor's cursor is, and the window taken along.
class RawDrag : public QObject {
public:
    RawDrag(QWidget* window, QPoint press, Qt::Edges edges, Qt::MouseButton button)
        : QObject(window), button(button == Qt::MiddleButton  ? 2
                                  : button == Qt::RightButton ? 3
                                                              : 1),
          m_window(window), m_start(window->geometry()), m_press(press), m_pointer(press),
          m_edges(edges), m_target(m_start) {}
    const uint32_t button; // the X server's number of the button that ends the drag

    // After the release sway may still take a size the window's contents had a moment
    // before, so the last place and size are asked for again until the window has them.
    void end() {
        m_settle.callOnTimeout(this, [this] {
            if (m_window->geometry() == m_target || ++m_checks > 20) {
                deleteLater();
                return;
            }
            placeThroughSway(m_window, m_target.topLeft(), m_edges ? m_target.size() : QSize());
        });
        m_settle.start(50);
    }

    void moved(QPointF by) {
        m_moved += by;
        const QSize screen = m_window->screen()->virtualSize();
        const QPoint at(
            std::clamp(int(std::lround(m_press.x() + m_moved.x())), 0, screen.width() - 1),
            std::clamp(int(std::lround(m_press.y() + m_moved.y())), 0, screen.height() - 1));
        // A cursor held at the screen's edge does not go on.
        m_moved = QPointF(at - m_press);
        if (at == m_pointer) return;
        m_pointer = at;
        m_target = dragged(m_start, at - m_press, m_edges, m_window->minimumSize());
        placeThroughSway(m_window, m_target.topLeft(), m_edges ? m_target.size() : QSize());
    }

private:
    QWidget* const m_window;
    const QRect m_start;
    const QPoint m_press;
    QPoint m_pointer;
    QPointF m_moved;
    const Qt::Edges m_edges;
    QRect m_target;
    QTimer m_settle;
    int m_checks = 0;
};

// Reads the relative pointers' raw motion. Qt hands a press or a release to its window
// only after it has read the events behind them, so what came since the last press is
// kept for a drag that the press starts, and the release ends the drag here, in order.
class RawMotion : public QAbstractNativeEventFilter {
public:
    explicit RawMotion(uint8_t opcode) : m_opcode(opcode) { qApp->installNativeEventFilter(this); }

    QPointF sincePress; // until the release
    bool down = false;
    QPointer<RawDrag> drag;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC) return false;
        auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(event);
        if (ge->extension != m_opcode) return false;
        if (ge->event_type == XCB_INPUT_BUTTON_PRESS ||
            ge->event_type == XCB_INPUT_BUTTON_RELEASE) {
            // A button's events come for the device that has it and for its master; the
            // master's count.
            auto* button = reinterpret_cast<xcb_input_button_press_event_t*>(event);
            if (button->deviceid == button->sourceid) return false;
            down = ge->event_type == XCB_INPUT_BUTTON_PRESS;
            if (down) sincePress = {};
            if (!down && drag && button->detail == drag->button) {
                drag->end();
                drag = nullptr;
            }
            return false;
        }
        if (ge->event_type != XCB_INPUT_RAW_MOTION) return false;
        auto* raw = reinterpret_cast<xcb_input_raw_button_press_event_t*>(event);
        if (!isRelative(raw->sourceid)) return false;
        // The values of the axes whose bits are set, in order: x is axis 0, y axis 1.
        const uint32_t bits = xcb_input_raw_button_press_valuator_mask(raw)[0];
        const xcb_input_fp3232_t* values = xcb_input_raw_button_press_axisvalues(raw);
        const QPointF by(bits & 1 ? toDouble(values[0]) : 0,
                         bits & 2 ? toDouble(values[bits & 1 ? 1 : 0]) : 0);
        if (down) sincePress += by;
        if (drag) drag->moved(by);
        return false;
    }

private:
    // Whether a device's first axis counts movements, not places.
    bool isRelative(xcb_input_device_id_t device) {
        if (const auto known = m_relative.constFind(device); known != m_relative.constEnd())
            return *known;
        bool relative = false;
        xcb_connection_t* c = programXConnection();
        if (auto* reply =
                xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, device), nullptr)) {
            for (auto info = xcb_input_xi_query_device_infos_iterator(reply); info.rem;
                 xcb_input_xi_device_info_next(&info))
                for (auto cls = xcb_input_xi_device_info_classes_iterator(info.data); cls.rem;
                     xcb_input_device_class_next(&cls))
                    if (cls.data->type == XCB_INPUT_DEVICE_CLASS_TYPE_VALUATOR) {
                        auto* valuator = reinterpret_cast<xcb_input_valuator_class_t*>(cls.data);
                        if (valuator->number == 0)
                            relative = valuator->mode == XCB_INPUT_VALUATOR_MODE_RELATIVE;
                    }
            std::free(reply);
        }
        m_relative.insert(device, relative);
        return relative;
    }

    const uint8_t m_opcode;
    QHash<xcb_input_device_id_t, bool> m_relative;
};

RawMotion* rawMotion = nullptr;

} // namespace

void selectRawMotion() {
    xcb_connection_t* c = programXConnection();
    const xcb_query_extension_reply_t* xinput =
        c ? xcb_get_extension_data(c, &xcb_input_id) : nullptr;
    if (rawMotion || !xinput || !xinput->present) return;
    rawMotion = new RawMotion(xinput->major_opcode);
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_MOTION)};
    xcb_input_xi_select_events(c, rootWindow(c), 1, &mask.head);
    xcb_flush(c);
}

bool dragWithRawMotion(QWidget* window, QPoint globalPress, Qt::Edges edges,
                       Qt::MouseButton button) {
    if (!rawMotion || !swayIsPlacing()) return false;
    auto* drag = new RawDrag(window, globalPress, edges, button);
    drag->moved(rawMotion->sincePress);
    // A quick hand may have let go before Qt handed on the press.
    if (rawMotion->down)
        rawMotion->drag = drag;
    else
        drag->end();
    return true;
}

} // namespace orv
