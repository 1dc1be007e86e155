#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

QString num(qint64 v) {
    return QString::number(v);
}

xcb_atom_t Atom(const char* name) {
    xcb_connection_t* c = XConnection();
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// A property of 32-bit items (windows, cardinals) as numbers.
QList<uint32_t> Property(uint32_t window, const char* name) {
    xcb_connection_t* c = XConnection();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    QList<uint32_t> items;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        items = QList<uint32_t>(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return items;
}

uint32_t InputFocus() {
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(XConnection(), xcb_get_input_focus(XConnection()), nullptr);
    const uint32_t focus = reply ? reply->focus : 0;
    free(reply);
    return focus;
}

uint32_t ClipboardOwner() {
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        XConnection(), xcb_get_selection_owner(XConnection(), Atom("CLIPBOARD")), nullptr);
    const uint32_t owner = reply ? reply->owner : 0;
    free(reply);
    return owner;
}

// The program's visible windows other than the two permanent ones, newest last.
QStringList OtherWindows(OrvProcess& orv) {
    QStringList others;
    for (const QString& w :
         XDo({"search", "--onlyvisible", "--pid", num(orv.process().processId())})
             .split('\n', Qt::SkipEmptyParts))
        if (w != orv.remoteWindow && w != orv.frameWindow) others << w;
    return others;
}

// Waits for a window of the program other than `known` and returns it.
QString WaitForNewWindow(OrvProcess& orv, const QStringList& known = {}) {
    QString found;
    WaitFor([&] {
        for (const QString& w : OtherWindows(orv))
            if (!known.contains(w)) found = w;
        return !found.isEmpty();
    });
    return found;
}

void Click(QPoint at) {
    XDo({"mousemove", "--sync", num(at.x()), num(at.y()), "click", "1"});
}

} // namespace

// Whatever raises it (a handler's own message, an error that reaches the error display, a
// browser that fails after its handler has returned, over a modal dialog), a message box
// opens above the always-on-top remote control and frame, centred on the screen, and
// takes the keyboard.
TEST(MessageDesktop, MessageBoxesOpenAboveTheProgramCentredAndFocused) {
    QFile server(QStringLiteral(ORV_TEST_CUPSDIR "/none/server"));
    ASSERT_TRUE(server.open(QIODevice::ReadOnly)); // a CUPS server without a printer
    const QString noPrinters = QString::fromLocal8Bit(server.readAll()).trimmed();
    QTemporaryDir bin; // an opener that finds no browser
    QFile opener(bin.filePath("xdg-open"));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nexit 3\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    const QString failingPath = bin.path() + ':' + qEnvironmentVariable("PATH");

    const QPoint remote(40, 60); // far from the middle of the screen
    auto capture = [&] {
        const uint32_t before = ClipboardOwner();
        Click(remote + QPoint(50, 155)); // sbRecord
        return WaitFor([&] { return ClipboardOwner() != before && ClipboardOwner() != 0; });
    };
    struct Case {
        const char* what;
        QStringList environment;                // NAME=value for the program
        std::function<bool(OrvProcess&)> raise; // false when it could not
    } cases[] = {
        {"No printer installed",
         {"CUPS_SERVER=" + noPrinters},
         [&](OrvProcess&) {
             if (!capture()) return false;
             Click(remote + QPoint(28, 127)); // sbPrint
             return true;
         }},
        {"Cannot create file",
         {},
         [&](OrvProcess& orv) {
             if (!capture()) return false;
             Click(remote + QPoint(72, 127)); // sbSave
             const QString dialog = WaitForNewWindow(orv);
             if (!WaitFor([&] { return InputFocus() == dialog.toUInt(); })) return false;
             XDo({"type", bin.filePath("missing/orv.bmp")}); // a folder that is not there
             XDo({"key", "Return"});
             return true;
         }},
        {"Can't execute default browser",
         {"PATH=" + failingPath},
         [&](OrvProcess& orv) {
             Click(remote + QPoint(72, 16)); // sbClose opens the menu; About is second
             const QString menu = WaitForNewWindow(orv);
             if (menu.isEmpty()) return false;
             Click(WindowGeometry(menu).topLeft() + QPoint(20, 33));
             const QString about = WaitForNewWindow(orv, {menu});
             if (!WaitFor([&] { return InputFocus() == about.toUInt(); })) return false;
             XDo({"key", "Tab", "space"}); // from OK to the web site's link
             return true;
         }},
    };
    const xcb_window_t root = XScreen()->root;
    const QPoint middle(XScreen()->width_in_pixels / 2, XScreen()->height_in_pixels / 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        OrvProcess orv(home.path());
        QProcessEnvironment env = orv.process().processEnvironment();
        for (const QString& setting : c.environment)
            env.insert(setting.section('=', 0, 0), setting.section('=', 1));
        orv.process().setProcessEnvironment(env);
        ASSERT_TRUE(orv.start());
        XDo({"windowmove", "--sync", orv.remoteWindow, num(remote.x()), num(remote.y())});
        ASSERT_TRUE(WaitFor([&] { return WindowGeometry(orv.remoteWindow).topLeft() == remote; }));
        const QStringList before = OtherWindows(orv);
        ASSERT_TRUE(c.raise(orv));

        QString found;
        ASSERT_TRUE(WaitFor([&] {
            for (const QString& w : XDo({"search", "--all", "--onlyvisible", "--pid",
                                         num(orv.process().processId()), "--name", "^Orvilo!$"})
                                        .split('\n', Qt::SkipEmptyParts))
                if (w != orv.remoteWindow && !before.contains(w)) found = w;
            return !found.isEmpty();
        }));
        const uint32_t box = found.toUInt();
        EXPECT_EQ(Property(box, "WM_TRANSIENT_FOR"), QList<uint32_t>{orv.remoteWindow.toUInt()});
        EXPECT_TRUE(WaitFor([&] {
            const QList<uint32_t> stacking = Property(root, "_NET_CLIENT_LIST_STACKING");
            return !stacking.isEmpty() && stacking.last() == box;
        })) << "not the topmost window";
        // The window manager's title bar may lie outside the centred rectangle.
        const QRect placed = WindowGeometry(found);
        const QList<uint32_t> extents = Property(box, "_NET_FRAME_EXTENTS");
        const int slack = 1 + (extents.size() == 4 ? int(std::max(extents[2], extents[3])) : 0);
        EXPECT_LE(std::abs(placed.center().x() - middle.x()), slack) << placed.x();
        EXPECT_LE(std::abs(placed.center().y() - middle.y()), slack) << placed.y();
        EXPECT_TRUE(WaitFor([&] { return InputFocus() == box; })) << "focus " << InputFocus();
        XDo({"key", "Return"}); // the keyboard reaches the box and closes it
        EXPECT_TRUE(WaitFor([&] { return !IsViewable(found); }));
    }
}
