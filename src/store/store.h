#pragma once

#include "store/clock.h"
#include "store/database.h"
#include "store/errors.h"
#include "store/stepped_work.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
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
    // Only tests lower this, so that a small database is copied in several steps.
    int backupPagesPerStep = 4096;
};

// One day of a branch's week: weekday 1 = Monday ... 7 = Sunday; both minutes none = closed.
struct BranchDayHours {
    int weekday = 0;
    std::optional<int> opensMinute;
    std::optional<int> closesMinute;
};

// What registration and correction write of one patient file, in the order of the patients table.
struct PatientDetails {
    QString name{};
    QString dob{};
    QString phone{};
    QString identityNumber{};
    QString identityType{};
    QString address{};
    QString emergencyContact{};
    QString preferredLanguage{};
    QString communicationChoices{};
    bool provisional = false;
};

// A practitioner's branch and the numbers that take effect on effectiveDate (YYYY-MM-DD).
struct PractitionerDetails {
    Id branch = 0;
    QString displayName{};
    QString discipline{};
    QString registrationNumber{};
    QString pcnsNumber{};
    QString groupNumber{};
    QString effectiveDate{};
};

// The single owner of the practice database connection, the signed-in account and the database key.
// Every data operation passes its permission gate, runs its writes in one transaction and audits them.
class Store {
public:
    Store(Database database, QString databaseKey, StoreOptions options = {});
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // ===== Operations =====

    // --- accounts ---
    std::int64_t accountCount();
    // False for a wrong passphrase, an unknown or inactive name, over-long input or a locked-out name.
    bool signIn(const QString& name, const QString& passphrase);
    // Nobody is signed in afterwards, also when the sign-out cannot be recorded (then the failure is raised).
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

    // --- devices ---
    // Returns the new device token; only its digest is stored.
    QString rememberDevice(const QString& pin);
    // Never raises for a wrong PIN; the fifth wrong PIN in a row revokes the workstation.
    bool unlockWithPin(const QString& token, const QString& pin);
    std::optional<QString> rememberedUsername(const QString& token);
    void forgetDevice(const QString& token);

    // --- practice structure ---
    std::vector<Id> activePractices();
    Rows practices();
    Rows auditTrail(Id practice);
    Id addPractice(const QString& name);
    Id addBranch(Id practice, const QString& name, const QString& address, const QString& phone);
    Id addRoom(Id practice, Id branch, const QString& name);
    void saveBranchWeek(Id practice, Id branch, const std::vector<BranchDayHours>& week);
    // Adds a practitioner when no id is given.
    Id savePractitioner(Id practice, const PractitionerDetails& details,
                        std::optional<Id> practitionerId = std::nullopt);
    Rows branches(Id practice);
    Rows rooms(Id practice, std::optional<Id> branch = std::nullopt);
    Rows practitioners(Id practice, std::optional<Id> branch = std::nullopt);
    Rows branchHours(Id branch);
    Rows branchesForSetup(Id practice);
    Rows roomsForSetup(Id practice);
    Rows practitionersForSetup(Id practice);

    // --- patients ---
    // Returns the new file number; raises Duplicate (store/duplicate.h) unless separateFile is set.
    Id registerPatient(Id practice, const PatientDetails& details, bool separateFile);
    // At most 200 files, highest file number first.
    Rows patients(Id practice, const QString& query);
    Row patient(Id practice, Id file);
    void updatePatient(Id practice, Id file, const PatientDetails& details);
    Rows patientRevisions(Id practice, Id file);

    // --- backups ---
    // Asynchronous: each returns at once, copies in steps on the event loop and then calls done on this thread.
    // A verified backup at a path where no file exists yet; needs practice.manage.
    void createBackup(const QString& targetPath, Completion done, CopyProgress progress = {});
    // Needs only a signed-in user (when accounts exist).
    void backupBeforeUpdate(const QString& targetPath, Completion done, CopyProgress progress = {});
    // Replaces the live data with a backup; a plain backup needs no key, an encrypted one the source key or else the
    // live key. Signs the workstation out. Nothing may use the Store until done runs.
    void restoreBackup(const QString& backupPath, Completion done, std::optional<QString> sourceKey = std::nullopt,
                       CopyProgress progress = {});
    // Integrity check and the core tables; raises UserError.
    static void _verifyDatabase(Database& database);

