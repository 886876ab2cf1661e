/*
 * Builds one fixed set of colours, type sizes, radii and measures, writes it into a single style
 * sheet, and installs both on the application. The first call of theme() runs buildTheme, which
 * fills the values before buildStyleSheet reads them; later calls hand out the same constant
 * object. applyTheme then sets style, font, palette and sheet in that order. The sheet reaches
 * widgets by class, object name or dynamic property, so a widget opts into a look by a property
 * such as "tonal" or "themeCard". Focus rings lie outside the sheet: ThemeStyle hooks a shared
 * event filter onto buttons, and the filter paints the ring.
 */
#include "ui/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>

namespace qb {

namespace {

// A tone of the seed's hue at the given HSL lightness (0..255), the way tonal palettes derive their roles.
QColor tone(const QColor& seed, int lightness) {
    // Hue and saturation stay and only the lightness moves. The seed #006E68 is fully saturated,
    // so lightness 220 gives channels between 185 and 255, a pale tint, and 30 gives channels
    // between 0 and 60, a near-black shade. The result is opaque whatever the seed's alpha.
    QColor hsl = seed.toHsl();
    return QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), lightness);
}

QColor withAlpha(QColor colour, int alpha) {
    // The colour came in by value, so the caller's theme colour keeps its own alpha.
    colour.setAlpha(alpha);
    return colour;
}

QString css(const QColor& colour) {
    // An opaque colour becomes #rrggbb; any other keeps its alpha as a whole number out of 255, so
    // the hover colour reads rgba(0, 110, 104, 20).
    return colour.alpha() == 255 ? colour.name(QColor::HexRgb)
                                 : QStringLiteral("rgba(%1, %2, %3, %4)")
                                       .arg(colour.red())
                                       .arg(colour.green())
                                       .arg(colour.blue())
                                       .arg(colour.alpha());
}

QString css(const TypeStyle& style) {
    // The text ends in a semicolon because the button rule inserts it directly before its next
    // declaration.
    return QStringLiteral("font-size: %1px; font-weight: %2;").arg(style.pixels).arg(static_cast<int>(style.weight));
}

QString px(int pixels) { return QString::number(pixels) + QStringLiteral("px"); }

// Draws a ring around the button that has keyboard focus, after the button itself, with a gap between the two so
// that the ring stands against the surface behind the button whatever the button's own fill.
class FocusRings : public QObject {
public:
    using QObject::QObject;

    // Runs for each event of a filtered button, so it first lets everything but paint events
    // through. For a focused button it has the button paint itself, then draws the ring on top.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || watched == _painting) return false;
        // The cast needs no check because ThemeStyle::polish installs this filter on widgets only.
        auto* control = static_cast<QWidget*>(watched);
        if (!control->hasFocus()) return false;
        // Sending the event again brings it back through this same filter. The marker makes that
        // inner pass return false, so the button's own painting runs; without it the filter would
        // call itself without end.
        _painting = control;
        QCoreApplication::sendEvent(control, event);
        _painting = nullptr;
        const Theme& t = theme();
        // Painting on a widget is allowed only while its paint event is being handled, which is
        // still so here.
        QPainter painter(control);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(t.focusRing, t.size.focusRing));
        painter.setBrush(Qt::NoBrush);
        // The pen straddles its path, so the path is inset by half the ring's width to keep the
        // stroke inside the widget. With a ring of 2 and a gap of 2, the stroke covers the outer 2
        // pixels, the next 2 stay free, and the button's fill starts at its 4-pixel margin. The
        // radius is 8 + 2 + 1 = 11, which keeps the ring's corners concentric with the button's.
        const qreal half = t.size.focusRing / 2.0;
        const qreal radius = t.radius.button + t.size.focusGap + half;
        painter.drawRoundedRect(QRectF(control->rect()).adjusted(half, half, -half, -half), radius, radius);
        // The button has already painted itself above, so the original event must not reach it: a
        // second painting would cover work already done.
        return true;
    }

