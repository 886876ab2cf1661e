#pragma once

#include "claims/screens/correction_entries.h"
#include "store/store.h"

#include "ui/entry_list.h"

#include <QFrame>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace qb {

class Claims;
struct ClaimReceivableSummary;

// One compact entry of the card: a line and the detail under it, when there is one.
QWidget* cardEntry(const QString& title, const QString& detail, const QString& name);

// Everything recorded about the current claim, read afresh at each rebuild of the claims screen, with the actions
// its state allows.
class ClaimCard : public QFrame {
    Q_OBJECT
public:
    ClaimCard(Claims& screen, const Row& claim);

private:
    void addFigures(QVBoxLayout& layout, const ClaimReceivableSummary& figures);
    void addClocks(QVBoxLayout& layout);
    void addEvents(QVBoxLayout& layout);
    void addAttempts(QVBoxLayout& layout);
    void addDecisions(QVBoxLayout& layout);
    void addFollowups(QVBoxLayout& layout);
    void addLines(QVBoxLayout& layout);
    void addActions(QVBoxLayout& layout, const ClaimReceivableSummary& figures);
    // One painted list of entries, hidden while it has none.
    EntryList* addList(QVBoxLayout& layout, const QString& name, std::vector<EntryRow> rows,
                       std::vector<EntryAction> actions = {}, int detailLines = 1);

    Claims& _screen;
    Database& _db;
    const Row _claim;
    const Id _id;
    std::optional<Row> _openSubmission;
    Rows _lines;
    const CorrectionEntries _corrections;
};

}  // namespace qb
