#pragma once

#include "store/platform_services.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

namespace qb::test {

// Points LOCALAPPDATA at a fresh folder while it lives, so documents and exports land there.
class DocumentFolder {
public:
    DocumentFolder()
        : _previous(qEnvironmentVariableIsSet("LOCALAPPDATA") ? std::optional(qgetenv("LOCALAPPDATA")) : std::nullopt) {
        qputenv("LOCALAPPDATA", base.path().toUtf8());
    }
    ~DocumentFolder() {
        if (_previous)
            qputenv("LOCALAPPDATA", *_previous);
        else
            qunsetenv("LOCALAPPDATA");
    }
    DocumentFolder(const DocumentFolder&) = delete;
    DocumentFolder& operator=(const DocumentFolder&) = delete;

    // Where a saved file of the folder ("Documents", "Exports") is expected.
    QString path(const QString& folder, const QString& fileName) const {
        return QDir(dataFolderUnder(base.path())).filePath(folder + QLatin1Char('/') + fileName);
    }
    QString document(const QString& fileName) const { return path(QStringLiteral("Documents"), fileName); }
    static QByteArray bytesOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir base;

private:
    std::optional<QByteArray> _previous;
};

}  // namespace qb::test
