// The legacy preview over a generated TRANSAC table, beside a bare sequential read of the same file; the peak
// resident memory is reported so that it can be seen to stay flat as the table grows.
#include "shell/legacy/legacy_inventory.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>

namespace {

// Streams a table to the file, so that making a large one does not itself raise the peak memory.
void writeTable(const QString& path, const QList<QPair<QByteArray, int>>& fields, std::int64_t records,
                const std::function<QByteArray(std::int64_t)>& row) {
    int recordLength = 1;
    for (const auto& field : fields) recordLength += field.second;
    const int headerLength = 32 + 32 * static_cast<int>(fields.size()) + 1;
    QByteArray header(32, '\0');
    header[0] = 3;
    for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<char>((records >> (8 * i)) & 0xFF);
    header[8] = static_cast<char>(headerLength & 0xFF);
    header[9] = static_cast<char>(headerLength >> 8);
    header[10] = static_cast<char>(recordLength & 0xFF);
    header[11] = static_cast<char>(recordLength >> 8);
    for (const auto& [name, length] : fields) {
        QByteArray descriptor(32, '\0');
        descriptor.replace(0, name.size(), name);
        descriptor[11] = 'C';
        descriptor[16] = static_cast<char>(length);
        header += descriptor;
    }
    header += '\x0D';
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(header);
    for (std::int64_t i = 0; i < records; ++i) file.write((" " + row(i)).leftJustified(recordLength, ' ', true));
}

// A practice folder with 20,000 accounts and patients and the given number of transactions.
struct Folder {
    QTemporaryDir dir;
    std::int64_t transactions = 0;
    explicit Folder(std::int64_t count) : transactions(count) {
        auto key = [](std::int64_t i) { return QByteArray::number(i % 20000).rightJustified(6, '0'); };
        writeTable(path("ACCOUNTS.DBF"), {{"ACC_CODE", 6}, {"NAME", 30}}, 20000, key);
        writeTable(path("PATIENTS.DBF"), {{"ACC_CODE", 6}, {"SURNAME", 30}}, 20000, key);
        writeTable(path("TRANSAC.DBF"), {{"ACC_CODE", 6}, {"DEL_FLAG", 1}, {"AMOUNT", 12}, {"NARRATIVE", 40}}, count,
                   [&](std::int64_t i) { return key(i) + "N" + QByteArray("450.00").rightJustified(12); });
        for (const char* name : {"EDIBATCH.DBF", "EDIBITEM.DBF", "EDIBWORK.DBF"})
            writeTable(path(name), {{"BATCH", 8}}, 100, [](std::int64_t i) { return QByteArray::number(i); });
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

Folder& folder(std::int64_t transactions) {
    static std::map<std::int64_t, std::unique_ptr<Folder>> made;
    auto& entry = made[transactions];
    if (!entry) entry = std::make_unique<Folder>(transactions);
    return *entry;
}

void reportPeakMemory(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mib"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_LegacyPreview(benchmark::State& state) {
    Folder& data = folder(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(qb::LegacyInventory::inspect(data.dir.path()));
    reportPeakMemory(state);
}

// The bare work it stands on: every table read once sequentially in 64 KiB blocks, TRANSAC twice.
void BM_BareSequentialRead(benchmark::State& state) {
    Folder& data = folder(state.range(0));
    QByteArray block(65536, '\0');
    for (auto _ : state) {
        for (const char* name : {"ACCOUNTS.DBF", "PATIENTS.DBF", "TRANSAC.DBF", "TRANSAC.DBF"}) {
            QFile file(data.dir.filePath(QString::fromLatin1(name)));
            file.open(QIODevice::ReadOnly);
            while (file.read(block.data(), block.size()) > 0) benchmark::ClobberMemory();
        }
    }
    reportPeakMemory(state);
}

}  // namespace

BENCHMARK(BM_BareSequentialRead)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegacyPreview)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
