#pragma once

#include "store/errors.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qb {

// A record that is not well-formed CSV: a quote left open, or text after a closing quote.
class CsvFormatError : public Error {
public:
    explicit CsvFormatError(int record)
        : Error(QStringLiteral("Record %1 is not well-formed CSV.").arg(record)), _record(record) {}
    int record() const noexcept { return _record; }

private:
    int _record;
};

// Reads comma-separated text record by record: fields may be quoted, a quoted field may hold commas, line
// breaks and doubled quotes; records end at CR LF or LF. Fields are returned as written, without trimming.
class CsvReader {
public:
    explicit CsvReader(QString text);
    // The next record, or none at the end of the text.
    std::optional<QStringList> next();
    // The 1-based number of the record next() returned last.
    int record() const { return _record; }
    // How much of the text has been read, of its size, in characters.
    qsizetype position() const { return _at; }
    qsizetype size() const { return _text.size(); }

private:
    QString _text;
    qsizetype _at = 0;
    int _record = 0;
};

}  // namespace qb
