/*
 * Runs the import preview on real DBF files in a temporary folder and checks the count rows, the
 * error line and how the page fits a small window. The scan outlasts the click that starts it, so
 * scan() waits on the button, which is disabled meanwhile, before a test reads anything. A good
 * scan leaves rows that metrics() turns into text, while a failed one leaves no rows and a
 * sentence in the error label.
 */
#include "shell/legacy_preview.h"
#include "support/dbf_builder.h"
#include "support/screen_test.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace qb::test {
namespace {

class LegacyPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScreenDriver::showActive(screen, 800, 900);
        DbfBuilder keyed;
        keyed.field("ACC_CODE", 6);
        // One table of two keys is written under three names, so the accounts, patients and
        // transactions all match: 2 active accounts and 2 linked transactions.
        for (const char* key : {"A1", "B2"}) keyed.record({QString::fromLatin1(key)});
        for (const char* name : {"ACCOUNTS.DBF", "PATIENTS.DBF", "TRANSAC.DBF"})
            keyed.write(dir.filePath(QString::fromLatin1(name)));
        DbfBuilder edi;
        edi.field("BATCH", 4).record({QStringLiteral("1")});
        for (const char* name : {"EDIBATCH.DBF", "EDIBITEM.DBF", "EDIBWORK.DBF"})
            edi.write(dir.filePath(QString::fromLatin1(name)));
    }

    // Types the folder, scans, and waits for the button to come back.
    void scan(const QString& folder) {
        driver.type(QStringLiteral("legacyFolder"), folder);
        driver.click(QStringLiteral("scanLegacy"));
        auto* button = driver.find<QWidget>(QStringLiteral("scanLegacy"));
        // Shows that the scan is still under way. Without this check the wait below could succeed
        // on a scan that had not begun.
        EXPECT_FALSE(button->isEnabled());
        // The wait keeps handling events, which the scan needs to finish, and gives up after Qt's
        // default timeout.
        EXPECT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }));
        ScreenDriver::settle();
    }
    QStringList metrics() {
        QStringList lines;
        // Tests address these lines by index, so they depend on the order of the rows on the page.
        for (auto* row : screen.findChildren<QWidget*>(QStringLiteral("legacyMetric")))
            lines << row->findChild<QLabel*>(QStringLiteral("metricLabel"))->text() + QStringLiteral(": ") +
                         row->findChild<QLabel*>(QStringLiteral("metricValue"))->text();
        return lines;
    }

    QTemporaryDir dir;
    LegacyImportPreview screen;
    ScreenDriver driver{[this] { return &screen; }};
};

TEST_F(LegacyPreviewTest, ShowsTheCountsOfAFolderNamedWithBlanksAround) {
    scan(QStringLiteral("  ") + dir.path() + QStringLiteral("  "));
    const QStringList lines = metrics();
    // Ten rows because the three EDI tables share the last one.
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], QStringLiteral("Active accounts: 2"));
    EXPECT_EQ(lines[7], QStringLiteral("Transactions linked to an account: 2"));
    EXPECT_EQ(lines[9], QStringLiteral("EDI batch / item / work rows: 1 / 1 / 1"));
    EXPECT_EQ(driver.label(QStringLiteral("legacyError")), QString());
    EXPECT_EQ(screen.findChildren<QLabel*>(QStringLiteral("safeguard")).size(), 5);
}

TEST_F(LegacyPreviewTest, InASmallWindowTheCountsScrollWholeAndTheButtonDrawsALineIcon) {
    // The workspace's body in a 1280 x 720 window.
    ScreenDriver::showActive(screen, 1044, 656);
    scan(dir.path());
    // The scroll area lays its page out one turn after the page has grown.
    ScreenDriver::settle();
    const auto labels = screen.findChildren<QLabel*>(QStringLiteral("metricLabel"));
    ASSERT_EQ(labels.size(), 10);
    // A label squeezed to fit the window would be lower than its size hint; the page has to scroll
    // instead.
    for (QLabel* label : labels) EXPECT_GE(label->height(), label->sizeHint().height()) << label->text().toStdString();
    // Drawn in the button's own text colour: no picture of its own on the filled button.
    const QImage icon = driver.find<QPushButton>(QStringLiteral("scanLegacy"))
                            ->icon()
                            .pixmap(16)
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32);
    int dark = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            dark += qAlpha(icon.pixel(x, y)) > 128 && QColor(icon.pixel(x, y)).lightness() < 200;
    EXPECT_EQ(dark, 0);
}

TEST_F(LegacyPreviewTest, AMissingTableAndAMalformedOneHaveTheirOwnSentences) {
    QFile::remove(dir.filePath(QStringLiteral("EDIBWORK.DBF")));
    scan(dir.path());
    EXPECT_TRUE(metrics().isEmpty());
    EXPECT_EQ(driver.label(QStringLiteral("legacyError")),
              QStringLiteral("Could not read the required legacy tables. Check the folder path and file access."));

    DbfBuilder noKey;
    noKey.field("FILE_NO", 4).record({QStringLiteral("1")});
    noKey.write(dir.filePath(QStringLiteral("PATIENTS.DBF")));
    // Fills the gap left by the removed file, so the missing ACC_CODE in PATIENTS.DBF is what
    // stops this scan. The EDI tables are read without that field.
    noKey.write(dir.filePath(QStringLiteral("EDIBWORK.DBF")));
    scan(dir.path());
    EXPECT_TRUE(metrics().isEmpty());
    EXPECT_EQ(driver.label(QStringLiteral("legacyError")),
              QStringLiteral("The DBF files are malformed or incomplete. No data was changed."));
}

}  // namespace
}  // namespace qb::test
