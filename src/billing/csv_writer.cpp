#include "billing/csv_writer.h"

#include <QRegularExpression>
#include <QStringList>

namespace qb {

namespace {

// A spreadsheet runs a cell that starts like a formula; an apostrophe makes it text. A plain number stays as it is.
QString withoutFormula(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9]+(\\.[0-9]+)?$"));
    static const QString starters = QStringLiteral("=+-@\t\r");
    if (text.isEmpty() || !starters.contains(text.front()) || number.match(text).hasMatch()) return text;
    return QLatin1Char('\'') + text;
}

}  // namespace

QByteArray csvText(const std::vector<CsvRow>& rows) {
    QStringList lines;
    for (const CsvRow& row : rows) {
        QStringList cells;
        for (const Value& cell : row)
            cells << QLatin1Char('"') + withoutFormula(cell.text()).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                         QLatin1Char('"');
        lines << cells.join(QLatin1Char(','));
    }
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

}  // namespace qb
