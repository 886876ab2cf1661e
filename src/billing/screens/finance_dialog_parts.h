#pragma once

#include <QString>

class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace qb {

class MaterialDialog;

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

// A frameless, vertically scrolling area on the dialog's own surface around a named list.
QScrollArea* scrolledList(QWidget* list);

}  // namespace qb
