/*
 * Runs command-line PDF tools on bytes held in memory. Both public functions go through runOn,
 * which writes the bytes to a temporary file, runs the tool and hands back its exit code and
 * output. A missing tool or a failed write comes back the same way with exit code -1, so a test
 * shows the reason as text.
 */
#include "billing/pdf_tools.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace qb::test {

namespace {

struct Run {
    int exitCode = -1;
    QString output;
};

Run runOn(const QString& tool, QStringList arguments, const QByteArray& pdf) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) return {.exitCode = -1, .output = tool + QStringLiteral(" is not installed")};
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("document.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) return {.exitCode = -1, .output = path};
    file.close();
    // The caller cannot know the temporary path, so it puts {file} where the path belongs.
    arguments.replaceInStrings(QStringLiteral("{file}"), path);
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    return {.exitCode = process.exitCode(),
            .output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

}  // namespace

QString qpdfComplaint(const QByteArray& pdf) {
    const Run run = runOn(QStringLiteral("qpdf"), {QStringLiteral("--check"), QStringLiteral("{file}")}, pdf);
    // Exit code 0 is not enough, the sentence must be there too. A missing tool fails the first
    // condition, so its message becomes the complaint.
    const bool clean = run.exitCode == 0 && run.output.contains(QStringLiteral("No syntax or stream encoding errors"));
    return clean ? QString() : run.output;
}

QStringList pdfTextLines(const QByteArray& pdf) {
    const Run run = runOn(QStringLiteral("pdftotext"),
                          {QStringLiteral("-layout"), QStringLiteral("{file}"), QStringLiteral("-")}, pdf);
    if (run.exitCode != 0) return {QStringLiteral("pdftotext failed: ") + run.output};
    QStringList lines;
    for (QString line : run.output.split(QLatin1Char('\n'))) {
        // The form feed sits in front of the next page's first line: "\fTotal  " becomes "Total".
        line.remove(QLatin1Char('\f'));
        while (line.endsWith(QLatin1Char(' '))) line.chop(1);
        lines << line;
    }
    // pdftotext ends every page with a form feed and the text with a line feed.
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace qb::test
