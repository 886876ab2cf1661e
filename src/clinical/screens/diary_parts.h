#pragma once

#include "store/store.h"

#include <QString>
#include <QVariant>
#include <functional>

class QIcon;
class QPainter;

namespace qb {

class TextField;

// The small parts the diary's screen and dialogs share.

// A one-line field with its label, found by its name.
TextField* namedField(const QString& label, const QString& name);

// An id as a drop-down entry's data.
inline QVariant idData(Id id) { return QVariant::fromValue(static_cast<qlonglong>(id)); }

// An icon of the given logical size, drawn sharp on high-density screens by the step given.
QIcon paintedIcon(int size, const std::function<void(QPainter& painter)>& draw);

// A chevron in the primary colour, pointing back or on.
QIcon chevron(bool forward);

// A patient as the diary's choices show one: "<name> · #<file>".
QString patientChoice(const Row& patient);

}  // namespace qb
