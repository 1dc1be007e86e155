#pragma once

#include "platform/Registry.h"

// Where the program keeps its settings, and the system value it only reads.
inline const QString SettingsKey = QStringLiteral("SOFTWARE\\Quenmark\\Orvilo!");
inline const QString DesktopKey = QStringLiteral("Control Panel\\Desktop");

// Each stored value is read on its own: one that cannot be read takes its default.
template <class Read, class T> T ReadOr(Read read, T fallback) {
    try {
        return read();
    } catch (...) {
        return fallback;
    }
}

inline int ReadIntegerOr(const TRegistry& reg, const QString& name, int fallback) {
    return ReadOr([&] { return reg.ReadInteger(name); }, fallback);
}
inline bool ReadBoolOr(const TRegistry& reg, const QString& name, bool fallback) {
    return ReadOr([&] { return reg.ReadBool(name); }, fallback);
}
inline QString ReadStringOr(const TRegistry& reg, const QString& name, const QString& fallback) {
    return ReadOr([&] { return reg.ReadString(name); }, fallback);
}
