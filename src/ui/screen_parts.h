#pragma once

#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QList>
#include <QStringList>
#include <functional>

class QDialog;
class QHBoxLayout;
class QLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace qb {

class TextField;
struct TypeStyle;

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
    using Builder = std::function<QWidget*(QDialog& context, const QList<TextField*>& fields)>;
    DialogFields(QDialog& dialog, const QStringList& initialTexts, const Builder& builder);
    ~DialogFields() override;
    const QList<TextField*>& fields() const { return _fields; }

private:
    QList<TextField*> _fields;
    DisposeOnClose* _content;
};

// A plain text that wraps at word boundaries, and anywhere within a word too long for a line of its own (a long
// username, a path), so that all of it shows and the text grows downwards instead.
class WrappedText : public QLabel {
    Q_OBJECT
public:
    explicit WrappedText(const QString& text, QWidget* parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The wrapped text's height at one line width, and its widest line.
    struct Measure {
        int lineWidth;
        qreal height;
        qreal width;
    };
    QSize around() const;
    // Layouts ask the same few widths many times over; the text is laid out once for each.
    Measure measured(int lineWidth) const;

    mutable QString _measuredText;
    mutable QFont _measuredFont;
    mutable QList<Measure> _measures;
};

// The colour at an opacity from 0 to 1 as a style-sheet value; the alpha is cut to a whole step of 255.
QString rgba(const QColor& colour, double opacity);

// An accent-coloured rendering of an icon, as the shared parts show icons.
QPixmap accentPixmap(const QIcon& icon, int size, const QColor& colour);

// A wrapped plain text in one step of the type scale and a colour.
QLabel* styledText(const QString& text, const QString& name, const TypeStyle& type, const QColor& colour);
// Gives a text a new colour, as a form's message line changes from an error to a notice.
void setTextColour(QLabel& label, const QColor& colour);

// A form's or dialog's headline, and the supporting text under it.
QLabel* headline(const QString& text, const QString& name);
QLabel* supportingText(const QString& text, const QString& name);

// A dialog's frame: its margins and spacing, its title as the headline; the dialog's content follows in the layout.
QVBoxLayout* dialogFrame(QDialog& dialog, const QString& name, const QString& title);

// The buttons at the foot of a dialog, right-aligned in the order given, the main one last.
QHBoxLayout* dialogButtons(const QList<QPushButton*>& buttons);

// Makes a dialog's scrolling content at least as tall as the content needs at that width, up to most, so that it
// shows whole while it fits and scrolls only beyond that.
void fitScrolledContent(QScrollArea& scroll, int width, int most);

// Empties a layout that is drawn again. Its widgets go once the event under way is handled, since the click that
// asked for the redraw may come from one of them.
void clearLater(QLayout& layout);

// Centres a card on its page and gives back the page's layout.
QVBoxLayout* centreCard(QWidget& page, QWidget* card);

// A control other than a one-line text field (a notes box) with its caption above it; a one-line field is a
// TextField, which carries its own label.
QWidget* captioned(const QString& caption, QWidget* field);

// A flat button in the primary colour for a secondary action, and the filled button of the main one.
QPushButton* textButton(const QString& text, const QString& name);
QPushButton* filledButton(const QString& text, const QString& name);
// A button filled with the pale primary container, for an action that matters but is not the screen's main one.
QPushButton* tonalButton(const QString& text, const QString& name);
// A button drawn as its outline, for one of a row of equal tools.
QPushButton* outlinedButton(const QString& text, const QString& name);
// A bare icon that acts as a button, its action named by the tooltip.
QToolButton* iconButton(const QIcon& icon, const QString& tip, const QString& name);

// Hides a passphrase or PIN as it is typed.
void maskEntry(QLineEdit& field);

// The field a recovery key is typed into: the key's hint, in a fixed-width face so that its groups line up.
void recoveryKeyEntry(TextField& field);

// Gives a form's controls the Tab order in which its layouts draw them, top to bottom and left to right, whatever
// order they were made in.
void orderTabsAsDrawn(QWidget& form);

}  // namespace qb
