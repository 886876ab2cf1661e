#pragma once

#include "store/store.h"

#include <QString>

namespace qb {

// Family accounts: patient files of a practice grouped under one account reference, each member with a role
// ("Account holder", "Main member" or "Beneficiary") from a day onward. Accounts and roles are only ever added.
class FamilyAccountStore {
public:
    explicit FamilyAccountStore(Store& store) : _store(store) {}

    // Every role row of every account the file belongs to, all members: id and account_number of the account,
    // role, valid_from, valid_to, and file and name of the member. By account, start day, role, file.
    Rows familyAccounts(Id practice, Id file);
    // The new account with the file as its "Account holder" from the day; returns the account's id.
    Id createFamilyAccount(Id practice, const QString& accountNumber, Id file, const QString& validFrom);
    void assignFamilyRole(Id practice, Id account, Id file, const QString& role, const QString& validFrom);

private:
    // Adds the role from the day, refusing a period that overlaps the same role of the file in the account.
    void _addFamilyRole(Id practice, Id account, Id file, const QString& role, const QString& validFrom);

    Store& _store;
};

}  // namespace qb
