/*
 * Manages local accounts: creating, enabling and disabling them, signing in and out, and replacing
 * passphrases. A typed passphrase passes three steps in order: the count of recent failures, the
 * hash comparison, and a recorded try that checks the count again. A new passphrase passes
 * _checkPassphrase before it is hashed. Account changes and their audit entries share one
 * transaction, while the signed-in session is set only after that transaction has finished. The
 * auth_attempts rows and password_changed_at together decide when an account is locked out.
 */
#include "store/kdf.h"
#include "store/key_vault.h"
#include "store/permissions.h"
#include "store/platform_services.h"
#include "store/secrets.h"
#include "store/store.h"

#include <QSet>

namespace qb {

namespace {

const QString kUserAccount = QStringLiteral("user-account");
constexpr int kFailureLimit = 5;
// 900 s in microseconds, the same 15 minutes that kTooManyWrongPassphrases tells the user to wait;
// change the two together.
constexpr std::int64_t kLockOutWindowMicros = 900LL * 1000 * 1000;

const QString kTooManyWrongPassphrases =
    QStringLiteral("Too many wrong passphrases for this account. Wait 15 minutes and try again.");
const QString kRepeatedPattern =
    QStringLiteral("Choose a passphrase that is not your username and is not a repeated pattern.");

// Both bounds are included, and the length is in UTF-16 units, so a character outside the basic
// plane counts as two.
bool fits(const QString& text, qsizetype least, qsizetype most) { return text.size() >= least && text.size() <= most; }

}  // namespace

std::int64_t Store::accountCount() {
    return database.scalar(QStringLiteral("SELECT COUNT(*) AS n FROM user_accounts")).integer();
}

const QByteArray& Store::_decoySalt() {
    // One salt for the whole run, used for hashing work whose result is thrown away.
    static const QByteArray salt = newSalt();
    return salt;
}

void Store::_checkPassphrase(const QString& name, const QString& passphrase) {
    if (!fits(passphrase, 12, 200)) throw UserError(QStringLiteral("Use a passphrase of 12 to 200 characters."));
    // Case and outer spaces are ignored, so the username in capitals is refused too.
    if (passphrase.trimmed().toLower() == name.trimmed().toLower()) throw UserError(kRepeatedPattern);
    // Counts different characters, with case kept: "abcabcabcabc" is long enough but has only
    // three, so it is refused.
    QSet<QChar> distinct(passphrase.begin(), passphrase.end());
    if (distinct.size() < 4) throw UserError(kRepeatedPattern);
}

bool Store::_passwordMatches(const std::optional<Row>& account, const QString& passphrase) {
    const auto current = static_cast<std::uint64_t>(options.passphraseIterations);
    if (!account) {
        // An unknown or disabled name costs the same hashing as a real one, so the response time
        // does not tell whether the account exists. The result is dropped on purpose; removing the
        // call would bring the difference back.
        pbkdf2Sha256(passphrase, _decoySalt(), current);
        return false;
    }
    const std::int64_t stored = account->integer(QStringLiteral("password_iterations"));
    const bool matches = secretMatches(passphrase, account->text(QStringLiteral("salt")), stored,
                                       account->text(QStringLiteral("password_hash")));
    // An account still at an older work factor must not answer sooner than any other.
    if (stored >= 0 && static_cast<std::uint64_t>(stored) < current)
        pbkdf2Sha256(passphrase, _decoySalt(), current - static_cast<std::uint64_t>(stored));
    // An empty passphrase never matches, whatever is stored. It is tested last so that it takes
    // the same time as any other wrong one.
    return matches && !passphrase.isEmpty();
}

// Call this inside a transaction, as the callers here do, so that the new hash, the revoked
// devices and the audit entry stand or fall together. The new password_changed_at also makes
// _recentSignInFailures ignore earlier failures, which ends a lock-out. The temporary flag is what
// mustChangePassword reads later.
void Store::_storePassword(Id account, const QString& passphrase, bool temporary) {
    const SecretHash secret = hashSecret(passphrase, options.passphraseIterations);
    database.run(QStringLiteral("UPDATE user_accounts SET salt=?,password_hash=?,password_iterations=?,"
                                "password_changed_at=?,must_change_password=? WHERE id=?"),
                 {secret.salt, secret.hash, options.passphraseIterations, utcNow(), temporary, account});
    _revokeRememberedDevices(account);
}

std::int64_t Store::_recentSignInFailures(const QString& name) {
    // A failure counts only if it is inside the window, later than the last success and later than
    // the last passphrase change. With failures at 10:00 and 10:05, a success at 10:06 and a
    // failure at 10:08, the count at 10:10 is 1. Times are compared as text, so utcInstant and
    // utcNow must keep a format that sorts by time. Without COALESCE, a name with no earlier
    // success would be compared with NULL and no failure would count.
    const QString windowStart = utcInstant(microsSinceEpoch() - kLockOutWindowMicros);
    return database
        .scalar(QStringLiteral("SELECT COUNT(*) FROM auth_attempts WHERE username=? COLLATE NOCASE AND succeeded=0 "
                               "AND attempted_at>=? "
                               "AND attempted_at>COALESCE((SELECT MAX(attempted_at) FROM auth_attempts "
                               "WHERE username=? COLLATE NOCASE AND succeeded=1),'') "
                               "AND attempted_at>COALESCE((SELECT password_changed_at FROM user_accounts "
                               "WHERE username=? COLLATE NOCASE),'')"),
                {name, windowStart, name, name})
        .integer();
}

bool Store::_recordPassphraseTry(const QString& name, bool matches, const std::function<void()>& onSuccess) {
    // The limit is checked again, and the try recorded, under the write lock: parallel tries cannot pass five.
    return transaction([&] {
        // With four failures the fifth try is still recorded; after a fifth failure the answer is
        // false and no row is written. Refused tries therefore do not prolong the wait. The return
        // value says whether the try was admitted, not whether the passphrase was right.
        if (_recentSignInFailures(name) >= kFailureLimit) return false;
        database.run(QStringLiteral("INSERT INTO auth_attempts(username,attempted_at,succeeded) VALUES(?,?,?)"),
                     {name, utcNow(), matches});
        // Runs in the same transaction as the recorded try, so the success row and the work that
        // depends on it belong together.
        if (matches && onSuccess) onSuccess();
        return true;
    });
}

void Store::_requireSignedInPassphrase(const QString& passphrase, const QString& wrongSentence) {
    const std::optional<Row> account =
        database.one(QStringLiteral("SELECT * FROM user_accounts WHERE id=?"), {userId()});
    const QString name = account ? account->text(QStringLiteral("username")) : QString();
    // Checked before the comparison, so a locked account is refused even with the right passphrase
    // and costs no hashing.
    if (_recentSignInFailures(name) >= kFailureLimit) throw UserError(kTooManyWrongPassphrases);
    // A correct passphrase returns without a row in auth_attempts, so it does not reset the count
    // of failures as a sign-in does.
    if (_passwordMatches(account, passphrase)) return;
    // The recovery code and a new passphrase guard as much as a sign-in does, so wrong tries count alike.
    if (!_recordPassphraseTry(name, false)) throw UserError(kTooManyWrongPassphrases);
    throw UserError(wrongSentence);
}

// Returns a plain false for every refusal, so the caller cannot tell an unknown name, a disabled
// account, a wrong passphrase and a lock-out apart.
bool Store::signIn(const QString& name, const QString& passphrase) {
    _accountsExist = accountCount() > 0;
    const QString typed = name.trimmed();
    // The lengths match the upper limits for new accounts, so longer input cannot belong to one.
    // It is turned away before any hashing and leaves no recorded try.
    if (typed.size() > 60 || passphrase.size() > 200 || _recentSignInFailures(typed) >= kFailureLimit) return false;
    // A disabled account is not found here and takes the same path as an unknown name.
    const std::optional<Row> account = database.one(
        QStringLiteral("SELECT * FROM user_accounts WHERE username=? COLLATE NOCASE AND active=1"), {typed});
    const bool matches = _passwordMatches(account, passphrase);
    // The callback may dereference account because it runs only on a match, and _passwordMatches
    // never reports one without an account.
    const bool recorded = _recordPassphraseTry(typed, matches, [&] {
        if (account->integer(QStringLiteral("password_iterations")) < options.passphraseIterations) {
            // Older hashes are strengthened in place; the passphrase and its change time stay as they are.
            const SecretHash secret = hashSecret(passphrase, options.passphraseIterations);
            database.run(
                QStringLiteral("UPDATE user_accounts SET salt=?,password_hash=?,password_iterations=? "
                               "WHERE id=?"),
                {secret.salt, secret.hash, options.passphraseIterations, account->value(QStringLiteral("id"))});
        }
        // Nobody is signed in yet, so the audit entry is given the name explicitly.
        _auditAs(account->text(QStringLiteral("username")), QStringLiteral("signed-in"), kUserAccount,
                 account->value(QStringLiteral("id")));
    });
    // Both results are needed: parallel failures can reach the limit while this passphrase is
    // being hashed, and then even a match is refused.
    if (!recorded || !matches) return false;
    _setSignedIn(account->integer(QStringLiteral("id")), account->text(QStringLiteral("username")),
                 account->text(QStringLiteral("role")));
    return true;
}

void Store::signOut() {
    try {
        // The entry must be written before the session is cleared, since the user's id is taken
        // from it.
        if (signedIn()) _audit(std::nullopt, QStringLiteral("signed-out"), kUserAccount, _session->userId);
    } catch (...) {
        // The idle lock and every screen rely on nobody being signed in afterwards, recorded or not.
        _clearSignedIn();
        throw;
    }
    _clearSignedIn();
    _accountsExist = accountCount() > 0;
}

bool Store::mustChangePassword() {
    if (!signedIn()) return false;
    // Read from the database at each call, not kept in the session, so a change of the flag shows
    // at once.
    return database.scalar(QStringLiteral("SELECT must_change_password FROM user_accounts WHERE id=?"), {userId()})
               .integer() == 1;
}

void Store::setupFirstAdministrator(const QString& name, const QString& passphrase) {
    const QString trimmed = name.trimmed();
    const Id id = transaction([&] {
        // Counted inside the transaction, so the check and the insert see the same state and a
        // second setup cannot slip in between.
        if (accountCount() > 0) throw UserError(QStringLiteral("An administrator account already exists."));
        if (!fits(trimmed, 3, 60) || !fits(passphrase, 12, 200))
            throw UserError(
                QStringLiteral("Use a 3–60 character username and a passphrase of at least 12 characters."));
        _checkPassphrase(trimmed, passphrase);
        const SecretHash secret = hashSecret(passphrase, options.passphraseIterations);
        database.run(
            QStringLiteral("INSERT INTO user_accounts(username,role,salt,password_hash,password_iterations,"
                           "created_at) VALUES(?,?,?,?,?,?)"),
            {trimmed, QString(role::administrator), secret.salt, secret.hash, options.passphraseIterations, utcNow()});
        const Id newId = database.lastInsertRowId();
        // The first administrator is linked to every practice that exists at this moment; an empty
        // practices table simply adds no links.
        database.run(QStringLiteral("INSERT OR IGNORE INTO user_practices(user_id,practice_id) "
                                    "SELECT ?,id FROM practices ORDER BY id"),
                     {newId});
        _auditAs(trimmed, QStringLiteral("created"), QStringLiteral("administrator-account"), newId);
        return newId;
    });
    // The session starts only once the account has been stored, so a failed setup leaves nobody
    // signed in.
    _setSignedIn(id, trimmed, role::administrator);
}

void Store::changeOwnPassword(const QString& current, const QString& replacement) {
    if (!signedIn()) throw UserError(QStringLiteral("Sign in before changing your passphrase."));
    const Id own = _session->userId;
    // The current passphrase is proved before the transaction below opens, so a wrong try keeps
    // its row in auth_attempts and counts towards the lock-out. Only then is the replacement
    // judged.
    _requireSignedInPassphrase(current, QStringLiteral("Your current passphrase is incorrect."));
    if (replacement == current) throw UserError(QStringLiteral("Choose a passphrase you have not just used."));
    _checkPassphrase(*username(), replacement);
    transaction([&] {
        _storePassword(own, replacement);
        _audit(std::nullopt, QStringLiteral("changed-passphrase"), kUserAccount, own);
    });
}

Rows Store::localUsers() {
    requirePermission(permission::usersManage);
    // The columns are named one by one so that salts and hashes stay out of the rows handed to the
    // screens.
    return database.rows(
        QStringLiteral("SELECT id,username,role,active,created_at FROM user_accounts "
                       "ORDER BY username COLLATE NOCASE"));
}

void Store::addLocalUser(const QString& name, const QString& passphrase, const QString& accountRole,
                         const std::vector<Id>& practiceIds) {
    transaction([&] {
        // The permission is checked inside the transaction, together with the writes it allows.
        requirePermission(permission::usersManage);
        const QString trimmed = name.trimmed();
        if (!fits(trimmed, 3, 60) || !fits(passphrase, 12, 200) || !_isRole(accountRole) || practiceIds.empty())
            throw UserError(
                QStringLiteral("Check the account name, 12-character passphrase, role and practice assignments."));
        _checkPassphrase(trimmed, passphrase);
        QSet<Id> allowed;
        for (const Row& practice : practices()) allowed.insert(practice.integer(QStringLiteral("id")));
        QSet<Id> chosen;
        for (Id practice : practiceIds) {
            // The assignments are checked in full before the account is inserted. With practices 1
            // and 2 existing, {1, 3} fails on the unknown 3 and {1, 1} on the repeat.
            if (!allowed.contains(practice) || chosen.contains(practice))
                throw UserError(QStringLiteral("Choose existing practices without duplicates."));
            chosen.insert(practice);
        }
        const SecretHash secret = hashSecret(passphrase, options.passphraseIterations);
        database.run(QStringLiteral("INSERT INTO user_accounts(username,role,salt,password_hash,password_iterations,"
                                    "created_at) VALUES(?,?,?,?,?,?)"),
                     {trimmed, accountRole, secret.salt, secret.hash, options.passphraseIterations, utcNow()});
        const Id newId = database.lastInsertRowId();
        // Prepared once and run for each practice, with the id of the account just inserted.
        Statement link =
            database.prepare(QStringLiteral("INSERT INTO user_practices(user_id,practice_id) VALUES(?,?)"));
        for (Id practice : practiceIds) link.run({newId, practice});
        _audit(std::nullopt, QStringLiteral("created"), kUserAccount, newId);
    });
}

void Store::setLocalUserActive(Id account, bool active) {
    transaction([&] {
        requirePermission(permission::usersManage);
        const std::optional<Row> target =
            database.one(QStringLiteral("SELECT id,role FROM user_accounts WHERE id=?"), {account});
        if (!target) throw UserError(QStringLiteral("Choose a local account."));
        // These guards concern disabling only; enabling needs no more than an existing account.
        if (!active) {
            if (userId() == account) throw UserError(QStringLiteral("You cannot disable your own account."));
            // Looks for another active administrator, leaving the target out. If accounts 1 and 2
            // are administrators and 1 is already disabled, disabling 2 finds nobody and is
            // refused.
            if (target->text(QStringLiteral("role")) == QString(role::administrator) &&
                !database.one(QStringLiteral("SELECT 1 FROM user_accounts WHERE role=? AND active=1 AND id<>?"),
                              {QString(role::administrator), account}))
                throw UserError(QStringLiteral("Keep at least one active administrator account."));
        }
        database.run(QStringLiteral("UPDATE user_accounts SET active=? WHERE id=?"), {active, account});
        // Remembered devices are revoked along with the account; enabling it later does not bring
        // them back.
        if (!active) _revokeRememberedDevices(account);
        _audit(std::nullopt, active ? QStringLiteral("enabled") : QStringLiteral("disabled"), kUserAccount, account);
    });
}

void Store::resetLocalUserPassword(Id account, const QString& passphrase) {
    transaction([&] {
        requirePermission(permission::usersManage);
        const std::optional<Row> target =
            database.one(QStringLiteral("SELECT username FROM user_accounts WHERE id=?"), {account});
        if (!target) throw UserError(QStringLiteral("Choose a local account."));
        // Uses the stored username, because the new passphrase must not equal the name of the
        // account being reset, whoever is signed in.
        _checkPassphrase(target->text(QStringLiteral("username")), passphrase);
        // Another user's new passphrase is temporary: they choose their own at the next sign-in.
        _storePassword(account, passphrase, _session->userId != account);
        _audit(std::nullopt, QStringLiteral("reset-passphrase"), kUserAccount, account);
    });
}

QString Store::revealRecoveryKey(const QString& passphrase) {
    requirePermission(QStringLiteral("practice.manage"));
    if (_accountsExist) _requireSignedInPassphrase(passphrase, QStringLiteral("Your passphrase is incorrect."));
    // The audit entry comes before the code is returned, so if it cannot be written the exception
    // leaves the caller without the code.
    transaction([&] { _audit(std::nullopt, QStringLiteral("revealed"), QStringLiteral("recovery-key"), userId()); });
    return KeyVault::recoveryCode(databaseKey);
}

// Works without a session: the recovery key takes the place of the old passphrase. It is compared
// before the account is looked up, so without the key the answer says nothing about which
// usernames exist. Nobody is signed in at the end; the administrator signs in afterwards with the
// replacement.
void Store::resetPasswordWithRecoveryKey(const QString& name, const QString& code, const QString& replacement) {
    const QString typedKey = KeyVault::parseRecoveryCode(code).value_or(QString());
    if (!sameSecret(typedKey.toUtf8(), databaseKey.toUtf8()))
        throw UserError(QStringLiteral("That recovery key does not match this practice database."));
    const std::optional<Row> account =
        database.one(QStringLiteral("SELECT id,username FROM user_accounts "
                                    "WHERE username=? COLLATE NOCASE AND role=? AND active=1"),
                     {name.trimmed(), QString(role::administrator)});
    if (!account) throw UserError(QStringLiteral("Enter the username of an active administrator account."));
    const Id id = account->integer(QStringLiteral("id"));
    // The typed name may differ in case, as "ADMIN" for "Admin", so the passphrase check and the
    // audit entry use the stored spelling.
    const QString storedName = account->text(QStringLiteral("username"));
    _checkPassphrase(storedName, replacement);
    transaction([&] {
        _storePassword(id, replacement);
        _auditAs(storedName, QStringLiteral("reset-passphrase-recovery-key"), kUserAccount, id);
    });
}

}  // namespace qb
