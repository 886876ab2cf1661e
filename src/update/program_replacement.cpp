#include "update/program_replacement.h"

#include "store/errors.h"
#include "store/platform_services.h"
#include "update/outcome.h"
#include "update/update_exception.h"

#include <QDirIterator>
#include <QFileInfo>

namespace qb {

namespace {

constexpr qint64 kCopyPiece = 1024 * 1024;
// Far above the record of any release: a path list of the whole program folder.
constexpr qsizetype kRecordCap = 16 * 1024 * 1024;

const QString kNew = QStringLiteral(".new");
const QString kOld = QStringLiteral(".old");

FileSystemError replaceFailure(const QString& path) {
    return FileSystemError(QStringLiteral("A program file could not be replaced."), path);
}

// A link counts even when it leads nowhere.
bool present(const QString& path) {
    const QFileInfo entry(path);
    return entry.exists() || entry.isSymLink();
}

// True when nothing is left at the path.
bool removeIfPresent(const QString& path) { return !present(path) || QFile::remove(path) || !present(path); }

// Puts back the files the plan names as they were before the install; each file's failure is passed over so the
// others are still put back. True when every file is back.
bool putBack(const QDir& program, const InstallPlan& plan) {
    bool whole = true;
    for (const QString& added : plan.added) {
        const QString target = program.filePath(added);
        whole = removeIfPresent(target + kNew) && removeIfPresent(target) && whole;
    }
    for (const QString& replaced : plan.replaced) {
        const QString target = program.filePath(replaced);
        const QString old = target + kOld;
        whole = removeIfPresent(target + kNew) && whole;
        if (!present(old)) continue;  // the target never moved
        if (removeIfPresent(target)) static_cast<void>(failureOf([&] { moveFileDurably(old, target); }));
        whole = !present(old) && whole;
    }
    for (auto folder = plan.folders.crbegin(); folder != plan.folders.crend(); ++folder) program.rmdir(*folder);
    return whole;
}

// For a record that cannot be read: every file with a ".new" or ".old" copy counts as replaced. Stale ".old"
// copies are deleted before a record is written, so each one there belongs to the install that was cut short.
InstallPlan copiesFound(const QDir& program) {
    InstallPlan plan;
    QDirIterator files(program.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = program.relativeFilePath(files.next());
        if ((path.endsWith(kNew) || path.endsWith(kOld)) && !plan.replaced.contains(path.chopped(4)))
            plan.replaced.append(path.chopped(4));
    }
    return plan;
}

}  // namespace

QString installUnderWayName() { return QStringLiteral("install-under-way.json"); }

void makeStagedProgramsRunnable(const QString& staging, const QString& programFolder, const QString& programName) {
    const QDir staged(staging);
    const auto runnable = [](const QString& path) {
        if (!QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner))
            throw FileSystemError(QStringLiteral("A staged program file could not be made executable."), path);
    };
    runnable(staged.filePath(programName));
    QDirIterator files(staging, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QFileInfo target(QDir(programFolder).filePath(staged.relativeFilePath(path)));
        if (target.isFile() && (target.permissions() & QFile::ExeOwner)) runnable(path);
    }
}

ProgramReplacement::ProgramReplacement(const QString& staging, const QString& programFolder, QString record)
    : _staging(staging), _program(programFolder), _record(std::move(record)) {
    QDirIterator files(staging, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) _files.append(_staging.relativeFilePath(files.next()));
    _files.sort();
}

bool ProgramReplacement::next() {
    try {
        if (!_planned) {
            plan();
            _planned = true;
        } else if (_pieces[_at]()) {
            ++_at;
        }
        return _at == _pieces.size();
    } catch (...) {
        _from.reset();
        _to.reset();
        // Until the record is written nothing has moved, and a stale copy is not this install's to put back. A
        // record stays only while files are not back, so the next start tries again.
        if (_recorded && putBack(_program, _plan)) removeIfPresent(_record);
        throw UpdateException(QStringLiteral("The update could not replace the program files. Nothing was changed."));
    }
}

void ProgramReplacement::plan() {
    for (const QString& relative : _files) {
        const QString target = _program.filePath(relative);
        const QFileInfo existing(target);
        if (existing.isDir() && !existing.isSymLink()) throw replaceFailure(target);
        if (present(target)) {
            _plan.replaced.append(relative);
            continue;
        }
        _plan.added.append(relative);
        QStringList parents;
        for (QString folder = QFileInfo(relative).path(); folder != QLatin1String(".");
             folder = QFileInfo(folder).path())
            parents.prepend(folder);
        for (const QString& folder : parents)
            if (!present(_program.filePath(folder)) && !_plan.folders.contains(folder)) _plan.folders.append(folder);
    }

    // Whatever a finished earlier update left at the copies' names must not be taken for this install's.
    _pieces.push_back([this] {
        for (const QString& relative : _files) {
            const QString target = _program.filePath(relative);
            if (!removeIfPresent(target + kNew) || !removeIfPresent(target + kOld)) throw replaceFailure(target);
        }
        return true;
    });
    _pieces.push_back([this] {
        writeFileAtomically(_record, installUnderWayJson(_plan));
        _recorded = true;
        return true;
    });
    _pieces.push_back([this] {
        for (const QString& folder : _plan.folders)
            if (!_program.mkdir(folder) && !QFileInfo(_program.filePath(folder)).isDir())
                throw replaceFailure(_program.filePath(folder));
        return true;
    });
    for (const QString& relative : _files) _pieces.push_back([this, relative] { return copyPiece(relative); });
    for (const QString& relative : _files) {
        const QString target = _program.filePath(relative);
        if (_plan.replaced.contains(relative))
            _pieces.push_back([target] {
                moveFileDurably(target, target + kOld);
                return true;
            });
        _pieces.push_back([target] {
            moveFileDurably(target + kNew, target);
            return true;
        });
    }
    _pieces.push_back([this] {
        if (!removeIfPresent(_record)) throw replaceFailure(_record);
        return true;
    });
}

bool ProgramReplacement::copyPiece(const QString& relative) {
    const QString staged = _staging.filePath(relative);
    const QString copy = _program.filePath(relative) + kNew;
    if (!_from) {
        _from = std::make_unique<QFile>(staged);
        _to = std::make_unique<QFile>(copy);
        if (!_from->open(QIODevice::ReadOnly) || !_to->open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw replaceFailure(copy);
    }
    const QByteArray piece = _from->read(kCopyPiece);
    if ((piece.isEmpty() && !_from->atEnd()) || _to->write(piece) != piece.size()) throw replaceFailure(copy);
    if (!_from->atEnd()) return false;
    _to->close();
    const bool written = _to->error() == QFileDevice::NoError;
    _from.reset();
    _to.reset();
    // The copy keeps the staged permission bits, so the program stays executable.
    if (!written || !QFile::setPermissions(copy, QFile::permissions(staged))) throw replaceFailure(copy);
    return true;
}

bool undoInterruptedInstall(const QString& programFolder, const QString& updatesFolder) {
    try {
        const QString record = QDir(updatesFolder).filePath(installUnderWayName());
        removeStaleTemporaries(record);
        if (!present(record)) return false;
        std::optional<InstallPlan> plan;
        static_cast<void>(failureOf([&] {
            if (const std::optional<QByteArray> bytes = readSmallFile(record, kRecordCap))
                plan = readInstallUnderWay(*bytes);
        }));
        const QDir program(programFolder);
        return putBack(program, plan ? *plan : copiesFound(program)) && removeIfPresent(record);
    } catch (...) {
        return false;
    }
}

}  // namespace qb
