/*
 * Fills the patients and memberships tables for benchmarks, one membership for each patient,
 * through two statements prepared once and rebound for each file.
 */
#pragma once

#include "store/database.h"

#include <QString>

namespace qb::bench {

// Patient files 1..count, "Patient <file>", each with Acme Health Core cover from 2016 as member M<file>.
inline void addCoveredPatients(Database& db, std::int64_t practice, int count) {
    // Opens no transaction of its own: called outside one, SQLite commits each insert separately,
    // so wrap large counts in one. A count of 0 adds nothing.
    Statement patient =
        db.prepare(QStringLiteral("INSERT INTO patients(practice,file,name,dob,phone) VALUES(?,?,?,'1980-01-01','')"));
    Statement member = db.prepare(
        QStringLiteral("INSERT INTO memberships(practice,file,scheme,plan,member_number,dependant_code,valid_from,"
                       "verification_reference,verification_source,verified_at) VALUES(?,?,'Acme Health','Core',?,'00',"
                       "'2016-01-01','VR-1','Portal','2016-01-05T08:00:00.000Z')"));
    for (int file = 1; file <= count; ++file) {
        patient.run({practice, file, QStringLiteral("Patient %1").arg(file)});
        member.run({practice, file, QStringLiteral("M%1").arg(file)});
    }
}

}  // namespace qb::bench
