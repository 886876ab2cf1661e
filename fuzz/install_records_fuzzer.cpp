// Feeds one input to the readers of the records an install leaves for the next start: installed.json and the
// record of an install under way, whose paths must never lead out of the program folder.
#include "update/install_records.h"
#include "update/update_package.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const std::optional<qb::InstalledRecord> installed = qb::readInstalledRecord(bytes);
        installed && installed->notes)
        for (const qb::ReleaseNote& note : *installed->notes)
            if (qb::ReleaseNote::fromJson(QJsonDocument::fromJson(note.toJson()).object()) != note) __builtin_trap();

    if (const std::optional<qb::InstallPlan> plan = qb::readInstallUnderWay(bytes)) {
        for (const QStringList* paths : {&plan->replaced, &plan->added, &plan->folders})
            for (const QString& path : *paths)
                if (path.isEmpty() || !qb::staysInside(path)) __builtin_trap();
        if (qb::readInstallUnderWay(qb::installUnderWayJson(*plan)) != plan) __builtin_trap();
    }
    return 0;
}
