/*
 * Exercises the small widgets and helpers that screens are built from: facts, dialog parts, cards,
 * the modal dialog, text fields, styled text and the action guard. The tests build real widgets,
 * send them keys and clicks, and then check geometry, focus, colour, text or lifetime. Tests that
 * depend on focus first make their window active, since Qt reports a focus widget only in an
 * active window. Where a widget may be removed by a deferred delete, deliverDeferredDeletes has to
 * run before its absence is checked.
 */
#include "ui/screen_parts.h"
#include "store/errors.h"
#include "ui/action_guard.h"
#include "ui/material_dialog.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace qb {
namespace {

// The tests run no event loop of their own, so an object passed to deleteLater would otherwise
// outlive the check. The null receiver covers the objects of the whole thread.
void deliverDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(ScreenParts, FactShowsADashOnlyForAnEmptyValue) {
    // The single space guards the difference between empty and blank: it has to show as it is,
    // without becoming a dash.
    const std::vector<std::pair<QString, QString>> cases = {{"", "—"}, {" ", " "}, {"Dr N. Mokoena", "Dr N. Mokoena"}};
    for (const auto& [value, shown] : cases) {
        Fact fact(QStringLiteral("Practitioner"), value);
        EXPECT_EQ(fact.findChild<QLabel*>(QStringLiteral("FactValue"))->text(), shown);
        // The fact is neither shown nor laid out here, so the label must have this width from its
        // construction.
        EXPECT_EQ(fact.findChild<QLabel*>(QStringLiteral("FactLabel"))->width(), 150);
    }
}

TEST(ScreenParts, DialogFieldsHandsOutItsFieldsInOrderAndReleasesEachOnceOnEscape) {
    QDialog dialog;
    QList<TextField*> handed;
    // The builder gets fields already filled with the three texts and returns the widget that
    // holds them. No event is processed before handed is checked, so the builder cannot be put off
    // until the dialog shows.
    auto* part =
        new DialogFields(dialog, {"Thandi", "Nkosi", "0821234567"}, [&](QDialog&, const QList<TextField*>& fields) {
            handed = fields;
            auto* content = new QWidget;
            auto* layout = new QVBoxLayout(content);
            for (TextField* field : fields) layout->addWidget(field);
            return content;
        });
    (new QVBoxLayout(&dialog))->addWidget(part);
    // An ASSERT, because the lines below index the list and a shorter one would be read past its
    // end.
    ASSERT_EQ(handed.size(), 3);
    EXPECT_EQ(handed[0]->text(), "Thandi");
    EXPECT_EQ(handed[1]->text(), "Nkosi");
    EXPECT_EQ(handed[2]->text(), "0821234567");

    std::vector<int> released(3, 0);
    // One counter per field tells a field released twice from two fields released once, which a
    // single total would mix up.
    for (int i = 0; i < 3; ++i) QObject::connect(handed[i], &QObject::destroyed, [&released, i] { ++released[i]; });
    dialog.show();
    handed[1]->setFocus();
    // The key goes to the field and not to the dialog, so this also needs Escape to travel up from
    // a focused field.
    QTest::keyClick(handed[1], Qt::Key_Escape);
    // After this the pointers in handed may dangle; the checks below read only the counters and
    // the part, which the dialog still owns.
    deliverDeferredDeletes();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(released, std::vector<int>({1, 1, 1}));
    // The part outlives its fields, so it must not go on handing out pointers to them.
    EXPECT_TRUE(part->fields().isEmpty());
}

TEST(ScreenParts, DisposeOnCloseRunsItsReleaseStepOnceHoweverTheDialogCloses) {
    // Escape closes the dialog through reject and the button through accept, so both results are
    // covered.
    for (const bool byEscape : {true, false}) {
        // Declared outside the inner block so that it can still be read once the dialog is
        // destroyed.
        int runs = 0;
        {
            QDialog dialog;
            auto* ok = new QPushButton(QStringLiteral("Save"));
            QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
            (new QVBoxLayout(&dialog))
                ->addWidget(new DisposeOnClose(
                    dialog, [&runs] { ++runs; }, ok));
            dialog.show();
            if (byEscape)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                QTest::mouseClick(ok, Qt::LeftButton);
            // Checked with no deferred deletes delivered: the release step has to run during the
            // close itself.
            EXPECT_EQ(runs, 1);
        }
        EXPECT_EQ(runs, 1) << "released again when the dialog went away";
    }
}

TEST(ScreenParts, StatusChipAndCardCarryTheirTexts) {
    auto* chip = new StatusChip(QStringLiteral("Arrived"), QColor(0xFF006E68));
    SectionCard card(QStringLiteral("Next visit"), QIcon(), new QLabel(QStringLiteral("Tomorrow")), chip);
    EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("SectionCardTitle"))->text(), "Next visit");
    // Finding the chip below the card shows that the card took it into its widget tree, and so
    // deletes it.
    EXPECT_EQ(card.findChild<StatusChip*>(QStringLiteral("StatusChip"))->text(), "Arrived");
    EXPECT_EQ(EmptyNote(QStringLiteral("No appointments yet.")).text(), "No appointments yet.");
}

