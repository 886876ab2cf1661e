#pragma once

#include "claims/screens/claim_dialog.h"
#include "store/store.h"

#include <cstdint>
#include <vector>

class QCheckBox;

namespace qb {

class Claims;
class TextField;

// The dialogs the claim card opens after a payer's answer. Each reports the outcome in the claims screen's status
// line; the reversal and recovery dialogs close as soon as they are confirmed.

// "Prepare corrected claim version": a corrected SYSTEM:CODE for each rejected line and the reason. It stays open
// until the version is saved, keeping what was typed through a refusal.
class PrepareCorrectionDialog : public ClaimDialog {
    Q_OBJECT
public:
    // A claim without a rejected line opens nothing and says so in the status line.
    static void open(Claims& screen, Id claim);

private:
    PrepareCorrectionDialog(Claims& screen, Id claim, const Rows& rejected);
    std::vector<TextField*> _codes;
    TextField* _reason;
};

// "Request claim reversal": the reason for asking the scheme to reverse the claim under its payer reference.
class ReversalRequestDialog : public ClaimDialog {
    Q_OBJECT
public:
    static void open(Claims& screen, Id claim, const QString& payerReference);

private:
    ReversalRequestDialog(Claims& screen, Id claim, const QString& payerReference);
    TextField* _reason;
};

// "Record scheme reversal response": the scheme's confirmation or rejection of a pending reversal, with evidence.
class ReversalResponseDialog : public ClaimDialog {
    Q_OBJECT
public:
    static void open(Claims& screen, Id reversal);

private:
    ReversalResponseDialog(Claims& screen, Id reversal);
    QCheckBox* _confirmed;
    TextField* _reference;
    TextField* _evidence;
};

// "Record confirmed claim recovery": money recovered against the reversal's case, in whole cents, prefilled with
// what is still outstanding.
class RecoveryDialog : public ClaimDialog {
    Q_OBJECT
public:
    static void open(Claims& screen, Id reversal, std::int64_t expectedCents, std::int64_t recoveredCents);

private:
    RecoveryDialog(Claims& screen, Id reversal, std::int64_t outstandingCents);
    TextField* _amount;
    TextField* _reference;
    TextField* _evidence;
};

}  // namespace qb
