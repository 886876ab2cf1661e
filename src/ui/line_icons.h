#pragma once

#include <QColor>
#include <QIcon>

namespace qb {

// The outline pictures of the navigation and the bars, drawn in one stroke weight so that they read as one set.
enum class Glyph {
    calendar,
    person,
    people,
    shield,
    clipboard,
    eye,
    wallet,
    list,
    gear,
    gauge,
    restore,
    folder,
    building,
    plus,
    lock,
    refresh,
    pen,
    upload,
    warning,
    search
};

// The glyph in the colour, as an icon that stays sharp at any size.
QIcon lineIcon(Glyph glyph, const QColor& colour);

}  // namespace qb
