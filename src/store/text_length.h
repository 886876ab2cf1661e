#pragma once

#include <QString>

namespace qb {

// Whether the text has min to max characters (code points, as SQLite's length() counts them).
bool lengthWithin(const QString& text, int min, int max);

}  // namespace qb
