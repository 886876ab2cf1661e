#pragma once

#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QList>
#include <QStringList>
#include <functional>

class QDialog;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace qb {

// A status text in its colour on a pill of the same colour at 10 % opacity.
class StatusChip : public QLabel {
    Q_OBJECT
public:
    StatusChip(const QString& text, const QColor& colour, QWidget* parent = nullptr);
};

// A white rounded card: icon, title and optional chip, a hairline, then the body at full width.
class SectionCard : public QFrame {
    Q_OBJECT
public:
    SectionCard(const QString& title, const QIcon& icon, QWidget* body, StatusChip* chip = nullptr,
                QWidget* parent = nullptr);
};

// One label-and-value row; the labels of a card share a fixed column so the values line up.
class Fact : public QWidget {
    Q_OBJECT
public:
    Fact(const QString& label, const QString& value, QWidget* parent = nullptr);
    QString shownValue() const;

private:
    QLabel* _value;
};

// The muted note shown where a list has no entries.
class EmptyNote : public QLabel {
    Q_OBJECT
public:
    explicit EmptyNote(const QString& text, QWidget* parent = nullptr);
};

// The product logo as a square of the given size.
class AppLogo : public QLabel {
    Q_OBJECT
public:
    explicit AppLogo(int size, QWidget* parent = nullptr);
};

// Wraps a dialog's content and runs its release step exactly once when the dialog closes, however it closes.
class DisposeOnClose : public QWidget {
    Q_OBJECT
public:
    DisposeOnClose(QDialog& dialog, std::function<void()> release, QWidget* child);
    ~DisposeOnClose() override;

private:
    void releaseOnce();
    std::function<void()> _release;
};

// Owns a dialog's text fields: one per initial text, in order, released when the dialog closes.
// Callers read the texts when the user confirms, before the dialog closes.
class DialogFields : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(QDialog& context, const QList<QLineEdit*>& fields)>;
    DialogFields(QDialog& dialog, const QStringList& initialTexts, const Builder& builder);
    ~DialogFields() override;
    const QList<QLineEdit*>& fields() const { return _fields; }

private:
    QList<QLineEdit*> _fields;
    DisposeOnClose* _content;
};

// The colour at an opacity from 0 to 1 as a style-sheet value; the alpha is cut to a whole step of 255.
QString rgba(const QColor& colour, double opacity);

// An accent-coloured rendering of an icon, as the shared parts show icons.
QPixmap accentPixmap(const QIcon& icon, int size, const QColor& colour);

// A wrapped plain text in the given style.
QLabel* styledText(const QString& text, const QString& name, const QString& style);

// A form's or dialog's headline, and the supporting text under it.
QLabel* headline(const QString& text, const QString& name);
QLabel* supportingText(const QString& text, const QString& name);

// The style of a form's message line in the message's colour.
QString messageStyle(const QColor& colour);

// Centres a card on its page and gives back the page's layout.
QVBoxLayout* centreCard(QWidget& page, QWidget* card);

// A field with its caption above it, the way the shell's dense fields are captioned.
QWidget* captioned(const QString& caption, QWidget* field);

// A flat button in the primary colour for a secondary action, and the filled button of the main one.
QPushButton* textButton(const QString& text, const QString& name);
QPushButton* filledButton(const QString& text, const QString& name);

// Hides a passphrase or PIN as it is typed.
void maskEntry(QLineEdit* field);

// A recovery key field: its hint, and a monospaced face so that the groups of four line up.
void recoveryKeyEntry(QLineEdit* field);

}  // namespace qb
