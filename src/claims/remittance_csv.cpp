#include "claims/remittance_csv.h"

#include "claims/local_remittance_workflow.h"
#include "store/errors.h"

#include <QCryptographicHash>
#include <algorithm>
#include <utility>

namespace qb {

namespace {

bool trimmedAway(QChar c) { return c.isSpace() || c == QChar(0xFEFF); }

}  // namespace

QString csvTrimmed(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trimmedAway(text.at(begin))) ++begin;
    while (end > begin && trimmedAway(text.at(end - 1))) --end;
    return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}

bool csvIsBlank(const QString& text) { return std::all_of(text.begin(), text.end(), trimmedAway); }

QString sha256Hex(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::optional<std::int64_t> readWholeCents(const QString& text) {
    // Checked by hand, not by a pattern: every amount of a file passes here.
    const bool signed_ = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'));
    if (text.size() == qsizetype(signed_) || !std::all_of(text.begin() + qsizetype(signed_), text.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }))
        return std::nullopt;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

bool CsvRecordReader::next(QStringList& fields) {
    fields.clear();
    const qsizetype size = _text.size();
    if (_at >= size) return false;
    QString field;
    bool quoted = false;
    // Plain text is copied in runs, not character by character.
    qsizetype run = _at;
    const auto flush = [&](qsizetype end) {
        if (end > run) field.append(_text.mid(run, end - run));
    };
    for (qsizetype i = _at; i < size; ++i) {
        const QChar c = _text[i];
        if (quoted) {
            if (c != QLatin1Char('"')) continue;
            flush(i);
            if (i + 1 < size && _text[i + 1] == QLatin1Char('"')) {
                run = ++i;
            } else {
                quoted = false;
                run = i + 1;
            }
        } else if (c == QLatin1Char('"')) {
            flush(i);
            quoted = true;
            run = i + 1;
        } else if (c == QLatin1Char(',')) {
            flush(i);
            fields << std::exchange(field, QString());
            run = i + 1;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            flush(i);
            fields << field;
            _at = c == QLatin1Char('\r') && i + 1 < size && _text[i + 1] == QLatin1Char('\n') ? i + 2 : i + 1;
            return true;
        }
    }
    if (quoted) throw UserError(QStringLiteral("CSV contains an unclosed quoted field."));
    flush(size);
    _at = size;
    if (field.isEmpty() && fields.isEmpty()) return false;
    fields << field;
    return true;
}

CsvRows LocalRemittanceWorkflow::_parseCsv(const QString& text) {
    CsvRows rows;
    CsvRecordReader reader(text);
    QStringList fields;
    while (reader.next(fields)) rows.push_back(fields);
    return rows;
}

CsvColumns::CsvColumns(const QStringList& header) {
    for (qsizetype i = 0; i < header.size(); ++i) _index.insert(csvTrimmed(header.at(i)).toLower(), i);
}

void CsvColumns::require(const QString& kind, const QStringList& names) const {
    for (const QString& name : names)
        if (!_index.contains(name))
            throw UserError(QStringLiteral("Required %1 CSV columns: %2.").arg(kind, names.join(QStringLiteral(", "))));
}

QString CsvColumns::cell(const QStringList& row, qsizetype column) {
    return column >= 0 && column < row.size() ? csvTrimmed(row.at(column)) : QString();
}

}  // namespace qb
