#pragma once

#include "store/errors.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QString>
#include <cstdint>
#include <memory>

namespace qb {

// A refusal of a table that is not a well-formed dBase III file; its message names the fault.
class DbfFormatError : public Error {
public:
    using Error::Error;
};

struct DbfField {
    int length = 0;
    int offset = 0;  // within a record, where the deletion flag is 0
    QChar type;
};

// The result of an account-key scan: active records and their distinct non-empty ACC_CODE values.
struct DbfKeyScan {
    std::int64_t active = 0;
    QSet<QString> keys;
};

// The name of the account-key field every scanned table needs.
const QString& accountCodeField();

// The parsed header of one legacy table. Files are only ever opened for reading.
struct LegacyDbfTable {
    std::int64_t recordCount = 0;
    int recordLength = 0;
    int headerLength = 0;
    QHash<QString, DbfField> fields;  // keyed by upper-case name

    // Raises FileSystemError when the file cannot be opened or read, DbfFormatError for a malformed header.
    static LegacyDbfTable read(const QString& file);
    DbfKeyScan accountKeys(const QString& file) const;

    // A field's text: Latin-1, trimmed of white space (NUL is not white space).
    QString text(const QByteArray& record, const QString& field) const;
    // Not marked deleted, and no DEL_FLAG of Y, T or 1.
    bool isActive(const QByteArray& record) const;

    static int _u16(const QByteArray& bytes, int index);
    static std::int64_t _u32(const QByteArray& header);
};

// Reads a table's records one at a time, so a table is never held in memory whole.
// The file stays open while the reader lives.
class DbfRecordReader {
public:
    // A record cut short by the end of the file ends the reading with "Truncated DBF records" when strict, and
    // is skipped otherwise.
    DbfRecordReader(const QString& file, const LegacyDbfTable& table, bool strict);
    // The next of the header's records, or false after the last.
    bool next(QByteArray& record);
    bool done() const { return _remaining == 0; }

private:
    std::unique_ptr<QFile> _file;
    const LegacyDbfTable& _table;
    std::int64_t _remaining;
    bool _strict;
};

// An account-key scan in bounded steps, so the window keeps painting over a large table.
class DbfKeyScanner {
public:
    DbfKeyScanner(const QString& file, const LegacyDbfTable& table);
    // Reads up to the given number of records; true once the scan is complete.
    bool step(std::int64_t records);
    const DbfKeyScan& result() const { return _scan; }

private:
    const LegacyDbfTable& _table;
    DbfRecordReader _reader;
    DbfKeyScan _scan;
};

}  // namespace qb
