#pragma once

#include <QByteArray>
#include <xcb/xcb.h>

namespace orv {

// Small X requests shared by the window code and the widget-free programs (the lean
// command line, the clipboard keeper).
// The program's own X connection, Qt's; none under another platform than xcb (the tests'
// offscreen one).
xcb_connection_t* programXConnection();

xcb_atom_t internAtom(xcb_connection_t* c, const char* name);
xcb_window_t rootWindow(xcb_connection_t* c);

// The name the running window manager gives itself ("" when none says).
QByteArray windowManagerName(xcb_connection_t* c);

// Whether the window manager is wlroots' own for XWayland (sway and the other wlroots
// compositors). There a window that follows the pointer by its own moves overshoots (see
// dragWithRawMotion), and the clipboard manager it names answers a hand-over at once and
// keeps nothing.
bool underWlrootsWindowManager(xcb_connection_t* c);

} // namespace orv
