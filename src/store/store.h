#pragma once

#include "store/clock.h"
#include "store/database.h"
#include "store/errors.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

namespace qb {

using Id = std::int64_t;

// Work factor of passphrase and PIN hashes written by this program.
inline constexpr int kPassphraseIterations = 600000;

struct StoreOptions {
    // Only tests lower this, to build many accounts quickly.
    int passphraseIterations = kPassphraseIterations;
};

// One day of a branch's week: weekday 1 = Monday ... 7 = Sunday; both minutes none = closed.
struct BranchDayHours {
    int weekday = 0;
    std::optional<int> opensMinute;
    std::optional<int> closesMinute;
};

// The single owner of the practice database connection, the signed-in account and the database key.
// Every data operation passes its permission gate, runs its writes in one transaction and audits them.
class Store {
public:
    Store(Database database, QString databaseKey, StoreOptions options = {});
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    Database database;
    std::optional<Id> userId;
    std::optional<QString> username;
    std::optional<QString> role;
    bool accountsExist = false;
    const QString databaseKey;
    const StoreOptions options;

    // Runs the body inside BEGIN IMMEDIATE ... COMMIT; joins an open transaction instead of nesting.
    template <class Body>
    auto transaction(Body&& body) -> std::invoke_result_t<Body&>;

    void _audit(std::optional<Id> practice, const QString& action, const QString& entity, const Value& entityId = {});
    bool can(const QString& permission) const;
    void requirePermission(const QString& permission, std::optional<Id> practice = std::nullopt);
    void _recordDeniedAccess(const QString& permission, std::optional<Id> practice);
    std::vector<Id> activePractices();
    Rows practices();
    Rows auditTrail(Id practice);

    // Who acted, for text columns such as actor and created_by.
    QString actor() const;
    bool signedIn() const { return userId.has_value(); }
    void _setSignedIn(Id id, const QString& name, const QString& accountRole);
    void _clearSignedIn();

    // --- schema ---
    // Creates what is missing and migrates an older database; run by the constructor at every open.
    void _runSchemaSequence();
    void _enableWriteAheadLog();
    // Appends the column (ALTER TABLE ... ADD COLUMN) when the table lacks it.
    void _ensureColumn(const QString& table, const QString& column, const QString& definition);
    void _ensurePatientFamilySchema();
    void _ensureCoverageDecisionSchema();
    void _ensureDiarySchema();
    void _ensureClinicalChartSchema();
    void _ensureClinicalInboxSchema();
    void _ensurePricingSchema();
    void _ensureInvoiceDraftSchema();
    void _ensureDayEndSchema();
    // One ix_fk_ index per foreign key whose first column no index or primary key leads with.
    void _ensureLookupIndexes();
    // --- end schema ---

    // --- accounts ---
    std::int64_t accountCount();
    // False for a wrong passphrase, an unknown or inactive name, over-long input or a locked-out name.
    bool signIn(const QString& name, const QString& passphrase);
    void signOut();
    bool mustChangePassword();
    void setupFirstAdministrator(const QString& name, const QString& passphrase);
    void changeOwnPassword(const QString& current, const QString& replacement);
    Rows localUsers();
    void addLocalUser(const QString& name, const QString& passphrase, const QString& accountRole,
                      const std::vector<Id>& practiceIds);
    void setLocalUserActive(Id account, bool active);
    void resetLocalUserPassword(Id account, const QString& passphrase);
    QString revealRecoveryKey(const QString& passphrase);
    // Works at the sign-in gate; nobody is signed in afterwards.
    void resetPasswordWithRecoveryKey(const QString& name, const QString& code, const QString& replacement);

