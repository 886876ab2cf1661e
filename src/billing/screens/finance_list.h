#pragma once

#include <QString>

class QScrollArea;
class QWidget;

namespace qb {

// One entry of a finance dialog's list: a first line in the list's emphasis and a muted line beneath it, read by
// tests as the labels "entryTitle" and "entryDetail".
QWidget* listEntry(const QString& name, const QString& title, const QString& detail);

// A frameless, vertically scrolling area on the dialog's own surface around a named list.
QScrollArea* scrolledList(QWidget* list);

}  // namespace qb
