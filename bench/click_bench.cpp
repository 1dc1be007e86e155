// From a click on the remote control's Capture button to the picture on the clipboard, as
// another program sees it: an XFixes watcher of the clipboard clicks through XTest, as a
// user's mouse does, and then pastes the picture as image/png (in parts, as large pastes
// go) until it has all of it. Beside it, in the same rounds: the floor, one plain GetImage
// of the whole screen, and a peer, `maim -u | xclip -selection clipboard -t image/png`.
// The button acts on the release, so the time runs from the release.
//
//   click_bench REMOTE_WINDOW ROUNDS
//
// REMOTE_WINDOW is the remote control's X window (orv started on a fresh configuration,
// at 96 dpi); the first click switches it to whole screens. Prints one "name value" line
// each: medians in ms and the PNG files' sizes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "click_bench: %s\n", why.c_str());
    std::exit(1);
}

class Watcher {
public:
    Watcher() : m_c(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(m_c)) fail("no X display");
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, m_screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        m_clipboard = atom("CLIPBOARD");
        m_png = atom("image/png");
        m_incr = atom("INCR");
        m_property = atom("ORV_CLICK_BENCH");
        const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(m_c, &xcb_xfixes_id);
        if (!fixes || !fixes->present) fail("no XFixes");
        m_fixesEvent = fixes->first_event;
        free(xcb_xfixes_query_version_reply(m_c, xcb_xfixes_query_version(m_c, 5, 0), nullptr));
        xcb_xfixes_select_selection_input(m_c, m_window, m_clipboard,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
        xcb_flush(m_c);
    }
    ~Watcher() { xcb_disconnect(m_c); }

    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_NONE);
        free(reply);
        return a;
    }

    // The point of `window` at (x, y) on the root.
    std::pair<int, int> onRoot(xcb_window_t window, int x, int y) {
        auto* reply = xcb_translate_coordinates_reply(
            m_c, xcb_translate_coordinates(m_c, window, m_screen->root, int16_t(x), int16_t(y)),
            nullptr);
        if (!reply) fail("the remote control's window is gone");
        const std::pair<int, int> point(reply->dst_x, reply->dst_y);
        free(reply);
        return point;
    }

    bool viewable(xcb_window_t window) {
        auto* reply =
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
        const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        free(reply);
        return shown;
    }

    void moveTo(int x, int y) {
        xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_screen->root, int16_t(x),
                            int16_t(y), 0);
        sync();
    }
    void button(bool press) {
        xcb_test_fake_input(m_c, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        xcb_flush(m_c);
    }

    // Takes the clipboard, as a user copying text does, so that the next owner shows.
    void takeClipboard() {
        xcb_set_selection_owner(m_c, m_window, m_clipboard, XCB_CURRENT_TIME);
        waitFor([&](const xcb_generic_event_t* e) { return ownerSet(e) == m_window; });
    }

    // Waits until another client owns the clipboard.
    void waitForOwner() {
        waitFor([&](const xcb_generic_event_t* e) {
            const xcb_window_t owner = ownerSet(e);
            return owner != XCB_NONE && owner != m_window;
        });
    }

    // Pastes the clipboard as image/png, in parts when the owner sends it so; the bytes.
    std::vector<uint8_t> pastePng() {
        xcb_convert_selection(m_c, m_window, m_clipboard, m_png, m_property, XCB_CURRENT_TIME);
        xcb_flush(m_c);
        bool refused = false;
        waitFor([&](const xcb_generic_event_t* e) {
            if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY) return false;
            refused =
                reinterpret_cast<const xcb_selection_notify_event_t*>(e)->property == XCB_NONE;
            return true;
        });
        if (refused) fail("the clipboard's owner gave no image/png");
        std::vector<uint8_t> data;
        xcb_atom_t type = takeProperty(data);
        if (type != m_incr) return data;
        data.clear();
        // Each part comes as a new value of the property once the last one is deleted; an
        // empty part ends it.
        for (;;) {
            waitFor([&](const xcb_generic_event_t* e) {
                const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
                return (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && p->window == m_window &&
                       p->atom == m_property && p->state == XCB_PROPERTY_NEW_VALUE;
            });
            const size_t before = data.size();
            takeProperty(data);
            if (data.size() == before) return data;
        }
    }

    // One plain GetImage of the whole screen.
    void getImage() {
        auto* reply = xcb_get_image_reply(
            m_c,
            xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root, 0, 0,
                          m_screen->width_in_pixels, m_screen->height_in_pixels, ~0u),
            nullptr);
        if (!reply) fail("GetImage failed");
        free(reply);
    }

