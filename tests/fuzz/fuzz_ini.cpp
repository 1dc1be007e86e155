// Arbitrary bytes as a profile file: parsing keeps every byte, and a value written to it
// reads back after a save and a fresh parse, without disturbing the other keys.
#include "settings/IniFile.h"

#include <cstdint>
#include <cstdlib>

using namespace orv;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

QString read(const IniDocument& doc, const char* section, const char* key) {
    QString v = QStringLiteral("<absent>");
    doc.value(section, key, &v);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IniDocument doc = IniDocument::parse(bytes);
    check(doc.serialize() == bytes);

    // The value comes from the input's last bytes, the rest of which is the file.
    qsizetype cut = qMin<qsizetype>(bytes.size(), 24);
    QString value = QString::fromUtf8(bytes.right(cut));
    QString inches = read(doc, "print", "INCHES");
    QString other = read(doc, "Other", "Key");

    for (const char* section : {"Print", "Fresh"}) {
        bool breaks = value.contains(u'\n') || value.contains(u'\r');
        check(doc.setValue(section, "XOffset", value) == !breaks);
        if (breaks) continue;
        IniDocument back = IniDocument::parse(doc.serialize());
        check(back.serialize() == doc.serialize());
        const QString stored = value.trimmed();
        const bool quoted = stored.size() >= 2 && stored.front() == stored.back() &&
                            (stored.front() == u'"' || stored.front() == u'\'');
        check(read(back, section, "xoffset") ==
              (quoted ? stored.mid(1, stored.size() - 2) : stored));
        check(read(back, "Print", "Inches") == inches);
        check(read(back, "Other", "Key") == other);
        doc = back;
    }
    return 0;
}
