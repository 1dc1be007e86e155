/*
 * Loads and stores the settings model through a Registry, driven by one constant table that ties
 * each key to a model field and a default. forEachSetting walks the table, std::visit recovers
 * each field's class and type, and that type picks the read or write overload. loadSettings fills
 * the model value by value, while storeSettings writes back just the rows of one owner.
 * dragFullWindows has no row, so it is read separately and storeSettings does not write it.
 */
#include "app/Settings.h"

#include "frame/FrameGeometry.h"
#include "settings/Registry.h"

#include <type_traits>
#include <variant>

namespace orv {

namespace {

// One stored value: its field in the settings model, whose type is the value's, and its
// default on a screen of the given size. The window that owns the field owns the value.
template <class Part, class T> struct Field {
    T Part::*member;
    T (*fallback)(QRect screen);
};
using AnyField = std::variant<Field<FrameSettings, int>, Field<RemoteSettings, int>,
                              Field<RemoteSettings, bool>, Field<RemoteSettings, QString>>;

struct Setting {
    const char* key;
    AnyField value;
};

// Part and T are deduced from both arguments, so a default of another type than its field does not
// compile. Deduction would not convert a lambda to a function pointer, hence the unary plus in the
// rows.
template <class Part, class T> AnyField field(T Part::*member, T (*fallback)(QRect)) {
    return Field<Part, T>{member, fallback};
}

bool on(QRect) {
    return true;
}

// The program's eleven values, in the order each window writes its own.
// clang-format off
const Setting table[] = {
    {"CropLeft",     field(&FrameSettings::cropLeft,    +[](QRect s) { return defaultFrameRect(s).x(); })},
    {"CropTop",      field(&FrameSettings::cropTop,     +[](QRect s) { return defaultFrameRect(s).y(); })},
    {"CropWidth",    field(&FrameSettings::cropWidth,   +[](QRect s) { return defaultFrameRect(s).width(); })},
    {"CropHeight",   field(&FrameSettings::cropHeight,  +[](QRect s) { return defaultFrameRect(s).height(); })},
    {"ShowRulers",   field(&RemoteSettings::showRulers,   &on)},
    {"UpdateRulers", field(&RemoteSettings::updateRulers, &on)},
    {"HideRemote",   field(&RemoteSettings::hideRemote,   &on)},
    {"ShowHint",     field(&RemoteSettings::showHint,     &on)},
    {"Skin",         field(&RemoteSettings::skin,         +[](QRect) { return QString(); })},
    {"Top",          field(&RemoteSettings::top,          +[](QRect s) { return defaultRemotePos(s).y(); })},
    {"Left",         field(&RemoteSettings::left,         +[](QRect s) { return defaultRemotePos(s).x(); })},
};
// clang-format on

// The window's part of the model that a field belongs to.
template <class Part, class Model> auto& part(Model& settings) {
    // The branches return different types, so this must be `if constexpr`: a plain `if` would
    // break the deduction of `auto&`.
    if constexpr (std::is_same_v<Part, FrameSettings>)
        return settings.frame;
    else
        return settings.remote;
}
template <class Part>
constexpr Owner ownerOf = std::is_same_v<Part, FrameSettings> ? Owner::Frame : Owner::Remote;

// The unnamed last parameter only selects the overload by its type; its value is ignored.
int read(const Registry& reg, const QString& name, int) {
    return reg.readInteger(name);
}
bool read(const Registry& reg, const QString& name, bool) {
    return reg.readBool(name);
}
QString read(const Registry& reg, const QString& name, const QString&) {
    return reg.readString(name);
}

void write(Registry& reg, const QString& name, int value) {
    reg.writeInteger(name, value);
}
// Without this overload a bool would be promoted to int and go through writeInteger.
void write(Registry& reg, const QString& name, bool value) {
    reg.writeBool(name, value);
}
void write(Registry& reg, const QString& name, const QString& value) {
    reg.writeString(name, value);
}

// Runs `use(key, value, default, owner)` for each value of the table, its field in `settings`.
template <class Model, class Use> void forEachSetting(Model& settings, Use use) {
    for (const Setting& s : table)
        std::visit(
            [&]<class Part, class T>(const Field<Part, T>& f) {
                // For the CropLeft row this passes settings.frame.cropLeft and Owner::Frame. The
                // default goes as a function, so it is computed only if called.
                use(QString::fromLatin1(s.key), part<Part>(settings).*f.member, f.fallback,
                    ownerOf<Part>);
            },
            s.value);
}

void openKey(Registry& reg, RegistryRoot root, const QString& key) {
    reg.rootKey = root;
    reg.openKey(key, true);
}

} // namespace

Settings loadSettings(QRect screen) {
    Settings settings;
    Registry reg;
    openKey(reg, RegistryRoot::LocalMachine, settingsKey);
    // The try sits inside the callback, so one failed read does not end the walk: if Top fails it
    // takes its default, and Left is still read.
    forEachSetting(settings, [&](const QString& key, auto& value, auto fallback, Owner) {
        try {
            value = read(reg, key, value);
        } catch (...) {
            value = fallback(screen);
        }
    });
    openKey(reg, RegistryRoot::CurrentUser, desktopKey);
    try {
        // Only the exact text "1" gives true; "0" or a failed read gives false.
        settings.remote.dragFullWindows = reg.readString(QStringLiteral("DragFullWindows")) == "1";
    } catch (...) {
        settings.remote.dragFullWindows = false;
    }
    return settings;
}

void storeSettings(const Settings& settings, Owner owner) {
    Registry reg;
    openKey(reg, RegistryRoot::LocalMachine, settingsKey);
    reg.update([&] {
        forEachSetting(settings, [&](const QString& key, const auto& value, auto, Owner of) {
            // Owner::Frame writes the four Crop rows, Owner::Remote the other seven.
            if (of == owner) write(reg, key, value);
        });
    });
}

} // namespace orv
