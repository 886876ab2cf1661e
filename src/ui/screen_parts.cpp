/*
 * Builds the labels, buttons, cards and form rows that screens and dialogs are put together from,
 * styled from the theme. The label and button builders return widgets without a parent, and the
 * layout that takes them in gives them one. Headings, captions and supporting lines go through
 * styledText into WrappedText, which measures and paints its own lines so that the height it
 * reports matches what it draws. DialogFields hands its text fields to a builder, and
 * DisposeOnClose lets them go when the dialog finishes or the widgets are destroyed, whichever
 * comes first.
 */
#include "ui/screen_parts.h"

#include "ui/text_field.h"
#include "ui/theme.h"

#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

namespace qb {

QString rgba(const QColor& colour, double opacity) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(static_cast<int>(opacity * 255));
}

QPixmap accentPixmap(const QIcon& icon, int size, const QColor& colour) {
    QPixmap pixmap = icon.pixmap(size, size);
    // A painter cannot begin on a null pixmap, so an icon without an image is handed back as it
    // is.
    if (pixmap.isNull()) return pixmap;
    QPainter painter(&pixmap);
    // SourceIn keeps the icon's own transparency and replaces only its colour, so the fill takes
    // the icon's shape, soft edges included.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour);
    return pixmap;
}

QLabel* styledText(const QString& text, const QString& name, const TypeStyle& type, const QColor& colour) {
    auto* label = new WrappedText(text);
    label->setObjectName(name);
    label->setFont(theme().font(type));
    setTextColour(*label, colour);
    return label;
}

void setTextColour(QLabel& label, const QColor& colour) {
    if (!theme().textColours.contains(colour)) {
        label.setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
        return;
    }
    // The application's style sheet has a rule for each theme colour; a label's own sheet would outrank it.
    if (!label.styleSheet().isEmpty()) label.setStyleSheet(QString());
    // The rules match on the text of the colour's name, so the property holds the same string form
    // as a sheet would, not the QColor itself.
    label.setProperty("textColour", colour.name());
    // The style matches properties when it polishes, so a label already shown is polished again.
    if (label.testAttribute(Qt::WA_WState_Polished)) {
        label.style()->unpolish(&label);
        label.style()->polish(&label);
        label.update();
    }
}

QLabel* headline(const QString& text, const QString& name) {
    return styledText(text, name, theme().type.headline, theme().ink);
}

QLabel* supportingText(const QString& text, const QString& name) {
    return styledText(text, name, theme().type.body, theme().muted);
}

QVBoxLayout* dialogFrame(QDialog& dialog, const QString& name, const QString& title) {
    dialog.setObjectName(name);
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(28, 24, 28, 20);
    layout->setSpacing(14);
    layout->addWidget(headline(title, QStringLiteral("dialogTitle")));
    return layout;
}

// The leading stretch takes up the spare width and pushes the buttons to the end of the row, in
// the order of the list. The row has no parent until the caller adds it to a layout.
QHBoxLayout* dialogButtons(const QList<QPushButton*>& buttons) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 6, 0, 0);
    row->setSpacing(8);
    row->addStretch();
    for (QPushButton* button : buttons) row->addWidget(button);
    return row;
}

// Gives the area the height its content needs at the given width, up to a limit beyond which it
// scrolls: content of 300 with a limit of 200 gives 200. The area must already hold its widget.
// Content with wrapped text is asked for its height at that width, because its size hint assumes a
// width of its own.
void fitScrolledContent(QScrollArea& scroll, int width, int most) {
    QWidget* content = scroll.widget();
    const int wanted = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    scroll.setMinimumHeight(std::min(wanted, most));
}

// Empties the layout at once but deletes its widgets only when control is back in the event loop,
// so a button may clear the layout it stands in from its own click. Until then the widgets still
// exist, and hiding them keeps them from showing over whatever replaces them.
void clearLater(QLayout& layout) {
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // A widget's layout item does not own the widget, so deleting it here leaves the deferred
        // deletion to do its work.
        delete item;
    }
}

QVBoxLayout* centreCard(QWidget& page, QWidget* card) {
    // Stretches rather than an alignment, so that wrapped texts get the height they need at the card's width.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(card);
    row->addStretch();
    auto* layout = new QVBoxLayout(&page);
    layout->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    return layout;
}

