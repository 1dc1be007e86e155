// Arbitrary bytes as a settings store: parsing keeps them verbatim, and setting a value
// leaves a file that reads that value back and parses to itself.
#include "core/Exception.h"
#include "settings/Registry.h"

#include <cstdlib>
#include <optional>

using namespace orv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    RegFile file = RegFile::parse(text);
    if (file.serialize() != text) abort();

    const QString keys[] = {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Quenmark\\Orvilo!",
                            "HKEY_CURRENT_USER\\Control Panel\\Desktop"};
    for (const QString& key : keys)
        for (const char* name : {"Left", "Skin", "DragFullWindows", ""})
            (void)file.value(key, name);

    // The value to set comes from the input's first bytes: its key, name, type and data.
    const uint8_t pick = size > 0 ? data[0] : 0;
    const QString& key = keys[pick & 1];
    const QString name = (pick & 2) ? "Left" : "sKIN \"x\\";
    RegValue value;
    value.type = size > 1 ? data[1] % 8 : 4;
    value.data = text.mid(2, pick >> 4);
    try {
        file.setValue(key, name, value);
    } catch (const Exception&) {
        abort(); // these names and keys are all valid
    }

    const QByteArray saved = file.serialize();
    const RegFile again = RegFile::parse(saved);
    const auto back = again.value(key, name.toUpper());
    if (!back || back->type != value.type || back->data != value.data) abort();
    if (again.serialize() != saved) abort();
    // What was held in memory after the change is what the saved file says.
    const auto same = [](const std::optional<RegValue>& a, const std::optional<RegValue>& b) {
        return a.has_value() == b.has_value() && (!a || (a->type == b->type && a->data == b->data));
    };
    for (const QString& k : keys)
        for (const char* n : {"Left", "Skin", "DragFullWindows", ""})
            if (!same(file.value(k, n), again.value(k, n))) abort();
    return 0;
}