TEST(ScreenParts, AppLogoShowsTheShippedLogoWithTheProductName) {
    AppLogo logo(64);
    EXPECT_EQ(logo.accessibleName(), "Quillbrook");
    // An image that cannot be loaded gives a null pixmap, which an empty label would not reveal by
    // itself.
    ASSERT_FALSE(logo.pixmap().isNull());
    EXPECT_EQ(logo.size(), QSize(64, 64));
}

// Both modes run the same steps, and what is expected differs only after the click outside. The
// order matters: the focus is put behind the dialog first, so that its return can be checked, and
// the screen is deleted last.
TEST(MaterialDialog, DimsTheWholeWindowStaysCentredAndTakesAClickOutsideOnlyWhereAllowed) {
    using Outside = MaterialDialog::OutsideClick;
    for (const Outside outside : {Outside::Ignored, Outside::Dismisses}) {
        QWidget window;
        window.resize(800, 600);
        // The dialog is opened for this child widget, yet the scrim is looked for in the window
        // and has to cover all of it.
        auto* screen = new QWidget(&window);
        auto* behind = new QLineEdit(screen);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        behind->setFocus();

        // A QPointer becomes null when the dialog is deleted, so the last checks can ask without
        // touching a dead object.
        QPointer<MaterialDialog> dialog = new MaterialDialog(*screen, outside);
        auto* first = new QLineEdit;
        auto* layout = new QVBoxLayout(dialog);
        layout->addWidget(first);
        layout->addWidget(new QPushButton(QStringLiteral("Save")));
        dialog->setFixedWidth(300);
        QSignalSpy rejected(dialog.data(), &QDialog::rejected);
        dialog->open();
        auto* scrim = window.findChild<QWidget*>(QStringLiteral("DialogScrim"));
        ASSERT_NE(scrim, nullptr);
        // Works in the window's coordinates. QRect centres are whole numbers, 399 for a width of
        // 800, so a dialog of odd size can be one pixel off and still count as centred.
        const auto centred = [&] {
            return scrim->isVisible() && scrim->geometry() == window.rect() &&
                   (dialog->geometry().center() - window.rect().center()).manhattanLength() <= 1;
        };
        EXPECT_TRUE(centred());
        EXPECT_EQ(QApplication::focusWidget(), first);
        QTest::keyClick(first, Qt::Key_Tab);
        // The dialog has two Tab stops, the field and the button, so the second Tab has to wrap
        // round to the field and not reach the line edit behind.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), first) << "Tab left the dialog";

        // The scrim and the dialog must follow a resize that comes after opening, not just measure
        // the window once.
        window.resize(1000, 700);
        QCoreApplication::processEvents();
        EXPECT_TRUE(centred());

        // Sent to the native window, so Qt itself works out which widget lies under the point. In
        // a window 1000 wide, a centred dialog of 300 starts near x 350, far from x 4.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(4, 4));
        const bool dismissed = outside == Outside::Dismisses;
        EXPECT_EQ(rejected.count(), dismissed ? 1 : 0);
        EXPECT_EQ(dialog->isVisible(), !dismissed);
        EXPECT_EQ(scrim->isVisible(), !dismissed);
        if (dismissed) {
            // Closing has to give the focus back to the widget that had it before the dialog
            // opened.
            EXPECT_EQ(QApplication::focusWidget(), behind);
        }

        // The dialog and its scrim go with the screen that opened them.
        delete screen;
        // Needed before the checks, in case part of the clean-up goes through deleteLater.
        deliverDeferredDeletes();
        EXPECT_TRUE(dialog.isNull());
        EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("DialogScrim")), nullptr);
    }
}