private:
    QPointer<QWidget> _painting;
};

// Buttons take focus from the keyboard only, so the focus ring marks where Tab is and never lingers after a click.
class ThemeStyle : public QProxyStyle {
public:
    // The proxy style takes ownership of the base style, and the filter is a child of this style,
    // so both live as long as it does.
    explicit ThemeStyle(QStyle* base) : QProxyStyle(base), _rings(new FocusRings(this)) {}

    // Overriding one overload hides the base class's others, for a palette and for the
    // application; the using declarations below bring them back.
    void polish(QWidget* widget) override {
        QProxyStyle::polish(widget);
        // QAbstractButton takes in check boxes and tool buttons as well as push buttons. A button
        // that refuses focus altogether is left alone, as setting a policy here would put it into
        // the Tab order.
        if (qobject_cast<QAbstractButton*>(widget) && widget->focusPolicy() != Qt::NoFocus) {
            widget->setFocusPolicy(Qt::TabFocus);
            // Qt keeps a filter installed once per object, so polishing a widget again does not
            // double the ring.
            widget->installEventFilter(_rings);
        }
    }
    void unpolish(QWidget* widget) override {
        // Removing a filter that was not installed does nothing, so no test of the widget's type
        // is needed.
        widget->removeEventFilter(_rings);
        QProxyStyle::unpolish(widget);
    }
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

private:
    FocusRings* _rings;
};

// One rule for each of the theme's text colours, so that a label takes its colour without a style sheet of its own
// (which costs every label a style of its own and a repolish).
QString textColourRules(const QList<QColor>& colours) {
    // The selector compares text, so a label's property must be spelt exactly as QColor::name()
    // gives it: ink yields QLabel[textColour="#182f43"]. A colour outside the list matches no
    // rule. Two roles of equal colour, such as onRail and onPrimary, merely repeat the same rule.
    QString rules;
    for (const QColor& colour : colours)
        rules += QStringLiteral("QLabel[textColour=\"%1\"] { color: %1; }\n").arg(colour.name());
    return rules;
}

