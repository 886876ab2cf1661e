#include "store/backup_files.h"
#include "store/key_vault.h"
#include "store/permissions.h"
#include "store/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

namespace qb {

namespace {

const QStringList& coreTables() {
    static const QStringList tables{
        QStringLiteral("practices"),
        QStringLiteral("user_accounts"),
        QStringLiteral("user_practices"),
        QStringLiteral("auth_attempts"),
        QStringLiteral("patients"),
        QStringLiteral("memberships"),
        QStringLiteral("appointments"),
        QStringLiteral("encounters"),
        QStringLiteral("note_versions"),
        QStringLiteral("invoices"),
        QStringLiteral("invoice_lines"),
        QStringLiteral("receipts"),
        QStringLiteral("receipt_allocations"),
        QStringLiteral("refunds"),
        QStringLiteral("cashups"),
        QStringLiteral("editions"),
        QStringLiteral("codes"),
        QStringLiteral("claims"),
        QStringLiteral("claim_lines"),
        QStringLiteral("claim_submissions"),
        QStringLiteral("remittance_imports"),
        QStringLiteral("remittance_lines"),
        QStringLiteral("tariffs"),
        QStringLiteral("audit_events"),
    };
    return tables;
}

constexpr QFile::Permissions kOwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;

// Patient records: folders made here are the owner's alone.
void makeFolders(const QString& folder) {
    QStringList missing;
    for (QString at = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()); !QFileInfo::exists(at);
         at = QFileInfo(at).path())
        missing.prepend(at);
    for (const QString& path : missing) {
        if (!QDir().mkdir(path, kOwnerOnlyFile | QFile::ExeOwner))
            throw FileSystemError(QStringLiteral("The backup folder could not be created."), path);
    }
}

// The file a backup writes; deleted again unless it was verified and published.
struct BackupFile {
    std::optional<PartialBackup> partial;
    std::optional<Database> database;  // declared after the partial: closed before the partial goes

