#pragma once

#include "store/store.h"

#include <QFrame>

class QHBoxLayout;
class QVBoxLayout;

namespace qb {

class Claims;

// Everything recorded about the current claim, read afresh at each rebuild of the claims screen, with the actions
// its state allows.
class ClaimCard : public QFrame {
    Q_OBJECT
public:
    ClaimCard(Claims& screen, const Row& claim);

private:
    void addLines(QVBoxLayout& layout);
    void addActions(QVBoxLayout& layout);

    Claims& _screen;
    const Row _claim;
    const Id _id;
    std::optional<Row> _openSubmission;
};

}  // namespace qb
