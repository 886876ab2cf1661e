#pragma once

#include "store/permissions.h"
#include "store/store.h"
#include "store/text_length.h"

#include <QLatin1String>
#include <QString>
#include <cstdint>
#include <type_traits>

// Rules every operation and dialog of medical-scheme cover, claims and remittances shares.
namespace qb {

// Runs a write with its permission gate inside its own transaction, so a refusal's "denied" event rolls back with it.
template <class Body>
auto _gated(Store& store, QLatin1String permission, Id practice, Body&& body) -> std::invoke_result_t<Body&> {
    return store.transaction([&]() -> std::invoke_result_t<Body&> {
        store.requirePermission(permission, practice);
        return body();
    });
}

// Runs a write on one claim's records inside its own transaction: the look-up's row, whose `practice` is the claim's
// practice, or a refusal with the sentence when there is none; then the "claims" gate for that practice.
template <class Body>
auto _claimGated(Store& store, const QString& lookup, Id id, const QString& missing, Body&& body)
    -> std::invoke_result_t<Body&, const Row&> {
    return store.transaction([&]() -> std::invoke_result_t<Body&, const Row&> {
        const auto row = store.database.one(lookup, {id});
        if (!row) throw UserError(missing);
        return _gated(store, permission::claims, row->integer(QStringLiteral("practice")), [&] { return body(*row); });
    });
}

// A claim whose payer answer rejected lines, which may be corrected and resubmitted with a correction version.
bool correctableClaim(const QString& state);
// A claim the payer accepted in whole or in part, which may be asked to reverse.
bool reversibleClaim(const QString& state);

// An open period ends on the last day YYYY-MM-DD text can hold.
inline const QString kOpenEnd = QStringLiteral("9999-12-31");

// Letters A-Z folded to a-z and nothing else, the fold SQLite's lower() applies, so C++ and SQL compare alike.
QString foldedAZ(const QString& text);

// A whole number typed into a field, blanks around it allowed; anything else raises "Enter a whole number.".
std::int64_t wholeNumber(const QString& text);

// Whether some installed catalogue edition lists a code, compared exactly, in force on a day. Asked edition by
// edition so the catalogue's key serves each look-up; prepared once for many codes.
class CatalogueLookup {
public:
    explicit CatalogueLookup(Database& db);
    bool valid(const QString& system, const QString& code, const QString& day);

private:
    Statement _lookup;
};

}  // namespace qb
