/*
 * Splits one scheme receipt over two invoices and checks that the statement of their file shows it
 * once per invoice, each time with that invoice's share as a negative amount. The receipt row
 * itself has a NULL file, so its tie to the file runs through the allocations and their invoices.
 */
#include "billing/statement_store.h"
#include "claims/remittance_fixture.h"

namespace qb::test {
namespace {

using SchemeReceiptStatement = RemittanceTest;

TEST_F(SchemeReceiptStatement, ASchemeReceiptShowsOnceForEachInvoiceOfTheFileItPays) {
    workflow().ensureLocalRemittanceSchema();
    const Id first = twoLineInvoice();
    const Id second = twoLineInvoice();
    Database& db = store->database;
    db.run(QStringLiteral("INSERT INTO receipts(practice,file,amount_cents,method,reference,operation_key,"
                          "received_day,received_at,source,payer_name) VALUES(?,NULL,25000,'EFT','ERA-77','era:1',"
                          "'2024-03-20','2024-03-20T08:00:00.000Z','Scheme','Acme Health')"),
           {practice});
    const Id receipt = db.lastInsertRowId();
    // The shares of 15000 and 10000 cents use up the receipt's 25000, leaving no unallocated rest.
    for (const auto& [invoice, cents] : {std::pair{first, 15000}, std::pair{second, 10000}})
        db.run(QStringLiteral("INSERT INTO receipt_allocations(receipt_id,invoice_id,amount_cents) VALUES(?,?,?)"),
               {receipt, invoice, cents});
    QStringList shown;
    for (const Row& row : StatementStore(*store).statement(practice, file))
        if (row.text(QStringLiteral("kind")) == QLatin1String("Receipt"))
            shown << row.text(QStringLiteral("reference")) + ' ' + row.text(QStringLiteral("amount_cents")) + ' ' +
                         row.text(QStringLiteral("payer"));
    // The comparison covers order too: the first invoice's share must come first.
    EXPECT_EQ(shown, (QStringList{"ERA-77 -15000 Acme Health", "ERA-77 -10000 Acme Health"}));
}

}  // namespace
}  // namespace qb::test