// A window shown and active, so that focus and keys behave as for a user.
struct ActiveWindow {
    QWidget window;
    ActiveWindow() {
        window.resize(800, 600);
        window.show();
        QApplication::setActiveWindow(&window);
        // An EXPECT, since the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

TEST(TextField, TheLabelSitsInsideUntilTheFieldIsFocusedOrFilledAndTheHintOnlyShowsWithTheLabelAbove) {
    applyTheme(*qApp);
    ActiveWindow shown;
    auto* field = new TextField(QStringLiteral("Recovery key"), &shown.window);
    auto* other = new TextField(QStringLiteral("Username"), &shown.window);
    recoveryKeyEntry(*field);
    field->setGeometry(20, 20, 360, field->sizeHint().height());
    other->setGeometry(20, 100, 360, other->sizeHint().height());
    field->show();
    other->show();
    // Puts the focus elsewhere, so the field starts both empty and unfocused, the one state with
    // its label inside.
    other->setFocus();
    QCoreApplication::processEvents();
    const auto inside = [field] {
        const QRectF label = field->labelRect();
        const QRectF outline = field->outlineRect();
        // The label has to lie within the outline and share its middle height, give or take a
        // pixel of rounding.
        return !field->labelAbove() && outline.contains(label) &&
               std::abs(label.center().y() - outline.center().y()) <= 1;
    };
    const auto onTheOutline = [field] {
        // Above means that the label's middle sits on the outline's top edge, so the line runs
        // behind the text.
        return field->labelAbove() && std::abs(field->labelRect().center().y() - field->outlineRect().top()) <= 1;
    };

    EXPECT_TRUE(inside());
    EXPECT_FALSE(field->hintShown());
    // Nothing of the hint is drawn under the label, whatever colour the style sheet gives placeholders.
    const QImage withHint = field->grab().toImage();
    // Removes the hint and compares the two pictures: if any of it had been painted, they would
    // differ.
    field->setPlaceholderText(QString());
    EXPECT_EQ(field->grab().toImage(), withHint);
    // Puts the hint back, which the focused checks below rely on.
    recoveryKeyEntry(*field);
    field->setFocus();
    EXPECT_TRUE(onTheOutline());
    EXPECT_TRUE(field->hintShown());
    // The focus stays on the field, so only the typed text can have hidden the hint.
    QTest::keyClicks(field, QStringLiteral("ab12"));
    EXPECT_FALSE(field->hintShown());
    other->setFocus();
    EXPECT_TRUE(onTheOutline()) << "a filled field keeps its label above";
    // The field is unfocused by now, so emptying it must bring the label back inside without any
    // focus change.
    field->clear();
    EXPECT_TRUE(inside());

    // The fixed-width face of the recovery key does not change the field's height.
    EXPECT_EQ(field->sizeHint().height(), other->sizeHint().height());
    EXPECT_EQ(field->accessibleName(), QStringLiteral("Recovery key"));
}

// Covers Enter in a dialog with two buttons. The click counts run on through the test, so each
// expected number includes the presses before it.
TEST(MaterialDialog, EnterPressesTheFocusedButtonOrElseTheDefaultOneAfterTheFocusHasBeenOnAButton) {
    ActiveWindow shown;
    auto* dialog = new MaterialDialog(shown.window, MaterialDialog::OutsideClick::Ignored);
    auto* field = new TextField(QStringLiteral("PIN"));
    auto* cancel = textButton(QStringLiteral("Not now"), QStringLiteral("cancel"));
    auto* confirm = filledButton(QStringLiteral("Remember this PC"), QStringLiteral("confirm"));
    auto* layout = new QVBoxLayout(dialog);
    for (QWidget* control : std::initializer_list<QWidget*>{field, cancel, confirm}) {
        // Strong focus makes the buttons Tab stops too, whatever the platform's own default is.
        control->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(control);
    }
    dialog->setDefaultButton(confirm);
    QSignalSpy confirmed(confirm, &QPushButton::clicked);
    QSignalSpy cancelled(cancel, &QPushButton::clicked);
    dialog->open();
    ASSERT_EQ(QApplication::focusWidget(), field);

    // Walks from the field over cancel to confirm and back the same way, so cancel is the last
    // button to have had the focus. Qt lets a focused auto-default button take over as the
    // default, and Enter in the field must press confirm all the same.
    QTest::keyClick(field, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), confirm);
    QTest::keyClick(confirm, Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(confirmed.count(), 1);
    // The keypad's Enter is a key code of its own, apart from Return, and has to act the same.
    QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(confirmed.count(), 2);

    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
    EXPECT_EQ(cancelled.count(), 1);
    // Still 2: Enter on the focused cancel button must not press the default one as well.
    EXPECT_EQ(confirmed.count(), 2);
}

TEST(ScreenParts, ATextTakesItsColourWhenBuiltAndEachNewOneWhileShown) {
    applyTheme(*qApp);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QLabel* text = styledText(QStringLiteral("Saved."), QStringLiteral("line"), theme().type.message, theme().muted);
    layout->addWidget(text);
    window.show();
    // The colour the text is painted in.
    const auto painted = [text] {
        // A style sheet reaches the palette when the widget is polished, so reading the colour
        // without this could give an older one.
        text->ensurePolished();
        return text->palette().color(QPalette::WindowText);
    };
    EXPECT_EQ(painted(), theme().muted);
    // A theme colour, one of no theme role, and a theme colour again after it.
    for (const QColor& colour : {theme().error, QColor(0xFF123456), theme().primary}) {
        // The label is already on show, so the new colour has to replace the one it was built
        // with.
        setTextColour(*text, colour);
        EXPECT_EQ(painted(), colour) << colour.name().toStdString();
    }
}

TEST(ScreenParts, WrappedTextBreaksAWordTooLongForItsLineAndKeepsAllOfIt) {
    // Sixty letters with no space offer no place for an ordinary word wrap.
    const QString name = QString(60, QLatin1Char('m'));
    WrappedText text(QStringLiteral("Welcome back, ") + name);
    const int lineHeight = text.fontMetrics().height();
    EXPECT_GE(text.heightForWidth(200), 4 * lineHeight) << "the name runs on over several lines";
    // The widest size Qt allows leaves room for the whole text, so one line shows that no break is
    // forced.
    EXPECT_EQ(text.heightForWidth(QWIDGETSIZE_MAX), lineHeight);
    // The text reads back as it was given, so no break characters may show up in it.
    EXPECT_EQ(text.text(), QStringLiteral("Welcome back, ") + name);
}

TEST(ActionGuard, AFailureOfAnActionIsShownAsItsErrorTextInsteadOfEscaping) {
    QStringList shown;
    const auto show = [&shown](const QString& text) { shown << text; };
    runAction([] { throw UserError("Enter a practice name."); }, show);
    runAction([] { throw std::runtime_error("unexpected state"); }, show);
    // An action that succeeds must show nothing, which the list of exactly two texts below
    // confirms.
    runAction([] {}, show);
    EXPECT_EQ(shown, QStringList({"Enter a practice name.", "unexpected state"}));

    QWidget screen;
    screen.resize(800, 600);
    // This form takes a widget in place of a show step and puts the message in a label below it.
    // The screen is never shown, so the label is checked for its presence and text, not its
    // visibility.
    runAction(&screen, [] { throw UserError("Unable to save this booking. Refresh and try again."); });
    auto* snack = screen.findChild<QLabel*>(QStringLiteral("SnackBar"));
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), "Unable to save this booking. Refresh and try again.");
}

}  // namespace
}  // namespace qb
