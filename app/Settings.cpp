#include "app/Settings.h"

#include "frame/FrameGeometry.h"
#include "settings/Registry.h"

#include <type_traits>
#include <variant>

namespace {

// One stored value: its field in the settings model, whose type is the value's, and its
// default on a screen of the given size. The window that owns the field owns the value.
template <class Part, class T> struct Field {
    T Part::*Member;
    T (*Default)(QRect screen);
};
using AnyField = std::variant<Field<FrameSettings, int>, Field<RemoteSettings, int>,
                              Field<RemoteSettings, bool>, Field<RemoteSettings, QString>>;

struct Setting {
    const char* Key;
    AnyField Value;
};

template <class Part, class T> AnyField field(T Part::*member, T (*fallback)(QRect)) {
    return Field<Part, T>{member, fallback};
}

bool on(QRect) {
    return true;
}

// The program's eleven values, in the order each window writes its own.
// clang-format off
const Setting Table[] = {
    {"CropLeft",     field(&FrameSettings::CropLeft,    +[](QRect s) { return DefaultFrameRect(s).x(); })},
    {"CropTop",      field(&FrameSettings::CropTop,     +[](QRect s) { return DefaultFrameRect(s).y(); })},
    {"CropWidth",    field(&FrameSettings::CropWidth,   +[](QRect s) { return DefaultFrameRect(s).width(); })},
    {"CropHeight",   field(&FrameSettings::CropHeight,  +[](QRect s) { return DefaultFrameRect(s).height(); })},
    {"ShowRulers",   field(&RemoteSettings::ShowRulers,   &on)},
    {"UpdateRulers", field(&RemoteSettings::UpdateRulers, &on)},
    {"HideRemote",   field(&RemoteSettings::HideRemote,   &on)},
    {"ShowHint",     field(&RemoteSettings::ShowHint,     &on)},
    {"Skin",         field(&RemoteSettings::Skin,         +[](QRect) { return QString(); })},
    {"Top",          field(&RemoteSettings::Top,          +[](QRect s) { return DefaultRemotePos(s).y(); })},
    {"Left",         field(&RemoteSettings::Left,         +[](QRect s) { return DefaultRemotePos(s).x(); })},
};
// clang-format on

// The window's part of the model that a field belongs to.
template <class Part, class Model> auto& part(Model& settings) {
    if constexpr (std::is_same_v<Part, FrameSettings>)
        return settings.Frame;
    else
        return settings.Remote;
}
template <class Part>
constexpr Owner ownerOf = std::is_same_v<Part, FrameSettings> ? Owner::Frame : Owner::Remote;

int read(const TRegistry& reg, const QString& name, int) {
    return reg.ReadInteger(name);
}
bool read(const TRegistry& reg, const QString& name, bool) {
    return reg.ReadBool(name);
}
QString read(const TRegistry& reg, const QString& name, const QString&) {
    return reg.ReadString(name);
}

void write(TRegistry& reg, const QString& name, int value) {
    reg.WriteInteger(name, value);
}
void write(TRegistry& reg, const QString& name, bool value) {
    reg.WriteBool(name, value);
}
void write(TRegistry& reg, const QString& name, const QString& value) {
    reg.WriteString(name, value);
}

// Runs `use(key, value, default, owner)` for each value of the table, its field in `settings`.
template <class Model, class Use> void forEachSetting(Model& settings, Use use) {
    for (const Setting& s : Table)
        std::visit(
            [&]<class Part, class T>(const Field<Part, T>& f) {
                use(QString::fromLatin1(s.Key), part<Part>(settings).*f.Member, f.Default,
                    ownerOf<Part>);
            },
            s.Value);
}

void openKey(TRegistry& reg, HKEY root, const QString& key) {
    reg.RootKey = root;
    reg.OpenKey(key, true);
}

} // namespace

Settings LoadSettings(QRect screen) {
    Settings settings;
    TRegistry reg;
    openKey(reg, HKEY_LOCAL_MACHINE, SettingsKey);
    forEachSetting(settings, [&](const QString& key, auto& value, auto fallback, Owner) {
        try {
            value = read(reg, key, value);
        } catch (...) {
            value = fallback(screen);
        }
    });
    openKey(reg, HKEY_CURRENT_USER, DesktopKey);
    try {
        settings.Remote.DragFullWindows = reg.ReadString(QStringLiteral("DragFullWindows")) == "1";
    } catch (...) {
        settings.Remote.DragFullWindows = false;
    }
    return settings;
}

void StoreSettings(const Settings& settings, Owner owner) {
    TRegistry reg;
    openKey(reg, HKEY_LOCAL_MACHINE, SettingsKey);
    reg.Update([&] {
        forEachSetting(settings, [&](const QString& key, const auto& value, auto, Owner of) {
            if (of == owner) write(reg, key, value);
        });
    });
}
