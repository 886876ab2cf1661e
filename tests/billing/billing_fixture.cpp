/*
 * Gives the billing tests a patient and a set of helpers that write invoices, receipts, claims and
 * decisions straight into the tables. The helpers follow the order of the records they imitate: an
 * invoice brings its own encounter, a claim copies its invoice, a claim line takes an invoice
 * line, and responses and assessments hang on a claim line. Inserts pass through one function that
 * returns the new row's id for the next helper to use. A counter shared by the helpers keeps keys
 * distinct within a test, and dates not passed in come from the test clock.
 */
#include "billing/billing_fixture.h"

namespace qb::test {

// The base set-up and the staff come first, since registering the patient needs the store and
// practice that the base classes own. The file number it returns is the one the other helpers
// write.
void BillingTest::SetUp() {
    StaffTest::SetUp();
    setUpStaff();
    file = store->registerPatient(practice,
                                  {.name = QStringLiteral("Thandi Mokoena"),
                                   .dob = QStringLiteral("1980-05-01"),
                                   .phone = QStringLiteral("0821234567")},
                                  false);
}

// The id returned is that of the last row inserted, so it means something only when the statement
// really inserted one.
Id BillingTest::_run(const QString& sql, const Params& params) {
    store->database.run(sql, params);
    return store->database.lastInsertRowId();
}

// Without an argument the visit belongs to the fixture's patient. For another practice it belongs
// to file 1 there, which is created on demand.
Id BillingTest::addEncounter(std::optional<Id> inPractice) {
    const Id at = inPractice.value_or(practice);
    // OR IGNORE lets several encounters share that one patient: the second call finds file 1 in
    // place and inserts nothing.
    if (at != practice)
        store->database.run(QStringLiteral("INSERT OR IGNORE INTO patients(practice,file,name,dob,phone) "
                                           "VALUES(?,1,'Other','1990-01-01','')"),
                            {at});
    return _run(QStringLiteral("INSERT INTO encounters(practice,file,service_day,practitioner,created_at) "
                               "VALUES(?,?,'2026-03-02','Dr Naidoo',?)"),
                {at, at == practice ? file : 1, utcNow()});
}

// The version is fixed at 1, so this helper cannot build a note with later versions.
void BillingTest::signNote(Id encounter) {
    _run(QStringLiteral("INSERT INTO note_versions(encounter_id,version,content,signed_at) VALUES(?,1,'Seen',?)"),
         {encounter, utcNow()});
}

void BillingTest::addService(Id encounter, const QString& description, bool confirmed) {
    _run(QStringLiteral("INSERT INTO encounter_services(encounter_id,description,confirmed) VALUES(?,?,?)"),
         {encounter, description, confirmed});
}

void BillingTest::addMembership(const QString& plan, const QString& validFrom) {
    _run(QStringLiteral("INSERT INTO memberships(practice,file,scheme,plan,member_number,dependant_code,valid_from,"
                        "verification_reference,verification_source,verified_at) VALUES(?,?,'Acme Health',?,'12345',"
                        "'00',?,'AUTH-1','Manual entry','2026-01-05T08:00:00.000Z')"),
         {practice, file, plan, validFrom});
}

// No end day is written, unlike a catalogue code, which can be given one.
void BillingTest::addClinicalCode(const QString& system, const QString& code, const QString& validFrom) {
    _run(QStringLiteral("INSERT INTO clinical_codes(system,code,description,valid_from) VALUES(?,?,'Reference',?)"),
         {system, code, validFrom});
}

void BillingTest::addCatalogueCode(const QString& system, const QString& code, const QString& validFrom,
                                   const std::optional<QString>& validTo) {
    // Catalogue codes belong to an edition, so edition 1 must be there before the code; OR IGNORE
    // keeps later calls from adding it again.
    store->database.run(QStringLiteral("INSERT OR IGNORE INTO editions(version,digest,installed) VALUES(1,'d','')"));
    _run(QStringLiteral("INSERT INTO codes(version,system,code,description,valid_from,valid_to) "
                        "VALUES(1,?,?,'Catalogue',?,?)"),
         {system, code, validFrom, validTo});
}

// The percent and the price step are stored beside the amount and not applied to it here, so a
// test sees whether the code that prices from the row applies them.
Id BillingTest::addTariffRow(const QString& code, std::int64_t amountCents, const QString& validFrom,
                             const std::optional<QString>& validTo, const QString& practitioner, const QString& payer,
                             std::int64_t percentAdjust, std::int64_t roundingCents) {
    return _run(QStringLiteral("INSERT INTO tariffs(practice,system,code,description,amount_cents,valid_from,valid_to,"
                               "practitioner,payer,percent_adjust,rounding_cents) VALUES(?,'RPL',?,?,?,?,?,?,?,?,?)"),
                {practice, code, QStringLiteral("Consultation ") + code, amountCents, validFrom, validTo, practitioner,
                 payer, percentAdjust, roundingCents});
}

// Goes through the same two states as a real invoice: a draft with its lines, then one update that
// issues it. The rate is written only on issue, so a draft ignores rateBasisPoints.
Id BillingTest::addInvoice(const std::vector<Line>& lines, std::int64_t rateBasisPoints,
                           std::optional<std::int64_t> number, std::optional<Id> inPractice) {
    const Id encounter = addEncounter(inPractice);
    const Id at = inPractice.value_or(practice);
    const Id patientFile = at == practice ? file : 1;
    // The draft's number is its encounter id negated, for example -5 for encounter 5. As every
    // call makes a new encounter, drafts never share a number or collide with a positive one.
    const Id invoice = _run(QStringLiteral("INSERT INTO invoices(practice,file,encounter_id,number,issued_at) "
                                           "VALUES(?,?,?,?,'')"),
                            {at, patientFile, encounter, -encounter});
    // Lines go in while the invoice is still a draft, before the update below issues it.
    for (const Line& line : lines)
        _run(QStringLiteral(
                 "INSERT INTO invoice_lines(invoice_id,description,units,unit_cents) VALUES(?,'Consultation',?,?)"),
             {invoice, line.units, line.unitCents});
    // The issue day is the clock's day, 2026-03-02 unless the test moved it, so a question about
    // an earlier day finds the invoice not yet issued.
    if (number)
        store->database.run(QStringLiteral("UPDATE invoices SET state='Issued',number=?,tax_rate_basis_points=?,"
                                           "issued_at=?,issued_on=? WHERE id=?"),
                            {*number, rateBasisPoints, utcNow(), localToday(), invoice});
    return invoice;
}

// The note is written under the fixture's practice and file, so the invoice must belong to them.
Id BillingTest::addCreditNote(Id invoice, const std::vector<Line>& lines, std::int64_t rateBasisPoints,
                              const QString& issuedAt) {
    // Credit lines all point at the invoice's first line, whatever their amounts; a test that
    // needs credits on a particular line has to issue a real note.
    const Id invoiceLine =
        store->database.scalar(QStringLiteral("SELECT MIN(id) FROM invoice_lines WHERE invoice_id=?"), {invoice})
            .integer();
    // The next number is taken over the whole table, not per practice, and starts at 1 when there
    // are no notes.
    const Id note = _run(QStringLiteral("INSERT INTO credit_notes(practice,file,invoice_id,number,reason,"
                                        "tax_rate_basis_points,issued_at) VALUES(?,?,?,"
                                        "(SELECT COALESCE(MAX(number),0)+1 FROM credit_notes),'Overcharged',?,?)"),
                         {practice, file, invoice, rateBasisPoints, issuedAt});
    for (const Line& line : lines)
        _run(
            QStringLiteral("INSERT INTO credit_note_lines(credit_note_id,invoice_line_id,description,units,unit_cents) "
                           "VALUES(?,?,'Credit',?,?)"),
            {note, invoiceLine, line.units, line.unitCents});
    return note;
}

// The receipt's amount equals the allocation, so no unallocated money is left over. It is stamped
// 08:00 UTC on the day given.
void BillingTest::addPayment(Id invoice, std::int64_t allocatedCents, const QString& receivedDay,
                             const QString& source) {
    const Id receipt =
        _run(QStringLiteral("INSERT INTO receipts(practice,file,amount_cents,method,reference,operation_key,"
                            "received_day,received_at,source) VALUES(?,?,?,'EFT','',?,?,?,?)"),
             {practice, file, allocatedCents, QStringLiteral("key-%1").arg(++_keys), receivedDay,
              receivedDay + QStringLiteral("T08:00:00.000Z"), source});
    _run(QStringLiteral("INSERT INTO receipt_allocations(receipt_id,invoice_id,amount_cents) VALUES(?,?,?)"),
         {receipt, invoice, allocatedCents});
}

// Practice, file and encounter are copied from the invoice by the SELECT. The invoice must exist:
// otherwise no row is inserted and the id returned belongs to an earlier insert.
Id BillingTest::addClaim(Id invoice, const QString& createdAt) {
    return _run(
        QStringLiteral("INSERT INTO claims(practice,file,invoice_id,encounter_id,scheme,plan,member_number,"
                       "dependant_code,service_day,deadline,state,created_at) SELECT practice,file,id,encounter_id,"
                       "'Acme Health','Core','12345','00','2026-03-02','2026-06-30','Submitted',? FROM invoices "
                       "WHERE id=?"),
        {createdAt, invoice});
}

// Takes the lowest invoice line this claim has not used yet, so repeated calls walk through the
// invoice in order. The invoice needs at least as many lines as the claim is given; chargedCents
// is free and need not match the line.
Id BillingTest::addClaimLine(Id claim, std::int64_t chargedCents) {
    const Id invoiceLine =
        store->database
            .scalar(QStringLiteral("SELECT l.id FROM invoice_lines l JOIN claims c ON c.invoice_id="
                                   "l.invoice_id WHERE c.id=? AND l.id NOT IN (SELECT invoice_line_id "
                                   "FROM claim_lines WHERE claim_id=?) ORDER BY l.id LIMIT 1"),
                    {claim, claim})
            .integer();
    return _run(
        QStringLiteral("INSERT INTO claim_lines(claim_id,invoice_line_id,system,code,description,charged_cents) "
                       "VALUES(?,?,'RPL','0190','Consultation',?)"),
        {claim, invoiceLine, chargedCents});
}

void BillingTest::addResponse(Id claim, Id line, const QString& decision, std::optional<std::int64_t> approvedCents,
                              const QString& recordedAt) {
    // One key serves as request key and version, so a later response always has a higher version.
    // Versions may skip numbers, because payments and adjustments draw on the same counter.
    const std::int64_t key = ++_keys;
    const Id submission =
        _run(QStringLiteral("INSERT INTO claim_submissions(claim_id,request_key,state,created_at,version) "
                            "VALUES(?,?,'Submitted',?,?)"),
             {claim, QStringLiteral("submission-%1").arg(key), recordedAt, key});
    _run(QStringLiteral("INSERT INTO claim_submission_responses(submission_id,claim_line_id,decision,approved_cents,"
                        "response,recorded_at) VALUES(?,?,?,?,'',?)"),
         {submission, line, decision, approvedCents, recordedAt});
}

// The disputed part is fixed at zero; only the patient's share varies.
void BillingTest::addAssessment(Id line, std::int64_t patientDueCents, const QString& recordedAt) {
    _run(QStringLiteral("INSERT INTO claim_line_assessments(claim_line_id,patient_due_cents,disputed_cents,evidence,"
                        "recorded_by,recorded_at) VALUES(?,?,0,'Remittance','admin',?)"),
         {line, patientDueCents, recordedAt});
}

void BillingTest::addAdjustment(Id claim, std::int64_t amountCents, const QString& recordedAt) {
    _run(QStringLiteral("INSERT INTO claim_adjustments(claim_id,amount_cents,operation_key,scheme_reference,evidence,"
                        "recorded_by,recorded_at) VALUES(?,?,?,'REF','Statement','admin',?)"),
         {claim, amountCents, QStringLiteral("adjustment-%1").arg(++_keys), recordedAt});
}

// The request is dated by the clock and the decision by decidedOn, so a decision can lie days
// after its request without moving the clock.
void BillingTest::addWriteOff(Id invoice, std::int64_t amountCents, const QString& status, const QString& decidedOn) {
    const Id request =
        _run(QStringLiteral("INSERT INTO debtor_writeoff_requests(practice,invoice_id,amount_cents,reason,"
                            "evidence,requested_by,requested_at,requested_on) VALUES(?,?,?,'Small balance',"
                            "'Letter','admin',?,?)"),
             {practice, invoice, amountCents, utcNow(), localToday()});
    // An empty status leaves the request without a decision row, which is how a pending write-off
    // looks.
    if (!status.isEmpty())
        _run(QStringLiteral("INSERT INTO debtor_writeoff_decisions(request_id,status,evidence,decided_by,decided_at,"
                            "decided_on) VALUES(?,?,'Approved by owner','admin',?,?)"),
             {request, status, utcNow(), decidedOn});
}

// The status follows from resolvedAt, so the two cannot disagree: Resolved with a time, Open with
// null.
void BillingTest::addDispute(Id invoice, std::int64_t amountCents, const QString& createdAt,
                             const std::optional<QString>& resolvedAt) {
    _run(QStringLiteral("INSERT INTO debtor_disputes(practice,invoice_id,amount_cents,reason,owner,next_action,"
                        "next_action_on,status,created_by,created_at,resolved_at) VALUES(?,?,?,'Disputes fee','admin',"
                        "'Call','2026-03-10',?,'admin',?,?)"),
         {practice, invoice, amountCents, resolvedAt ? QStringLiteral("Resolved") : QStringLiteral("Open"), createdAt,
          resolvedAt});
}

}  // namespace qb::test
