#pragma once

#include <QColor>
#include <QIcon>
#include <functional>

class QPainter;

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

// An icon of the given logical size, drawn sharp on high-density screens by the step given.
QIcon paintedIcon(int size, const std::function<void(QPainter& painter)>& draw);

// A chevron in the primary colour, pointing back or on.
QIcon chevron(bool forward);

}  // namespace qb
