#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

class QApplication;
class QFrame;
class QWidget;

namespace qb {

// One step of the type scale: a size in logical pixels and a weight.
struct TypeStyle {
    int pixels;
    QFont::Weight weight;
};

// The one type scale of every screen, in logical pixels.
struct TypeScale {
    TypeStyle headline;    // a form's or a dialog's headline
    TypeStyle cardTitle;   // a card's title
    TypeStyle body;        // body text and what is typed into fields
    TypeStyle strong;      // a bold line within body text
    TypeStyle emphasis;    // a semi-bold entry of a list, such as a closed month
    TypeStyle button;      // button texts
    TypeStyle message;     // a form's message line
    TypeStyle label;       // status chips and other short labels
    TypeStyle fieldLabel;  // a text field's label once it has moved above the field
    TypeStyle footnote;    // small print under a form
    TypeStyle overline;    // a small capital heading over a column of a card
    TypeStyle code;        // the recovery key as it is shown to be written down
    TypeStyle greeting;    // the seasonal banner's greeting
    TypeStyle emoji;       // the pictures either side of that greeting
    TypeStyle title;       // the product name and version at the head of the About dialog
    TypeStyle smallPrint;  // a dialog's small print, such as what an update does before it starts
};

// Corner radii, in logical pixels.
struct Radii {
    int button;
    int field;
    int chip;
    int card;
    int dialog;
    int snackBar;
    int tooltip;
    int scrollHandle;
    int banner;  // the seasonal banner
};

// Fixed sizes of the shared parts and the cards, in logical pixels.
struct Sizes {
    int fieldHeight;      // a dense text field's outline
    int fieldPadding;     // between a text field's outline and its text
    int labelGap;         // the outline's gap on each side of a field's label above it
    int focusRing;        // width of the keyboard focus ring
    int focusGap;         // space between a control and its focus ring
    int cardIcon;         // the icon in a card's header
    int noteIcon;         // the icon before a line of a note
    int factLabel;        // the label column of a label-and-value row
    int formCardWidth;    // the card of a sign-in form
    int noticeCardWidth;  // the card of a page that stands alone, such as key recovery
    int dialogWidth;      // a form dialog
    int wideDialogWidth;  // a dialog with a list, several answers or the recovery key
    int formDialogWidth;  // a dialog whose form stands in two columns
    int reportDialog;     // a dialog of a day's figures, two to a row, and its form
    int progressHeight;   // a progress bar's track
    int snackBarWidth;    // the widest a snack bar grows
    int signInLogo;       // the logo above a sign-in form
    int noticeIcon;       // the icon at the head of a standalone page's card
    int bannerIcon;       // the icon at the start of the update banner
    int updateDialog;     // the width of the update and "What's new" dialogs
    int aboutBody;        // the width of the About dialog's body
    int updateNotes;      // the most height release notes take in the update dialog before they scroll
    int whatsNewNotes;    // the same in the "What's new" dialog
    int noteGap;          // the space after one version's release notes
    int railWidth;        // the workspace's navigation rail
    int railLogo;         // the logo at the head of the rail
    int railIcon;         // an entry's icon on the rail
    int topBarHeight;     // the workspace's bar above the section
    int tableRow;         // one row of a list pane's table
    int tableHeader;      // the header row of that table
    int emptyBadge;       // the round badge of an empty state's icon
    int narrowDialog;     // a tall form dialog, such as patient registration
    int editFileDialog;   // the dialog that corrects a patient's details
    int fileTwoColumns;   // the least width at which the patient file's cards stand in two columns
    int cardGap;          // between the cards of a page
    int dialogMargin;     // the least room a dialog leaves around it inside its window
    int dropDownRows;     // the most choices a drop-down shows before it scrolls
};

// The look of the application shell, generated once from the seed colour. Screens use these roles, never literals.
struct Theme {
    QColor seed;
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondaryContainer;
    QColor surface;
    QColor ink;         // text on surfaces
    QColor muted;       // labels, notes, secondary text
    QColor hairline;    // dividers and row borders
    QColor background;  // page background
    QColor fieldBorder;
    QColor error;
    QColor hover;         // the state layer over a control under the pointer
    QColor focusRing;     // the ring around the control that has keyboard focus
    QColor scrim;         // dims the window behind a modal dialog
    QColor shadow;        // raised surfaces' shadows, before their own opacity
    QColor notice;        // a pale amber note card
    QColor festiveRed;    // the seasonal banner
    QColor festiveGreen;  // the seasonal tree
    QColor snowShadow;    // under each snowflake
    QColor updateTint;    // the update banner's pale teal strip
    QColor requiredTint;  // the same strip, pale red, for a required update
    QColor rail;          // the workspace's navigation rail
    QColor onRail;        // text and icons on the rail
    QColor onRailMuted;   // the rail's group headings and footer
    QColor warning;       // a warm brown message, such as a possible duplicate
    TypeScale type;
    Radii radius;
    Sizes size;
    QString fontFamily;
    QString fallbackFontFamily;
    QString monospacedFontFamily;
    QString styleSheet;
    // The text colours the style sheet gives a label by its "textColour" property (see setTextColour).
    QList<QColor> textColours;

    // The font of one step of the type scale.
    QFont font(const TypeStyle& style) const;
};

const Theme& theme();

// Gives the whole application the shell's palette, font and style sheet.
void applyTheme(QApplication& application);

// How a card stands on its page: flat among other cards, or raised on a shadow when it is the page's only content.
enum class Elevation { Flat, Raised };

// Makes a frame the theme's card: a white surface with rounded corners and a hairline edge.
void shapeCard(QFrame& card, Elevation elevation);

}  // namespace qb
