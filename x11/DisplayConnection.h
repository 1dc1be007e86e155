#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>

struct xcb_connection_t;

namespace orv {

// A connection of the command line's own to the X display. It sees the screens and their
// density as the program's windows do, without starting Qt's window system: its plugins,
// input methods and fonts take longer than a whole capture.
class DisplayConnection {
public:
    // Connects to $DISPLAY. Raises Exception "cannot connect to an X display (...)".
    DisplayConnection();
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    xcb_connection_t* connection() const { return m_conn; }
    // The monitors' rectangles, the primary one first, as RandR 1.5 tells them; the root
    // window alone where the server tells of none.
    QList<QRect> screens() const;
    // The screens' logical pixels per inch as Qt sets them: QT_FONT_DPI, else the Xft.dpi
    // resource, else 96.
    int pixelsPerInch() const;

private:
    xcb_connection_t* m_conn = nullptr;
    int m_screenNumber = 0;
};

// The Xft.dpi value in the text of the X resources, read as Qt reads it: the last one
// given, a fraction rounded. 0 when there is none.
int xftDpi(const QByteArray& resources);

} // namespace orv
