#pragma once

#include <QString>

namespace orv {

// Whether two names are the same without regard to letter case, as registry keys and value
// names and the sections and keys of profile files compare.
inline bool sameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace orv
