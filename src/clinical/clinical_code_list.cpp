/*
 * Turns the bytes of a published CSV code list into checked validity periods. The text is decoded
 * when a ClinicalCodeListReader is built; its first read call finds the needed columns in the
 * header row, and further calls turn data rows into periods. Column positions, periods so far and
 * the keys already seen stay in State between calls, so a list may be read in steps of any size.
 * Whatever is wrong with a row ends in a UserError that names it. Callers repeat read until it
 * gives true and then call take once.
 */
#include "clinical/clinical_code_list.h"

#include "store/csv_reader.h"
#include "store/store.h"
#include "store/text_length.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <limits>

namespace qb {

namespace {

// Where the needed columns stand in the file; primary is none for a NAPPI list.
struct Layout {
    QString system;
    qsizetype code = -1;
    qsizetype description = -1;
    std::optional<qsizetype> primary;
    qsizetype start = -1;
    qsizetype end = -1;
    // The fewest fields a data row must have for every needed column to exist. With code 0,
    // description 1, start 2 and end 3 and no primary column it is 3 + 1 = 4; the 0 standing in
    // for a missing primary cannot raise the maximum.
    qsizetype width() const { return std::max({code, description, primary.value_or(0), start, end}) + 1; }
};

// Reduces a heading to its letters and digits in lower case, so that "WHO_Full_Desc" and "who full
// desc" both give "whofulldesc".
QString columnKey(const QString& name) {
    QString key;
    for (const QChar c : name)
        if (c.isLetterOrNumber()) key += c.toLower();
    return key;
}

// Gives none unless every column of the recognised list is present. A header with both code
// columns counts as ICD10, since that is tried first.
std::optional<Layout> layoutOf(const QStringList& header) {
    QStringList keys;
    for (const QString& name : header) keys << columnKey(name);
    const auto at = [&](const char* key) { return keys.indexOf(QLatin1String(key)); };
    Layout layout;
    layout.start = at("startdate");
    layout.end = at("enddate");
    if (at("icd10code") >= 0) {
        layout.system = QStringLiteral("ICD10");
        layout.code = at("icd10code");
        layout.description = at("whofulldesc");
        layout.primary = at("validicd10primary");
        // indexOf gives -1 for a missing column, and an optional holding -1 would still count as
        // present when periodOf indexes the row with it.
        if (*layout.primary < 0) return std::nullopt;
    } else if (at("nappicode") >= 0) {
        layout.system = QStringLiteral("NAPPI");
        layout.code = at("nappicode");
        layout.description = at("description");
    } else {
        return std::nullopt;
    }
    if (layout.description < 0 || layout.start < 0 || layout.end < 0) return std::nullopt;
    return layout;
}

// YYYY-MM-DD from YYYY-MM-DD or YYYY/MM/DD, with or without a time after it; empty when it is no date.
QString dateOf(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^([0-9]{4})[-/]([0-9]{2})[-/]([0-9]{2})([ T].*)?$"));
    const auto match = shape.match(text.trimmed());
    if (!match.hasMatch()) return {};
    const QString day = QStringLiteral("%1-%2-%3").arg(match.captured(1), match.captured(2), match.captured(3));
    // The pattern checks only the digits, so 2024-13-45 gets this far and validDate decides.
    return validDate(day) ? day : QString();
}

// None means unreadable, which periodOf refuses; it is not the same as false.
std::optional<bool> flagOf(const QString& text) {
    const QString flag = text.trimmed().toUpper();
    if (flag == QLatin1String("Y") || flag == QLatin1String("YES") || flag == QLatin1String("1")) return true;
    if (flag == QLatin1String("N") || flag == QLatin1String("NO") || flag == QLatin1String("0")) return false;
    return std::nullopt;
}

QString decoded(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // The error flag is known only after the conversion above. Latin-1 gives every byte a
    // character, so this second attempt cannot fail.
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    return text;
}

// Never returns, which lets periodOf use a value straight after the check that would have refused
// it.
[[noreturn]] void refuseRow(int row, const QString& why) {
    throw UserError(QStringLiteral("Row %1 of the code list cannot be imported: %2.").arg(row).arg(why));
}

// One data row, or none for a blank line.
std::optional<ClinicalCodePeriod> periodOf(const Layout& layout, const QStringList& fields, int row) {
    if (fields.size() == 1 && fields.front().trimmed().isEmpty()) return std::nullopt;
    // Must come before any field is indexed by its column.
    if (fields.size() < layout.width()) refuseRow(row, QStringLiteral("it has too few columns"));
    ClinicalCodePeriod period;
    period.code = fields[layout.code].trimmed().toUpper();
    period.description = fields[layout.description].trimmed();
    if (!lengthWithin(period.code, 1, 20)) refuseRow(row, QStringLiteral("the code is empty or too long"));
    if (!lengthWithin(period.description, 1, 1000))
        refuseRow(row, QStringLiteral("the description is empty or too long"));
    // A NAPPI list has no such column, so its periods keep primarySuitable false.
    if (layout.primary) {
        const auto flag = flagOf(fields[*layout.primary]);
        if (!flag) refuseRow(row, QStringLiteral("the primary flag is not Y or N"));
        period.primarySuitable = *flag;
    }
    period.validFrom = dateOf(fields[layout.start]);
    if (period.validFrom.isEmpty()) refuseRow(row, QStringLiteral("the start date is not a date"));
    if (!fields[layout.end].trimmed().isEmpty()) {
        period.validTo = dateOf(fields[layout.end]);
        if (period.validTo->isEmpty()) refuseRow(row, QStringLiteral("the end date is not a date"));
        // Comparing text is comparing dates here, as both are YYYY-MM-DD. Equal dates pass and
        // make a period of one day.
        if (*period.validTo < period.validFrom) refuseRow(row, QStringLiteral("the end date is before the start date"));
    }
    return period;
}

}  // namespace

struct ClinicalCodeListReader::State {
    explicit State(const QByteArray& bytes) : reader(decoded(bytes)) {}
    CsvReader reader;
    std::optional<Layout> layout;
    ClinicalCodeList list;
    // Code and start date of each period read, kept across calls so that a repeat is found even
    // when the two rows fall in different steps.
    QSet<QString> seen;
};

ClinicalCodeListReader::ClinicalCodeListReader(const QByteArray& bytes) : _state(std::make_unique<State>(bytes)) {}

// Defined here because unique_ptr needs the complete State to destroy it.
ClinicalCodeListReader::~ClinicalCodeListReader() = default;

bool ClinicalCodeListReader::read(int rows) {
    State& s = *_state;
    try {
        // The header is read on the first call only and does not count towards rows.
        if (!s.layout) {
            const auto header = s.reader.next();
            s.layout = header ? layoutOf(*header) : std::nullopt;
            if (!s.layout)
                throw UserError(
                    QStringLiteral("The file is not an ICD-10 master table or a NAPPI list: its first row "
                                   "must name the code, description and date columns."));
            s.list.system = s.layout->system;
        }
        // Blank lines count towards rows too. The end shows only when next finds no record: a list
        // of 2000 rows read with 2000 gives false, and the following call gives true.
        for (int i = 0; i < rows; ++i) {
            const auto fields = s.reader.next();
            if (!fields) {
                if (s.list.periods.empty()) throw UserError(QStringLiteral("The code list has no codes."));
                return true;
            }
            const auto period = periodOf(*s.layout, *fields, s.reader.record());
            if (!period) continue;
            // The date is the fixed-length tail of the key, so two different pairs cannot give the
            // same one. The same code with another start date is a separate period.
            const QString key = period->code + QLatin1Char(' ') + period->validFrom;
            if (s.seen.contains(key))
                refuseRow(s.reader.record(), QStringLiteral("it repeats the code and start date of an earlier row"));
            s.seen.insert(key);
            s.list.periods.push_back(*period);
        }
        return false;
    } catch (const CsvFormatError& malformed) {
        refuseRow(malformed.record(), QStringLiteral("a quoted field is not closed properly"));
    }
}

qsizetype ClinicalCodeListReader::position() const { return _state->reader.position(); }

qsizetype ClinicalCodeListReader::size() const { return _state->reader.size(); }

// Moves the periods out, so a second call does not give them again.
ClinicalCodeList ClinicalCodeListReader::take() { return std::move(_state->list); }

ClinicalCodeList readClinicalCodeList(const QByteArray& bytes) {
    ClinicalCodeListReader reader(bytes);
    while (!reader.read(std::numeric_limits<int>::max())) {
    }
    return reader.take();
}

}  // namespace qb
