#pragma once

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
