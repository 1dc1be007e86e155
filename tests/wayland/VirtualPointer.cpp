// A pointer for the headless Wayland session, which has no input devices: a virtual pointer
// (the wlroots virtual pointer protocol, or kwin's fake input) whose events come from
// standard input, one command a line, so that the compositor itself routes them as a
// mouse's:
//   move X Y     the pointer to layout position (X, Y), as a mouse reports it: in steps
//                of at most 8 pixels along the way, with no pause between them
//   down N, up N press or release button N (1 left, 2 middle, 3 right)
//   sync         answers "ok" once the compositor has had everything before it
// Arguments: the layout's width and height. Prints "ok" once the pointer exists.
#include "MouseSteps.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <wayland-client.h>

namespace {

// The interfaces of the protocols, described as their XML does.
extern const wl_interface pointerInterface;
const wl_interface* createTypes[] = {&wl_seat_interface, &pointerInterface};
const wl_interface* noTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_message managerRequests[] = {
    {"create_virtual_pointer", "?on", createTypes},
    {"destroy", "", noTypes},
};
const wl_interface managerInterface = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, managerRequests, 0, nullptr};
const wl_message pointerRequests[] = {
    {"motion", "uff", noTypes},   {"motion_absolute", "uuuuu", noTypes},
    {"button", "uuu", noTypes},   {"axis", "uuf", noTypes},
    {"frame", "", noTypes},       {"axis_source", "u", noTypes},
    {"axis_stop", "uu", noTypes}, {"axis_discrete", "uufi", noTypes},
    {"destroy", "", noTypes},
};
const wl_interface pointerInterface = {"zwlr_virtual_pointer_v1", 1, 9,
                                       pointerRequests,           0, nullptr};
enum { MotionAbsolute = 1, Button = 2, Frame = 4, DestroyPointer = 8 };
enum { DestroyManager = 1 };
const wl_message fakeInputRequests[] = {
    {"authenticate", "ss", noTypes}, {"pointer_motion", "ff", noTypes},
    {"button", "uu", noTypes},       {"axis", "uf", noTypes},
    {"touch_down", "uff", noTypes},  {"touch_motion", "uff", noTypes},
    {"touch_up", "u", noTypes},      {"touch_cancel", "", noTypes},
    {"touch_frame", "", noTypes},    {"pointer_motion_absolute", "3ff", noTypes},
};
const wl_interface fakeInputInterface = {"org_kde_kwin_fake_input", 3, 10,
                                         fakeInputRequests,         0, nullptr};
enum { FakeAuthenticate = 0, FakeButton = 2, FakeMotionAbsolute = 9 };

wl_proxy* manager = nullptr;
wl_proxy* fakeInput = nullptr;

void global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (std::strcmp(interface, managerInterface.name) == 0)
        manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &managerInterface, 1));
    if (std::strcmp(interface, fakeInputInterface.name) == 0)
        fakeInput =
            static_cast<wl_proxy*>(wl_registry_bind(registry, name, &fakeInputInterface, 3));
}
void globalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener = {global, globalRemove};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const uint32_t width = uint32_t(std::stoul(argv[1])), height = uint32_t(std::stoul(argv[2]));
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "no Wayland display\n");
        return 1;
    }
    uint32_t time = 0;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    wl_display_roundtrip(display);
    if (!manager && !fakeInput) {
        std::fprintf(stderr, "the compositor offers no virtual pointer\n");
        return 1;
    }
    wl_proxy* pointer = nullptr;
    if (manager)
        pointer = static_cast<wl_proxy*>(
            wl_proxy_marshal_flags(manager, 0, &pointerInterface, 1, 0, nullptr, nullptr));
    else
        wl_proxy_marshal_flags(fakeInput, FakeAuthenticate, nullptr, 3, 0, "orv tests",
                               "the tests' mouse");
    wl_display_roundtrip(display);
    // The pointer to (x, y): the virtual pointer's event closes with a frame, the fake
    // input's stands alone.
    auto motion = [&](long x, long y) {
        if (!pointer) {
            wl_proxy_marshal_flags(fakeInput, FakeMotionAbsolute, nullptr, 3, 0,
                                   wl_fixed_from_int(int(x)), wl_fixed_from_int(int(y)));
            return;
        }
        wl_proxy_marshal_flags(pointer, MotionAbsolute, nullptr, 1, 0, time++, uint32_t(x),
                               uint32_t(y), width, height);
        wl_proxy_marshal_flags(pointer, Frame, nullptr, 1, 0);
    };
    std::printf("ok\n");
    std::fflush(stdout);

    long atX = -1, atY = -1; // unknown until the first move, which jumps
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        ++time;
        if (command == "move") {
            long x = 0, y = 0;
            in >> x >> y;
            mouseSteps(atX, atY, x, y, motion);
            atX = x;
            atY = y;
            wl_display_flush(display);
            continue;
        } else if (command == "down" || command == "up") {
            int n = 1;
            in >> n;
            // The kernel's codes: BTN_LEFT, BTN_RIGHT, BTN_MIDDLE.
            const uint32_t code = n == 3 ? 0x111 : n == 2 ? 0x112 : 0x110;
            if (pointer) {
                wl_proxy_marshal_flags(pointer, Button, nullptr, 1, 0, time, code,
                                       uint32_t(command == "down"));
                wl_proxy_marshal_flags(pointer, Frame, nullptr, 1, 0);
            } else {
                wl_proxy_marshal_flags(fakeInput, FakeButton, nullptr, 3, 0, code,
                                       uint32_t(command == "down"));
            }
        } else if (command == "sync") {
            wl_display_roundtrip(display);
            std::printf("ok\n");
            std::fflush(stdout);
            continue;
        } else {
            continue;
        }
        wl_display_flush(display);
    }
    if (pointer) {
        wl_proxy_marshal_flags(pointer, DestroyPointer, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
        wl_proxy_marshal_flags(manager, DestroyManager, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    } else {
        wl_proxy_destroy(fakeInput);
    }
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