private:
    void sync() { free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    xcb_window_t ownerSet(const xcb_generic_event_t* e) const {
        if (e->response_type != m_fixesEvent + XCB_XFIXES_SELECTION_NOTIFY) return XCB_NONE;
        const auto* n = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(e);
        return n->selection == m_clipboard ? n->owner : xcb_window_t(XCB_NONE);
    }

    // Reads and deletes the property, appending its bytes; its type.
    xcb_atom_t takeProperty(std::vector<uint8_t>& data) {
        auto* reply =
            xcb_get_property_reply(m_c,
                                   xcb_get_property(m_c, 1, m_window, m_property,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
                                   nullptr);
        xcb_flush(m_c);
        if (!reply) fail("the pasted property is gone");
        const auto* bytes = static_cast<const uint8_t*>(xcb_get_property_value(reply));
        data.insert(data.end(), bytes, bytes + xcb_get_property_value_length(reply));
        const xcb_atom_t type = reply->type;
        free(reply);
        return type;
    }

    // Events other than the awaited one are dropped; none of them matters here.
    void waitFor(const std::function<bool(const xcb_generic_event_t*)>& wanted) {
        xcb_flush(m_c);
        const Clock::time_point start = Clock::now();
        for (;;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(m_c)) {
                const bool done = wanted(e);
                free(e);
                if (done) return;
            }
            if (xcb_connection_has_error(m_c)) fail("lost the X display");
            if (msSince(start) > 20000) fail("nothing came within 20 s");
            pollfd fd = {xcb_get_file_descriptor(m_c), POLLIN, 0};
            poll(&fd, 1, 100);
        }
    }

    xcb_connection_t* m_c;
    xcb_screen_t* m_screen;
    xcb_window_t m_window;
    xcb_atom_t m_clipboard, m_png, m_incr, m_property;
    uint8_t m_fixesEvent = 0;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool isPng(const std::vector<uint8_t>& file) {
    return file.size() > 8 && std::memcmp(file.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) fail("usage: click_bench REMOTE_WINDOW ROUNDS");
    const auto remote = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const int rounds = std::max(1, std::atoi(argv[2]));
    Watcher w;

    // The remote control's buttons at 96 dpi: Capture at (10, 144) 80 x 22, the switch to
    // whole screens at (10, 172) 36 x 22.
    const auto click = [&](int x, int y, Clock::time_point* released) {
        for (const Clock::time_point start = Clock::now(); !w.viewable(remote);)
            if (msSince(start) > 20000)
                fail("the remote control does not come back");
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto [rx, ry] = w.onRoot(remote, x, y);
        w.moveTo(rx, ry);
        w.button(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(60)); // a finger's click
        if (released) *released = Clock::now();
        w.button(false);
    };
    click(28, 183, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    std::map<std::string, std::vector<double>> ms;
    size_t orvBytes = 0, peerBytes = 0;
    for (int round = 0; round < rounds; ++round) {
        // Every round runs all three, so that other work on the machine falls on all alike.
        w.takeClipboard();
        Clock::time_point start;
        click(50, 155, &start);
        w.waitForOwner();
        ms["orv_click_ms"].push_back(msSince(start));
        const std::vector<uint8_t> orvFile = w.pastePng();
        ms["orv_paste_ms"].push_back(msSince(start));
        if (!isPng(orvFile)) fail("orv's paste is no PNG file");
        orvBytes = orvFile.size();

        w.takeClipboard(); // ends the last round's xclip
        start = Clock::now();
        pid_t shell = 0;
        const char* peer[] = {"sh", "-c", "maim -u | xclip -selection clipboard -t image/png",
                              nullptr};
        if (posix_spawnp(&shell, "sh", nullptr, nullptr, const_cast<char**>(peer), environ))
            fail("cannot start the peer");
        w.waitForOwner();
        ms["peer_click_ms"].push_back(msSince(start));
        const std::vector<uint8_t> peerFile = w.pastePng();
        ms["peer_paste_ms"].push_back(msSince(start));
        if (!isPng(peerFile)) fail("the peer's paste is no PNG file");
        peerBytes = peerFile.size();
        waitpid(shell, nullptr, 0);

        start = Clock::now();
        w.getImage();
        ms["floor_ms"].push_back(msSince(start));
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // as a user clicks again
    }
    w.takeClipboard();
    for (const auto& [name, values] : ms)
        std::printf("%s %.3f\n", name.c_str(), median(values));
    std::printf("orv_png_bytes %zu\npeer_png_bytes %zu\n", orvBytes, peerBytes);
    return 0;
}