    Database& create(const QString& target) {
        const QString folder = QFileInfo(target).path();
        makeFolders(folder);
        removeStalePartialBackups(folder);
        partial.emplace(target).create();
        return database.emplace(Database::open(partial->path, Database::Mode::ReadWrite));
    }
};

struct BackupWork {
    BackupFile file;
    std::optional<PageCopy> copy;  // declared last: it ends before the connections it copies between
};

// One copy step with its progress report; true once the copy is complete.
bool copyStep(std::optional<PageCopy>& copy, const CopyProgress& progress) {
    const bool finished = copy->step();
    if (progress) progress(copy->pagesCopied(), copy->pageCount());
    if (finished) copy.reset();
    return finished;
}

struct RestoreWork {
    std::optional<RestoreFolder> folder;
    bool plain = false;
    std::optional<Database> staging;
    std::unique_ptr<Store> stagingStore;
    std::optional<Database> backup;
    std::optional<PageCopy> copy;  // declared last: it ends before the connections it copies between
};

// A plain backup never reaches the disk in plain: it is read in place, read-only, and exported straight into the
// encrypted staging copy.
void exportPlainBackup(const QString& backupPath, const QString& stagingPath, const QString& key) {
    // Read-only by its name, so that the staging copy it is attached to may still be created.
    Database plain =
        Database::open(QUrl::fromLocalFile(QFileInfo(backupPath).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?mode=ro"),
                       Database::Mode::ReadWriteCreate);
    Store::_verifyDatabase(plain);
    // The raw key bytes as a bound blob key the copy exactly as PRAGMA hexkey keys a connection.
    plain.run(QStringLiteral("ATTACH DATABASE ?1 AS staging KEY ?2"),
              {stagingPath, QByteArray::fromHex(key.toLatin1())});
    plain.scalar(QStringLiteral("SELECT sqlcipher_export('staging')"));
    // The export copies schema and rows but not these header fields.
    for (const char* field : {"user_version", "application_id"}) {
        const auto value = plain.scalar(QStringLiteral("PRAGMA main.%1").arg(QLatin1String(field))).integer();
        plain.exec(QStringLiteral("PRAGMA staging.%1=%2").arg(QLatin1String(field)).arg(value));
    }
    plain.exec(QStringLiteral("DETACH DATABASE staging"));
}

}  // namespace

void Store::_verifyDatabase(Database& db) {
    const Rows check = db.rows(QStringLiteral("PRAGMA integrity_check"));
    if (check.size() != 1 || check.front().values().empty() ||
        check.front().values().front() != Value(QStringLiteral("ok")))
        throw UserError(QStringLiteral("Database integrity check failed."));
    QSet<QString> names;
    for (const Row& row : db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")))
        names.insert(row.text(QStringLiteral("name")));
    for (const QString& table : coreTables())
        if (!names.contains(table)) throw UserError(QStringLiteral("Backup is not a Quillbrook database."));
}

std::vector<SteppedWork::Step> Store::_backupSteps(const QString& targetPath, const CopyProgress& progress) {
    auto work = std::make_shared<BackupWork>();
    return {
        [this, work, targetPath] {
            Database& copy = work->file.create(targetPath);
            KeyVault::applyKey(copy, databaseKey);
            work->copy.emplace(database, copy, options.backupPagesPerStep);
            return true;
        },
        [work, progress] { return copyStep(work->copy, progress); },
        [work] {
            // Self-contained: no write-ahead log beside the file.
            work->file.database->exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            _verifyDatabase(*work->file.database);
            work->file.database.reset();
            // Only now does the file get a backup's name.
            work->file.partial->publish();
            return true;
        },
        [this, targetPath] {
            const QString name = QFileInfo(targetPath).fileName();
            for (const Row& practice : practices())
                _audit(practice.integer(QStringLiteral("id")), QStringLiteral("created"), QStringLiteral("backup"),
                       name);
            return true;
        },
    };
}

void Store::_createBackup(const QString& targetPath, Completion done, CopyProgress progress) {
    SteppedWork::start(*_work, _backupSteps(targetPath, progress), std::move(done));
}

void Store::createBackup(const QString& targetPath, Completion done, CopyProgress progress) {
    std::vector<SteppedWork::Step> steps{[this] {
        requirePermission(permission::practiceManage);
        return true;
    }};
    for (auto& step : _backupSteps(targetPath, progress)) steps.push_back(std::move(step));
    SteppedWork::start(*_work, std::move(steps), std::move(done));
}

void Store::backupBeforeUpdate(const QString& targetPath, Completion done, CopyProgress progress) {
    std::vector<SteppedWork::Step> steps{[this] {
        if (_accountsExist && !signedIn()) throw UserError(QStringLiteral("Sign in before installing an update."));
        return true;
    }};
    for (auto& step : _backupSteps(targetPath, progress)) steps.push_back(std::move(step));
    steps.push_back([this, targetPath] {
        _audit(std::nullopt, QStringLiteral("backup-before-update"), QStringLiteral("database"), targetPath);
        return true;
    });
    SteppedWork::start(*_work, std::move(steps), std::move(done));
}

void Store::restoreBackup(const QString& backupPath, Completion done, std::optional<QString> sourceKey,
                          CopyProgress progress) {
    auto work = std::make_shared<RestoreWork>();
    const QString name = QFileInfo(backupPath).fileName();
    std::vector<SteppedWork::Step> steps{
        [this, work, backupPath] {
            requirePermission(permission::practiceManage);
            if (!QFileInfo(backupPath).isFile())
                throw FileSystemError(QStringLiteral("Backup does not exist"), backupPath);
            removeStaleRestoreFolders();
            work->folder.emplace();
            work->plain = KeyVault::isPlaintextDatabase(backupPath);
            return true;
        },
        [this, work, backupPath, sourceKey] {
            const QString stagingPath = work->folder->filePath(QStringLiteral("practice.sqlite3"));
            if (work->plain) exportPlainBackup(backupPath, stagingPath, databaseKey);
            Database& staging = work->staging.emplace(Database::open(stagingPath, Database::Mode::ReadWriteCreate));
            KeyVault::applyKey(staging, databaseKey);
            if (work->plain) return true;
            Database& backup = work->backup.emplace(Database::open(backupPath, Database::Mode::ReadOnly));
            KeyVault::applyKey(backup, sourceKey.value_or(databaseKey));
            _verifyDatabase(backup);
            work->copy.emplace(backup, staging, options.backupPagesPerStep);
            return true;
        },
        [work, progress] { return !work->copy || copyStep(work->copy, progress); },
        [this, work, name] {
            work->backup.reset();
            // An older backup is brought to the current schema here, never in the live database.
            work->stagingStore = std::make_unique<Store>(std::move(*work->staging), databaseKey, options);
            work->staging.reset();
            Store& staged = *work->stagingStore;
            _verifyDatabase(staged.database);
            // The staging Store has nobody signed in: the rows name this workstation's user, for every practice.
            staged.transaction([&] {
                for (const Row& practice : staged.practices())
                    staged._auditAs(actor(), QStringLiteral("restored"), QStringLiteral("database"), name,
                                    practice.integer(QStringLiteral("id")));
            });
            work->copy.emplace(staged.database, database, options.backupPagesPerStep);
            return true;
        },
        [work, progress] { return copyStep(work->copy, progress); },
        [this, work] {
            _clearSignedIn();
            _accountsExist = accountCount() > 0;
            work->stagingStore.reset();
            // The data is restored: a folder that will not go away is not a failed restore.
            work->folder.reset();
            return true;
        },
    };
    SteppedWork::start(*_work, std::move(steps), std::move(done));
}

}  // namespace qb
