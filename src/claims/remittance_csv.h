#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace qb {

using CsvRows = std::vector<QStringList>;

// The trimming of remittance files: Unicode white space and the byte-order mark at both ends.
QString csvTrimmed(const QString& text);
// True when nothing is left after that trimming.
bool csvIsBlank(const QString& text);
// Lower-case hexadecimal SHA-256 of the text's UTF-8 bytes: the digest of a file and of a transaction's rows.
QString sha256Hex(const QString& text);
// A whole number of cents with an optional sign; nothing for any other text or past 64 bits.
std::optional<std::int64_t> readWholeCents(const QString& text);

// The columns of a remittance file by header name: names trimmed and lower-cased, the last repeat counting.
class CsvColumns {
public:
    explicit CsvColumns(const QStringList& header);
    // Raises "Required <kind> CSV columns: <names>." unless every name is a column.
    void require(const QString& kind, const QStringList& names) const;
    // The row's trimmed cell of the column; empty for a short row.
    QString cell(const QStringList& row, const QString& name) const;

private:
    QHash<QString, qsizetype> _index;
};

}  // namespace qb