// The buddy link ties the caption to its field, so that accessibility tools can name the field by
// it. The field becomes a child of the returned box.
QWidget* captioned(const QString& caption, QWidget* field) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    QLabel* label = styledText(caption, QStringLiteral("caption"), theme().type.label, theme().muted);
    label->setBuddy(field);
    layout->addWidget(label);
    layout->addWidget(field);
    // Clears an explicit hide the field may carry, so that it appears together with its box.
    field->show();
    return box;
}

QPushButton* textButton(const QString& text, const QString& name) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setFlat(true);
    // Qt makes a push button inside a dialog auto-default unless told otherwise, and Enter could
    // then press this one merely because it has the focus.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QToolButton* iconButton(const QIcon& icon, const QString& tip, const QString& name) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(icon);
    button->setIconSize(QSize(theme().size.cardIcon, theme().size.cardIcon));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton* filledButton(const QString& text, const QString& name) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton* tonalButton(const QString& text, const QString& name) {
    QPushButton* button = filledButton(text, name);
    // Set before the button is first polished, so a style sheet rule on the property matches
    // without polishing again.
    button->setProperty("tonal", true);
    return button;
}

QPushButton* outlinedButton(const QString& text, const QString& name) {
    QPushButton* button = filledButton(text, name);
    button->setProperty("outlined", true);
    return button;
}

void maskEntry(QLineEdit& field) { field.setEchoMode(QLineEdit::Password); }

void recoveryKeyEntry(TextField& field) {
    field.setPlaceholderText(QStringLiteral("XXXX-XXXX-…"));
    // Starting from the field's own font keeps its size and weight. The system's fixed font stands
    // in where the theme's family is not installed, and the style hint helps the match if neither
    // is found.
    QFont monospaced = field.font();
    monospaced.setFamilies(
        {theme().monospacedFontFamily, QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    monospaced.setStyleHint(QFont::Monospace);
    field.setFont(monospaced);
}

namespace {

// Walks the layouts depth first, in the order their items were added, and puts a widget before
// those inside it. Only widgets held by a layout are reached. Hidden ones count too, so a field
// shown later already has its place.
void collectTabStops(QLayout* layout, QList<QWidget*>& stops) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget()) {
            if (widget->focusPolicy() & Qt::TabFocus) stops.append(widget);
            if (widget->layout()) collectTabStops(widget->layout(), stops);
        } else if (QLayout* inner = item->layout()) {
            collectTabStops(inner, stops);
        }
    }
}

}  // namespace

// Links neighbours in pairs: stops A, B and C give A to B, then B to C. Fewer than two stops
// change nothing. Qt links only widgets of the same window, so call this once the form is
// assembled.
void orderTabsAsDrawn(QWidget& form) {
    if (!form.layout()) return;
    QList<QWidget*> stops;
    collectTabStops(form.layout(), stops);
    for (qsizetype i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

StatusChip::StatusChip(const QString& text, const QColor& colour, QWidget* parent) : QLabel(text, parent) {
    setObjectName(QStringLiteral("StatusChip"));
    setFont(theme().font(theme().type.label));
    // The radius is half the chip's height, which makes its ends round: a font height of 17 plus 3
    // pixels of padding above and below is 23, and the radius 11. The font is set first because
    // its metrics are read here.
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px; padding: 3px 10px; }")
                      .arg(colour.name(), rgba(colour, 0.10))
                      .arg((fontMetrics().height() + 6) / 2));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// The title takes the spare width, which moves the chip to the far end of the header. A null chip
// leaves just the icon and the title. The card becomes the parent of the body and the chip through
// its layouts.
SectionCard::SectionCard(const QString& title, const QIcon& icon, QWidget* body, StatusChip* chip, QWidget* parent)
    : QFrame(parent) {
    const Theme& t = theme();
    setObjectName(QStringLiteral("SectionCard"));
    shapeCard(*this, Elevation::Flat);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* iconLabel = new QLabel;
    iconLabel->setObjectName(QStringLiteral("SectionCardIcon"));
    iconLabel->setPixmap(accentPixmap(icon, t.size.cardIcon, t.primary));
    iconLabel->setFixedSize(t.size.cardIcon, t.size.cardIcon);
    header->addWidget(iconLabel);
    auto* titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("SectionCardTitle"));
    titleLabel->setFont(t.font(t.type.cardTitle));
    setTextColour(*titleLabel, t.ink);
    header->addWidget(titleLabel, 1);
    if (chip) header->addWidget(chip);

    auto* divider = new QFrame;
    divider->setObjectName(QStringLiteral("SectionCardDivider"));
    divider->setFixedHeight(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 18);
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addWidget(divider);
    layout->addWidget(body);
}

