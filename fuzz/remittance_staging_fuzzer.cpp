// Mutated remittance and terminal CSV files staged into a practice: the row reading must stage them whole or refuse
// them with a sentence, never crash, hang or leave part of a file behind. The first byte picks the kind of file.
#include "claims/local_remittance_workflow.h"
#include "store/errors.h"
#include "store/store.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// One in-memory practice for every input; before any account exists every permission passes.
struct Practice {
    Practice()
        : store(qb::Database::open(QStringLiteral(":memory:")),
                QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff")) {
        store.database.run(QStringLiteral("INSERT INTO practices(name) VALUES('Fuzz practice')"));
        id = store.database.lastInsertRowId();
        qb::LocalRemittanceWorkflow(store).ensureLocalRemittanceSchema();
    }
    qb::Store store;
    qb::Id id = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Practice practice;
    if (size == 0) return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    qb::LocalRemittanceWorkflow workflow(practice.store);
    try {
        switch (data[0] % 3) {
            case 0:
                workflow.stageRemittanceCsv(practice.id, QStringLiteral("ERA"), QStringLiteral("era.csv"), text);
                break;
            case 1:
                workflow.stageRemittanceCsv(practice.id, QStringLiteral("Bank"), QStringLiteral("bank.csv"), text);
                break;
            default:
                workflow.stageTerminalBatchCsv(practice.id, QStringLiteral("batches.csv"), text);
                break;
        }
    } catch (const qb::UserError&) {
        // A refusal is the expected answer to most inputs.
    }
    return 0;
}
