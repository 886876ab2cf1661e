/*
 * Turns an install plan into JSON and back, and reads the record an update leaves for the next
 * start. Both readers parse through one helper and answer malformed input with an empty result, so
 * that the caller can fall back. Writer and reader of the plan share one key table.
 */
#include "update/install_records.h"

#include "store/errors.h"
#include "update/update_package.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qb {

namespace {

// Paired by index with the lists arrays in the writer and the reader: a key added or moved here
// needs the same change in both, or paths end up in the wrong list.
const QString kKeys[] = {QStringLiteral("replaced"), QStringLiteral("added"), QStringLiteral("folders")};

std::optional<QJsonObject> jsonObject(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}

std::optional<QStringList> paths(const QJsonValue& value) {
    if (!value.isArray()) return std::nullopt;
    QStringList result;
    for (const QJsonValue& path : value.toArray()) {
        // One bad entry rejects the whole list, because undoing an install deletes and renames at
        // these paths. An empty path would stand for the program folder itself.
        if (!path.isString() || path.toString().isEmpty() || !staysInside(path.toString())) return std::nullopt;
        result.append(path.toString());
    }
    return result;
}

std::optional<std::vector<ReleaseNote>> readNotes(const QJsonValue& notes) {
    if (!notes.isArray()) return std::nullopt;
    std::vector<ReleaseNote> result;
    for (const QJsonValue& note : notes.toArray()) {
        if (!note.isObject()) return std::nullopt;
        try {
            result.push_back(ReleaseNote::fromJson(note.toObject()));
        } catch (const UserError&) {
            return std::nullopt;
        }
    }
    return result;
}

}  // namespace

QByteArray installUnderWayJson(const InstallPlan& plan) {
    const QStringList* lists[] = {&plan.replaced, &plan.added, &plan.folders};
    QJsonObject object;
    for (std::size_t i = 0; i < std::size(kKeys); ++i) object.insert(kKeys[i], QJsonArray::fromStringList(*lists[i]));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<InstallPlan> readInstallUnderWay(const QByteArray& bytes) {
    const std::optional<QJsonObject> object = jsonObject(bytes);
    if (!object) return std::nullopt;
    InstallPlan plan;
    QStringList* lists[] = {&plan.replaced, &plan.added, &plan.folders};
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
        // A missing key reads as an undefined value, which is no array, so a record must hold all
        // three lists even when they are empty.
        std::optional<QStringList> read = paths(object->value(kKeys[i]));
        if (!read) return std::nullopt;
        *lists[i] = std::move(*read);
    }
    return plan;
}

std::optional<InstalledRecord> readInstalledRecord(const QByteArray& bytes) {
    const std::optional<QJsonObject> object = jsonObject(bytes);
    if (!object) return std::nullopt;
    // A "to" that is missing or no string becomes an empty text, and unusable notes leave only the
    // notes empty; the record is still returned.
    return InstalledRecord{object->value(QStringLiteral("to")).toString(),
                           readNotes(object->value(QStringLiteral("notes")))};
}

}  // namespace qb
