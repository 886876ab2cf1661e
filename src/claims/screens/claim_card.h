#pragma once

#include "store/store.h"

#include <QFrame>
#include <optional>

class QVBoxLayout;

namespace qb {

class Claims;
struct ClaimReceivableSummary;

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

    Claims& _screen;
    Database& _db;
    const Row _claim;
    const Id _id;
    std::optional<Row> _openSubmission;
};

}  // namespace qb
