/*
 * Checks how a PC is remembered for an account and later unlocked with a PIN. rememberDevice
 * returns a token and stores a row under its SHA-256 digest; unlockWithPin, rememberedUsername and
 * forgetDevice take the token to find that row again. The tests follow the row's failure count and
 * revocation time together with the rows added to auth_attempts and audit_events. rememberAlice
 * ends signed out, so a later unlock has to open the session itself.
 */
#include "support/accounts_fixture.h"
#include "support/store_probe.h"
#include "support/test_clock.h"

#include "store/key_vault.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>

using namespace qb;
using namespace qb::test;

namespace {

const QString kPin = QStringLiteral("8901");

class DevicesTest : public StaffTest {
protected:
    // Alice signed in with her passphrase and remembered with kPin; she is signed out again afterwards.
    QString rememberAlice() {
        signInAs(QStringLiteral("alice"), testPassphrase());
        QString token = store->rememberDevice(kPin);
        store->signOut();
        return token;
    }

    // Looks up by digest and also finds revoked or expired rows. The result is dereferenced
    // directly, so the token must be one that rememberDevice returned.
    Row device(const QString& token) {
        return *store->database.one(QStringLiteral("SELECT * FROM remembered_devices WHERE token_hash=?"),
                                    {StoreProbe::tokenHash(token)});
    }
    std::int64_t rowsWritten() {
        return count(QStringLiteral("SELECT (SELECT COUNT(*) FROM auth_attempts)+(SELECT COUNT(*) FROM audit_events)"));
    }
};

// An empty refusal marks an accepted PIN. A run that wraps is refused when the wrap is its last
// step, as in 7890 and 2109; 8901 goes one step beyond it and 0987 wraps at its first step, so
// both pass. A leading blank or trailing line break is refused, not trimmed.
TEST(PinRule, RefusesRepeatedDigitsSequencesAndOtherLengths) {
    const QString simple = QStringLiteral("Choose a PIN that is not one repeated digit or a simple sequence.");
    const QString digits = QStringLiteral("Use a PIN of 4 to 8 digits.");
    const std::vector<std::pair<QString, QString>> cases{
        {"1234", simple},   {"7890", simple}, {"3210", simple},      {"2109", simple}, {"0000", simple},
        {"11111", simple},  {"123", digits},  {"123456789", digits}, {"12a4", digits}, {" 8901", digits},
        {"8901\n", digits}, {"", digits},     {"8901", {}},          {"0987", {}},     {"1357", {}},
        {"1122", {}},       {"90817263", {}},
    };
    for (const auto& [pin, refusal] : cases) {
        SCOPED_TRACE(pin.toStdString());
        try {
            StoreProbe::checkPin(pin);
            EXPECT_TRUE(refusal.isEmpty());
        } catch (const UserError& error) {
            EXPECT_EQ(error.message(), refusal);
        }
    }
}

TEST_F(DevicesTest, RememberingNeedsASignedInUserAndKeepsOnlyTheTokenDigest) {
    setUpStaff();
    store->signOut();
    expectUserError([&] { store->rememberDevice(kPin); }, "Sign in before remembering this PC.");
    signInAs("alice", testPassphrase());
    expectUserError([&] { store->rememberDevice("4321"); },
                    "Choose a PIN that is not one repeated digit or a simple sequence.");

    const QString token = store->rememberDevice(kPin);
    // 32 bytes in URL-safe base64 take 43 characters and one '=' of padding.
    EXPECT_EQ(token.size(), 44);
    EXPECT_TRUE(token.endsWith('='));
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9_-]{43}=$").match(token).hasMatch());
    const Row row = device(token);
    EXPECT_EQ(row.integer("user_id"), alice);
    EXPECT_EQ(row.text("token_hash"),
              QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex()));
    EXPECT_TRUE(row.isNull("last_used_at"));
    EXPECT_TRUE(row.isNull("revoked_at"));
    EXPECT_EQ(row.integer("failed_pins"), 0);
    // The device lasts 30 days: 30 * 86400 = 2592000 seconds.
    EXPECT_EQ(QDateTime::fromString(row.text("created_at"), Qt::ISODateWithMs)
                  .secsTo(QDateTime::fromString(row.text("expires_at"), Qt::ISODateWithMs)),
              2592000);
    EXPECT_EQ(lastEvent().text("action"), "remembered-device");
    EXPECT_EQ(lastEvent().text("actor"), "alice");
    EXPECT_EQ(store->rememberedUsername(token), QStringLiteral("alice"));

    // No text value of any table holds the token itself.
    for (const Row& table : store->database.rows("SELECT name FROM sqlite_master WHERE type='table'")) {
        for (const Row& column : store->database.rows("SELECT name FROM pragma_table_info(?)", {table.text("name")})) {
            // Identifiers cannot be bound as parameters, so they are quoted into the text. instr
            // gives 0 when the token is absent, so a value that merely contains it also counts.
            const QString sql = QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE instr(CAST(\"%2\" AS TEXT),?)>0")
                                    .arg(table.text("name"), column.text("name"));
            EXPECT_EQ(count(sql, {token}), 0)
                << table.text("name").toStdString() << "." << column.text("name").toStdString();
        }
    }
}

