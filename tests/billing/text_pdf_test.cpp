/*
 * Checks the PDF that buildTextPdf makes from a list of lines, at three depths. Byte checks pin
 * the object layout, page breaks, escaping and cross-reference offsets; a stored file pins one
 * whole document; and the helpers from pdf_tools.h read the result back as a PDF reader would. The
 * byte checks depend on exact spacing and newlines, so a harmless change of layout in the writer
 * also fails them.
 */
#include "billing/text_pdf.h"
#include "billing/pdf_tools.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QRegularExpression>

namespace qb::test {
namespace {

// The text must hold a %1, which becomes the line number counted from 1, so lost or swapped lines
// show up in a comparison.
QStringList repeated(int count, const QString& text) {
    QStringList lines;
    for (int at = 1; at <= count; ++at) lines << text.arg(at);
    return lines;
}

// The shown text of every content stream, "(...) Tj T*" per printed line, in file order.
QStringList shownLines(const QByteArray& pdf) {
    QStringList shown;
    // The multiline option lets ^ and $ match at each printed line inside the stream. The captured
    // text keeps its PDF escapes, so expectations must be written in escaped form.
    static const QRegularExpression line(QStringLiteral("^\\((.*)\\) Tj T\\*$"), QRegularExpression::MultilineOption);
    for (auto match = line.globalMatch(QString::fromLatin1(pdf)); match.hasNext();) shown << match.next().captured(1);
    return shown;
}

TEST(TextPdf, AnEmptyListIsOnePageOfFiveObjectsShowingOneEmptyLine) {
    const QByteArray pdf = buildTextPdf({});
    EXPECT_TRUE(pdf.startsWith("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"));
    // The length counts the newline after ET: 29 bytes for the setup line, 9 for the empty text
    // line and 3 for the end make 41.
    EXPECT_TRUE(pdf.contains("<< /Length 41 >>\nstream\nBT /F1 10 Tf 50 790 Td 14 TL\n() Tj T*\nET\nendstream"));
    EXPECT_TRUE(pdf.contains("/Kids [4 0 R] /Count 1"));
    EXPECT_TRUE(pdf.contains("xref\n0 6\n"));
    EXPECT_TRUE(pdf.contains("trailer\n<< /Size 6 /Root 1 0 R >>\n"));
    EXPECT_TRUE(pdf.endsWith("%%EOF\n"));
}

TEST(TextPdf, FiftyPrintedLinesFillAPageAndTheFiftyFirstStartsAnother) {
    const QByteArray fifty = buildTextPdf(repeated(50, QStringLiteral("Line %1")));
    EXPECT_TRUE(fifty.contains("/Kids [4 0 R] /Count 1"));
    const QByteArray fiftyOne = buildTextPdf(repeated(51, QStringLiteral("Line %1")));
    // Three objects come before the pages, and a page takes two, itself and then its content. Two
    // pages therefore use objects 4 to 7, and the table has 8 entries with the free entry 0.
    EXPECT_TRUE(fiftyOne.contains("/Kids [4 0 R 6 0 R] /Count 2"));
    EXPECT_TRUE(fiftyOne.contains("xref\n0 8\n"));
    EXPECT_TRUE(
        fiftyOne.contains("7 0 obj\n<< /Length 48 >>\nstream\nBT /F1 10 Tf 50 790 Td 14 TL\n(Line 51) Tj T*\nET\n"));
    EXPECT_EQ(shownLines(fiftyOne).size(), 51);
}

// Characters outside printable ASCII turn into one question mark per UTF-16 unit, so the emoji
// gives two. An empty line still prints as a line of its own.
TEST(TextPdf, LinesAreCutAtNinetyTwoCharactersEscapedAndCleaned) {
    struct Case {
        QString line;
        QStringList shown;
    } cases[] = {
        {QString(92, QLatin1Char('a')), {QString(92, QLatin1Char('a'))}},
        {QString(93, QLatin1Char('b')), {QString(92, QLatin1Char('b')), QStringLiteral("b")}},
        {QString(), {QString()}},
        {QStringLiteral("(a\\b)"), {QStringLiteral("\\(a\\\\b\\)")}},
        {QStringLiteral("Caf\u00e9 \u00b7 x"), {QStringLiteral("Caf? ? x")}},
        {QStringLiteral("\t\u2013\n~ "), {QStringLiteral("???~ ")}},
        {QStringLiteral("a\U0001F600b"), {QStringLiteral("a??b")}},
    };
    for (const Case& c : cases) EXPECT_EQ(shownLines(buildTextPdf({c.line})), c.shown) << c.line.toStdString();
}

TEST(TextPdf, EveryCrossReferencePointsAtItsObjectAndStartxrefAtTheTable) {
    const QByteArray pdf = buildTextPdf(repeated(120, QStringLiteral("Statement line %1 (R) \\")));
    // The leading newline keeps the search from matching the tail of the word startxref; adding 1
    // steps over it to the table itself.
    const qsizetype xref = pdf.lastIndexOf("\nxref\n") + 1;
    const qsizetype startxref = pdf.lastIndexOf("startxref\n") + 10;
    EXPECT_EQ(pdf.mid(startxref, pdf.indexOf('\n', startxref) - startxref).toLongLong(), xref);
    // At 50 lines a page, 120 lines need three pages of two objects each, after the three shared
    // ones: 9 in all.
    const int objects = 3 + 2 * 3;
    const qsizetype entries = xref + QByteArray("xref\n0 10\n0000000000 65535 f \n").size();
    ASSERT_EQ(pdf.mid(xref, entries - xref), "xref\n0 10\n0000000000 65535 f \n");
    for (int object = 1; object <= objects; ++object) {
        // An entry is 20 bytes wide, a ten-digit offset and a ten-byte tail, so object 3 is read
        // 40 bytes after the first entry.
        const QByteArray entry = pdf.mid(entries + (object - 1) * 20, 20);
        ASSERT_TRUE(entry.endsWith(" 00000 n \n"));
        const qsizetype offset = entry.left(10).toLongLong();
        if (object == 1) {
            // The two header lines before object 1 take 9 and 6 bytes.
            EXPECT_EQ(offset, 15);
        }
        EXPECT_TRUE(pdf.mid(offset).startsWith(QByteArray::number(object) + " 0 obj\n")) << object;
    }
    EXPECT_EQ(pdf.mid(entries + objects * 20, 8), "trailer\n");
}

TEST(TextPdf, AThreeLineDocumentIsTheReferenceFile) {
    QFile golden(QStringLiteral(QB_BILLING_GOLDEN "/three_lines.pdf"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(buildTextPdf({QStringLiteral("Quillbrook Practice"), QString(), QStringLiteral("Total (R) 12.50")}),
              golden.readAll());
}

TEST(TextPdf, AReaderAcceptsTheFilesAndGivesTheLinesBack) {
    const QStringList escapes = {QStringLiteral("(a\\b)"), QString(), QStringLiteral("Caf\u00e9")};
    const QStringList long120 = repeated(120, QStringLiteral("Line %1 of a long statement"));
    for (const QStringList& lines : {QStringList(), escapes, long120})
        EXPECT_EQ(qpdfComplaint(buildTextPdf(lines)), "");
    // The reader undoes the escapes, but the accented letter was already replaced when the file
    // was written and comes back as a question mark.
    EXPECT_EQ(pdfTextLines(buildTextPdf(escapes)),
              (QStringList{QStringLiteral("(a\\b)"), QString(), QStringLiteral("Caf?")}));
    EXPECT_EQ(pdfTextLines(buildTextPdf(long120)), long120);
}

}  // namespace
}  // namespace qb::test
