#include "update/app_updater.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <stdexcept>

namespace qb {

namespace {

void deleteOldCopies(const QString& programFolder) {
    QDirIterator files(programFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.endsWith(QLatin1String(".old"))) QFile::remove(path);
    }
}

std::vector<ReleaseNote> readNotes(const QJsonValue& notes) {
    if (!notes.isArray()) throw std::runtime_error("notes missing");
    std::vector<ReleaseNote> result;
    for (const QJsonValue& note : notes.toArray()) {
        if (!note.isObject()) throw std::runtime_error("note is not an object");
        result.push_back(ReleaseNote::fromJson(note.toObject()));
    }
    return result;
}

}  // namespace

std::optional<std::vector<ReleaseNote>> AppUpdater::cleanUpAfterUpdate(const QString& programFolder,
                                                                       const QString& updatesFolder) {
    deleteOldCopies(programFolder);
    QFile record(QDir(updatesFolder).filePath(QStringLiteral("installed.json")));
    if (!record.exists()) return std::nullopt;
    try {
        if (!record.open(QIODevice::ReadOnly)) throw std::runtime_error("unreadable");
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(record.readAll(), &error);
        record.close();
        if (error.error != QJsonParseError::NoError || !document.isObject()) throw std::runtime_error("not JSON");
        const QJsonObject object = document.object();
        if (object.value(QStringLiteral("to")).toString() != programVersion()) return std::nullopt;
        record.remove();
        return readNotes(object.value(QStringLiteral("notes")));
    } catch (...) {
        // An unreadable record would otherwise block every later start the same way.
        record.remove();
        return std::nullopt;
    }
}

}  // namespace qb
