/*
 * Builds a complete PDF in memory from lines of text. The lines are reduced to printable ASCII,
 * split to the page width and spread over pages, and each page becomes a page object followed by
 * its content stream. Object numbers follow from the position in one list, which lets objects
 * refer to others that are not yet written. The cross-reference table is gathered while the
 * objects are appended, because it holds their byte offsets.
 */
#include "billing/text_pdf.h"

#include <vector>

namespace qb {

namespace {

constexpr qsizetype kCharactersPerLine = 92;
constexpr qsizetype kLinesPerPage = 50;

// One byte per UTF-16 code unit, so a character outside the basic plane prints as "??".
QByteArray printable(const QString& line) {
    QByteArray bytes(line.size(), '?');
    for (qsizetype at = 0; at < line.size(); ++at) {
        const char16_t unit = line.at(at).unicode();
        if (unit >= 0x20 && unit <= 0x7E) bytes[at] = static_cast<char>(unit);
    }
    return bytes;
}

// An empty line prints as an empty line, not as nothing.
std::vector<QByteArray> printedLines(const QStringList& lines) {
    std::vector<QByteArray> printed;
    for (const QString& line : lines) {
        const QByteArray bytes = printable(line);
        if (bytes.isEmpty()) printed.emplace_back();
        // A long line continues on the next printed line: 200 characters give pieces of 92, 92 and
        // 16.
        for (qsizetype at = 0; at < bytes.size(); at += kCharactersPerLine)
            printed.push_back(bytes.mid(at, kCharactersPerLine));
    }
    // Without input one empty line remains, so the file has at least one page.
    if (printed.empty()) printed.emplace_back();
    return printed;
}

// The backslash must be replaced first; otherwise the backslashes put before the parentheses would
// themselves be doubled.
QByteArray escaped(QByteArray line) { return line.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)"); }

QByteArray number(qsizetype value) { return QByteArray::number(static_cast<qint64>(value)); }

QByteArray contentStream(const std::vector<QByteArray>& printed, qsizetype first, qsizetype count) {
    // The first baseline is at 790 and the lines are 14 points apart, so the fiftieth sits at 790
    // - 49 * 14 = 104, still on the page. More lines per page or a wider step must keep this above
    // 0.
    QByteArray text = "BT /F1 10 Tf 50 790 Td 14 TL\n";
    for (qsizetype at = first; at < first + count; ++at) text += "(" + escaped(printed[at]) + ") Tj T*\n";
    text += "ET\n";
    return "<< /Length " + number(text.size()) + " >>\nstream\n" + text + "endstream";
}

}  // namespace

QByteArray buildTextPdf(const QStringList& lines) {
    const std::vector<QByteArray> printed = printedLines(lines);
    const qsizetype total = static_cast<qsizetype>(printed.size());
    // Rounds up: 50 lines need one page, 51 need two.
    const qsizetype pages = (total + kLinesPerPage - 1) / kLinesPerPage;

    QByteArrayList kids;
    // Page objects are 4, 6, 8 and so on, with their streams at 5, 7, 9. This holds only while
    // exactly three objects precede them and the loop below adds page and stream in that order.
    for (qsizetype page = 0; page < pages; ++page) kids.append(number(4 + 2 * page) + " 0 R");
    std::vector<QByteArray> bodies = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids.join(' ') + "] /Count " + number(pages) + " >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    for (qsizetype page = 0; page < pages; ++page) {
        const qsizetype first = page * kLinesPerPage;
        bodies.push_back(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> "
            ">> /Contents " +
            number(5 + 2 * page) + " 0 R >>");
        bodies.push_back(contentStream(printed, first, std::min(kLinesPerPage, total - first)));
    }

    QByteArray file = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    QByteArray xref = "xref\n0 " + number(bodies.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t at = 0; at < bodies.size(); ++at) {
        // The offset is taken before the object is appended, so it points at the object's first
        // byte. Ten digits and the space before the newline give the fixed 20 bytes that the
        // format requires of an entry.
        xref += QByteArray::number(file.size()).rightJustified(10, '0') + " 00000 n \n";
        file += number(static_cast<qsizetype>(at + 1)) + " 0 obj\n" + bodies[at] + "\nendobj\n";
    }
    const qsizetype xrefOffset = file.size();
    file += xref;
    file += "trailer\n<< /Size " + number(bodies.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + number(xrefOffset) +
            "\n%%EOF\n";
    return file;
}

}  // namespace qb
