/*
 * Builds the records the claim tests start from. Most are written straight into the database, so a
 * test can set up states without passing the checks of the claims store; payer rules go through
 * the store. Invoices come first, since a claim row copies its patient, encounter and lines from
 * one.
 */
#include "claims/claims_fixture.h"

namespace qb::test {

void ClaimsTest::SetUp() {
    // The statements below use the store, so the base has to set it up first.
    CoverageTest::SetUp();
    // The catalogue code added next belongs to version 1, the edition inserted here.
    store->database.run(QStringLiteral("INSERT INTO editions(version,digest,installed) VALUES(1,'d','2024-01-01')"));
    addCatalogueCode(QStringLiteral("TARIFF"), QStringLiteral("0190"));
}

void ClaimsTest::addCatalogueCode(const QString& system, const QString& code) {
    // System and code are stored as given, valid from 2024-01-01 and with no end, which includes
    // the default service day.
    store->database.run(QStringLiteral("INSERT INTO codes(version,system,code,description,valid_from) "
                                       "VALUES(1,?,?,'Consultation','2024-01-01')"),
                        {system, code});
}

// Writes the visit, the invoice that points to it, then the lines, and issues the invoice last. An
// empty list gives an invoice without lines.
Id ClaimsTest::addInvoice(const std::vector<std::pair<int, int>>& lines, bool issued, const QString& registration,
                          const QString& day) {
    Database& db = store->database;
    db.run(QStringLiteral("INSERT INTO encounters(practice,file,service_day,practitioner,created_at) "
                          "VALUES(?,?,?,'Dr Naidoo',?)"),
           {practice, file, day, utcNow()});
    // The id must be read before the next insert replaces it.
    const Id encounter = db.lastInsertRowId();
    // The encounter's id also serves as invoice number, so each invoice gets a different one
    // without a counter.
    db.run(QStringLiteral("INSERT INTO invoices(practice,file,encounter_id,number,issued_at,practitioner,"
                          "practitioner_registration) VALUES(?,?,?,?,'','Dr Naidoo',?)"),
           {practice, file, encounter, encounter, registration});
    const Id invoice = db.lastInsertRowId();
    for (const auto& [units, unitCents] : lines)
        db.run(QStringLiteral("INSERT INTO invoice_lines(invoice_id,description,units,unit_cents) "
                              "VALUES(?,'Consultation',?,?)"),
               {invoice, units, unitCents});
    // A draft keeps the empty issue time and the default state from its insert.
    if (issued)
        db.run(QStringLiteral("UPDATE invoices SET state='Issued', issued_at=? WHERE id=?"), {utcNow(), invoice});
    return invoice;
}

// Name and registration agree with the invoices' defaults, Dr Naidoo and MP0123.
void ClaimsTest::addActivePractitioner() {
    Database& db = store->database;
    db.run(QStringLiteral("INSERT INTO branches(practice,name) VALUES(?,'Main')"), {practice});
    // The branch id is read while the arguments are built, before this insert runs, so it is still
    // that of the branch.
    db.run(QStringLiteral("INSERT INTO practitioners(practice,branch_id,display_name,discipline,registration_number) "
                          "VALUES(?,?,'Dr Naidoo','GP','MP0123')"),
           {practice, db.lastInsertRowId()});
}

// No authorisation and no end date are set: the tests rely on the referral being the one
// requirement and on the period being open.
ClaimPayerRuleDetails ClaimsTest::rule(Id practice) {
    return {.practice = practice,
            .scheme = QStringLiteral("Acme Health"),
            .plan = QStringLiteral("Gold"),
            .system = QStringLiteral("TARIFF"),
            .code = QStringLiteral("0190"),
            .validFrom = QStringLiteral("2024-01-01"),
            .referral = true,
            .source = QStringLiteral("Scheme rules 2024"),
            .reference = QStringLiteral("R-7"),
            .evidence = QStringLiteral("Published rule book, page 12")};
}

Id ClaimsTest::addRule(bool referral, bool authorisation, const QString& validFrom,
                       const std::optional<QString>& validTo) {
    // Everything but the requirements and the period stays standard, so two rules added this way
    // must not share a day.
    auto details = rule(practice);
    details.referral = referral;
    details.authorisation = authorisation;
    details.validFrom = validFrom;
    details.validTo = validTo;
    return claims().addClaimPayerRule(details);
}

Id ClaimsTest::claimRow(const QString& state, const QString& deadline) {
    // The claim's charge comes from this single line: 1 unit at 10000 cents.
    const Id invoice = addInvoice({{1, 10000}});
    Database& db = store->database;
    // Cover details are fixed texts and no validation runs, so the state need not be one the claim
    // could have reached.
    db.run(QStringLiteral("INSERT INTO claims(practice,file,invoice_id,encounter_id,scheme,plan,member_number,"
                          "dependant_code,service_day,deadline,state,created_at) SELECT practice,file,id,encounter_id,"
                          "'Acme Health','Gold','00123','01',?,?,?,? FROM invoices WHERE id=?"),
           {kDay, deadline, state, utcNow(), invoice});
    const Id claim = db.lastInsertRowId();
    // The charge is computed from the invoice line, 1 × 10000 = 10000 cents, and every line gets
    // the code TARIFF 0190.
    db.run(QStringLiteral("INSERT INTO claim_lines(claim_id,invoice_line_id,system,code,description,charged_cents) "
                          "SELECT ?,id,'TARIFF','0190',description,units*unit_cents FROM invoice_lines "
                          "WHERE invoice_id=?"),
           {claim, invoice});
    return claim;
}

// Day and kind are stored as passed, without the store's own checks.
void ClaimsTest::addEvent(Id claim, const QString& kind, const QString& day) {
    store->database.run(QStringLiteral("INSERT INTO claim_timeline_events(practice,claim_id,kind,event_day,evidence,"
                                       "recorded_by,recorded_at) VALUES(?,?,?,?,'Proof','admin',?)"),
                        {practice, claim, kind, day, utcNow()});
}

}  // namespace qb::test
