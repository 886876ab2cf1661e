/*
 * Splits CSV text into records, one for each call of next(), with _at marking the place between
 * calls. A CsvFormatError leaves _at inside the bad record, so reading cannot sensibly go on after
 * one.
 */
#include "store/csv_reader.h"

namespace qb {

CsvReader::CsvReader(QString text) : _text(std::move(text)) {
    if (_text.startsWith(QChar(0xFEFF))) _at = 1;
}

std::optional<QStringList> CsvReader::next() {
    if (_at >= _text.size()) return std::nullopt;
    ++_record;
    QStringList fields;
    QString field;
    const qsizetype end = _text.size();
    while (true) {
        if (_at < end && _text[_at] == QLatin1Char('"')) {
            ++_at;
            while (true) {
                if (_at >= end) throw CsvFormatError(_record);
                const QChar c = _text[_at++];
                if (c != QLatin1Char('"')) {
                    field += c;
                } else if (_at < end && _text[_at] == QLatin1Char('"')) {
                    field += c;
                    ++_at;
                } else {
                    break;
                }
            }
            if (_at < end && _text[_at] != QLatin1Char(',') && _text[_at] != QLatin1Char('\n') &&
                _text[_at] != QLatin1Char('\r'))
                throw CsvFormatError(_record);
        } else {
            while (_at < end && _text[_at] != QLatin1Char(',') && _text[_at] != QLatin1Char('\n') &&
                   _text[_at] != QLatin1Char('\r'))
                field += _text[_at++];
        }
        // A comma at the very end of the text still yields a last, empty field: "a," gives "a" and
        // "".
        fields << field;
        field.clear();
        if (_at >= end) break;
        const QChar separator = _text[_at++];
        if (separator == QLatin1Char(',')) continue;
        // A CR alone ends a record too; CR LF is taken as one break, so no empty record appears
        // between the two.
        if (separator == QLatin1Char('\r') && _at < end && _text[_at] == QLatin1Char('\n')) ++_at;
        break;
    }
    return fields;
}

}  // namespace qb
