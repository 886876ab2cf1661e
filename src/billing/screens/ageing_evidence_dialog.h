#pragma once

#include "billing/ageing_store.h"
#include "ui/material_dialog.h"

#include <optional>

class QVBoxLayout;

namespace qb {

// The records behind one ageing row as at its day, read once before the dialog opens; it does not change while
// open. A failed read shows its sentence in place of the records.
class AgeingEvidenceDialog : public MaterialDialog {
    Q_OBJECT
public:
    static AgeingEvidenceDialog* open(QWidget& parent, Store& store, Id practice, const AgeingRow& row,
                                      const QString& day);

private:
    AgeingEvidenceDialog(QWidget& parent, const AgeingRow& row, const QString& day,
                         const std::optional<AgeingEvidence>& evidence, const QString& failure);
    static void addRecords(QVBoxLayout& records, const AgeingEvidence& evidence);
};

}  // namespace qb
