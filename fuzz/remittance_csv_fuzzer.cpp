// Mutated remittance CSV texts: the reader must split them, find their columns and read their cells, or refuse
// them with a sentence, never crash or hang.
#include "claims/local_remittance_workflow.h"
#include "store/errors.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const qb::CsvRows rows = qb::LocalRemittanceWorkflow::_parseCsv(
            QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
        if (rows.empty()) return 0;
        const qb::CsvColumns columns(rows.front());
        const QStringList names = {"transaction_ref", "paid_cents", "offset_cents", "net_amount_cents", "received_day"};
        for (const QStringList& row : rows)
            for (const QString& name : names) (void)qb::readWholeCents(columns.cell(row, name));
        columns.require(QStringLiteral("ERA"), names);
    } catch (const qb::UserError&) {
    }
    return 0;
}
