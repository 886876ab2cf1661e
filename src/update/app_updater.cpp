#include "update/app_updater.h"

#include "store/errors.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace qb {

namespace {

void deleteOldCopies(const QString& programFolder) {
    QDirIterator files(programFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.endsWith(QLatin1String(".old"))) QFile::remove(path);
    }
}

// The install record as an object, or nothing when it cannot be read as one.
std::optional<QJsonObject> readRecord(QFile& record) {
    if (!record.open(QIODevice::ReadOnly)) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(record.readAll(), &error);
    record.close();
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}

// The record's notes, or nothing when one of them breaks a rule.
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

std::optional<std::vector<ReleaseNote>> AppUpdater::cleanUpAfterUpdate(const QString& programFolder,
                                                                       const QString& updatesFolder) {
    deleteOldCopies(programFolder);
    QFile record(QDir(updatesFolder).filePath(QStringLiteral("installed.json")));
    if (!record.exists()) return std::nullopt;
    const std::optional<QJsonObject> object = readRecord(record);
    if (object && object->value(QStringLiteral("to")).toString() != programVersion()) return std::nullopt;
    // Consumed even when unreadable, which would otherwise block every later start the same way.
    record.remove();
    return object ? readNotes(object->value(QStringLiteral("notes"))) : std::nullopt;
}

}  // namespace qb
