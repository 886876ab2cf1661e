#pragma once

#include <openssl/types.h>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qb {

using CsvRows = std::vector<QStringList>;

// The trimming of remittance files: Unicode white space and the byte-order mark at both ends.
QStringView csvTrimmed(QStringView text);
QString csvTrimmed(const QString& text);
// True when nothing is left after that trimming.
bool csvIsBlank(QStringView text);
// Lower-case hexadecimal SHA-256 of the text's UTF-8 bytes: the digest of a file and of a transaction's rows.
QString sha256Hex(QStringView text);

// The same digest for many texts in turn, the algorithm set up once: OpenSSL's, which uses the processor's SHA
// instructions.
class Sha256Hex {
public:
    Sha256Hex();
    QString operator()(QStringView text);

private:
    std::unique_ptr<EVP_MD, void (*)(EVP_MD*)> _algorithm;
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> _context;
};

// A whole number of cents with an optional sign; nothing for any other text or past 64 bits.
std::optional<std::int64_t> readWholeCents(QStringView text);

// Reads a remittance file's text one record at a time: fields split at commas, records at line breaks (CR, LF or
// CRLF); a double quote opens or closes a quoted stretch anywhere in a field, where commas and line breaks are
// text and a doubled quote is one quote. Text after the last line break is one more record unless it is empty.
// A field is a view of the text itself unless quotes were taken out of it, so reading a file allocates nothing
// per record.
class CsvRecordReader {
public:
    explicit CsvRecordReader(QStringView text) : _text(text) {}
    // Reads the next record, false at the end; raises "CSV contains an unclosed quoted field." when the text ends
    // inside quotes.
    bool next();
    // Where the next record starts; seek to such a place to read a record again.
    qsizetype position() const { return _at; }
    void seek(qsizetype at) { _at = at; }
    // The fields of the record read last, exactly as read; valid until the next read.
    qsizetype size() const { return qsizetype(_fields.size()); }
    QStringView field(qsizetype at) const;
    // The trimmed field at the column; empty for a short record or a missing column (-1).
    QStringView cell(qsizetype column) const {
        return column >= 0 && column < size() ? csvTrimmed(field(column)) : QStringView();
    }
    // True when every field is blank after trimming.
    bool blank() const;

private:
    struct Field {
        qsizetype begin = 0;
        qsizetype end = 0;
        // In _unquoted rather than in the text.
        bool unquoted = false;
    };
    QStringView _text;
    qsizetype _at = 0;
    std::vector<Field> _fields;
    QString _unquoted;
};

// The columns of a remittance file by header name: names trimmed and lower-cased, the last repeat counting.
class CsvColumns {
public:
    explicit CsvColumns(const QStringList& header);
    // Raises "Required <kind> CSV columns: <names>." unless every name is a column.
    void require(const QString& kind, const QStringList& names) const;
    // The column's position, -1 when there is none.
    qsizetype column(const QString& name) const { return _index.value(name, -1); }
    // The row's trimmed cell of the column; empty for a short row or a missing column.
    QString cell(const QStringList& row, const QString& name) const { return cell(row, column(name)); }
    static QString cell(const QStringList& row, qsizetype column);

private:
    QHash<QString, qsizetype> _index;
};

}  // namespace qb
