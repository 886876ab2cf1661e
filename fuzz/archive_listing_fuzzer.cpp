// Feeds one input to the check of an update archive's listings before anything is unpacked: the entry names
// before the first NUL byte, the verbose listing after it, as the archive tool would print them.
#include "update/update_exception.h"
#include "update/update_package.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = bytes.indexOf('\0');
    try {
        qb::requireSafeEntries(bytes.left(split), split < 0 ? QByteArray() : bytes.mid(split + 1));
    } catch (const qb::UpdateException&) {
        // a refused archive
    }
    return 0;
}
