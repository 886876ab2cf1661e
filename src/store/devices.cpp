/*
 * Lets an account sign in on a remembered PC with a PIN. rememberDevice returns a random token,
 * while the remembered_devices row keeps only the token's hash and a salted hash of the PIN. Later
 * calls pass the token back, and _rememberedDevice turns it into a usable row or nothing, which
 * rememberedUsername and unlockWithPin both build on. Revoking sets revoked_at and deletes no row;
 * a revoked row no longer matches.
 */
#include "store/platform_services.h"
#include "store/secrets.h"
#include "store/store.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>

namespace qb {

namespace {

const QString kUserAccount = QStringLiteral("user-account");
constexpr int kTokenBytes = 32;
constexpr int kWrongPinLimit = 5;
// 30 days in microseconds: 2592000 seconds are 30 times 86400.
constexpr std::int64_t kDeviceLifetimeMicros = 2592000LL * 1000 * 1000;

// 32 random bytes give 44 characters, the last one padding. _tokenHash covers the exact text, so
// the padding must be kept.
QString newToken() { return QString::fromLatin1(secureRandom(kTokenBytes).toBase64(QByteArray::Base64UrlEncoding)); }

}  // namespace

QString Store::_tokenHash(const QString& token) {
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

void Store::_checkPin(const QString& pin) {
    static const QRegularExpression digits(QStringLiteral("\\A[0-9]{4,8}\\z"));
    if (!digits.match(pin).hasMatch()) throw UserError(QStringLiteral("Use a PIN of 4 to 8 digits."));
    // 1111 leaves a set of one. Both runs continue past the wrap, so 7890 and 2109 are refused as
    // well as 1234.
    const QSet<QChar> distinct(pin.begin(), pin.end());
    if (distinct.size() == 1 || QStringLiteral("01234567890").contains(pin) ||
        QStringLiteral("98765432109").contains(pin))
        throw UserError(QStringLiteral("Choose a PIN that is not one repeated digit or a simple sequence."));
}

QString Store::rememberDevice(const QString& pin) {
    if (!signedIn()) throw UserError(QStringLiteral("Sign in before remembering this PC."));
    _checkPin(pin);
    const QString token = newToken();
    const SecretHash secret = hashSecret(pin, options.passphraseIterations);
    // One clock reading serves both instants, so the row expires exactly 30 days after created_at.
    const std::int64_t now = microsSinceEpoch();
    transaction([&] {
        database.run(QStringLiteral("INSERT INTO remembered_devices(user_id,token_hash,pin_salt,pin_hash,"
                                    "pin_iterations,created_at,expires_at) VALUES(?,?,?,?,?,?,?)"),
                     {_session->userId, _tokenHash(token), secret.salt, secret.hash, options.passphraseIterations,
                      utcInstant(now), utcInstant(now + kDeviceLifetimeMicros)});
        _audit(std::nullopt, QStringLiteral("remembered-device"), kUserAccount, _session->userId);
    });
    return token;
}

// Expired and revoked rows and those of inactive accounts read as nothing, just like an unknown
// token. Username and role are joined in at each call, so a change to the account applies at the
// next unlock.
std::optional<Row> Store::_rememberedDevice(const QString& token) {
    return database.one(QStringLiteral("SELECT d.*,a.username,a.role FROM remembered_devices d "
                                       "JOIN user_accounts a ON a.id=d.user_id "
                                       "WHERE d.token_hash=? AND d.revoked_at IS NULL AND d.expires_at>? "
                                       "AND a.active=1 ORDER BY d.id LIMIT 1"),
                        {_tokenHash(token), utcNow()});
}

std::optional<QString> Store::rememberedUsername(const QString& token) {
    const std::optional<Row> device = _rememberedDevice(token);
    if (!device) return std::nullopt;
    return device->text(QStringLiteral("username"));
}

bool Store::unlockWithPin(const QString& token, const QString& pin) {
    const std::optional<Row> device = _rememberedDevice(token);
    // A PIN over 8 digits cannot have passed _checkPin, so it is refused before any hashing and is
    // not counted as a failure.
    if (!device || pin.size() > 8) return false;
    const Id deviceId = device->integer(QStringLiteral("id"));
    const Id account = device->integer(QStringLiteral("user_id"));
    const QString name = device->text(QStringLiteral("username"));
    const bool matches =
        secretMatches(pin, device->text(QStringLiteral("pin_salt")), device->integer(QStringLiteral("pin_iterations")),
                      device->text(QStringLiteral("pin_hash")));
    // With 4 stored, a wrong PIN gives 5, which reaches kWrongPinLimit and revokes the row below;
    // a right PIN resets the count to 0.
    const std::int64_t failures = matches ? 0 : device->integer(QStringLiteral("failed_pins")) + 1;
    const QString now = utcNow();
    transaction([&] {
        // The attempt row counts toward the passphrase lock-out of the same username.
        database.run(QStringLiteral("INSERT INTO auth_attempts(username,attempted_at,succeeded) VALUES(?,?,?)"),
                     {name, now, matches});
        if (matches) {
            database.run(QStringLiteral("UPDATE remembered_devices SET failed_pins=0,last_used_at=? WHERE id=?"),
                         {now, deviceId});
            _auditAs(name, QStringLiteral("signed-in-pin"), kUserAccount, account);
            return;
        }
        const bool lockedOut = failures >= kWrongPinLimit;
        database.run(QStringLiteral("UPDATE remembered_devices SET failed_pins=?,revoked_at=? WHERE id=?"),
                     {failures, lockedOut ? Value(now) : Value(), deviceId});
        if (lockedOut) _auditAs(name, QStringLiteral("pin-locked-out"), kUserAccount, account);
    });
    if (!matches) return false;
    // Reached only after the transaction call has returned, so an exception from it leaves the
    // session unchanged.
    _setSignedIn(account, name, device->text(QStringLiteral("role")));
    return true;
}

// An unknown or already revoked token matches no row and is no error; the first revocation time is
// kept.
void Store::forgetDevice(const QString& token) {
    transaction([&] {
        database.run(
            QStringLiteral("UPDATE remembered_devices SET revoked_at=? WHERE token_hash=? AND revoked_at IS NULL"),
            {utcNow(), _tokenHash(token)});
    });
}

// Opens no transaction of its own, unlike forgetDevice, so it takes part in whatever the caller
// has open.
void Store::_revokeRememberedDevices(Id account) {
    database.run(QStringLiteral("UPDATE remembered_devices SET revoked_at=? WHERE user_id=? AND revoked_at IS NULL"),
                 {utcNow(), account});
}

}  // namespace qb
