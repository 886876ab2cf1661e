/*
 * Writes texts of emoji through six billing and statement operations, once one character past a
 * limit and once exactly at it. Each table row holds a name and a closure taking the number of
 * extra characters, and one loop runs them in turn on the same database. The refused write must
 * leave the audit trail as it was, and the accepted one follows straight after, so a single row
 * pins a limit from both sides.
 */
#include "billing/billing_fixture.h"
#include "billing/statement_store.h"

#include <functional>

namespace qb::test {
namespace {

// A text of n characters from beyond the Basic Multilingual Plane, two UTF-16 units each.
QString emoji(int n) {
    // The code point needs a surrogate pair, so emoji(500) has a QString size of 1000. A limit of
    // 500 checked against size() would refuse it, while one that counts code points accepts it.
    const char32_t grin = U'\U0001F600';
    return QString::fromUcs4(std::u32string(static_cast<std::size_t>(n), grin).data(), n);
}

using TextLimits = BillingTest;

TEST_F(TextLimits, EachLimitCountsCharactersNotUtf16Units) {
    const Id invoice = addInvoice({{2, 10000}}, 0, 1);
    const Id line = store->database.scalar("SELECT id FROM invoice_lines WHERE invoice_id=?", {invoice}).integer();
    const Id recipient = store->registerPatient(practice, {.name = "Lerato Mokoena", .dob = "1975-02-01"}, true);
    StatementStore statements(*store);
    const struct {
        const char* what;
        std::function<void(int extra)> write;
    } limits[] = {
        {"credit note reason",
         [&](int extra) {
             billing().issueCreditNote(practice, file, invoice, emoji(500 + extra), {{line, 1}});
         }},
        {"receipt payer and reference",
         [&](int extra) {
             // The key differs between the two calls, key-1 and then key-0, so the accepted
             // payment does not reuse the key of the refused one. The reference stays at 120
             // characters in both, leaving the payer name as the only field over its limit.
             billing().recordPayment(practice, file,
                                     {.amountCents = 100,
                                      .method = "Cash",
                                      .reference = emoji(120),
                                      .invoice = invoice,
                                      .operationKey = QStringLiteral("key-%1").arg(extra),
                                      .payerName = emoji(120 + extra)});
         }},
        {"period lock evidence",
         [&](int extra) { billing().closeAccountingPeriod(practice, "2026-01", emoji(1000 + extra)); }},
        {"finance settings",
         [&](int extra) {
             billing().savePracticeFinanceSettings(practice, {.invoicePrefix = emoji(20 + extra),
                                                              .nextInvoiceNumber = 100,
                                                              .bankName = emoji(100),
                                                              .bankAccountName = emoji(100),
                                                              .bankAccountNumber = emoji(64),
                                                              .bankBranchCode = emoji(32)});
         }},
        {"tariff description",
         [&](int extra) {
             // The code follows the argument as well: 0191 for the refused tariff, 0190 for the
             // accepted one.
             billing().saveTariff(practice, {.system = "RPL",
                                             .code = QStringLiteral("019%1").arg(extra),
                                             .description = emoji(200 + extra),
                                             .amountCents = 100,
                                             .validFrom = "2026-01-01"});
         }},
        {"statement recipient",
         [&](int extra) {
             statements.grantStatementRecipient(practice, file,
                                                {.recipientFile = recipient,
                                                 .authorityReference = emoji(120 + extra),
                                                 .evidence = emoji(1000),
                                                 .validFrom = "2026-03-01"});
         }},
    };
    for (const auto& limit : limits) {
        SCOPED_TRACE(limit.what);
        const auto events = rowCount(QStringLiteral("audit_events"));
        // The refusal comes first so that it meets a state the accepted write has not yet changed,
        // such as a period that is still open.
        EXPECT_NE(refusal([&] { limit.write(1); }), "(accepted)");
        EXPECT_EQ(rowCount(QStringLiteral("audit_events")), events);
        EXPECT_EQ(refusal([&] { limit.write(0); }), "(accepted)");
    }
}

}  // namespace
}  // namespace qb::test
