// The updater's proof of a downloaded archive (length and streamed SHA-256, one piece per event-loop turn) on an
// archive of the largest size a release may have, beside a bare OpenSSL SHA-256 of the same file. The resident
// set's peak is reported after each, to show the archive is never held in memory.
#include "support/completion.h"
#include "update/app_updater.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sys/resource.h>
#include <QFile>
#include <QTemporaryDir>

using namespace qb;

namespace {

// Both archive loops move in steps of kPiece. 512 MiB is exactly 128 pieces of 4 MiB, so the last
// write ends on kArchiveBytes, and info.size is the file's true length.
constexpr qint64 kArchiveBytes = qint64{512} * 1024 * 1024;
constexpr qint64 kPiece = 4 * 1024 * 1024;

double peakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux counts ru_maxrss in KiB, hence the division. It is a high-water mark for the whole
    // process and never falls, so each figure also covers whatever ran before it.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

QString bareSha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
    while (!file.atEnd()) {
        const QByteArray piece = file.read(kPiece);
        EVP_DigestUpdate(context, piece.constData(), static_cast<std::size_t>(piece.size()));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(context, digest, &size);
    EVP_MD_CTX_free(context);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), size).toHex());
}

// The folder must stay declared before archive, whose initialiser uses it. It also goes last on
// destruction, after the updater that was given its path.
struct BenchData {
    QTemporaryDir folder;
    QString archive = folder.filePath(QStringLiteral("quillbrook-9.0.0.zip"));
    UpdateInfo info;
    std::unique_ptr<AppUpdater> updater;

    BenchData() {
        QFile file(archive);
        file.open(QIODevice::WriteOnly);
        QByteArray piece(kPiece, '\0');
        for (qint64 written = 0; written < kArchiveBytes; written += kPiece) {
            // One byte in every 4096 is stamped. The low byte of i is zero, so the value stored is
            // the piece's number, 0 to 127, and no two pieces are alike.
            for (qsizetype i = 0; i < piece.size(); i += 4096) piece[i] = static_cast<char>(written / kPiece + i);
            file.write(piece);
        }
        file.close();
        info.version = QStringLiteral("9.0.0");
        info.size = kArchiveBytes;
        info.sha256 = bareSha256(archive);
        updater = std::make_unique<AppUpdater>(QStringLiteral("https://updates.example.org/updates/"), folder.path(),
                                               folder.path());
    }
};

BenchData& data() {
    // Built on first use, before the caller's timed loop starts, so writing and hashing the new
    // archive is not measured.
    static BenchData bench;
    return bench;
}

void BM_ArchiveMatchesRelease(benchmark::State& state) {
    BenchData& bench = data();
    for (auto _ : state) {
        bool matches = false;
        const auto failure = test::awaitCompletion([&](const Completion& done) {
            // done is captured by copy because the answer can come in a later event-loop turn,
            // after the outer lambda has returned.
            bench.updater->_matches(bench.archive, bench.info, [&, done](const Outcome<bool>& outcome) {
                if (!outcome.failure()) matches = outcome.get();
                done(outcome.failure());
            });
        });
        if (failure || !matches) state.SkipWithError("the archive did not match");
    }
    state.SetBytesProcessed(state.iterations() * kArchiveBytes);
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}

void BM_BareOpenSslSha256(benchmark::State& state) {
    BenchData& bench = data();
    for (auto _ : state) benchmark::DoNotOptimize(bareSha256(bench.archive));
    state.SetBytesProcessed(state.iterations() * kArchiveBytes);
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}

}  // namespace

// Registered first so that its peak is taken before the updater's check runs; a higher second
// figure then comes from that check.
BENCHMARK(BM_BareOpenSslSha256)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ArchiveMatchesRelease)->Unit(benchmark::kMillisecond)->Iterations(3);
