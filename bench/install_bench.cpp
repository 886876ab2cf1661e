// Replacing the program files of a release (a 24 MB program file and twelve 3 MB libraries: copies beside the
// targets, renames, the install record and the disk flushes that make each rename last) beside a bare copy of the
// same files over the same folder.
#include "update/program_replacement.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace qb;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// The root folder is declared first because the three paths are built from it, and its destructor
// removes the whole tree. The names in files are relative, so one list serves both the staging and
// the program folder.
struct BenchData {
    QTemporaryDir root;
    QString staging = root.filePath(QStringLiteral("staging"));
    QString program = root.filePath(QStringLiteral("program"));
    QString record = root.filePath(QStringLiteral("install-under-way.json"));
    QStringList files;

    BenchData() {
        files.append(QStringLiteral("quillbrook"));
        for (int i = 1; i <= 12; ++i) files.append(QStringLiteral("data/lib%1.so").arg(i));
        for (const QString& name : files) {
            const qint64 size = name == QLatin1String("quillbrook") ? 24 * kMiB : 3 * kMiB;
            for (const QString& folder : {staging, program})
                write(QDir(folder).filePath(name), size, folder == staging);
        }
    }
    // Writes whole 1 MiB pieces until size is reached, so a size between two multiples would round
    // up. The parent folder is made first because opening a file does not create directories, and
    // the libraries sit under data/. Staged files hold 'n' and targets 'o', equal in length but
    // different in content.
    static void write(const QString& path, qint64 size, bool fresh) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QByteArray piece(kMiB, fresh ? 'n' : 'o');
        for (qint64 written = 0; written < size; written += kMiB) file.write(piece);
    }
};

BenchData& data() {
    static BenchData bench;
    return bench;
}

void BM_ReplaceProgramFiles(benchmark::State& state) {
    BenchData& bench = data();
    for (auto _ : state) {
        // Each pass needs its own replacement object, driven by calling next() until it returns
        // true.
        ProgramReplacement replacement(bench.staging, bench.program, bench.record);
        try {
            while (!replacement.next()) {
            }
        } catch (...) {
            state.SkipWithError("the replacement failed");
        }
    }
    // One pass covers 24 + 12 × 3 = 60 MiB; this factor must follow any change to the sizes or the
    // number of files.
    state.SetBytesProcessed(state.iterations() * 60 * kMiB);
}

void BM_BareCopyOfTheSameFiles(benchmark::State& state) {
    BenchData& bench = data();
    for (auto _ : state) {
        for (const QString& name : bench.files) {
            QFile from(QDir(bench.staging).filePath(name));
            QFile to(QDir(bench.program).filePath(name));
            if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly | QIODevice::Truncate))
                state.SkipWithError("the copy failed");
            while (!from.atEnd()) to.write(from.read(kMiB));
        }
    }
    state.SetBytesProcessed(state.iterations() * 60 * kMiB);
}

}  // namespace

// The count is fixed at ten passes, 600 MiB of file content for each benchmark.
BENCHMARK(BM_BareCopyOfTheSameFiles)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ReplaceProgramFiles)->Unit(benchmark::kMillisecond)->Iterations(10);
