#pragma once

#include "store/store.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace qb {

class TextField;

// The small parts the diary's screen and dialogs share.

// A one-line field with its label, found by its name.
TextField* namedField(const QString& label, const QString& name);

// An id as a drop-down entry's data.
inline QVariant idData(Id id) { return QVariant::fromValue(static_cast<qlonglong>(id)); }

// A patient as the diary's choices show one: "<name> · #<file>".
QString patientChoice(const Row& patient);

}  // namespace qb
