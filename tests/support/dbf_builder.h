#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace qb::test {

// Writes small dBase III tables byte by byte, so each test shows the fault it is about.
struct DbfBuilder {
    std::vector<std::pair<QByteArray, int>> fields;  // name bytes (up to 11) and length
    std::vector<QByteArray> records;                 // each the deletion flag and the field bytes
    int recordLengthAdjust = 0;
    int statedRecordsAdjust = 0;

    DbfBuilder& field(const QByteArray& name, int length) {
        fields.emplace_back(name, length);
        return *this;
    }
    // One record from texts padded to their field lengths; deleted records start with "*".
    DbfBuilder& record(const QStringList& values, bool deleted = false);
    int recordLength() const;
    QByteArray bytes() const;
    // Writes the table and returns its path.
    QString write(const QString& path) const;
};

}  // namespace qb::test