TEST_F(DevicesTest, TheRightPinSignsInAndResetsTheCount) {
    setUpStaff();
    const QString token = rememberAlice();
    // An empty or non-numeric PIN counts as a wrong try too, so the count reaches 4, one short of
    // revocation.
    for (const char* wrong : {"0000", "", "abcd", "1111"}) EXPECT_FALSE(store->unlockWithPin(token, wrong));
    EXPECT_EQ(device(token).integer("failed_pins"), 4);
    EXPECT_FALSE(store->signedIn());

    EXPECT_TRUE(store->unlockWithPin(token, kPin));
    EXPECT_EQ(store->userId(), alice);
    EXPECT_EQ(store->username(), QStringLiteral("alice"));
    EXPECT_EQ(store->role(), QStringLiteral("Reception"));
    const Row row = device(token);
    EXPECT_EQ(row.integer("failed_pins"), 0);
    EXPECT_FALSE(row.isNull("last_used_at"));
    EXPECT_EQ(lastEvent().text("action"), "signed-in-pin");
    EXPECT_EQ(lastEvent().text("actor"), "alice");
    // Four wrong tries and the successful one; the time bound leaves out attempts made before the
    // PC was remembered.
    EXPECT_EQ(count("SELECT COUNT(*) FROM auth_attempts WHERE username='alice' AND attempted_at>=?",
                    {row.text("created_at")}),
              5);
}

