// Mutated code lists: the reader must read them or refuse them with a sentence, never crash or hang.
#include "clinical/clinical_code_list.h"
#include "store/errors.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        (void)qb::readClinicalCodeList(
            QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    } catch (const qb::UserError&) {
    }
    return 0;
}
