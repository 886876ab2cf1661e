#pragma once

#include <QByteArray>
#include <QStringList>

namespace qb {

// The bytes of a PDF 1.4 file showing the lines as plain text: A4 portrait, Helvetica 10 points, 50 lines a page,
// cut (not wrapped) at 92 characters. Only the characters 0x20 to 0x7E reach the file; every other UTF-16 code
// unit prints as "?". Never fails.
QByteArray buildTextPdf(const QStringList& lines);

}  // namespace qb
