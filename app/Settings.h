#pragma once

#include "desktop/DesktopShell.h"
#include "frame/CaptureFrame.h"
#include "remote/RemoteControl.h"

#include <QRect>
#include <QString>

namespace orv {

// Where the program keeps its settings, and the system value it only reads.
inline const QString settingsKey = QStringLiteral("SOFTWARE\\Quenmark\\") + programTitle;
inline const QString desktopKey = QStringLiteral("Control Panel\\Desktop");

// The settings model: what each window shows and stores.
struct Settings {
    FrameSettings frame;
    RemoteSettings remote;
};

// Whose values a store writes: the frame's rectangle, or the remote control's settings.
enum class Owner { Frame, Remote };

// Reads every value on its own: one that cannot be read takes its default, which for the
// windows' places centres them on the primary screen, `screen`. Never fails.
Settings loadSettings(QRect screen);

// Writes the values of `owner` in the table's order, as one rewrite of the store under its
// lock: of two copies ending together, the last decides all of a window's values. Throws at
// the first value that cannot be written; the ones after it are not written.
void storeSettings(const Settings& settings, Owner owner);

} // namespace orv
