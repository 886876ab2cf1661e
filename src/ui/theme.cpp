#include "ui/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>

namespace qb {

namespace {

// A tone of the seed's hue at the given HSL lightness (0..255), the way tonal palettes derive their roles.
QColor tone(const QColor& seed, int lightness) {
    QColor hsl = seed.toHsl();
    return QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), lightness);
}

QString css(const QColor& colour) { return colour.name(QColor::HexRgb); }

// Buttons take focus from the keyboard only, so the focus ring marks where Tab is and never lingers after a click.
class ThemeStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void polish(QWidget* widget) override {
        QProxyStyle::polish(widget);
        if (qobject_cast<QAbstractButton*>(widget) && widget->focusPolicy() != Qt::NoFocus)
            widget->setFocusPolicy(Qt::TabFocus);
    }
    using QProxyStyle::polish;
};

QString buildStyleSheet(const Theme& t) {
    return QStringLiteral(R"(
QWidget#Desktop, QWidget#Page { background: %1; }
QWidget { color: %2; }
QLabel { background: transparent; }
QPushButton {
    background: %3; color: %4; border: none; border-radius: %5px;
    padding: 9px 20px; font-weight: 600; min-height: 22px;
}
QPushButton:hover { background: %6; }
QPushButton:pressed { background: %7; }
QPushButton:disabled { background: %8; color: %9; }
QPushButton:focus { border: 2px solid %2; outline: none; }
QPushButton[flat="true"] { background: transparent; color: %3; }
QPushButton[flat="true"]:hover { background: %10; }
QPushButton[flat="true"]:focus { border: 2px solid %3; }
QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDateEdit {
    background: %11; border: 1px solid %12; border-radius: %13px; padding: 7px 10px;
    selection-background-color: %10; selection-color: %2;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus, QDateEdit:focus {
    border: 2px solid %3; padding: 6px 9px;
}
QLineEdit:disabled { background: %1; color: %9; }
QToolTip { background: %2; color: %11; border: none; border-radius: 4px; padding: 4px 8px; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: %12; border-radius: 3px; min-height: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }
)")
        .arg(css(t.background), css(t.ink), css(t.primary), css(t.onPrimary), QString::number(t.buttonRadius),
             css(t.primary.lighter(115)), css(t.primary.darker(115)), css(t.hairline), css(t.muted))
        .arg(css(t.primaryContainer), css(t.surface), css(t.fieldBorder), QString::number(t.fieldRadius));
}

Theme buildTheme() {
    Theme t;
    t.seed = QColor(0xFF006E68);
    t.primary = t.seed;
    t.onPrimary = Qt::white;
    t.primaryContainer = tone(t.seed, 220);
    t.onPrimaryContainer = tone(t.seed, 30);
    t.surface = Qt::white;
    t.ink = QColor(0xFF182F43);
    t.muted = QColor(0xFF506778);
    t.hairline = QColor(0xFFE6ECF0);
    t.background = QColor(0xFFF3F6F9);
    t.fieldBorder = QColor(0xFFCBD6DE);
    t.error = QColor(0xFFB3261E);
    t.scrim = QColor(0, 0, 0, 82);
    t.shadow = Qt::black;
    t.notice = QColor::fromRgba(0xFFFFF3DC);
    t.festiveRed = QColor::fromRgba(0xFFB3202A);
    t.festiveGreen = QColor::fromRgba(0xFF1F7A4D);
    t.snowShadow = QColor::fromRgba(0x33182F43);
    t.buttonRadius = 8;
    t.fieldRadius = 8;
    t.cardRadius = 10;
    t.dialogRadius = 28;
    t.fontFamily = QStringLiteral("Segoe UI");
    // The humanist sans that Debian ships in the same spirit, used where Segoe UI is not installed.
    t.fallbackFontFamily = QStringLiteral("Open Sans");
    t.styleSheet = buildStyleSheet(t);
    return t;
}

}  // namespace

const Theme& theme() {
    static const Theme built = buildTheme();
    return built;
}

void applyTheme(QApplication& application) {
    const Theme& t = theme();
    application.setStyle(new ThemeStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    QFont::insertSubstitution(t.fontFamily, t.fallbackFontFamily);
    QFont font(t.fontFamily);
    font.setPointSizeF(10);
    application.setFont(font);

    QPalette palette;
    palette.setColor(QPalette::Window, t.background);
    palette.setColor(QPalette::WindowText, t.ink);
    palette.setColor(QPalette::Base, t.surface);
    palette.setColor(QPalette::AlternateBase, t.background);
    palette.setColor(QPalette::Text, t.ink);
    palette.setColor(QPalette::Button, t.surface);
    palette.setColor(QPalette::ButtonText, t.ink);
    palette.setColor(QPalette::Highlight, t.primary);
    palette.setColor(QPalette::HighlightedText, t.onPrimary);
    palette.setColor(QPalette::PlaceholderText, t.muted);
    palette.setColor(QPalette::ToolTipBase, t.ink);
    palette.setColor(QPalette::ToolTipText, t.surface);
    palette.setColor(QPalette::Link, t.primary);
    application.setPalette(palette);
    application.setStyleSheet(t.styleSheet);
}

}  // namespace qb