    // --- catalogue ---
    // Checks the body against its digest and installs it as a new edition in one transaction. False when exactly
    // this release (same version and digest) is already installed.
    bool install(const QByteArray& body, const std::optional<QString>& digest);
    // At most 200 codes of the newest edition whose system, code or description holds the query, by system and code.
    Rows codes(const QString& query);
    // The newest installed edition, or none.
    std::optional<Row> edition();

    // ===== Machinery the operation classes of every area borrow =====

    Database database;
    const QString databaseKey;
    const StoreOptions options;

    // Runs the body inside BEGIN IMMEDIATE ... COMMIT; joins an open transaction instead of nesting.
    template <class Body>
    auto transaction(Body&& body) -> std::invoke_result_t<Body&>;

    bool can(const QString& permission) const;
    void requirePermission(const QString& permission, std::optional<Id> practice = std::nullopt);
    void _audit(std::optional<Id> practice, const QString& action, const QString& entity, const Value& entityId = {});
    void _requirePatient(Id practice, Id file);
    // Appends a "denied" event for an existing practice, as a refused permission check does.
    void _recordDeniedAccess(const QString& permission, std::optional<Id> practice);

    // The session: set together by sign-in, cleared together by sign-out.
    bool signedIn() const { return _session.has_value(); }
    std::optional<Id> userId() const;
    std::optional<QString> username() const;
    std::optional<QString> role() const;
    bool accountsExist() const { return _accountsExist; }
    // Who acted, for text columns such as actor and created_by.
    QString actor() const;

private:
    struct Session {
        Id userId;
        QString username;
        QString role;
    };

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

    // --- accounts ---
    // Always derives a key, with the decoy salt when there is no account, so every answer costs the same.
    bool _passwordMatches(const std::optional<Row>& account, const QString& passphrase);
    void _storePassword(Id account, const QString& passphrase, bool temporary = false);
    static const QByteArray& _decoySalt();
    // Records one passphrase try unless the name is locked out, then runs onSuccess for a match, all in one
    // transaction; false when the name was locked out and nothing was written.
    bool _recordPassphraseTry(const QString& name, bool matches, const std::function<void()>& onSuccess = {});
    // Raises the sentence for a wrong passphrase of the signed-in account, counted as a failed try of its name.
    void _requireSignedInPassphrase(const QString& passphrase, const QString& wrongSentence);
    // Appends an audit event under another actor's name without signing that actor in.
    void _auditAs(const QString& actorName, const QString& action, const QString& entity, const Value& entityId,
                  std::optional<Id> practice = std::nullopt);

    // --- devices ---
    std::optional<Row> _rememberedDevice(const QString& token);
    void _revokeRememberedDevices(Id account);

    static void _checkPassphrase(const QString& name, const QString& passphrase);
    static void _checkPin(const QString& pin);
    // Administrator or one of the roles of the permission map.
    static bool _isRole(const QString& name);
    static QString _tokenHash(const QString& token);
    std::int64_t _recentSignInFailures(const QString& name);

    // --- backups ---
    void _createBackup(const QString& targetPath, Completion done, CopyProgress progress = {});
    std::vector<SteppedWork::Step> _backupSteps(const QString& targetPath, const CopyProgress& progress);

    std::optional<Session> _session;
    bool _accountsExist = false;
    // Parent of the asynchronous work under way; declared last so that work ends before the connection closes.
    std::unique_ptr<QObject> _work = std::make_unique<QObject>();

    // Tests reach the private rules through this one door (tests/support/store_probe.h).
    friend struct StoreProbe;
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
