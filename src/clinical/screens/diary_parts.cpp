/*
 * Builds a named field, parentless until the caller places it in a layout, and the text that tells
 * patients apart by file number.
 */
#include "clinical/screens/diary_parts.h"

#include "ui/text_field.h"
#include "ui/theme.h"

namespace qb {

TextField* namedField(const QString& label, const QString& name) {
    auto* field = new TextField(label);
    field->setObjectName(name);
    return field;
}

QString patientChoice(const Row& patient) {
    return patient.text(QStringLiteral("name")) + QStringLiteral(" · #") +
           QString::number(patient.integer(QStringLiteral("file")));
}

}  // namespace qb
