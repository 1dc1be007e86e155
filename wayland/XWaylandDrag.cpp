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

namespace platform {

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
        : QObject(window), Button(button == Qt::MiddleButton  ? 2
                                  : button == Qt::RightButton ? 3
                                                              : 1),
          Window(window), Start(window->geometry()), Press(press), Pointer(press), Edges(edges),
          Target(Start) {}
    const uint32_t Button; // the X server's number of the button that ends the drag

    // After the release sway may still take a size the window's contents had a moment
    // before, so the last place and size are asked for again until the window has them.
    void end() {
        Settle.callOnTimeout(this, [this] {
            if (Window->geometry() == Target || ++Checks > 20) {
                deleteLater();
                return;
            }
            PlaceThroughSway(Window, Target.topLeft(), Edges ? Target.size() : QSize());
        });
        Settle.start(50);
    }

    void moved(QPointF by) {
        Moved += by;
        const QSize screen = Window->screen()->virtualSize();
        const QPoint at(
            std::clamp(int(std::lround(Press.x() + Moved.x())), 0, screen.width() - 1),
            std::clamp(int(std::lround(Press.y() + Moved.y())), 0, screen.height() - 1));
        // A cursor held at the screen's edge does not go on.
        Moved = QPointF(at - Press);
        if (at == Pointer) return;
        Pointer = at;
        Target = dragged(Start, at - Press, Edges, Window->minimumSize());
        PlaceThroughSway(Window, Target.topLeft(), Edges ? Target.size() : QSize());
    }

private:
    QWidget* const Window;
    const QRect Start;
    const QPoint Press;
    QPoint Pointer;
    QPointF Moved;
    const Qt::Edges Edges;
    QRect Target;
    QTimer Settle;
    int Checks = 0;
};

// Reads the relative pointers' raw motion. Qt hands a press or a release to its window
// only after it has read the events behind them, so what came since the last press is
// kept for a drag that the press starts, and the release ends the drag here, in order.
class RawMotion : public QAbstractNativeEventFilter {
public:
    explicit RawMotion(uint8_t opcode) : Opcode(opcode) { qApp->installNativeEventFilter(this); }

    QPointF SincePress; // until the release
    bool Down = false;
    QPointer<RawDrag> Drag;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC) return false;
        auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(event);
        if (ge->extension != Opcode) return false;
        if (ge->event_type == XCB_INPUT_BUTTON_PRESS ||
            ge->event_type == XCB_INPUT_BUTTON_RELEASE) {
            // A button's events come for the device that has it and for its master; the
            // master's count.
            auto* button = reinterpret_cast<xcb_input_button_press_event_t*>(event);
            if (button->deviceid == button->sourceid) return false;
            Down = ge->event_type == XCB_INPUT_BUTTON_PRESS;
            if (Down) SincePress = {};
            if (!Down && Drag && button->detail == Drag->Button) {
                Drag->end();
                Drag = nullptr;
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
        if (Down) SincePress += by;
        if (Drag) Drag->moved(by);
        return false;
    }

private:
    // Whether a device's first axis counts movements, not places.
    bool isRelative(xcb_input_device_id_t device) {
        if (const auto known = Relative.constFind(device); known != Relative.constEnd())
            return *known;
        bool relative = false;
        xcb_connection_t* c = ProgramXConnection();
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
        Relative.insert(device, relative);
        return relative;
    }

    const uint8_t Opcode;
    QHash<xcb_input_device_id_t, bool> Relative;
};

RawMotion* rawMotion = nullptr;

} // namespace

void SelectRawMotion() {
    xcb_connection_t* c = ProgramXConnection();
    const xcb_query_extension_reply_t* xinput =
        c ? xcb_get_extension_data(c, &xcb_input_id) : nullptr;
    if (rawMotion || !xinput || !xinput->present) return;
    rawMotion = new RawMotion(xinput->major_opcode);
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_MOTION)};
    xcb_input_xi_select_events(c, RootWindow(c), 1, &mask.head);
    xcb_flush(c);
}

bool DragWithRawMotion(QWidget* window, QPoint globalPress, Qt::Edges edges,
                       Qt::MouseButton button) {
    if (!rawMotion || !SwayIsPlacing()) return false;
    auto* drag = new RawDrag(window, globalPress, edges, button);
    drag->moved(rawMotion->SincePress);
    // A quick hand may have let go before Qt handed on the press.
    if (rawMotion->Down)
        rawMotion->Drag = drag;
    else
        drag->end();
    return true;
}

} // namespace platform
