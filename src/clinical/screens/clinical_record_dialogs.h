#pragma once

#include "store/store.h"

#include <QString>
#include <functional>

class QWidget;

namespace qb {

// The outcome of an action for the inbox's status text: its success sentence or its failure's text.
using StatusReport = std::function<void(const QString&)>;

// The follow-up inbox's dialogs. Each opens over the window of its parent and reports through the report step,
// which also redraws the inbox.
namespace follow_up_dialogs {

void assign(QWidget& parent, Store& store, const Row& record, const StatusReport& report);
void addVersion(QWidget& parent, Store& store, Id record, const StatusReport& report);
void earlierVersions(QWidget& parent, const Rows& versions);
// Confirming closes the dialog before the match is made.
void confirmMatch(QWidget& parent, const QString& title, std::function<void()> confirmed);
// Closes once the result is queued; a refusal keeps it open. Reports nothing but the redraw.
void queueResult(QWidget& parent, Store& store, Id practice, std::function<void()> queued);
void addRecord(QWidget& parent, Store& store, Id practice, Id file, const StatusReport& report);

}  // namespace follow_up_dialogs

}  // namespace qb
