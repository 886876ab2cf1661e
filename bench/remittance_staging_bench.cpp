// Staging an ERA file of 10,000, 100,000 and 300,000 lines (payments of five lines) against 20,000 accepted claims,
// beside the bare work it stands on: splitting the same text into rows, reading in one statement each what the rules
// read (transactions already staged under the file's references; the named claims with their lines and what is paid
// or staged on each) and inserting the same rows, each with the claim and claim line it names, with prepared
// statements in one transaction. Reports rows per second, which should not fall as the file grows.
#include "busy_practice.h"
#include "claims/local_remittance_workflow.h"
#include "growth.h"

#include <benchmark/benchmark.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

using namespace qb;

namespace {

constexpr int kClaims = 20000;
constexpr int kLinesPerPayment = 5;

struct StagingData : bench::BusyPractice {
    int files = 0;
    int rows = 0;

    explicit StagingData(int lines) : rows(lines) {
        Database& db = store->database;
        store->transaction([&] {
            db.run(QStringLiteral("INSERT INTO patients(practice,file,name,dob,phone) VALUES(?,1,'P','1980-01-01','')"),
                   {practice});
            Statement encounter =
                db.prepare(QStringLiteral("INSERT INTO encounters(practice,file,service_day,practitioner,created_at) "
                                          "VALUES(?,1,'2025-01-01','Dr','')"));
            Statement invoice = db.prepare(
                QStringLiteral("INSERT INTO invoices(practice,file,encounter_id,number,issued_at) VALUES(?,1,?,?,'')"));
            Statement issue = db.prepare(QStringLiteral("UPDATE invoices SET state='Issued' WHERE id=?"));
            Statement invoiceLine = db.prepare(QStringLiteral(
                "INSERT INTO invoice_lines(invoice_id,description,units,unit_cents) VALUES(?,'Service',1,100000)"));
            Statement claim = db.prepare(QStringLiteral(
                "INSERT INTO claims(practice,file,invoice_id,encounter_id,scheme,plan,member_number,dependant_code,"
                "service_day,deadline,state,external_reference,created_at) VALUES(?,1,?,?,'Acme Health','Core','M1',"
                "'00','2025-01-01','2025-05-01','Accepted',?,'')"));
            Statement claimLine = db.prepare(QStringLiteral(
                "INSERT INTO claim_lines(claim_id,invoice_line_id,system,code,description,charged_cents,decision,"
                "approved_cents) VALUES(?,?,'TARIFF',?,'Service',100000,'Approved',100000000)"));
            for (int n = 0; n < kClaims; ++n) {
                encounter.run({practice});
                const Id visit = db.lastInsertRowId();
                invoice.run({practice, visit, visit});
                const Id invoiceId = db.lastInsertRowId();
                claim.run({practice, invoiceId, visit, QStringLiteral("C%1").arg(n)});
                const Id claimId = db.lastInsertRowId();
                for (const char* code : {"0190", "0191"}) {
                    invoiceLine.run({invoiceId});
                    claimLine.run({claimId, db.lastInsertRowId(), QString::fromLatin1(code)});
                }
                issue.run({invoiceId});
            }
        });
        LocalRemittanceWorkflow(*store).ensureLocalRemittanceSchema();
        db.exec(QStringLiteral("ANALYZE"));
    }