// Reads colours, type, radii, sizes and textColours, so all must be set beforehand. Of two equally
// specific rules the later wins, so the order of the blocks matters.
QString buildStyleSheet(const Theme& t) {
    // Controls keep room for their focus ring around them.
    const int ringRoom = t.size.focusRing + t.size.focusGap;
    // Each arg call fills the lowest placeholders left: here nine strings take %1 to %9, then four
    // take %10 to %13. Paddings balance borders so that nothing shifts: a focused box has 2 + 6
    // pixels above its text against 1 + 7 unfocused, and an outlined button 1 + 8 against the
    // plain button's 9. The prefix qb-- is how a sheet spells the namespace qb::.
    return QStringLiteral(R"(
QWidget#Desktop, QWidget#Page { background: %1; }
QWidget { color: %2; }
QLabel { background: transparent; }
QPushButton {
    background: %3; color: %4; border: none; border-radius: %5; margin: %11;
    padding: 9px 20px; %6 min-height: 22px; outline: none;
}
QPushButton:hover { background: %7; }
QPushButton:pressed { background: %8; }
QPushButton:disabled { background: %9; color: %10; }
QPushButton[flat="true"] { background: transparent; color: %3; padding: 6px 4px; }
QPushButton[flat="true"]:hover { background: %12; }
QPushButton[flat="true"]:pressed { background: %13; }
QCheckBox { margin: %11; spacing: 8px; outline: none; }
)")
               .arg(css(t.background), css(t.ink), css(t.primary), css(t.onPrimary), px(t.radius.button),
                    css(t.type.button), css(t.primary.lighter(115)), css(t.primary.darker(115)), css(t.hairline))
               .arg(css(t.muted), px(ringRoom), css(t.hover), css(withAlpha(t.primary, 2 * t.hover.alpha()))) +
           QStringLiteral(R"(
qb--TextField, qb--TextField:focus, qb--TextField:disabled {
    background: transparent; border: none; padding: 0; lineedit-password-character: 8226;
    selection-background-color: %1; selection-color: %2;
}
QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDateEdit {
    background: %3; border: 1px solid %4; border-radius: %5; padding: 7px 10px;
    selection-background-color: %1; selection-color: %2;
}
QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus, QDateEdit:focus {
    border: 2px solid %6; padding: 6px 9px;
}
QComboBox { combobox-popup: 0; }
QComboBox::drop-down { border: none; width: 28px; }
QComboBox:disabled { color: %9; background: %10; }
QComboBox QAbstractItemView, QListWidget {
    background: %3; border: 1px solid %4; border-radius: %5; padding: 4px; outline: none;
    selection-background-color: %1; selection-color: %2;
}
QListWidget::item { padding: 6px 4px; border-radius: %5; }
QListWidget::item:selected, QListWidget::item:hover { background: %1; color: %2; }
QToolTip { background: %2; color: %3; border: none; border-radius: %7; padding: 4px 8px; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: %4; border-radius: %8; min-height: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }
)")
               .arg(css(t.primaryContainer), css(t.ink), css(t.surface), css(t.fieldBorder), px(t.radius.field),
                    css(t.primary), px(t.radius.tooltip), px(t.radius.scrollHandle), css(t.muted))
               .arg(css(t.background)) +
           QStringLiteral(R"(
qb--ChoiceChip {
    background: %1; color: %2; border: 1px solid %3; border-radius: %4; padding: 5px 14px; min-height: 20px;
    font-weight: %5;
}
qb--ChoiceChip:hover { background: %6; }
qb--ChoiceChip:checked { background: %7; color: %8; border-color: %8; font-weight: %9; }
)")
               .arg(css(t.surface), css(t.ink), css(t.fieldBorder), px(t.radius.chip))
               .arg(static_cast<int>(QFont::Medium))
               .arg(css(t.hover), css(withAlpha(t.primary, 31)), css(t.primary))
               .arg(static_cast<int>(QFont::DemiBold)) +
           QStringLiteral(R"(
QPushButton[tonal="true"] { background: %1; color: %2; }
QPushButton[tonal="true"]:hover { background: %3; }
QPushButton[tonal="true"]:pressed { background: %4; }
QPushButton[tonal="true"]:disabled { background: %6; color: %7; }
QPushButton[flat="true"]:disabled { background: transparent; color: %7; }
QPushButton[outlined="true"] { background: transparent; color: %5; border: 1px solid %8; padding: 8px 19px; }
QPushButton[outlined="true"]:hover { background: %9; }
QPushButton[outlined="true"]:pressed { background: %3; }
QProgressBar { background: %1; border: none; border-radius: 2px; min-height: 4px; max-height: 4px; }
QProgressBar::chunk { background: %5; border-radius: 2px; }
QFrame[themeCard="true"] { background: %10; border: 1px solid %6; border-radius: %11; }
QFrame#SectionCardDivider { background: %6; border: none; }
qb--EntryList { background: transparent; }
)")
               .arg(css(t.secondaryContainer), css(t.onPrimaryContainer), css(t.secondaryContainer.darker(106)),
                    css(t.secondaryContainer.darker(112)), css(t.primary), css(t.hairline), css(t.muted))
               .arg(css(t.fieldBorder), css(t.hover), css(t.surface), px(t.radius.card)) +
           textColourRules(t.textColours);
}