Fact::Fact(const QString& label, const QString& value, QWidget* parent) : QWidget(parent) {
    const Theme& t = theme();
    setObjectName(QStringLiteral("Fact"));
    auto* labelText = new QLabel(label);
    labelText->setObjectName(QStringLiteral("FactLabel"));
    // One fixed width for every label lines up the values of facts stacked above each other.
    labelText->setFixedWidth(t.size.factLabel);
    setTextColour(*labelText, t.muted);
    // Only an empty text counts as empty; a space is shown as it is.
    _value = new QLabel(value.isEmpty() ? QStringLiteral("—") : value);
    _value->setObjectName(QStringLiteral("FactValue"));
    setTextColour(*_value, t.ink);
    _value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Plain text shows a value such as <b> as typed instead of reading it as markup.
    _value->setTextFormat(Qt::PlainText);
    _value->setWordWrap(true);
    _value->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 3, 0, 3);
    layout->setSpacing(0);
    layout->addWidget(labelText, 0, Qt::AlignTop);
    layout->addWidget(_value, 1);
}

// An empty value comes back as the dash, because the label keeps only what it shows.
QString Fact::shownValue() const { return _value->text(); }

EmptyNote::EmptyNote(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setObjectName(QStringLiteral("EmptyNote"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setContentsMargins(0, 8, 0, 8);
    setTextColour(*this, theme().muted);
}

AppLogo::AppLogo(int size, QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("AppLogo"));
    setAccessibleName(QStringLiteral("Quillbrook"));
    const qreal ratio = devicePixelRatioF();
    // Scales to the screen's physical pixels and then marks the pixmap with the ratio: a size of
    // 48 at ratio 2 makes 96 pixels drawn across 48. Without the mark the logo would be drawn at
    // twice its size. The ratio is read once, here.
    QPixmap logo = QPixmap(QStringLiteral(":/assets/brand/logo.png"))
                       .scaled(QSize(size, size) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    logo.setDevicePixelRatio(ratio);
    setPixmap(logo);
    setFixedSize(size, size);
}

DisposeOnClose::DisposeOnClose(QDialog& dialog, std::function<void()> release, QWidget* child)
    : _release(std::move(release)) {
    setObjectName(QStringLiteral("DisposeOnClose"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    connect(&dialog, &QDialog::finished, this, &DisposeOnClose::releaseOnce);
}

// Covers a dialog destroyed without finishing. The child still exists at this point, since QWidget
// deletes children only after this body has run.
DisposeOnClose::~DisposeOnClose() { releaseOnce(); }

void DisposeOnClose::releaseOnce() {
    // The member is emptied before the call, so the second of the two triggers, or a call made
    // from within the release itself, finds nothing to run.
    if (auto release = std::exchange(_release, nullptr)) release();
}

// The fields exist before the builder runs, because it receives them to place in the widget it
// returns. The release step goes by the list and not by parentage, so it also frees a field the
// builder left out.
DialogFields::DialogFields(QDialog& dialog, const QStringList& initialTexts, const Builder& builder) {
    setObjectName(QStringLiteral("DialogFields"));
    for (const QString& text : initialTexts) {
        auto* field = new TextField;
        field->setText(text);
        _fields.append(field);
    }
    // Deferred, because the closing key press may still be travelling up from one of these fields.
    auto release = [this] {
        // Taking the list out first leaves no pointers in _fields to fields that are waiting to be
        // deleted.
        for (TextField* field : std::exchange(_fields, {})) field->deleteLater();
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _content = new DisposeOnClose(dialog, release, builder(dialog, _fields));
    layout->addWidget(_content);
}

// The release step reads the field list, so it must run while this object is still whole.
DialogFields::~DialogFields() { delete _content; }

}  // namespace qb

namespace qb {

namespace {

// The text broken into lines at the given width: at word boundaries, and within a word only where it must.
struct WrappedLines {
    // Owned by this object and freed in its destructor; a copy would free the same layouts twice,
    // so copying is ruled out.
    QList<QTextLayout*> paragraphs;
    qreal height = 0;
    qreal width = 0;

    WrappedLines(const QString& text, const QFont& font, qreal lineWidth) {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
            auto* layout = new QTextLayout(paragraph, font);
            layout->setTextOption(option);
            layout->beginLayout();
            // The height runs on across paragraphs, so each line's position is already relative to
            // the top of the whole text. An empty paragraph still yields one line, which keeps
            // blank lines: "a", an empty line and "b" come out three lines high.
            for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
                line.setLineWidth(lineWidth);
                line.setPosition(QPointF(0, height));
                height += line.height();
                width = std::max(width, line.naturalTextWidth());
            }
            layout->endLayout();
            paragraphs.append(layout);
        }
    }
    ~WrappedLines() { qDeleteAll(paragraphs); }
    WrappedLines(const WrappedLines&) = delete;
    WrappedLines& operator=(const WrappedLines&) = delete;
};

}  // namespace

WrappedText::WrappedText(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize WrappedText::around() const {
    // The frame, a style sheet's border and padding, and the contents margins.
    ensurePolished();
    // The difference does not depend on the label's current size, so it holds before any layout
    // has run. Unpolished, the label could lack its style sheet's padding and report too small a
    // size.
    return size() - contentsRect().size();
}

// Layouts ask for the same few widths again and again, so the last results are kept. They depend
// on the text and the font alone, and a change in either drops them all.
WrappedText::Measure WrappedText::measured(int lineWidth) const {
    if (_measuredText != text() || _measuredFont != font()) {
        _measuredText = text();
        _measuredFont = font();
        _measures.clear();
    }
    for (const Measure& known : _measures)
        if (known.lineWidth == lineWidth) return known;
    const WrappedLines lines(_measuredText, _measuredFont, lineWidth);
    constexpr qsizetype kKept = 4;
    // The oldest entry goes first, however recently it was used: after widths 100, 200, 300 and
    // 400, measuring 500 drops 100.
    if (_measures.size() == kKept) _measures.removeFirst();
    _measures.append({lineWidth, lines.height, lines.width});
    return _measures.last();
}

int WrappedText::heightForWidth(int width) const {
    const QSize extra = around();
    // A label narrower than its own padding still gets a line width of one pixel. For a width of
    // 200 with 20 by 10 around the text, lines break at 180, and a text height of 50.4 gives 51 +
    // 10 = 61.
    const int lineWidth = std::max(1, width - extra.width());
    return qCeil(measured(lineWidth).height) + extra.height();
}

QSize WrappedText::sizeHint() const {
    // As wide as the text on one line; a layout narrower than that gives it more lines through heightForWidth.
    const int width = qCeil(measured(QWIDGETSIZE_MAX).width) + around().width();
    return QSize(width, heightForWidth(width));
}

QSize WrappedText::minimumSizeHint() const {
    // Allows a layout to squeeze the label to about one character, since even a long word can
    // break anywhere.
    return QSize(fontMetrics().averageCharWidth(), fontMetrics().height()) + around();
}

void WrappedText::paintEvent(QPaintEvent*) {
    const QRect area = contentsRect();
    // Broken afresh at the width actually given, because the kept measures hold sizes and no
    // lines. It must use the same text, font and wrapping as measured, or the drawn text would not
    // fit the reported height.
    const WrappedLines lines(text(), font(), area.width());
    QPainter painter(this);
    drawFrame(&painter);
    painter.setPen(palette().color(foregroundRole()));
    for (QTextLayout* paragraph : lines.paragraphs) {
        for (int i = 0; i < paragraph->lineCount(); ++i) {
            const QTextLine line = paragraph->lineAt(i);
            qreal x = 0;
            if (alignment() & Qt::AlignHCenter)
                x = (area.width() - line.naturalTextWidth()) / 2;
            else if (alignment() & Qt::AlignRight)
                x = area.width() - line.naturalTextWidth();
            // The line adds its own vertical position, so only the sideways shift is passed: a
            // line of 120 in an area of 200 moves by 40 when centred and by 80 when right-aligned.
            // The text starts at the top of the area.
            line.draw(&painter, area.topLeft() + QPointF(x, 0));
        }
    }
}

}  // namespace qb
