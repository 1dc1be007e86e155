#pragma once

#include <QString>

// Whether two names are the same without regard to letter case, as registry keys and value
// names and the sections and keys of profile files compare.
inline bool SameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
