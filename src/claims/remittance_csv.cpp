#include "claims/remittance_csv.h"

#include "claims/local_remittance_workflow.h"
#include "store/errors.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <algorithm>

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
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

CsvRows LocalRemittanceWorkflow::_parseCsv(const QString& text) {
    CsvRows rows;
    QStringList row;
    QString field;
    bool quoted = false;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < size && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n')) ++i;
            row << field;
            field.clear();
            rows.push_back(row);
            row.clear();
        } else {
            field += c;
        }
    }
    if (quoted) throw UserError(QStringLiteral("CSV contains an unclosed quoted field."));
    if (!field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows.push_back(row);
    }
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

QString CsvColumns::cell(const QStringList& row, const QString& name) const {
    const qsizetype at = _index.value(name, -1);
    return at >= 0 && at < row.size() ? csvTrimmed(row.at(at)) : QString();
}

}  // namespace qb
