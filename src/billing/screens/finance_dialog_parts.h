#pragma once

#include <QString>
#include <QStyle>
#include <functional>

class QFrame;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace qb {

class FinanceStatusSink;
class MaterialDialog;

// Runs one action of a finance tool's dialog: a refusal shows on the dialog's error line and on the finance status
// line, and the dialog keeps what was typed; a later success takes that refusal off both.
void attemptReported(MaterialDialog& dialog, FinanceStatusSink& status, const std::function<void()>& action);

// Sets a finance tool's dialog up (name, title, released when closed) with its headline, and gives back its layout.
QVBoxLayout* financeDialogLayout(MaterialDialog& dialog, const QString& name, const QString& title);

// The buttons at the dialog's foot, right-aligned: a text button that dismisses the dialog and, when given, the
// main action, which Enter presses. Gives back the main action's button, else the dismissing one.
QPushButton* addDialogButtons(MaterialDialog& dialog, QVBoxLayout& layout, const QString& dismissText,
                              const QString& dismissName, const QString& actionText = {},
                              const QString& actionName = {});

// One entry of a finance dialog's list: a first line in the list's emphasis and a muted line beneath it, read by
// tests as the labels "entryTitle" and "entryDetail".
QWidget* listEntry(const QString& name, const QString& title, const QString& detail);

// A borderless icon button of an entry in a finance dialog's list, named for tests and explained by its tooltip.
QToolButton* iconButton(const QString& name, QStyle::StandardPixmap icon, const QString& tooltip);

// The hairline between a finance dialog's form and its list.
QFrame* divider();

// A list of records under a dialog's form that scrolls past the height given; gives back the list's layout.
QVBoxLayout* addRecordList(QVBoxLayout& layout, const QString& name, int maxHeight);

// One record of such a list: its entry, then the buttons the caller adds to the row given back.
QHBoxLayout* addRecordRow(QVBoxLayout& list, const QString& name, QWidget* entry);

// A frameless, vertically scrolling area on the dialog's own surface around a named list.
QScrollArea* scrolledList(QWidget* list);

}  // namespace qb
