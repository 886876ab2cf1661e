#pragma once

#include "store/store.h"

#include <QString>
#include <optional>

namespace qb {

// A statement recipient authority as the recipients dialog grants it; texts arrive as typed.
struct StatementRecipientGrant {
    Id recipientFile = 0;
    QString authorityReference{};
    QString evidence{};
    QString validFrom{};
    // None when open-ended.
    std::optional<QString> validTo{};
};

// A patient file's account: the ledger read from its postings, its statement PDF, and the authorities under which
// another patient of the practice may receive that statement. Nothing of the account is stored.
class StatementStore {
public:
    explicit StatementStore(Store& store) : _store(store) {}

    // --- the account ledger and its statement ---
    // kind, reference, occurred_at, amount_cents (signed: positive raises what the account owes) and payer, by
    // instant and kind; rows equal in both keep their source's order.
    Rows statement(Id practice, Id file);
    // Saves the statement for the account holder, or for another patient with an authority active today; returns
    // the saved file's path.
    QString exportStatementPdf(Id practice, Id file, Id recipientFile);

    // --- statement recipient authorities ---
    // The holder's authorities active on the day, with recipient_name, by that name (letters folded) and id.
    Rows authorisedStatementRecipients(Id practice, Id file, const QString& day);
    // Every authority of the holder, newest first, with recipient_name and its revocation's decision_status,
    // decision_evidence and decided_at (empty when not revoked).
    Rows statementRecipientAuthorities(Id practice, Id file);
    Id grantStatementRecipient(Id practice, Id file, const StatementRecipientGrant& grant);
    void revokeStatementRecipient(Id practice, Id authority, const QString& evidence);

private:
    Store& _store;
};

}  // namespace qb
