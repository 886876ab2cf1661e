/*
 * Unpacks an update archive with the platform's archive tool, run as a separate process, and
 * refuses archives whose entries are not plain files and folders within the target folder.
 * unpackUpdate() chains three runs: a listing of names, a verbose listing and the extraction.
 * Nothing is written until both listings have passed requireSafeEntries(), and the unpacked tree
 * is then examined once more on disk. Each run starts from the callback of the one before, and the
 * first failure ends the chain through done.
 */
#include "update/update_package.h"

#include "platform/program_files.h"
#include "update/outcome.h"
#include "update/update_exception.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace qb {

namespace {

UpdateException unopenable() { return UpdateException(QStringLiteral("The update package could not be opened.")); }

// Runs the archive tool to its end with these arguments and answers what it wrote to its standard output.
void runArchiveTool(QObject& owner, const QStringList& arguments, Done<QByteArray> done) {
    // As a child of the owner, a process still running is killed when the owner is destroyed.
    auto* process = new QProcess(&owner);
    process->setProgram(QString::fromStdString(platform::archiveToolPath()));
    process->setArguments(arguments);
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, process, [process, done](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;  // the other errors end in finished()
        process->deleteLater();
        done(std::make_exception_ptr(
            FileSystemError(QStringLiteral("The archive tool could not be started: %1").arg(process->errorString()),
                            process->program())));
    });
    // A process that failed to start never emits finished(), so done is called from just one of
    // the two handlers.
    QObject::connect(process, &QProcess::finished, process, [process, done](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status != QProcess::NormalExit || code != 0) return done(std::make_exception_ptr(unopenable()));
        done(process->readAllStandardOutput());
    });
    process->start(QIODevice::ReadOnly);
}

QStringList lines(const QByteArray& output) {
    // Skipping empty parts drops the piece after the last newline: "a\nb\n" gives two lines, not
    // three, which keeps the counts of the two listings comparable.
    return QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The verbose listing starts each entry with its type: "-" for a file, "d" for a folder.
bool isFileOrFolder(const QString& verboseLine) {
    // Links, which such listings mark with "l", and devices fail this test.
    return verboseLine.startsWith(QLatin1Char('-')) || verboseLine.startsWith(QLatin1Char('d'));
}

// What the tool unpacked holds only files and folders.
void requireOnlyFilesAndFolders(const QString& staging) {
    // Hidden and system entries are included because the iterator would otherwise pass over them
    // unexamined.
    QDirIterator entries(staging, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        // isFile() and isDir() answer for a link's target, so links and junctions have to be
        // tested for themselves.
        if (entry.isSymLink() || entry.isJunction() || !(entry.isFile() || entry.isDir())) throw unopenable();
    }
}

}  // namespace

// Judges a name by its text alone. "bin/app.exe" passes; "/app", "C:app", "bin\app" and
// "bin/../app" do not. Only a whole part equal to ".." counts, so "notes..txt" passes.
bool staysInside(const QString& name) {
    static const QRegularExpression driveLetter(QStringLiteral("^[A-Za-z]:"));
    if (name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || driveLetter.match(name).hasMatch())
        return false;
    return !name.split(QLatin1Char('/')).contains(QLatin1String(".."));
}

void requireSafeEntries(const QByteArray& names, const QByteArray& verboseListing) {
    const QStringList entries = lines(names);
    const QStringList described = lines(verboseListing);
    // Both listings describe the same archive with one line per entry, so differing counts mean
    // that some entry was not seen in both. An archive without entries is refused too.
    if (entries.isEmpty() || entries.size() != described.size() ||
        !std::all_of(entries.begin(), entries.end(), staysInside) ||
        !std::all_of(described.begin(), described.end(), isFileOrFolder))
        throw unopenable();
}

void unpackUpdate(QObject& owner, const QString& archive, const QString& staging, Completion done) {
    // The callbacks run after this function has returned, so they capture copies; the owner cannot
    // be copied and goes along as a pointer, while staging must already exist for the tool to
    // change into it.
    QObject* context = &owner;
    runArchiveTool(owner, {QStringLiteral("-tf"), archive}, [=](const Outcome<QByteArray>& names) {
        if (names.failure()) return done(names.failure());
        runArchiveTool(*context, {QStringLiteral("-tvf"), archive}, [=](const Outcome<QByteArray>& verbose) {
            if (const auto refused = failureOf([&] { requireSafeEntries(names.get(), verbose.get()); }))
                return done(refused);
            runArchiveTool(*context, {QStringLiteral("-xf"), archive, QStringLiteral("-C"), staging},
                           [=](const Outcome<QByteArray>& unpacked) {
                               done(failureOf([&] {
                                   // get() raises the tool's own failure, so the tree is examined
                                   // only after a successful extraction, and either failure
                                   // reaches done the same way.
                                   unpacked.get();
                                   requireOnlyFilesAndFolders(staging);
                               }));
                           });
        });
    });
}

}  // namespace qb
