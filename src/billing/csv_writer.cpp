#include "billing/csv_writer.h"

#include <QStringList>

namespace qb {

QByteArray csvText(const std::vector<CsvRow>& rows) {
    QStringList lines;
    for (const CsvRow& row : rows) {
        QStringList cells;
        for (const Value& cell : row)
            cells << QLatin1Char('"') + cell.text().replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                         QLatin1Char('"');
        lines << cells.join(QLatin1Char(','));
    }
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

}  // namespace qb
