#include "ui/screen_parts.h"

#include "ui/theme.h"

#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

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
    if (pixmap.isNull()) return pixmap;
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour);
    return pixmap;
}

QLabel* styledText(const QString& text, const QString& name, const QString& style) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

QLabel* headline(const QString& text, const QString& name) {
    return styledText(text, name,
                      QStringLiteral("color: %1; font-size: 22px; font-weight: 600;").arg(theme().ink.name()));
}

QLabel* supportingText(const QString& text, const QString& name) {
    return styledText(text, name, QStringLiteral("color: %1; font-size: 14px;").arg(theme().muted.name()));
}

QString messageStyle(const QColor& colour) { return QStringLiteral("color: %1; font-size: 13px;").arg(colour.name()); }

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

QWidget* captioned(const QString& caption, QWidget* field) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    auto* label = styledText(caption, QStringLiteral("caption"),
                             QStringLiteral("color: %1; font-size: 12px; font-weight: 600;").arg(theme().muted.name()));
    label->setBuddy(field);
    layout->addWidget(label);
    layout->addWidget(field);
    field->show();
    return box;
}

QPushButton* textButton(const QString& text, const QString& name) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 6px 4px; }"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton* filledButton(const QString& text, const QString& name) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void maskEntry(QLineEdit* field) {
    field->setEchoMode(QLineEdit::Password);
    field->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
}

void recoveryKeyEntry(QLineEdit* field) {
    field->setPlaceholderText(QStringLiteral("XXXX-XXXX-…"));
    QFont monospaced = field->font();
    monospaced.setFamilies({QStringLiteral("Consolas"), QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    monospaced.setStyleHint(QFont::Monospace);
    field->setFont(monospaced);
}

StatusChip::StatusChip(const QString& text, const QColor& colour, QWidget* parent) : QLabel(text, parent) {
    setObjectName(QStringLiteral("StatusChip"));
    QFont chipFont = font();
    chipFont.setPointSize(12);
    chipFont.setWeight(QFont::DemiBold);
    setFont(chipFont);
    const int radius = (fontMetrics().height() + 6) / 2;
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px; padding: 3px 10px; }")
                      .arg(colour.name(), rgba(colour, 0.10))
                      .arg(radius));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

SectionCard::SectionCard(const QString& title, const QIcon& icon, QWidget* body, StatusChip* chip, QWidget* parent)
    : QFrame(parent) {
    const Theme& t = theme();
    setObjectName(QStringLiteral("SectionCard"));
    setStyleSheet(QStringLiteral("QFrame#SectionCard { background: %1; border: 1px solid %2; border-radius: %3px; }")
                      .arg(t.surface.name(), t.hairline.name())
                      .arg(t.cardRadius));

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* iconLabel = new QLabel;
    iconLabel->setObjectName(QStringLiteral("SectionCardIcon"));
    iconLabel->setPixmap(accentPixmap(icon, 19, t.primary));
    iconLabel->setFixedSize(19, 19);
    header->addWidget(iconLabel);
    auto* titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("SectionCardTitle"));
    QFont titleFont = titleLabel->font();
    titleFont.setPointSize(15);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    titleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(t.ink.name()));
    header->addWidget(titleLabel, 1);
    if (chip) header->addWidget(chip);

    auto* divider = new QFrame;
    divider->setObjectName(QStringLiteral("SectionCardDivider"));
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(t.hairline.name()));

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
    labelText->setFixedWidth(150);
    labelText->setStyleSheet(QStringLiteral("color: %1;").arg(t.muted.name()));
    // Only an empty text counts as empty; a space is shown as it is.
    _value = new QLabel(value.isEmpty() ? QStringLiteral("—") : value);
    _value->setObjectName(QStringLiteral("FactValue"));
    _value->setStyleSheet(QStringLiteral("color: %1;").arg(t.ink.name()));
    _value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _value->setTextFormat(Qt::PlainText);
    _value->setWordWrap(true);
    _value->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 3, 0, 3);
    layout->setSpacing(0);
    layout->addWidget(labelText, 0, Qt::AlignTop);
    layout->addWidget(_value, 1);
}

QString Fact::shownValue() const { return _value->text(); }

EmptyNote::EmptyNote(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setObjectName(QStringLiteral("EmptyNote"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setStyleSheet(QStringLiteral("color: %1; padding: 8px 0;").arg(theme().muted.name()));
}

AppLogo::AppLogo(int size, QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("AppLogo"));
    setAccessibleName(QStringLiteral("Quillbrook"));
    const qreal ratio = devicePixelRatioF();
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

DisposeOnClose::~DisposeOnClose() { releaseOnce(); }

void DisposeOnClose::releaseOnce() {
    if (auto release = std::exchange(_release, nullptr)) release();
}

DialogFields::DialogFields(QDialog& dialog, const QStringList& initialTexts, const Builder& builder) {
    setObjectName(QStringLiteral("DialogFields"));
    for (const QString& text : initialTexts) _fields.append(new QLineEdit(text));
    // Deferred, because the closing key press may still be travelling up from one of these fields.
    auto release = [this] {
        for (QLineEdit* field : std::exchange(_fields, {})) field->deleteLater();
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _content = new DisposeOnClose(dialog, release, builder(dialog, _fields));
    layout->addWidget(_content);
}

// The release step reads the field list, so it must run while this object is still whole.
DialogFields::~DialogFields() { delete _content; }

}  // namespace qb
