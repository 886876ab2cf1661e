#pragma once

#include "store/store.h"

namespace qb {

// The Store's private rules, for the tests that check them one by one.
struct StoreProbe {
    static void checkPassphrase(const QString& name, const QString& passphrase) {
        Store::_checkPassphrase(name, passphrase);
    }
    static void checkPin(const QString& pin) { Store::_checkPin(pin); }
    static QString tokenHash(const QString& token) { return Store::_tokenHash(token); }
    static std::int64_t recentSignInFailures(Store& store, const QString& name) {
        return store._recentSignInFailures(name);
    }
};

}  // namespace qb
