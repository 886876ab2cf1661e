// Invoice drafts of a visit, their checks before issue, issue under the practice's numbering, and the readers.
#include "billing/billing_store.h"
#include "clinical/clinical_store.h"
#include "store/memberships.h"
#include "store/money_text.h"
#include "store/permissions.h"

#include <QDate>

namespace qb {

namespace {

// Shared by the check on saving and the check before issue, so both refuse with the same words.
const QString kMedicineSentence =
    QStringLiteral("Medicine lines need a name, quantity, dosage and member amount within the line total.");

// The description is measured after trimming, as it will be stored. The two upper limits keep a
// line within 1000 × 100'000'000 = 100'000'000'000 cents.
bool validLine(const ServiceLine& line) {
    const qsizetype description = line.description.trimmed().size();
    return description >= 1 && description <= 200 && line.units >= 1 && line.units <= 1000 && line.unitCents >= 0 &&
           line.unitCents <= 100'000'000;
}

// An entry is keyed by the position of its line in the list, counted from 0, so it is valid only
// together with that same list.
bool validMedicine(const MedicineByLine::value_type& entry, const std::vector<ServiceLine>& lines) {
    const auto& [position, medicine] = entry;
    // The sign is tested before the cast, since a negative position would turn into a huge
    // unsigned one.
    if (position < 0 || static_cast<std::size_t>(position) >= lines.size()) return false;
    const auto within = [](const QString& text, qsizetype most) {
        const qsizetype size = text.trimmed().size();
        return size >= 1 && size <= most;
    };
    const ServiceLine& line = lines[static_cast<std::size_t>(position)];
    // The member may pay at most the whole line: for 2 units at 1500 cents, 3000 passes and 3001
    // does not. The lines must have passed validLine first, which bounds this product.
    return within(medicine.name, 120) && within(medicine.quantity, 80) && within(medicine.dosage, 200) &&
           medicine.memberAmountCents >= 0 && medicine.memberAmountCents <= line.units * line.unitCents;
}

// A line carries medicine data when any of its medicine fields is filled.
bool hasMedicine(const Row& line) {
    // A member amount of 0 counts as filled; only null means that none was given.
    return !line.text(QStringLiteral("medicine_name")).trimmed().isEmpty() ||
           !line.text(QStringLiteral("medicine_quantity")).trimmed().isEmpty() ||
           !line.text(QStringLiteral("medicine_dosage")).trimmed().isEmpty() ||
           !line.isNull(QStringLiteral("member_amount_cents"));
}

// Looks at stored rows rather than typed input. It asks for presence and a fitting amount and does
// not measure the text lengths again.
bool completeMedicine(const Row& line) {
    const auto amount = line.optInteger(QStringLiteral("member_amount_cents"));
    return !line.text(QStringLiteral("medicine_name")).trimmed().isEmpty() &&
           !line.text(QStringLiteral("medicine_quantity")).trimmed().isEmpty() &&
           !line.text(QStringLiteral("medicine_dosage")).trimmed().isEmpty() && amount && *amount >= 0 &&
           *amount <= checkedProduct(line.integer(QStringLiteral("units")), line.integer(QStringLiteral("unit_cents")));
}

// Only a refusal of the code check becomes a sentence; any other failure passes through.
void addCodeRefusal(QStringList& sentences, ClinicalStore& clinical, const QString& system, const QString& code,
                    const QString& day) {
    // Catching the refusal here lets the caller go on and report the remaining problems of the
    // invoice in the same pass.
    try {
        clinical.validateClinicalCode(system, code, day);
    } catch (const UserError& refusal) {
        sentences << refusal.message();
    }
}

// The scheme rules apply only while a membership covers the service day; the latest one decides.
void addSchemeSentences(QStringList& sentences, Database& db, const Row& invoice, const QString& day) {
    const auto covering = coveringMembership(db, invoice.integer(QStringLiteral("practice")),
                                             invoice.integer(QStringLiteral("file")), day);
    // Without cover on the service day none of the rules below apply, so a private visit is not
    // held up by missing scheme details.
    if (!covering) return;
    // The id comes from coveringMembership just above, which is why the row is used below without
    // a test.
    const auto membership = db.one(QStringLiteral("SELECT * FROM memberships WHERE id=?"), {*covering});
    const auto blank = [&](const char* column) { return membership->text(QLatin1String(column)).trimmed().isEmpty(); };
    if (blank("member_number")) sentences << QStringLiteral("Scheme membership number is required.");
    if (blank("scheme")) sentences << QStringLiteral("Scheme name is required.");
    if (blank("plan")) sentences << QStringLiteral("Scheme plan is required.");
    if (blank("dependant_code")) sentences << QStringLiteral("Scheme dependant code is required.");
    if (blank("verification_reference"))
        sentences << QStringLiteral("Scheme cover verification reference is required.");
    if (blank("verification_source") || blank("verified_at"))
        sentences << QStringLiteral("Scheme cover verification source and date are required.");
    // The registration kept on the invoice is enough by itself. Only when it is blank is the
    // practitioner looked up by name within the practice, taking the newest entry of that name. A
    // name that is not found adds no sentence.
    if (invoice.text(QStringLiteral("practitioner_registration")).trimmed().isEmpty()) {
        // Fails only for a known practitioner whose registration is still empty.
        const auto practitioner =
            db.one(QStringLiteral("SELECT registration_number FROM practitioners WHERE "
                                  "practice=? AND display_name=? ORDER BY id DESC LIMIT 1"),
                   {invoice.value(QStringLiteral("practice")), invoice.value(QStringLiteral("practitioner"))});
        if (practitioner && practitioner->text(QStringLiteral("registration_number")).trimmed().isEmpty())
            sentences << QStringLiteral("Practitioner registration is required for scheme billing.");
    }
}

}  // namespace

// Doubles as the finance permission check for a visit. An unknown visit gives nothing and no
// error, so callers decide whether that is a failure.
std::optional<Id> BillingStore::_encounterPractice(Id encounter) {
    const Value practice =
        _store.database.scalar(QStringLiteral("SELECT practice FROM encounters WHERE id=?"), {encounter});
    if (practice.isNull()) return std::nullopt;
    _store.requirePermission(permission::finance, practice.integer());
    return practice.integer();
}

// The usual way to an invoice by id: the permission is checked against the invoice's own practice,
// and an unknown id gives nothing.
std::optional<Row> BillingStore::_invoice(Id invoice) {
    auto row = _store.database.one(QStringLiteral("SELECT * FROM invoices WHERE id=?"), {invoice});
    if (row) _store.requirePermission(permission::finance, row->integer(QStringLiteral("practice")));
    return row;
}

// Creates the visit's draft or rewrites the one it has, and returns its id. A visit keeps a single
// invoice, so saving again gives the same id with new lines. Any refusal rolls back the whole
// save, and the earlier draft stays as it was.
Id BillingStore::saveDraftInvoice(Id encounter, const std::vector<ServiceLine>& lines, const MedicineByLine& medicines,
                                  const InvoiceLineCodes& codes) {
    return _store.transaction([&] {
        Database& db = _store.database;
        // Called for its permission check alone. An unknown visit passes here and is refused
        // further down, when its row is read.
        _encounterPractice(encounter);
        const auto existing =
            db.one(QStringLiteral("SELECT id, state FROM invoices WHERE encounter_id=?"), {encounter});
        if (existing && existing->text(QStringLiteral("state")) == QLatin1String("Issued"))
            throw UserError(QStringLiteral("This visit already has an issued invoice."));
        // More than 100 lines are refused with the same sentence as none.
        if (lines.empty() || lines.size() > 100) throw UserError(QStringLiteral("Add at least one service line."));
        // Lines are checked before medicines, because validMedicine multiplies the units and price
        // of its line without a check of its own.
        for (const ServiceLine& line : lines)
            if (!validLine(line)) throw UserError(QStringLiteral("Check each service description, unit and amount."));
        for (const auto& entry : medicines)
            if (!validMedicine(entry, lines)) throw UserError(kMedicineSentence);
        const auto visit = db.one(QStringLiteral("SELECT * FROM encounters WHERE id=?"), {encounter});
        if (!visit) throw UserError(QStringLiteral("Consultation was not found."));

        // Once a clinician has listed services, only the confirmed ones may be charged.
        const Rows services = db.rows(
            QStringLiteral("SELECT description, confirmed FROM encounter_services WHERE encounter_id=?"), {encounter});
        // The list binds as soon as it has one entry. If services are listed but none is
        // confirmed, every line is refused; if none are listed, any description passes. Letter
        // case is ignored in the match.
        if (!services.empty()) {
            QStringList confirmed;
            for (const Row& service : services)
                if (service.integer(QStringLiteral("confirmed")) == 1)
                    confirmed << service.text(QStringLiteral("description")).toLower();
            for (const ServiceLine& line : lines)
                if (!confirmed.contains(line.description.trimmed().toLower()))
                    throw UserError(QStringLiteral("Only clinician-confirmed services can be invoiced."));
        }

        const Id practice = visit->integer(QStringLiteral("practice"));
        Id invoice = 0;
        // An existing draft keeps its row, including the branch and practitioner details copied
        // when it was first saved. Only the lines are replaced.
        if (existing) {
            invoice = existing->integer(QStringLiteral("id"));
            db.run(QStringLiteral("DELETE FROM invoice_lines WHERE invoice_id=?"), {invoice});
        } else {
            // A draft carries minus its visit's id, so drafts never collide with issued numbers.
            db.run(QStringLiteral("INSERT INTO invoices(practice,file,encounter_id,number,issued_at,branch_name,"
                                  "practitioner,practitioner_registration,practitioner_pcns,practitioner_group) "
                                  "VALUES(?,?,?,?,?,?,?,?,?,?)"),
                   {practice, visit->value(QStringLiteral("file")), encounter, -encounter, utcNow(),
                    visit->value(QStringLiteral("branch_name")), visit->value(QStringLiteral("practitioner")),
                    visit->value(QStringLiteral("practitioner_registration")),
                    visit->value(QStringLiteral("practitioner_pcns")),
                    visit->value(QStringLiteral("practitioner_group"))});
            invoice = db.lastInsertRowId();
        }

        // Prepared once and run again for each line.
        Statement insert = db.prepare(QStringLiteral(
            "INSERT INTO invoice_lines(invoice_id,description,units,unit_cents,system,code,diagnosis_code,"
            "override_reason,nappi_code,medicine_name,medicine_quantity,medicine_dosage,member_amount_cents) "
            "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        // Lines go in by position, and invoiceLines reads them by id, so the order given here is
        // the order shown later. The position is also the key that pairs a line with its medicine.
        for (std::size_t position = 0; position < lines.size(); ++position) {
            const ServiceLine& line = lines[position];
            const auto medicine = medicines.find(static_cast<int>(position));
            const bool withMedicine = medicine != medicines.end();
            // The codes belong to the call, not to a line, so each line gets the same set. A line
            // without medicine stores null as its member amount; a 0 would make hasMedicine treat
            // it as a medicine line.
            insert.run({invoice, line.description.trimmed(), line.units, line.unitCents, codes.system.trimmed(),
                        codes.code.trimmed(), codes.diagnosisCode.trimmed(), codes.overrideReason.trimmed(),
                        codes.nappiCode.trimmed(), withMedicine ? medicine->second.name.trimmed() : QString(),
                        withMedicine ? medicine->second.quantity.trimmed() : QString(),
                        withMedicine ? medicine->second.dosage.trimmed() : QString(),
                        withMedicine ? Value(medicine->second.memberAmountCents) : Value()});
        }
        _store._audit(practice, QStringLiteral("drafted"), QStringLiteral("invoice"), invoice);
        return invoice;
    });
}

// Works for drafts and issued invoices alike and changes nothing. An unknown id is refused here,
// whereas invoiceLines and invoiceTotal on their own would give no lines and 0.
InvoicePreview BillingStore::previewInvoice(Id invoice) {
    const auto row = _invoice(invoice);
    if (!row) throw UserError(QStringLiteral("Invoice draft was not found."));
    return {.invoice = *row,
            .lines = invoiceLines(invoice),
            .totalCents = invoiceTotal(invoice),
            .state = row->text(QStringLiteral("state"))};
}

// Gathers every problem instead of stopping at the first; an empty list means the invoice may be
// issued. Nothing is written, so it can be run as often as needed while a draft is being
// completed.
QStringList BillingStore::validateInvoiceForIssue(Id invoice) {
    Database& db = _store.database;
    const auto row = db.one(QStringLiteral("SELECT i.*, p.name AS patient_name, e.service_day FROM invoices i "
                                           "JOIN patients p ON p.practice=i.practice AND p.file=i.file "
                                           "JOIN encounters e ON e.id=i.encounter_id WHERE i.id=?"),
                            {invoice});
    // The joins demand a patient and a visit as well, so an invoice that lacks either is also
    // reported as not found.
    if (!row) return {QStringLiteral("Invoice was not found.")};
    // Codes and cover are judged on the day of the visit, not on the day of issue, so a late
    // invoice is still checked against what was in force then.
    const QString day = row->text(QStringLiteral("service_day"));
    const Value practice = row->value(QStringLiteral("practice"));
    ClinicalStore clinical(_store);

    QStringList sentences;
    if (row->text(QStringLiteral("patient_name")).trimmed().isEmpty())
        sentences << QStringLiteral("Patient name is required.");
    if (row->text(QStringLiteral("practitioner")).trimmed().isEmpty())
        sentences << QStringLiteral("Rendering practitioner is required.");
    const Rows lines = invoiceLines(invoice);
    if (lines.empty()) sentences << QStringLiteral("Add at least one service line.");
    for (const Row& line : lines) {
        if (line.text(QStringLiteral("description")).trimmed().isEmpty())
            sentences << QStringLiteral("Each line needs a description.");
        if (line.integer(QStringLiteral("units")) < 1) sentences << QStringLiteral("Each line needs units.");
        // A line without any medicine field is an ordinary service and passes. One that has, say,
        // only a name is reported.
        if (hasMedicine(line) && !completeMedicine(line)) sentences << kMedicineSentence;
        const QString nappi = line.text(QStringLiteral("nappi_code")).trimmed();
        // A NAPPI code is optional, but once given it must be accepted for the day and the line
        // must carry medicine data.
        if (!nappi.isEmpty()) {
            addCodeRefusal(sentences, clinical, QStringLiteral("NAPPI"), nappi, day);
            if (!hasMedicine(line))
                sentences << QStringLiteral(
                    "NAPPI invoice lines need medicine name, quantity, dosage and member amount.");
        }
        const QString system = line.text(QStringLiteral("system"));
        const QString code = line.text(QStringLiteral("code"));
        // True when exactly one of the two is filled. If both are empty the line is uncoded and
        // passes; if both are filled, the pair is looked up.
        if (system.isEmpty() != code.isEmpty()) {
            sentences << QStringLiteral("Line code system and code must both be supplied.");
        } else if (!system.isEmpty()) {
            // The catalogue of any installed edition, or a tariff of the practice, in force on the service day.
            const bool known =
                db.one(QStringLiteral("SELECT 1 FROM codes WHERE system=?1 AND code=?2 AND valid_from<=?3 AND "
                                      "(valid_to IS NULL OR valid_to>=?3) UNION ALL SELECT 1 FROM tariffs WHERE "
                                      "practice=?4 AND system=?1 AND code=?2 AND valid_from<=?3 AND (valid_to IS NULL "
                                      "OR valid_to>=?3) LIMIT 1"),
                       {system, code, day, practice})
                    .has_value();
            if (!known)
                sentences << QStringLiteral("Line code %1:%2 is not valid on the service date.").arg(system, code);
        }
        const QString diagnosis = line.text(QStringLiteral("diagnosis_code")).trimmed();
        if (!diagnosis.isEmpty()) addCodeRefusal(sentences, clinical, QStringLiteral("ICD10"), diagnosis, day);
    }
    // Added last, so the general and line sentences come before those about the scheme.
    addSchemeSentences(sentences, db, *row, day);
    return sentences;
}

// Turns a draft into an issued invoice and returns its number. Checks, numbering and audit share
// one transaction, so a failure at any step leaves the draft unissued and the number unused.
std::int64_t BillingStore::issueDraftInvoice(Id invoice) {
    return _store.transaction([&] {
        Database& db = _store.database;
        const auto row = _invoice(invoice);
        if (!row) throw UserError(QStringLiteral("Invoice draft was not found."));
        // A repeated call gives back the number already assigned and changes nothing, so an
        // invoice is never numbered twice.
        if (row->text(QStringLiteral("state")) == QLatin1String("Issued"))
            return row->integer(QStringLiteral("number"));
        if (!db.one(QStringLiteral("SELECT 1 FROM note_versions WHERE encounter_id=?"),
                    {row->value(QStringLiteral("encounter_id"))}))
            throw UserError(QStringLiteral("Sign the consultation note before invoicing."));
        const QStringList sentences = validateInvoiceForIssue(invoice);
        // All problems are reported together, joined into one message.
        if (!sentences.isEmpty()) throw UserError(sentences.join(QLatin1Char(' ')));

        const Id practice = row->integer(QStringLiteral("practice"));
        // The time is taken once, and the day is derived from it, so issued_at and issued_on
        // cannot fall on either side of midnight.
        const QString at = utcNow();
        const QString today = localDateOf(at);
        // The period that must be open is that of the issue day, which becomes issued_on, not that
        // of the visit.
        requireAccountingPeriodOpen(practice, today);
        // A practice that never saved its settings still needs a row to number from, and the
        // dereference below depends on it.
        _ensureFinanceSettings(practice);
        const Row settings =
            *db.one(QStringLiteral("SELECT * FROM practice_finance_settings WHERE practice=?"), {practice});
        // If the stored number is 42, this invoice becomes 42 and the setting moves to 43 below.
        // Both happen in this transaction, so a rollback leaves no gap.
        const std::int64_t number = settings.integer(QStringLiteral("next_invoice_number"));
        // Terms are calendar days: issued on the 10th with 14 days, the invoice is due on the
        // 24th. Terms of 0 make it due on the day of issue.
        const QString due = QDate::fromString(today, Qt::ISODate)
                                .addDays(settings.integer(QStringLiteral("payment_terms_days")))
                                .toString(Qt::ISODate);
        // Prefix, tax rate and due date are copied onto the invoice, so later changes to the
        // settings do not alter it. A practice that is not registered for tax gets a rate of 0,
        // whatever rate its settings hold. The number replaces the negative one of the draft.
        db.run(QStringLiteral("UPDATE invoices SET number=?,prefix_snapshot=?,tax_rate_basis_points=?,issued_at=?,"
                              "issued_on=?,due_on=?,state='Issued' WHERE id=? AND state='Draft'"),
               {number, settings.value(QStringLiteral("invoice_prefix")),
                settings.integer(QStringLiteral("tax_registered")) == 1
                    ? settings.integer(QStringLiteral("tax_rate_basis_points"))
                    : 0,
                at, today, due, invoice});
        db.run(QStringLiteral("UPDATE practice_finance_settings SET next_invoice_number=? WHERE practice=?"),
               {number + 1, practice});
        _store._audit(practice, QStringLiteral("issued"), QStringLiteral("invoice"), invoice);
        return number;
    });
}

// Saves and issues in one call. If the visit already has an issued invoice, its number is returned
// and the lines passed in are ignored, so a repeated request does not fail.
std::int64_t BillingStore::issuePrivateInvoice(Id encounter, const std::vector<ServiceLine>& lines,
                                               const MedicineByLine& medicines, const InvoiceLineCodes& codes) {
    if (_encounterPractice(encounter))
        if (const auto issued = _store.database.one(
                QStringLiteral("SELECT number FROM invoices WHERE encounter_id=? AND state='Issued'"), {encounter}))
            return issued->integer(QStringLiteral("number"));
    // The draft commits by itself, so a refused issue leaves it saved.
    return issueDraftInvoice(saveDraftInvoice(encounter, lines, medicines, codes));
}

// Gives the visit's invoice in whatever state it is, draft or issued, and nothing for an unknown
// visit.
std::optional<Row> BillingStore::invoiceForEncounter(Id encounter) {
    if (!_encounterPractice(encounter)) return std::nullopt;
    return _store.database.one(QStringLiteral("SELECT * FROM invoices WHERE encounter_id=?"), {encounter});
}

// An unknown invoice gives no lines rather than an error. The permission check happens in
// _invoice.
Rows BillingStore::invoiceLines(Id invoice) {
    if (!_invoice(invoice)) return {};
    return _store.database.rows(QStringLiteral("SELECT * FROM invoice_lines WHERE invoice_id=? ORDER BY id"),
                                {invoice});
}

// Drafts are left out; their numbers are negative placeholders. The highest number comes first.
Rows BillingStore::invoicesForPatient(Id practice, Id file) {
    _store.requirePermission(permission::finance, practice);
    return _store.database.rows(QStringLiteral("SELECT * FROM invoices WHERE practice=? AND file=? AND state='Issued' "
                                               "ORDER BY number DESC"),
                                {practice, file});
}

// Starts from the unbilled visits: in SQLite a CROSS JOIN fixes the order of the tables, so the
// visits are looked up from that set instead of being scanned. The oldest service day comes first,
// and the visit id settles ties.
Rows BillingStore::billingQueue(Id practice) {
    _store.requirePermission(permission::finance, practice);
    return _store.database.rows(
        QStringLiteral("SELECT e.*, p.name FROM unbilled_visits u CROSS JOIN encounters e ON e.id=u.encounter_id JOIN "
                       "patients p ON p.practice=e.practice AND p.file=e.file WHERE e.practice=? "
                       "ORDER BY e.service_day, e.id"),
        {practice});
}

}  // namespace qb