Theme buildTheme() {
    Theme t;
    // This constructor ignores the top byte and gives an opaque colour; a role that needs
    // transparency goes through fromRgba or withAlpha instead.
    t.seed = QColor(0xFF006E68);
    t.primary = t.seed;
    t.onPrimary = Qt::white;
    t.primaryContainer = tone(t.seed, 220);
    t.onPrimaryContainer = tone(t.seed, 30);
    // The seed's hue, mostly greyed: tonal buttons and the track of a progress bar.
    t.secondaryContainer = QColor::fromHsl(t.seed.toHsl().hslHue(), 89, 217);
    t.surface = Qt::white;
    t.ink = QColor(0xFF182F43);
    t.muted = QColor(0xFF506778);
    t.hairline = QColor(0xFFE6ECF0);
    t.background = QColor(0xFFF3F6F9);
    t.fieldBorder = QColor(0xFFCBD6DE);
    t.error = QColor(0xFFB3261E);
    // The primary colour at 8 %, as a hovered control's state layer.
    t.hover = withAlpha(t.primary, 20);
    // The primary colour stands at about 5.6:1 against white surfaces, well above the 3:1 a focus ring needs.
    t.focusRing = t.primary;
    // An alpha of 82 out of 255 dims by about 32 %.
    t.scrim = QColor(0, 0, 0, 82);
    t.shadow = Qt::black;
    t.notice = QColor::fromRgba(0xFFFFF3DC);
    t.festiveRed = QColor::fromRgba(0xFFB3202A);
    t.festiveGreen = QColor::fromRgba(0xFF1F7A4D);
    // fromRgba keeps the top byte as alpha: 0x33 is 51 of 255, or 20 %.
    t.snowShadow = QColor::fromRgba(0x33182F43);
    t.updateTint = QColor::fromRgba(0xFFE3F2EF);
    t.requiredTint = QColor::fromRgba(0xFFFDE2E1);
    t.rail = t.ink;
    t.onRail = Qt::white;
    t.onRailMuted = QColor::fromRgba(0xFF9FB3C2);
    t.warning = QColor::fromRgba(0xFF98451C);
    // Designated initialisers must follow the order in which the struct declares its members, and
    // a member left out becomes zero without an error. The same holds for the radii and sizes
    // below.
    t.type = {
        .headline = {22, QFont::DemiBold},
        .cardTitle = {15, QFont::Bold},
        .body = {14, QFont::Normal},
        .strong = {14, QFont::Bold},
        .emphasis = {14, QFont::DemiBold},
        .button = {14, QFont::DemiBold},
        .message = {13, QFont::Normal},
        .label = {12, QFont::DemiBold},
        .fieldLabel = {12, QFont::Normal},
        .footnote = {11, QFont::Normal},
        .overline = {11, QFont::Bold},
        .code = {15, QFont::Normal},
        .greeting = {16, QFont::DemiBold},
        .emoji = {26, QFont::Normal},
        .title = {18, QFont::Bold},
        .smallPrint = {12, QFont::Normal},
    };
    t.radius = {.button = 8,
                .field = 8,
                .chip = 8,
                .card = 10,
                .dialog = 28,
                .snackBar = 4,
                .tooltip = 4,
                .scrollHandle = 3,
                .banner = 14};
    t.size = {
        .fieldHeight = 44,
        .fieldPadding = 12,
        .labelGap = 4,
        .focusRing = 2,
        .focusGap = 2,
        .cardIcon = 19,
        .noteIcon = 16,
        .factLabel = 150,
        .formCardWidth = 430,
        .noticeCardWidth = 520,
        .dialogWidth = 460,
        .wideDialogWidth = 520,
        .formDialogWidth = 640,
        .reportDialog = 760,
        .progressHeight = 6,
        .snackBarWidth = 560,
        .signInLogo = 64,
        .noticeIcon = 48,
        .bannerIcon = 20,
        .updateDialog = 520,
        .aboutBody = 420,
        .updateNotes = 320,
        .whatsNewNotes = 380,
        .noteGap = 10,
        .railWidth = 236,
        .railLogo = 34,
        .railIcon = 20,
        .topBarHeight = 64,
        .tableRow = 53,
        .tableHeader = 43,
        .emptyBadge = 64,
        .narrowDialog = 420,
        .editFileDialog = 480,
        .fileTwoColumns = 900,
        .cardGap = 16,
        .dialogMargin = 24,
        .dropDownRows = 10,
    };
    t.fontFamily = QStringLiteral("Segoe UI");
    // The humanist sans that Debian ships in the same spirit, used where Segoe UI is not installed.
    t.fallbackFontFamily = QStringLiteral("Open Sans");
    t.monospacedFontFamily = QStringLiteral("Consolas");
    // A new text colour for labels has to be listed here, or the style sheet will hold no rule for
    // it.
    t.textColours = {
        t.ink,     t.muted, t.error, t.primary, t.warning, t.onRail, t.onRailMuted, t.onPrimary, t.onPrimaryContainer,
        t.hairline};
    // Comes after every value the sheet uses, since the values are copied into its text; a role
    // changed later would not show in it.
    t.styleSheet = buildStyleSheet(t);
    // Theme::font names only the first family, so the fallback is found through this substitution
    // alone.
    QFont::insertSubstitution(t.fontFamily, t.fallbackFontFamily);
    return t;
}

}  // namespace

