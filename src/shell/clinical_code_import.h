#pragma once

#include "shell/workspace_status.h"

class QWidget;

namespace qb {

class Store;

// The administrator's import of a clinical code list, the reference that diagnoses and NAPPI codes are checked
// against: a file chooser for the ICD-10 or NAPPI CSV, then the import in steps under a busy dialog, so that the
// window keeps painting through a long list. The outcome is the number of codes imported, or the refusal.
void importClinicalCodes(QWidget& parent, Store& store, WorkspaceStatus outcome);

}  // namespace qb
