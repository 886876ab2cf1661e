// The practice every billing benchmark seeds: a throwaway folder, its encrypted store with the first administrator,
// and "Busy Practice"; with the rows most of them insert, through statements prepared once.
#pragma once

#include "support/accounts_fixture.h"
#include "support/store_fixture.h"

#include <QTemporaryDir>
#include <memory>

namespace qb::bench {

struct BusyPractice {
    QTemporaryDir folder;
    std::unique_ptr<Store> store;
    Id practice = 0;

    BusyPractice() {
        // Exports land in the throwaway folder.
        qputenv("LOCALAPPDATA", folder.path().toUtf8());
        store = test::openTestStore(folder.filePath(QStringLiteral("practice.sqlite3")));
        store->setupFirstAdministrator(QStringLiteral("admin"), test::adminPassphrase());
        practice = store->addPractice(QStringLiteral("Busy Practice"));
    }
};

// Inserts the practice's common rows; used inside the seeding transaction.
class Seeder {
public:
    explicit Seeder(BusyPractice& p)
        : _db(p.store->database),
          _practice(p.practice),
          _patient(_db.prepare(
              QStringLiteral("INSERT INTO patients(practice,file,name,dob,phone) VALUES(?,?,?,'1980-01-01',?)"))),
          _encounter(_db.prepare(QStringLiteral("INSERT INTO encounters(practice,file,service_day,practitioner,"
                                                "created_at) VALUES(?,?,?,'Dr A Moyo','2020-01-01T08:00:00.000Z')"))),
          _invoice(_db.prepare(QStringLiteral("INSERT INTO invoices(practice,file,encounter_id,number,issued_at,"
                                              "issued_on,due_on) VALUES(?,?,?,?,?,?,?)"))),
          _line(_db.prepare(QStringLiteral("INSERT INTO invoice_lines(invoice_id,description,units,unit_cents) "
                                           "VALUES(?,'Consultation',1,65000)"))),
          _cardReceipt(_db.prepare(QStringLiteral("INSERT INTO receipts(practice,file,amount_cents,method,reference,"
                                                  "operation_key,received_day,received_at) VALUES(?,?,65000,'Card',"
                                                  "'',?,?,?)"))),
          _allocation(_db.prepare(QStringLiteral(
              "INSERT INTO receipt_allocations(receipt_id,invoice_id,amount_cents) VALUES(?,?,65000)"))) {}

    // Files 1..count, "Patient <file>", born 1980-01-01.
    void patients(int count, const QString& phone = {}) {
        for (int file = 1; file <= count; ++file)
            _patient.run({_practice, file, QStringLiteral("Patient %1").arg(file), phone});
    }

    // A visit to Dr A Moyo on the day; returns the encounter.
    Id encounter(Id file, const QString& day) {
        _encounter.run({_practice, file, day});
        return _db.lastInsertRowId();
    }

    // A draft invoice of the visit (the days left empty when not given); returns it.
    Id invoice(Id file, Id encounter, Id number, const QString& issuedAt, const QString& issuedOn = {},
               const QString& dueOn = {}) {
        _invoice.run({_practice, file, encounter, number, issuedAt, issuedOn, dueOn});
        return _db.lastInsertRowId();
    }

    // One consultation of R650.00 on a draft invoice; returns the line.
    Id consultationLine(Id invoice) {
        _line.run({invoice});
        return _db.lastInsertRowId();
    }

    // A card receipt of R650.00 from the file; returns it.
    Id cardReceipt(Id file, const QString& operationKey, const QString& day, const QString& at) {
        _cardReceipt.run({_practice, file, operationKey, day, at});
        return _db.lastInsertRowId();
    }

    // R650.00 of the receipt allocated to the invoice.
    void allocate(Id receipt, Id invoice) { _allocation.run({receipt, invoice}); }

private:
    Database& _db;
    Id _practice;
    Statement _patient;
    Statement _encounter;
    Statement _invoice;
    Statement _line;
    Statement _cardReceipt;
    Statement _allocation;
};

}  // namespace qb::bench
