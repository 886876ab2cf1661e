/*
 * Types tariffs into the dialog and checks the stored row, or that a refusal stores nothing and
 * leaves the dialog as it was. SetUp opens a new dialog for each test, and both tests end with it
 * destroyed, once by saving and once by cancelling.
 */
#include "billing/screens/tariff_schedule_dialog.h"
#include "billing/billing_fixture.h"
#include "billing/screens/recording_status_sink.h"
#include "support/screen_test.h"

#include <QPointer>

namespace qb::test {
namespace {

class TariffScreen : public BillingTest {
protected:
    void SetUp() override {
        BillingTest::SetUp();
        ScreenDriver::showActive(window, 1280, 720);
        dialog = new TariffScheduleDialog(window, *store, practice, status);
        dialog->open();
    }
    // Types every field except the end date, which keeps what it had. The default start is the day
    // before the prefilled 2026-03-02, so a stored 2026-03-01 proves that the typed date was used.
    void fill(const QString& system, const QString& amount, const QString& validFrom = QStringLiteral("2026-03-01")) {
        screen.type(QStringLiteral("system"), system);
        screen.type(QStringLiteral("code"), QStringLiteral("0190"));
        screen.type(QStringLiteral("description"), QStringLiteral("Consultation"));
        screen.type(QStringLiteral("amount"), amount);
        screen.type(QStringLiteral("validFrom"), validFrom);
    }

    QWidget window;
    ScreenDriver screen{[this] { return &window; }};
    RecordingStatusSink status;
    QPointer<TariffScheduleDialog> dialog;
};

TEST_F(TariffScreen, SavesTheTypedTariffRoundingTheAmountAndCloses) {
    EXPECT_EQ(screen.dialog(QStringLiteral("TariffScheduleDialog"))->windowTitle(), "Practice tariff schedule");
    EXPECT_EQ(screen.text(QStringLiteral("validFrom")), QStringLiteral("2026-03-02"));
    // R650.505 is 65050.5 cents and is stored as 65051.
    fill(QStringLiteral("RPL"), QStringLiteral("650.505"));
    // The spaces must be gone in the stored valid_to.
    screen.type(QStringLiteral("validTo"), QStringLiteral(" 2026-12-31 "));
    screen.click(QStringLiteral("saveTariff"));
    EXPECT_EQ(status.messages,
              QStringList({"Effective dated tariff saved. Existing invoices keep their captured prices."}));
    ScreenDriver::settle();
    EXPECT_FALSE(dialog);
    const Row tariff = *store->database.one(QStringLiteral("SELECT * FROM tariffs"));
    EXPECT_EQ(tariff.integer(QStringLiteral("amount_cents")), 65051);
    EXPECT_EQ(tariff.text(QStringLiteral("valid_from")), QStringLiteral("2026-03-01"));
    EXPECT_EQ(tariff.text(QStringLiteral("valid_to")), QStringLiteral("2026-12-31"));
}

TEST_F(TariffScreen, AFailureGoesToTheStatusLineAndKeepsTheDialogAsTyped) {
    // The rows go wrong in the system, the start date and the amount in turn. The second row's
    // date ends in a space: a start date is not trimmed into shape, unlike the padded end date in
    // the test above.
    const std::vector<std::tuple<QString, QString, QString, QString>> cases = {
        {"icd10", "650", "2026-03-01", "Tariff items stay separate from ICD-10 diagnoses and NAPPI products."},
        {"RPL", "650", "2025-01-01 ", "Check the tariff code, amount and effective dates."},
        {"RPL", "six hundred", "2026-03-01", "Enter the amount in ZAR."},
    };
    // The cases share one dialog, so each refusal must leave it open and usable for the next, and
    // fill() overwrites what the previous case typed.
    for (const auto& [system, amount, validFrom, sentence] : cases) {
        fill(system, amount, validFrom);
        screen.click(QStringLiteral("saveTariff"));
        EXPECT_EQ(status.messages.last(), sentence);
        EXPECT_EQ(screen.refusal(dialog), sentence);
        EXPECT_EQ(screen.text(QStringLiteral("amount")), amount);
    }
    ScreenDriver::snapshot(window, QStringLiteral("tariff-refusal"));
    // Counted after all three refusals, so none of them may have left a row behind.
    EXPECT_EQ(rowCount(QStringLiteral("tariffs")), 0);
    screen.click(QStringLiteral("cancel"));
    ScreenDriver::settle();
    EXPECT_FALSE(dialog);
}

}  // namespace
}  // namespace qb::test