    static void _checkPassphrase(const QString& name, const QString& passphrase);
    // Administrator or one of the roles of the permission map.
    static bool _isRole(const QString& name);
    // Always derives a key, with the decoy salt when there is no account, so every answer costs the same.
    bool _passwordMatches(const std::optional<Row>& account, const QString& passphrase);
    void _storePassword(Id account, const QString& passphrase, bool temporary = false);
    std::int64_t _recentSignInFailures(const QString& name);
    static const QByteArray& _decoySalt();
    static QByteArray _newSalt();
    // A new salt and the hash of a passphrase or PIN at this Store's work factor, both as base64.
    struct SecretHash {
        QString salt;
        QString hash;
    };
    SecretHash _hashSecret(const QString& secret);
    // Constant-time comparison: no early exit on the first differing byte.
    static bool _sameSecret(const QByteArray& a, const QByteArray& b);
    // Whether the secret derives, with the stored base64 salt and work factor, to the stored base64 hash.
    static bool _secretMatches(const QString& secret, const QString& salt, std::int64_t iterations,
                               const QString& hash);
    // Appends an audit event under another actor's name without signing that actor in.
    void _auditAs(const QString& actorName, const QString& action, const QString& entity, const Value& entityId);
    // --- end accounts ---

    // --- devices ---
    // Returns the new device token; only its digest is stored.
    QString rememberDevice(const QString& pin);
    // Never raises for a wrong PIN; the fifth wrong PIN in a row revokes the workstation.
    bool unlockWithPin(const QString& token, const QString& pin);
    std::optional<QString> rememberedUsername(const QString& token);
    void forgetDevice(const QString& token);
    std::optional<Row> _rememberedDevice(const QString& token);
    static QString _tokenHash(const QString& token);
    static void _checkPin(const QString& pin);
    void _revokeRememberedDevices(Id account);
    // --- end devices ---

    // --- practice structure ---
    Id addPractice(const QString& name);
    Id addBranch(Id practice, const QString& name, const QString& address, const QString& phone);
    Id addRoom(Id practice, Id branch, const QString& name);
    void saveBranchWeek(Id practice, Id branch, const std::vector<BranchDayHours>& week);
    // Adds a practitioner when no id is given; the numbers take effect on effectiveDate (YYYY-MM-DD).
    Id savePractitioner(Id practice, Id branch, const QString& displayName, const QString& discipline,
                        const QString& registrationNumber, const QString& pcnsNumber, const QString& groupNumber,
                        const QString& effectiveDate, std::optional<Id> practitionerId = std::nullopt);
    Rows branches(Id practice);
    Rows rooms(Id practice, std::optional<Id> branch = std::nullopt);
    Rows practitioners(Id practice, std::optional<Id> branch = std::nullopt);
    Rows branchHours(Id branch);
    Rows branchesForSetup(Id practice);
    Rows roomsForSetup(Id practice);
    Rows practitionersForSetup(Id practice);
    // --- end practice structure ---

    // --- patients ---
    // Returns the new file number; raises Duplicate (store/duplicate.h) unless separateFile is set.
    Id registerPatient(Id practice, const QString& name, const QString& dob, const QString& phone,
                       const QString& address, const QString& communicationChoices, const QString& emergencyContact,
                       const QString& identityNumber, const QString& identityType, const QString& preferredLanguage,
                       bool provisional, bool separateFile);
    // At most 200 files, highest file number first.
    Rows patients(Id practice, const QString& query);
    Row patient(Id practice, Id file);
    void _requirePatient(Id practice, Id file);
    void updatePatient(Id practice, Id file, const QString& name, const QString& dob, const QString& phone,
                       const QString& identityNumber, const QString& identityType, const QString& address,
                       const QString& emergencyContact, const QString& preferredLanguage,
                       const QString& communicationChoices, bool provisional);
    Rows patientRevisions(Id practice, Id file);
    // --- end patients ---
};

// True only for a real calendar date written exactly as YYYY-MM-DD.
bool validDate(const QString& text);

template <class Body>
auto Store::transaction(Body&& body) -> std::invoke_result_t<Body&> {
    if (!database.autocommit()) return body();
    database.exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
            body();
            database.exec(QStringLiteral("COMMIT"));
        } else {
            auto result = body();
            database.exec(QStringLiteral("COMMIT"));
            return result;
        }
    } catch (...) {
        if (!database.autocommit()) database.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

}  // namespace qb
