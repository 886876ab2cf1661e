// One patient's account ledger and statement PDF after ten years (1,500 invoices, 1,500 receipts, 100 credit notes,
// 200 claim adjustments, 50 refunds) among the invoices of a practice a tenth of, as large as and three times as
// large as a busy practice's ten years (50,000, 500,000 and 1,500,000 invoices), beside bare SELECTs of the six
// sources the ledger unites. The patient's own rows stay the same, so the cost should not grow with the practice.
#include "billing/statement_store.h"
#include "busy_practice.h"
#include "growth.h"

#include <benchmark/benchmark.h>

using namespace qb;

namespace {

constexpr int kPatients = 20000;
// The patient whose account is read: every file-th invoice of the practice is theirs.
constexpr Id kFile = 7;
constexpr int kOwnInvoices = 1500;

// Fills one practice with the given number of invoices, of which exactly 1,500 belong to kFile,
// then gives those 1,500 their receipts, credit notes, adjustments and refunds. Invoices of other
// files get only a line, so the practice grows while the patient's account does not.
struct StatementData : bench::BusyPractice {
    explicit StatementData(int invoices) {
        Database& db = store->database;
        store->transaction([&] {
            bench::Seeder seed(*this);
            seed.patients(kPatients);
            const QDate first(2016, 3, 2);
            std::vector<Id> own;
            // The step between the patient's invoices is a whole division: 50,000 / 1,500 gives
            // 33, 500,000 gives 333 and 1,500,000 gives 1,000. Steps of 33 would yield 1,516
            // invoices, so the count is capped at 1,500. A size below 1,500 would make the step
            // zero and the remainder undefined.
            for (int n = 0; n < invoices; ++n) {
                // The patient's 1,500 visits spread over the ten years; the rest go round the other files.
                const bool theirs = n % (invoices / kOwnInvoices) == 0 && static_cast<int>(own.size()) < kOwnInvoices;
                // The other invoices go round files 8 to 19,999 and so can never land on file 7.
                const Id file = theirs ? kFile : 8 + n % (kPatients - 8);
                // The long long factor keeps the product in range: 1,500,000 times 3,650 does not
                // fit in a 32-bit int.
                const QString at =
                    first.addDays(n * 3650LL / invoices).toString(Qt::ISODate) + QStringLiteral("T08:00:00.000Z");
                const Id id = seed.invoice(file, seed.encounter(file, QStringLiteral("2020-01-01")), n + 1, at);
                seed.consultationLine(id);
                if (theirs) own.push_back(id);
            }
            // All invoices are issued in one statement once their lines are written. The bare
            // invoice query below counts issued ones only.
            db.run(QStringLiteral("UPDATE invoices SET state='Issued'"));
            // The receipt takes its practice, file and time from the invoice it pays, and its day
            // is the first ten characters of that time.
            Statement receipt = db.prepare(
                QStringLiteral("INSERT INTO receipts(practice,file,amount_cents,method,reference,operation_key,"
                               "received_day,received_at) SELECT practice,file,65000,'Card','',?,"
                               "substr(issued_at,1,10),issued_at FROM invoices WHERE id=?"));
            Statement note = db.prepare(
                QStringLiteral("INSERT INTO credit_notes(practice,file,invoice_id,number,reason,issued_at) "
                               "SELECT practice,file,id,?,'Overcharged',issued_at FROM invoices WHERE id=?"));
            // Writes one credit line for each line of the invoice, tied to the line it credits.
            Statement noteLine = db.prepare(
                QStringLiteral("INSERT INTO credit_note_lines(credit_note_id,invoice_line_id,description,units,"
                               "unit_cents) SELECT ?,id,'Credit',1,5000 FROM invoice_lines WHERE invoice_id=?"));
            Statement claim = db.prepare(QStringLiteral(
                "INSERT INTO claims(practice,file,invoice_id,encounter_id,scheme,plan,member_number,dependant_code,"
                "service_day,deadline,state,created_at) SELECT practice,file,id,encounter_id,'Acme Health','Core',"
                "'12345','00','2020-01-01','2020-06-30','Submitted',issued_at FROM invoices WHERE id=?"));
            Statement adjustment = db.prepare(
                QStringLiteral("INSERT INTO claim_adjustments(claim_id,amount_cents,operation_key,scheme_reference,"
                               "evidence,recorded_by,recorded_at) VALUES(?,1000,?,'ERA-1','Remittance','admin',"
                               "'2020-01-02T08:00:00.000Z')"));
            Statement refund = db.prepare(
                QStringLiteral("INSERT INTO refunds(receipt_id,amount_cents,reason,operation_key,refunded_at) "
                               "VALUES(?,500,'Overpaid',?,'2020-01-03T08:00:00.000Z')"));
            // The remainders set the counts: 1,500 / 15 gives 100 credit notes and 1,500 / 30
            // gives 50 refunds. Adjustments fall on every seventh invoice and stop after n =
            // 1,393, which makes 200.
            for (int n = 0; n < kOwnInvoices; ++n) {
                const Id id = own[static_cast<std::size_t>(n)];
                receipt.run({QStringLiteral("receipt-%1").arg(n), id});
                // Read at once, before a later insert replaces it; the allocation and the refund
                // both need the receipt's id.
                const Id paid = db.lastInsertRowId();
                seed.allocate(paid, id);
                if (n % 15 == 0) {
                    note.run({n + 1, id});
                    // The id is read before this insert runs, so it is still that of the credit
                    // note just written.
                    noteLine.run({db.lastInsertRowId(), id});
                }
                if (n % 7 == 0 && n / 7 < 200) {
                    claim.run({id});
                    // An adjustment hangs on a claim, so the claim is made first and its new id
                    // passed on. The loop number keeps each operation key distinct.
                    adjustment.run({db.lastInsertRowId(), QStringLiteral("adjustment-%1").arg(n)});
                }
                if (n % 30 == 0) refund.run({paid, QStringLiteral("refund-%1").arg(n)});
            }
        });
        // Gathers the statistics SQLite plans its queries with, after the rows are in place, so
        // each size is planned for its real contents.
        db.exec(QStringLiteral("ANALYZE"));
    }
};

// The rows counter lets a reader check that the ledger's length is the same at each size; only
// then do the times compare. The patient's seeded entries come to 3,350 in each.
void BM_Statement(benchmark::State& state, int invoices) {
    auto& d = bench::ofSize<StatementData>(invoices);
    StatementStore statements(*d.store);
    std::size_t rows = 0;
    for (auto _ : state) rows = statements.statement(d.practice, kFile).size();
    state.counters["rows"] = static_cast<double>(rows);
}
void BM_StatementPdf(benchmark::State& state, int invoices) {
    auto& d = bench::ofSize<StatementData>(invoices);
    StatementStore statements(*d.store);
    for (auto _ : state) benchmark::DoNotOptimize(statements.exportStatementPdf(d.practice, kFile, kFile));
}

// The six sources read one by one, without the union, the totals or the order.
void BM_BareSources(benchmark::State& state, int invoices) {
    auto& d = bench::ofSize<StatementData>(invoices);
    Database& db = d.store->database;
    // One pair of values serves all six statements. Those with plain marks take them in order, and
    // the one with ?1 and ?2 uses the practice twice.
    const Params key{d.practice, kFile};
    for (auto _ : state) {
        benchmark::DoNotOptimize(db.rows(
            QStringLiteral("SELECT i.number, i.issued_at, (SELECT SUM(units*unit_cents) FROM invoice_lines WHERE "
                           "invoice_id=i.id) FROM invoices i WHERE i.practice=? AND i.file=? AND i.state='Issued'"),
            key));
        benchmark::DoNotOptimize(db.rows(
            QStringLiteral("SELECT c.number, c.issued_at, (SELECT SUM(units*unit_cents) FROM credit_note_lines WHERE "
                           "credit_note_id=c.id) FROM credit_notes c WHERE c.practice=? AND c.file=?"),
            key));
        benchmark::DoNotOptimize(
            db.rows(QStringLiteral(
                        "SELECT id, received_at, amount_cents, payer_name FROM receipts WHERE practice=? AND file=?"),
                    key));
        // Covers money from receipts that name no patient but are allocated to this patient's
        // invoices. The receipts seeded above all carry a file, so this read measures the search
        // and not the rows.
        benchmark::DoNotOptimize(
            db.rows(QStringLiteral("SELECT r.reference, r.received_at, a.amount_cents FROM receipt_allocations a JOIN "
                                   "receipts r ON r.id=a.receipt_id JOIN invoices i ON i.id=a.invoice_id WHERE "
                                   "r.practice=?1 AND r.file IS NULL AND i.practice=?1 AND i.file=?2"),
                    key));
        // Adjustments carry no practice or file of their own and are reached through their claim,
        // as refunds below are through their receipt.
        benchmark::DoNotOptimize(db.rows(
            QStringLiteral("SELECT j.scheme_reference, j.recorded_at, j.amount_cents FROM claim_adjustments j JOIN "
                           "claims c ON c.id=j.claim_id WHERE c.practice=? AND c.file=?"),
            key));
        benchmark::DoNotOptimize(
            db.rows(QStringLiteral("SELECT f.id, f.refunded_at, f.amount_cents FROM refunds f JOIN receipts r ON "
                                   "r.id=f.receipt_id WHERE r.practice=? AND r.file=?"),
                    key));
    }
}

// The comma expression exists to run the registration while the program's static objects are
// initialised; the value true is only there to initialise something.
const bool registered =
    (bench::registerBySize(
         {50000, 500000, 1500000},
         {{"BM_Statement", BM_Statement}, {"BM_BareSources", BM_BareSources}, {"BM_StatementPdf", BM_StatementPdf}},
         benchmark::kMillisecond),
     true);

}  // namespace
