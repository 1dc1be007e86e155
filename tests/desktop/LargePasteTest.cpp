#include "tests/support/TestSupport.h"

#include <QImage>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <xcb/xcb.h>

namespace orv {

namespace {

// Noise, which no PNG encoder compresses: the file is as large as the pixels and goes to
// the requestor in many parts.
QImage noise(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            row[x] = 0xff000000 | (random() & 0xffffff);
    }
    return picture;
}

// A client of the test's own X server that asks the clipboard's owner for things.
class Requester {
public:
    explicit Requester(const QString& display) : m_c(xcb_connect(qPrintable(display), nullptr)) {
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, m_screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // Qt answers a ping to the root, for those that watch its structure.
        const uint32_t rootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_screen->root, XCB_CW_EVENT_MASK, &rootEvents);
    }
    ~Requester() { xcb_disconnect(m_c); }

    xcb_connection_t* connection() const { return m_c; }

    xcb_atom_t atom(const char* name) const {
        auto* reply = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_NONE);
        free(reply);
        return atom;
    }

    bool clipboardOwned() const {
        auto* owner = xcb_get_selection_owner_reply(
            m_c, xcb_get_selection_owner(m_c, atom("CLIPBOARD")), nullptr);
        const bool owned = owner && owner->owner != XCB_NONE;
        free(owner);
        return owned;
    }

    // An answer that arrives: a name for it, or "" for none of those asked for.
    using Answer = std::function<QString(const xcb_generic_event_t*)>;

    // Asks for the clipboard as `target` into a property of its own; the answer is "target".
    Answer convert(const char* target) {
        const xcb_atom_t wanted = atom(target);
        xcb_convert_selection(m_c, m_window, atom("CLIPBOARD"), wanted, wanted, XCB_CURRENT_TIME);
        return [this, wanted, name = QString::fromLatin1(target)](const xcb_generic_event_t* e) {
            const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
            const bool answered = (e->response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
                                  n->requestor == m_window && n->target == wanted &&
                                  n->property == wanted;
            return answered ? name : QString();
        };
    }

    // Sends the window manager's ping to `window`; the answer is "ping".
    Answer ping(xcb_window_t window) {
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("_NET_WM_PING");
        message.data.data32[1] = 4242; // its time, which the answer keeps
        message.data.data32[2] = window;
        xcb_send_event(m_c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        return [ping = message.data.data32[0]](const xcb_generic_event_t* e) {
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
            const bool answered = (e->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
                                  m->data.data32[0] == ping && m->data.data32[1] == 4242;
            return answered ? QStringLiteral("ping") : QString();
        };
    }

    // Sends what was asked and returns the answers' names in the order they arrive.
    QStringList answers(const QList<Answer>& asked) {
        xcb_flush(m_c);
        QStringList names;
        waitFor(
            [&] {
                while (xcb_generic_event_t* e = xcb_poll_for_event(m_c)) {
                    for (const Answer& answer : asked)
                        if (const QString name = answer(e); !name.isEmpty()) names << name;
                    free(e);
                }
                return names.size() == asked.size();
            },
            60000);
        return names;
    }

private:
    xcb_connection_t* m_c;
    xcb_screen_t* m_screen;
    xcb_window_t m_window;
};

} // namespace

// A large capture pasted as PNG arrives whole, and the program answers other requests while
// the file is made, the keeper after the program's end too: what is asked after the paste
// is answered before it. (Made on the main thread, the file held everything up until it was
// done.)
TEST(LargePaste, OthersAreAnsweredWhileThePngIsMadeAndThePictureArrivesWhole) {
    PrivateXServer x(QStringLiteral("4096x4096x24"));
    ASSERT_TRUE(x.running());
    Requester requester(x.display());
    const RootPattern desktop(requester.connection(), noise(QSize(4096, 4096)));
    QTemporaryDir home;
    OrvProcess orv(home.path());
    ASSERT_TRUE(orv.start());

    // Full screen (fullScreenButton), then Capture (captureButton).
    const QPoint remote = windowGeometry(orv.remoteWindow).topLeft();
    xDo({"mousemove", "--sync", QString::number(remote.x() + 28), QString::number(remote.y() + 183),
         "click", "1"});
    ASSERT_TRUE(waitFor([&] { return !isViewable(orv.frameWindow); }));
    xDo({"mousemove", "--sync", QString::number(remote.x() + 50), QString::number(remote.y() + 155),
         "click", "1"});
    ASSERT_TRUE(waitFor([&] { return requester.clipboardOwned(); }, 20000));

    EXPECT_EQ(requester.answers(
                  {requester.convert("image/png"), requester.ping(orv.remoteWindow.toUInt())}),
              QStringList({"ping", "image/png"}));
    EXPECT_TRUE(pastedImage(60000) == desktop.picture);
    // Qt's other image types stay on offer.
    const QByteArray targets = pasteClipboard("TARGETS", 60000);
    for (const char* type : {"image/png", "image/bmp", "image/jpeg"})
        EXPECT_TRUE(targets.contains(type)) << type;

    // The keeper that serves the capture after the program's end makes its own file.
    orv.terminate();
    ASSERT_TRUE(orv.waitForExit());
    ASSERT_TRUE(requester.clipboardOwned());
    EXPECT_EQ(requester.answers({requester.convert("image/png"), requester.convert("TARGETS")}),
              QStringList({"TARGETS", "image/png"}));
    EXPECT_TRUE(pastedImage(60000) == desktop.picture);
    // It ends with its X server, at the end of the test.
}

} // namespace orv
