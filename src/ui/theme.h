#pragma once

#include <QColor>
#include <QString>

class QApplication;

namespace qb {

// The look of the application shell, generated once from the seed colour. Screens use these roles, never literals.
struct Theme {
    QColor seed;
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor surface;
    QColor ink;         // text on surfaces
    QColor muted;       // labels, notes, secondary text
    QColor hairline;    // dividers and row borders
    QColor background;  // page background
    QColor fieldBorder;
    QColor error;
    QColor scrim;         // dims the window behind a modal dialog
    QColor shadow;        // raised surfaces' shadows, before their own opacity
    QColor notice;        // a pale amber note card
    QColor festiveRed;    // the seasonal banner
    QColor festiveGreen;  // the seasonal tree
    QColor snowShadow;    // under each snowflake
    int buttonRadius;
    int fieldRadius;
    int cardRadius;
    int dialogRadius;
    QString fontFamily;
    QString fallbackFontFamily;
    QString styleSheet;
};

const Theme& theme();

// Gives the whole application the shell's palette, font and style sheet.
void applyTheme(QApplication& application);

}  // namespace qb