QFont Theme::font(const TypeStyle& style) const {
    QFont font(fontFamily);
    // A family list of its own, so that a widget's other faces (a monospaced field) are not taken for it.
    font.setFamilies({fontFamily});
    // Guides Qt's choice of a face if neither the family nor its substitute is installed.
    font.setStyleHint(QFont::SansSerif);
    // Pixel size, not point size, so text keeps its proportion to the theme's pixel measures; it
    // must be above zero.
    font.setPixelSize(style.pixels);
    font.setWeight(style.weight);
    return font;
}

const Theme& theme() {
    // Built on the first call, and by one thread only even if several arrive together. Callers may
    // keep the reference, and paint code can ask on every repaint at no real cost.
    static const Theme built = buildTheme();
    return built;
}

void applyTheme(QApplication& application) {
    const Theme& t = theme();
    // The application takes ownership of the style. It is set before the palette because changing
    // the application's style puts the palette back to its defaults.
    application.setStyle(new ThemeStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    application.setFont(t.font(t.type.body));

    // Covers what is drawn without a rule in the sheet. setColor without a group sets active,
    // inactive and disabled alike, so a disabled look has to come from the sheet's :disabled
    // rules.
    QPalette palette;
    palette.setColor(QPalette::Window, t.background);
    palette.setColor(QPalette::WindowText, t.ink);
    palette.setColor(QPalette::Base, t.surface);
    palette.setColor(QPalette::AlternateBase, t.background);
    palette.setColor(QPalette::Text, t.ink);
    palette.setColor(QPalette::Button, t.surface);
    palette.setColor(QPalette::ButtonText, t.ink);
    // Text fields and lists select in primaryContainer with ink text by the sheet's rules; this
    // stronger pair serves widgets that have no such rule.
    palette.setColor(QPalette::Highlight, t.primary);
    palette.setColor(QPalette::HighlightedText, t.onPrimary);
    palette.setColor(QPalette::PlaceholderText, t.muted);
    palette.setColor(QPalette::ToolTipBase, t.ink);
    palette.setColor(QPalette::ToolTipText, t.surface);
    palette.setColor(QPalette::Link, t.primary);
    application.setPalette(palette);
    application.setStyleSheet(t.styleSheet);
}

void shapeCard(QFrame& card, Elevation elevation) {
    const Theme& t = theme();
    // A rule of the application's style sheet: a sheet of the card's own would cost each of its parts a repolish.
    card.setProperty("themeCard", true);
    // A flat card ends here, and a shadow given by an earlier call stays on it.
    if (elevation == Elevation::Flat) return;
    // The card owns the effect, and setting a new one deletes the one before, so raising a card
    // twice leaves a single shadow.
    auto* shadow = new QGraphicsDropShadowEffect(&card);
    // With the offset of 4 downwards, the blur can reach 28 pixels past the sides, 24 above and 32
    // below, so the page needs about that much room around a raised card.
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 4);
    shadow->setColor(withAlpha(t.ink, 28));
    card.setGraphicsEffect(shadow);
}

}  // namespace qb
