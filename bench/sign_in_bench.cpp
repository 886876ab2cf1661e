// A passphrase sign-in at the real work factor beside one bare PBKDF2 derivation of 600,000 iterations.
// The ratio should stay near 1: a successful sign-in costs one derivation, not two.
#include "store/kdf.h"
#include "store/secrets.h"
#include "support/accounts_fixture.h"

#include <benchmark/benchmark.h>
#include <QTemporaryDir>
#include <chrono>

using namespace qb;

namespace {

using Clock = std::chrono::steady_clock;

// Measured on the steady clock, so a change of the system time during a run cannot bend the
// result.
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void PassphraseSignInBesidePbkdf2(benchmark::State& state) {
    QTemporaryDir folder;
    auto store =
        test::openTestStore(folder.filePath(QStringLiteral("practice.sqlite3")), test::testKey(), StoreOptions{});
    store->setupFirstAdministrator(QStringLiteral("admin"), test::adminPassphrase());
    // Each timed sign-in starts from a signed-out store, the first one included.
    store->signOut();
    const QByteArray salt = newSalt();
    double signInSeconds = 0;
    double derivationSeconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        // A refusal marks the run as failed, but the rest of this pass still runs before the loop
        // ends.
        if (!store->signIn(QStringLiteral("admin"), test::adminPassphrase())) state.SkipWithError("sign-in refused");
        const double signIn = secondsSince(start);
        // The sign-out falls between the two timed spans and counts in neither.
        store->signOut();
        start = Clock::now();
        benchmark::DoNotOptimize(pbkdf2Sha256(test::adminPassphrase(), salt, kPassphraseIterations));
        const double derivation = secondsSince(start);
        // Only the sign-in is reported as the benchmark's time; the derivation appears in the
        // counters alone.
        state.SetIterationTime(signIn);
        signInSeconds += signIn;
        derivationSeconds += derivation;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["sign_in_ms"] = 1000 * signInSeconds / n;
    state.counters["pbkdf2_ms"] = 1000 * derivationSeconds / n;
    // The iteration count cancels out, so the totals give the ratio of the means directly.
    state.counters["ratio"] = signInSeconds / derivationSeconds;
}
BENCHMARK(PassphraseSignInBesidePbkdf2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
