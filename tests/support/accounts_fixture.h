#pragma once

#include "store/store.h"
#include "support/store_fixture.h"

#include <QString>
#include <vector>

namespace qb::test {

// A passphrase that passes the passphrase rule for every test username.
QString testPassphrase();
QString adminPassphrase();

// Adds an active local account with its practices, past the permission gate, and returns its id.
Id addAccount(Store& store, const QString& username, const QString& role, const std::vector<Id>& practices,
              const QString& passphrase = testPassphrase());

// A practice row, made without the permission gate.
Id addPracticeRow(Store& store, const QString& name);

// Expects the body to raise a user error with exactly this sentence.
template <class Body>
void expectUserError(Body&& body, const QString& sentence) {
    EXPECT_EQ(refusal(body), sentence);
}

// A store with one practice; setUpStaff adds the first administrator "admin" (left signed in) and "alice"
// at reception.
class StaffTest : public StoreTest {
protected:
    void SetUp() override;
    void setUpStaff();
    void signInAs(const QString& name, const QString& passphrase);

    Row lastEvent();

    Id practice = 0;
    Id admin = 0;
    Id alice = 0;
};

}  // namespace qb::test