// The fifth wrong PIN sets revoked_at and records one event, whose entity_id is the account's id.
// After that even the right PIN is refused, and neither log table grows.
TEST_F(DevicesTest, FiveWrongPinsRevokeTheWorkstationWithOneEvent) {
    setUpStaff();
    const QString token = rememberAlice();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(store->unlockWithPin(token, "1357"));
    EXPECT_FALSE(store->signedIn());
    EXPECT_FALSE(store->username().has_value());
    const Row row = device(token);
    EXPECT_EQ(row.integer("failed_pins"), 5);
    EXPECT_FALSE(row.isNull("revoked_at"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_events WHERE action='pin-locked-out'"), 1);
    const Row event = lastEvent();
    EXPECT_EQ(event.text("action"), "pin-locked-out");
    EXPECT_EQ(event.text("actor"), "alice");
    EXPECT_EQ(event.text("entity_id"), QString::number(alice));

    const auto before = rowsWritten();
    EXPECT_FALSE(store->unlockWithPin(token, kPin));
    EXPECT_EQ(store->rememberedUsername(token), std::nullopt);
    EXPECT_EQ(rowsWritten(), before);
}

// Four wrong PINs and one wrong passphrase make five failures for the account, so the right
// passphrase is then refused. The device's own count stays at 4, since a passphrase failure does
// not raise it, and the PIN still works.
TEST_F(DevicesTest, PinTriesCountTowardThePassphraseLockOut) {
    setUpStaff();
    const QString token = rememberAlice();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(store->unlockWithPin(token, "1357"));
    EXPECT_FALSE(store->signIn("Alice", "wrong passphrase here"));
    EXPECT_FALSE(store->signIn("alice", testPassphrase()));

    // The PIN itself ignores the passphrase lock-out, and its success ends it.
    EXPECT_TRUE(store->unlockWithPin(token, kPin));
    store->signOut();
    EXPECT_TRUE(store->signIn("alice", testPassphrase()));
}

TEST_F(DevicesTest, AnExpiredRowOrAnOverLongPinRefusesAndWritesNothing) {
    TestClock clock;
    setUpStaff();
    const QString token = rememberAlice();
    const auto before = rowsWritten();
    // Nine digits are over the limit of eight, and the try is turned away uncounted, unlike an
    // empty PIN.
    EXPECT_FALSE(store->unlockWithPin(token, "123456789"));
    EXPECT_EQ(device(token).integer("failed_pins"), 0);

    clock.advanceDays(30);
    clock.advanceSeconds(1);
    // The clock now stands one second past the 30-day expiry. Reading the row before the try
    // allows all its values to be compared afterwards: expiry leaves failed_pins and revoked_at
    // alone.
    const Row expired = device(token);
    EXPECT_FALSE(store->unlockWithPin(token, kPin));
    EXPECT_EQ(store->rememberedUsername(token), std::nullopt);
    EXPECT_EQ(rowsWritten(), before);
    EXPECT_EQ(device(token).values(), expired.values());
    EXPECT_FALSE(store->signedIn());
}

// Both accounts use the same PIN and Alice has two PCs, which shows that revocation follows the
// account.
TEST_F(DevicesTest, ANewPassphraseRevokesEveryRememberedWorkstationOfTheAccount) {
    setUpStaff();
    const Id bob = addAccount(*store, "bob", "Clinician", {practice});
    signInAs("bob", testPassphrase());
    const QString bobToken = store->rememberDevice(kPin);
    const QString first = rememberAlice();
    const QString second = rememberAlice();
    // Opens the session that changeOwnPassword needs. The PC she is using is revoked with the
    // other one.
    ASSERT_TRUE(store->unlockWithPin(second, kPin));

    store->changeOwnPassword(testPassphrase(), "alice chose this one");
    EXPECT_FALSE(device(first).isNull("revoked_at"));
    EXPECT_FALSE(device(second).isNull("revoked_at"));
    EXPECT_TRUE(device(bobToken).isNull("revoked_at"));
    store->signOut();
    EXPECT_FALSE(store->unlockWithPin(second, kPin));

    // An administrator's reset and a recovery-code reset revoke the same way.
    signInAs("admin", adminPassphrase());
    const QString adminToken = store->rememberDevice(kPin);
    store->resetLocalUserPassword(bob, "temporary passphrase");
    EXPECT_FALSE(device(bobToken).isNull("revoked_at"));
    EXPECT_TRUE(device(adminToken).isNull("revoked_at"));
    store->signOut();
    store->resetPasswordWithRecoveryKey("admin", KeyVault::recoveryCode(testKey()), "recovered passphrase");
    EXPECT_FALSE(device(adminToken).isNull("revoked_at"));
}

// Enabling the account leaves revoked_at set, so the right PIN is still refused.
TEST_F(DevicesTest, DisablingRevokesAndEnablingDoesNotRevive) {
    setUpStaff();
    const QString token = rememberAlice();
    signInAs("admin", adminPassphrase());
    store->setLocalUserActive(alice, false);
    EXPECT_FALSE(device(token).isNull("revoked_at"));
    store->setLocalUserActive(alice, true);
    EXPECT_EQ(store->rememberedUsername(token), std::nullopt);
    store->signOut();
    EXPECT_FALSE(store->unlockWithPin(token, kPin));
}

// Works with nobody signed in. Forgetting the same PC again keeps the first revocation time, and
// an unknown token passes without an error.
TEST_F(DevicesTest, ForgettingRevokesOnceAndWritesNoEvent) {
    setUpStaff();
    const QString token = rememberAlice();
    const auto events = count("SELECT COUNT(*) FROM audit_events");
    store->forgetDevice(token);
    const Row revoked = device(token);
    EXPECT_FALSE(revoked.isNull("revoked_at"));
    EXPECT_EQ(store->rememberedUsername(token), std::nullopt);
    store->forgetDevice(token);
    EXPECT_EQ(device(token).text("revoked_at"), revoked.text("revoked_at"));
    store->forgetDevice("no such token");
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_events"), events);
}

// Opens its own store with default StoreOptions instead of the fixture's, so the count read back
// is the one those defaults give.
TEST(DevicesWorkFactor, PinHashesUse600000Iterations) {
    QTemporaryDir folder;
    auto store = openTestStore(folder.filePath("practice.sqlite3"), testKey(), StoreOptions{});
    store->setupFirstAdministrator("admin", adminPassphrase());
    store->rememberDevice(kPin);
    EXPECT_EQ(store->database.scalar("SELECT pin_iterations FROM remembered_devices").integer(), 600000);
    // Base64 lengths of 16 and 32 bytes.
    EXPECT_EQ(store->database.scalar("SELECT length(pin_salt)||'/'||length(pin_hash) FROM remembered_devices").text(),
              "24/44");
}

}  // namespace
