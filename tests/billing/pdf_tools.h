#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qb::test {

// What an independent PDF reader makes of a file: "qpdf --check" must pass it and pdftotext must give back its
// text. The tools come with the build's setup (Debian's qpdf and poppler-utils).

// Empty when "qpdf --check" accepts the file without a warning; else what it said.
QString qpdfComplaint(const QByteArray& pdf);
// The lines pdftotext reads from the file, page breaks and trailing blanks dropped.
QStringList pdfTextLines(const QByteArray& pdf);

}  // namespace qb::test
