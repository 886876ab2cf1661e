#include "claims/remittance_csv.h"

#include "claims/local_remittance_workflow.h"
#include "store/errors.h"

#include <openssl/evp.h>
#include <algorithm>
#include <utility>

namespace qb {

namespace {

bool trimmedAway(QChar c) { return c.isSpace() || c == QChar(0xFEFF); }

}  // namespace

QStringView csvTrimmed(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trimmedAway(text[begin])) ++begin;
    while (end > begin && trimmedAway(text[end - 1])) --end;
    return text.sliced(begin, end - begin);
}

QString csvTrimmed(const QString& text) {
    const QStringView trimmed = csvTrimmed(QStringView(text));
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

bool csvIsBlank(QStringView text) { return std::all_of(text.begin(), text.end(), trimmedAway); }

QString sha256Hex(QStringView text) { return Sha256Hex()(text); }

Sha256Hex::Sha256Hex()
    : _algorithm(EVP_MD_fetch(nullptr, "SHA256", nullptr), EVP_MD_free), _context(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
    if (!_algorithm || !_context) throw InternalError(QStringLiteral("SHA-256 is unavailable."));
}

QString Sha256Hex::operator()(QStringView text) {
    const QByteArray bytes = text.toUtf8();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestInit_ex2(_context.get(), _algorithm.get(), nullptr) != 1 ||
        EVP_DigestUpdate(_context.get(), bytes.constData(), std::size_t(bytes.size())) != 1 ||
        EVP_DigestFinal_ex(_context.get(), digest, &size) != 1)
        throw InternalError(QStringLiteral("SHA-256 is unavailable."));
    return QString::fromLatin1(QByteArray::fromRawData(reinterpret_cast<const char*>(digest), int(size)).toHex());
}

std::optional<std::int64_t> readWholeCents(QStringView text) {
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

bool CsvRecordReader::next() {
    _fields.clear();
    _unquoted.resize(0);
    const qsizetype size = _text.size();
    if (_at >= size) return false;
    const QChar* text = _text.data();
    // The field starts at begin in the text; once a quote is met it is copied into _unquoted from copied on,
    // plain runs (from run) appended as they end.
    qsizetype begin = _at;
    qsizetype run = _at;
    qsizetype copied = -1;
    bool quoted = false;
    const auto append = [&](qsizetype end) {
        if (copied < 0) {
            copied = _unquoted.size();
            run = begin;
        }
        _unquoted.append(text + run, end - run);
    };
    const auto endField = [&](qsizetype end) {
        if (copied < 0) {
            _fields.push_back({begin, end, false});
        } else {
            append(end);
            _fields.push_back({copied, _unquoted.size(), true});
            copied = -1;
        }
    };
    for (qsizetype i = _at; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (quoted) {
            if (c != u'"') continue;
            append(i);
            if (i + 1 < size && text[i + 1] == QLatin1Char('"')) {
                // The second quote starts the next run: one quote is kept.
                run = ++i;
            } else {
                quoted = false;
                run = i + 1;
            }
        } else if (c == u'"') {
            append(i);
            quoted = true;
            run = i + 1;
        } else if (c == u',') {
            endField(i);
            begin = run = i + 1;
        } else if (c == u'\n' || c == u'\r') {
            endField(i);
            _at = c == u'\r' && i + 1 < size && text[i + 1] == QLatin1Char('\n') ? i + 2 : i + 1;
            return true;
        }
    }
    if (quoted) throw UserError(QStringLiteral("CSV contains an unclosed quoted field."));
    _at = size;
    const bool emptyField = copied < 0 ? begin == size : run == size && _unquoted.size() == copied;
    if (emptyField && _fields.empty()) return false;
    endField(size);
    return true;
}

QStringView CsvRecordReader::field(qsizetype at) const {
    const Field& f = _fields[size_t(at)];
    return (f.unquoted ? QStringView(_unquoted) : _text).sliced(f.begin, f.end - f.begin);
}

bool CsvRecordReader::blank() const {
    for (qsizetype i = 0; i < size(); ++i)
        if (!csvIsBlank(field(i))) return false;
    return true;
}

CsvRows LocalRemittanceWorkflow::_parseCsv(const QString& text) {
    CsvRows rows;
    CsvRecordReader reader(text);
    while (reader.next()) {
        QStringList fields;
        fields.reserve(reader.size());
        for (qsizetype i = 0; i < reader.size(); ++i) fields << reader.field(i).toString();
        rows.push_back(std::move(fields));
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

QString CsvColumns::cell(const QStringList& row, qsizetype column) {
    return column >= 0 && column < row.size() ? csvTrimmed(row.at(column)) : QString();
}

}  // namespace qb
