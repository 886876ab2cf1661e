// A busy practice's ten years, made in a store the program's own start-up opened: 100,000 patients with cover,
// 1,000,000 appointments, 500,000 visits each with its signed note and its issued invoice (nine in ten paid), a
// third of them claimed in every claim state, a few hundred signed visits still to be billed (one in twenty of the
// last month's, one in five thousand before), 100,000 follow-up records, a code catalogue and a year of remittances. Rows are written
// through statements prepared once, in transactions of a few thousand visits; scale makes a smaller practice of the
// same shape (0.1 gives a tenth).
#pragma once

#include "covered_patients.h"
#include "remittance_items.h"
#include "store/store.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <functional>

namespace qb::bench {

// The row counts that the other figures are worked out from.
struct TenYearSize {
    int patients;
    int visits;
    int followUps;
    int codes;

    static TenYearSize at(double scale) {
        // Rounds to the nearest whole number but never below 1, so the remainders by the patient
        // count further down cannot divide by zero. A scale of 0.1 gives 10,000 patients and
        // 50,000 visits; a scale of 0 gives one of each.
        const auto of = [&](int n) { return std::max(1, static_cast<int>(std::lround(n * scale))); };
        return {of(100000), of(500000), of(100000), of(30000)};
    }
};

// Claim states over ten years: most answered long ago, a few still with the scheme or waiting to be sent.
inline const char* tenYearClaimState(int n) {
    static const char* const states[] = {"Accepted",          "Accepted",          "Accepted", "Accepted", "Accepted",
                                         "Accepted",          "Accepted",          "Accepted", "Accepted", "Accepted",
                                         "PartiallyApproved", "PartiallyApproved", "Rejected", "Rejected", "Reversed",
                                         "Submitted",         "Submitted",         "Ready",    "Ready",    "Unknown"};
    // The state follows the claim's number and not its date, so each state is spread over the
    // whole ten years. In every 20 claims, 10 are Accepted, 2 Submitted, 2 Ready and 1 Unknown;
    // claim 32 takes entry 12, Rejected. The number must not be negative.
    return states[n % 20];
}

// The first administrator's name and passphrase.
inline const QString kTenYearAdmin = QStringLiteral("admin");
// The screens benchmark signs in with this pair to a data folder made earlier, so changing either
// value shuts it out of folders that already exist.
inline const QString kTenYearPassphrase = QStringLiteral("ten years of practice");

inline const QDate kTenYearFirstDay(2017, 1, 2);
// Day numbers run from 0 to 3,649, which puts the last visit on 2026-12-30.
inline constexpr int kTenYearDays = 3650;

// Writes the practice's ten years; progress is told the visits written so far.
inline void makeTenYearPractice(Store& store, Id practice, double scale,
                                const std::function<void(int)>& progress = {}) {
    // Works in stages: patients and codes first, then the visits in batches with all that hangs on
    // them, then remaining follow-up records, the remittances and the planner's statistics. Every
    // choice comes from remainders of the row number, so the same scale gives the same visits each
    // time.
    const TenYearSize size = TenYearSize::at(scale);
    Database& db = store.database;
    store.transaction([&] {
        addCoveredPatients(db, practice, size.patients);
        db.run(QStringLiteral("INSERT INTO editions(version,digest,installed) VALUES(1,'ten-years','2016-01-01')"));
        Statement code = db.prepare(QStringLiteral(
            "INSERT INTO codes(version,system,code,description,valid_from) VALUES(1,?,?,?,'2016-01-01')"));
        // Every third code, from C00000 on, is a TARIFF and the two after it are ICD10, which
        // gives 10,000 and 20,000 at full scale.
        for (int n = 0; n < size.codes; ++n)
            code.run({n % 3 ? QStringLiteral("ICD10") : QStringLiteral("TARIFF"),
                      QStringLiteral("C%1").arg(n, 5, 10, QLatin1Char('0')),
                      QStringLiteral("Procedure or diagnosis number %1").arg(n)});
    });

    Statement appointment = db.prepare(QStringLiteral(
        "INSERT INTO appointments(practice,file,day,start,finish,practitioner,room,status) VALUES(?,?,?,?,?,?,?,?)"));
    Statement encounter = db.prepare(
        QStringLiteral("INSERT INTO encounters(practice,file,appointment_id,service_day,practitioner,created_at) "
                       "VALUES(?,?,?,?,?,?)"));
    Statement note = db.prepare(QStringLiteral(
        "INSERT INTO note_versions(encounter_id,version,content,signed_at) VALUES(?,1,'Seen and treated.',?)"));
    // Leaves out the appointment, unlike the statement for booked visits.
    Statement walkIn = db.prepare(
        QStringLiteral("INSERT INTO encounters(practice,file,service_day,practitioner,created_at) VALUES(?,?,?,?,?)"));
    Statement invoice = db.prepare(
        QStringLiteral("INSERT INTO invoices(practice,file,encounter_id,number,issued_at,issued_on,due_on,practitioner,"
                       "practitioner_registration) VALUES(?,?,?,?,?,?,?,?,'MP1')"));
    Statement line = db.prepare(QStringLiteral(
        "INSERT INTO invoice_lines(invoice_id,description,units,unit_cents) VALUES(?,'Consultation',1,65000)"));
    Statement issue = db.prepare(QStringLiteral("UPDATE invoices SET state='Issued' WHERE id=?"));
    Statement receipt = db.prepare(QStringLiteral(
        "INSERT INTO receipts(practice,file,amount_cents,method,reference,operation_key,received_day,received_at) "
        "VALUES(?,?,65000,?,'',?,?,?)"));
    Statement allocation = db.prepare(
        QStringLiteral("INSERT INTO receipt_allocations(receipt_id,invoice_id,amount_cents) VALUES(?,?,65000)"));
    Statement claim = db.prepare(QStringLiteral(
        "INSERT INTO claims(practice,file,invoice_id,encounter_id,scheme,plan,member_number,dependant_code,"
        "service_day,deadline,state,created_at) VALUES(?,?,?,?,'Acme Health','Core',?,'00',?,?,?,?)"));
    Statement claimLine = db.prepare(
        QStringLiteral("INSERT INTO claim_lines(claim_id,invoice_line_id,system,code,description,charged_cents) "
                       "VALUES(?,?,'TARIFF','0190','Consultation',65000)"));
    Statement event = db.prepare(QStringLiteral(
        "INSERT INTO claim_timeline_events(practice,claim_id,kind,event_day,evidence,recorded_by,recorded_at) "
        "VALUES(?,?,?,?,'Remittance advice','admin','')"));
    Statement record = db.prepare(QStringLiteral(
        "INSERT INTO clinical_records(practice,file,kind,title,details,status,occurred_on,due_on,created_by,"
        "created_at,owner) VALUES(?,?,?,?,'',?,?,?,'dr','2017-01-02T08:00:00.000Z','Dr A Moyo')"));
    const char* const methods[] = {"Card", "Cash", "EFT"};
    const char* const kinds[] = {"Result", "Document", "Referral", "Recall"};
    const char* const recordStates[] = {"Completed", "Completed", "Completed", "Cancelled", "Reviewed", "Pending"};

    constexpr int kBatch = 5000;
    for (int first = 0; first < size.visits; first += kBatch) {
        store.transaction([&] {
            for (int n = first; n < std::min(size.visits, first + kBatch); ++n) {
                // Visits go round the patients, so at full scale each has five, 100,000 visits
                // apart.
                const int file = 1 + n % size.patients;
                // Spreads the visits evenly in date order, about 137 a day at full scale. The
                // product is taken as long long because it passes a 32-bit int from about 588,000
                // visits, a scale near 1.18.
                const int dayIndex = static_cast<int>(static_cast<long long>(n) * kTenYearDays / size.visits);
                const QDate date = kTenYearFirstDay.addDays(dayIndex);
                const QString day = date.toString(Qt::ISODate);
                const QString at = day + QStringLiteral("T08:00:00.000Z");
                const QString practitioner = QStringLiteral("Dr %1").arg(QChar(u'A' + n % 8));
                // Starts go round 40 steps of 15, from 420 to 1,005.
                const int start = 420 + (n % 40) * 15;
                // True for the last 30 day numbers, 3,620 and up. These visits get no receipt,
                // their second appointment is still Booked, and more of them have an unbilled
                // companion.
                const bool recent = dayIndex >= kTenYearDays - 30;
                // Each visit's own appointment and one that did not lead to a visit.
                appointment.run({practice, file, day, start, start + 15, practitioner,
                                 QStringLiteral("Room %1").arg(n % 8), QStringLiteral("Completed")});
                // Kept before the second appointment is inserted, since the encounter must point
                // to this one.
                const Id booked = db.lastInsertRowId();
                appointment.run({practice, 1 + (n * 7) % size.patients, day, start, start + 15, practitioner,
                                 QStringLiteral("Room %1").arg(n % 8),
                                 recent       ? QStringLiteral("Booked")
                                 : n % 5 == 0 ? QStringLiteral("NoShow")
                                              : QStringLiteral("Cancelled")});
                encounter.run({practice, file, booked, day, practitioner, at});
                const Id visit = db.lastInsertRowId();
                note.run({visit, at});
                // The extra visit is signed but gets no invoice, which is what leaves it to be
                // billed. At full scale that makes 205 in the last 30 days and 100 before.
                if (recent ? n % 20 == 0 : n % 5000 == 0) {
                    walkIn.run({practice, 1 + (n * 3) % size.patients, day, practitioner, at});
                    note.run({db.lastInsertRowId(), at});
                }
                invoice.run(
                    {practice, file, visit, n + 1, at, day, date.addDays(30).toString(Qt::ISODate), practitioner});
                const Id invoiceId = db.lastInsertRowId();
                line.run({invoiceId});
                const Id invoiceLine = db.lastInsertRowId();
                // The invoice is inserted without a state and issued only once its line exists.
                issue.run({invoiceId});
                // The receipt and its allocation both equal the invoice's single line of 65,000
                // cents, so a paid invoice is paid in full.
                if (n % 10 != 0 && !recent) {
                    receipt.run({practice, file, QString::fromLatin1(methods[n % 3]), QStringLiteral("ten-%1").arg(n),
                                 day, at});
                    allocation.run({db.lastInsertRowId(), invoiceId});
                }
                // Claims have their own running number, as the states go round by claim: visit 51
                // is claim 17, which is Ready.
                if (n % 3 == 0) {
                    const int c = n / 3;
                    const QString state = QString::fromLatin1(tenYearClaimState(c));
                    claim.run({practice, file, invoiceId, visit, QStringLiteral("M%1").arg(file), day,
                               date.addDays(120).toString(Qt::ISODate), state, at});
                    const Id claimId = db.lastInsertRowId();
                    claimLine.run({claimId, invoiceLine});
                    // A Ready claim has not been sent, so it has no receipt by the scheme to
                    // record.
                    if (state != QLatin1String("Ready"))
                        event.run(
                            {practice, claimId, QStringLiteral("Received"), date.addDays(7).toString(Qt::ISODate)});
                    // Multiples of 8 leave 0, 4, 8, 12 or 16 when divided by 20, and Ready stands
                    // at 17 and 18, so a claim still to be sent is never marked as returned.
                    if (c % 8 == 0)
                        event.run({practice, claimId, QStringLiteral("ReturnedForCorrection"),
                                   date.addDays(20).toString(Qt::ISODate)});
                }
                if (n % 5 == 0 && n / 5 < size.followUps) {
                    const int r = n / 5;
                    // The remainders by 4 and 6 move together: Pending needs an odd r, so only
                    // Document and Recall items are ever Pending, and Reviewed falls only on
                    // Result and Referral. Every third record has a null due date, but a Pending
                    // one always has a date here, as its r leaves 2 when divided by 3.
                    record.run({practice, file, QString::fromLatin1(kinds[r % 4]),
                                QStringLiteral("Follow-up item %1").arg(r), QString::fromLatin1(recordStates[r % 6]),
                                day, r % 3 ? Value(date.addDays(14).toString(Qt::ISODate)) : Value()});
                }
            }
        });
        // Called after the batch's transaction has returned, and only if a function was given.
        // With 12,000 visits it is told 5,000, 10,000 and 12,000.
        if (progress) progress(std::min(size.visits, first + kBatch));
    }
    // Follow-up records beyond one for every fifth visit.
    store.transaction([&] {
        // Starts at the visits divided by five, rounded up, which is how many numbers the visit
        // loop has used: 12 visits use 0, 1 and 2, and (12 + 4) / 5 gives 3.
        for (int r = (size.visits + 4) / 5; r < size.followUps; ++r) {
            const QDate date = kTenYearFirstDay.addDays(r % kTenYearDays);
            record.run({practice, 1 + r % size.patients, QString::fromLatin1(kinds[r % 4]),
                        QStringLiteral("Follow-up item %1").arg(r), QString::fromLatin1(recordStates[r % 6]),
                        date.toString(Qt::ISODate), Value()});
        }
    });
    addRemittanceYear(store, practice);
    // Run last, so that the planner's statistics describe the finished tables.
    db.exec(QStringLiteral("ANALYZE"));
}

}  // namespace qb::bench
