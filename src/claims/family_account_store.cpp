/*
 * Groups patients into family accounts through dated roles. An account is created together with
 * its first "Account holder" role, and further roles are added by assignFamilyRole; both go
 * through _addFamilyRole, which holds the overlap rule and the insert. Writes are gated on
 * patientsWrite and audited, and the listing needs patientsRead.
 */
#include "claims/family_account_store.h"

#include "claims/claim_rules.h"
#include "store/permissions.h"

#include <QStringList>

namespace qb {

Rows FamilyAccountStore::familyAccounts(Id practice, Id file) {
    _store.requirePermission(permission::patientsRead, practice);
    // The subquery finds the accounts in which the patient has a role, and the outer query returns
    // the roles of everyone in them. A row stands for a role, not a person: someone who is both
    // account holder and main member appears twice.
    return _store.database.rows(
        QStringLiteral("SELECT a.id, a.account_number, r.role, r.valid_from, r.valid_to, r.file, p.name "
                       "FROM family_roles r JOIN family_accounts a ON a.id=r.account_id "
                       "JOIN patients p ON p.practice=r.practice AND p.file=r.file WHERE r.practice=?1 AND "
                       "r.account_id IN (SELECT account_id FROM family_roles WHERE practice=?1 AND file=?2) "
                       "ORDER BY a.id, r.valid_from, r.role, r.file"),
        {practice, file});
}

Id FamilyAccountStore::createFamilyAccount(Id practice, const QString& accountNumber, Id file,
                                           const QString& validFrom) {
    return _gated(_store, permission::patientsWrite, practice, [&] {
        const QString number = accountNumber.trimmed();
        if (!lengthWithin(number, 1, 40) || !validDate(validFrom))
            throw UserError(QStringLiteral("Enter an account reference and valid start date."));
        _store.database.run(
            QStringLiteral("INSERT INTO family_accounts(practice,account_number,created_at) VALUES(?,?,?)"),
            {practice, number, utcNow()});
        // The id is needed for the role below, so the account row exists before patient and role
        // are checked. A throw from either has to abandon the whole block, or an account without a
        // holder would remain.
        const Id id = _store.database.lastInsertRowId();
        _store._requirePatient(practice, file);
        _addFamilyRole(practice, id, file, QStringLiteral("Account holder"), validFrom);
        _store._audit(practice, QStringLiteral("created"), QStringLiteral("family-account"), id);
        return id;
    });
}

void FamilyAccountStore::assignFamilyRole(Id practice, Id account, Id file, const QString& role,
                                          const QString& validFrom) {
    _gated(_store, permission::patientsWrite, practice, [&] {
        static const QStringList roles{QStringLiteral("Account holder"), QStringLiteral("Main member"),
                                       QStringLiteral("Beneficiary")};
        // The role must match one of the three texts exactly, case included.
        if (!roles.contains(role) || !validDate(validFrom))
            throw UserError(QStringLiteral("Check the family role and effective dates."));
        if (!_store.database.one(QStringLiteral("SELECT 1 FROM family_accounts WHERE id=? AND practice=?"),
                                 {account, practice}))
            throw UserError(QStringLiteral("Family account was not found in this practice."));
        _store._requirePatient(practice, file);
        _addFamilyRole(practice, account, file, role, validFrom);
        // The audit key joins account, patient file and role: account 7, file 42 gives
        // "7:42:Beneficiary".
        _store._audit(practice, QStringLiteral("assigned"), QStringLiteral("family-role"),
                      QStringLiteral("%1:%2:%3").arg(account).arg(file).arg(role));
    });
}

void FamilyAccountStore::_addFamilyRole(Id practice, Id account, Id file, const QString& role,
                                        const QString& validFrom) {
    // With a stored role ending 2024-06-30, a new start on that day is refused and 2024-07-01 is
    // accepted. A stored role without an end blocks every new start, and so does one that begins
    // later than the new role. Other roles of the same patient do not count.
    _store._requirePatient(practice, file);
    // The new role holds for good, so it overlaps every period of the same role that ends on or after its start.
    if (_store.database.one(QStringLiteral("SELECT 1 FROM family_roles WHERE practice=? AND account_id=? AND file=? "
                                           "AND role=? AND valid_from<=? AND COALESCE(valid_to,?)>=?"),
                            {practice, account, file, role, kOpenEnd, kOpenEnd, validFrom}))
        throw UserError(QStringLiteral("This family role overlaps an existing effective period."));
    // No valid_to is written, which is what makes the new role open-ended in later overlap tests.
    _store.database.run(QStringLiteral("INSERT INTO family_roles(practice,account_id,file,role,valid_from) "
                                       "VALUES(?,?,?,?,?)"),
                        {practice, account, file, role, validFrom});
}

}  // namespace qb
