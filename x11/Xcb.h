#pragma once

#include <QByteArray>
#include <xcb/xcb.h>

// Small X requests shared by the window code and the widget-free programs (the lean
// command line, the clipboard keeper).
namespace platform {

// The program's own X connection, Qt's; none under another platform than xcb (the tests'
// offscreen one).
xcb_connection_t* ProgramXConnection();

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name);
xcb_window_t RootWindow(xcb_connection_t* c);

// The name the running window manager gives itself ("" when none says).
QByteArray WindowManagerName(xcb_connection_t* c);

// Whether the window manager is wlroots' own for XWayland (sway and the other wlroots
// compositors). There a window that follows the pointer by its own moves overshoots (see
// DragWithRawMotion), and the clipboard manager it names answers a hand-over at once and
// keeps nothing.
bool UnderWlrootsWindowManager(xcb_connection_t* c);

} // namespace platform