    // A file no earlier run staged: its own references.
    QString nextEraFile() {
        const int file = ++files;
        QString text = QStringLiteral(
            "transaction_ref,payer,payee,claim_reference,line_reference,paid_cents,offset_cents,received_day,"
            "payment_to_member\n");
        for (int row = 0; row < rows; ++row) {
            const int claim = (row * 7) % kClaims;
            text += QStringLiteral("F%1-P%2,Acme Health,Dr Naidoo,C%3,%4,100,0,2026-03-01,no\n")
                        .arg(file)
                        .arg(row / kLinesPerPayment)
                        .arg(claim)
                        .arg(row % 2 ? QStringLiteral("0190") : QStringLiteral("0191"));
        }
        return text;
    }
};

// The bare work on data of its own, so that it reads and writes beside as many earlier files as the staging did.
struct BareData : StagingData {
    using StagingData::StagingData;
};

void BM_StageEraFile(benchmark::State& state, int lines) {
    auto& d = bench::ofSize<StagingData>(lines);
    LocalRemittanceWorkflow workflow(*d.store);
    for (auto _ : state) {
        state.PauseTiming();
        const QString text = d.nextEraFile();
        state.ResumeTiming();
        benchmark::DoNotOptimize(workflow.stageRemittanceCsv(d.practice, QStringLiteral("ERA"), "era.csv", text));
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(lines) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_BareParseAndInsert(benchmark::State& state, int lines) {
    auto& d = bench::ofSize<BareData>(lines);
    Database& db = d.store->database;
    for (auto _ : state) {
        state.PauseTiming();
        const QString text = d.nextEraFile();
        state.ResumeTiming();
        d.store->transaction([&] {
            const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            db.run(QStringLiteral("INSERT INTO remittance_files(practice,kind,source_name,sha256,imported_at) "
                                  "VALUES(?,'ERA','bare.csv',?,'')"),
                   {d.practice, QString::number(d.files)});
            const Id file = db.lastInsertRowId();
            // The rows the staging rules read before they write: any transaction already staged under the file's
            // references, and the claims the file names with their lines and what is paid or staged on each.
            QSet<QString> references;
            QSet<QString> claims;
            for (qsizetype n = 1; n < lines.size(); ++n) {
                const QList<QStringView> f = QStringView(lines[n]).split(QLatin1Char(','));
                references.insert(f[0].toString());
                claims.insert(f[3].toString());
            }
            const auto json = [](const QSet<QString>& texts) {
                return QString::fromUtf8(
                    QJsonDocument(QJsonArray::fromStringList(QStringList(texts.begin(), texts.end())))
                        .toJson(QJsonDocument::Compact));
            };
            std::int64_t read = 0;
            // Each statement stepped through, no row held.
            const auto readAll = [&](const QString& sql, const QSet<QString>& names) {
                Statement rows = db.prepare(sql);
                rows.bind({d.practice, json(names)});
                while (rows.step()) read += rows.row().values()[0].integer();
            };
            readAll(QStringLiteral("SELECT id,state,row_digest FROM remittance_transactions WHERE practice=?1 AND "
                                   "kind='ERA' AND reference IN (SELECT value FROM json_each(?2))"),
                    references);
            readAll(
                QStringLiteral("SELECT l.id,c.state,l.code,l.decision,l.approved_cents,"
                               "(SELECT coalesce(sum(paid_cents),0) FROM remittance_lines WHERE claim_line_id=l.id),"
                               "(SELECT coalesce(sum(paid_cents),0) FROM remittance_advice_lines "
                               "WHERE claim_line_id=l.id AND state='Unmatched') "
                               "FROM claims c JOIN claim_lines l ON l.claim_id=c.id WHERE c.practice=?1 AND "
                               "c.external_reference IN (SELECT value FROM json_each(?2))"),
                claims);
            benchmark::DoNotOptimize(read);
            Statement transaction = db.prepare(QStringLiteral(
                "INSERT INTO remittance_transactions(practice,file_id,kind,reference,payer,payee,amount_cents,"
                "transaction_day,row_digest) VALUES(?,?,'ERA',?,?,?,500,?,'')"));
            Statement line = db.prepare(QStringLiteral(
                "INSERT INTO remittance_advice_lines(transaction_id,row_number,claim_reference,line_reference,"
                "paid_cents,offset_cents,claim_id,claim_line_id,state) VALUES(?,?,?,?,?,0,?,?,'Unmatched')"));
            Id current = 0;
            for (qsizetype n = 1; n < lines.size(); ++n) {
                const QStringList f = lines[n].split(QLatin1Char(','));
                if ((n - 1) % kLinesPerPayment == 0) {
                    transaction.run({d.practice, file, f[0], f[1], f[2], f[7]});
                    current = db.lastInsertRowId();
                }
                // Claim n is row n+1 and its lines 2n+1 ("0190") and 2n+2 ("0191"), as seeded.
                const Id claim = f[3].mid(1).toLongLong() + 1;
                line.run({current, n + 1, f[3], f[4], f[5].toLongLong(), claim,
                          2 * claim - (f[4] == QLatin1String("0190") ? 1 : 0)});
            }
        });
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(lines) * state.iterations(), benchmark::Counter::kIsRate);
}

const bool registered =
    (bench::registerBySize({10000, 100000, 300000},
                           {{"BM_StageEraFile", BM_StageEraFile}, {"BM_BareParseAndInsert", BM_BareParseAndInsert}},
                           benchmark::kMillisecond, 3),
     true);

}  // namespace
