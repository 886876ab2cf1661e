/*
 * Builds the claims screen on the fixture's store and turns list rows and card buttons into real
 * mouse clicks. Tests prepare the store, call showScreen and then use the other helpers, which
 * look widgets up afresh on each call.
 */
#include "claims/screens/claims_screen_fixture.h"

#include "claims/screens/claim_entry_list.h"
#include "ui/theme.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace qb::test {

void ClaimsScreenTest::SetUp() {
    applyTheme(*qApp);
    ClaimsTest::SetUp();
}

void ClaimsScreenTest::TearDown() {
    screen.reset();
    ScreenDriver::settle();
}

void ClaimsScreenTest::showScreen() {
    // The previous screen is destroyed here, so widget pointers taken from it must not be used
    // after this call.
    screen = std::make_unique<Claims>(*store, practice);
    ScreenDriver::showActive(*screen, 1280, 900);
}

QString ClaimsScreenTest::buttonText(const QString& name) {
    auto* button = driver.find<QAbstractButton>(name);
    return button ? button->text() : QString();
}

void ClaimsScreenTest::clickEntry(const QString& list, int row) {
    auto* view = driver.find<ClaimEntryList>(list);
    ASSERT_NE(view, nullptr);
    // Item views take mouse events on their viewport, and visualRect is in viewport coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
    ScreenDriver::settle();
}

int ClaimsScreenTest::entries(const QString& list) {
    auto* view = driver.find<ClaimEntryList>(list);
    // A missing or hidden list counts as 0, so a collapsed list reads as empty whatever its model
    // holds.
    return view && view->isVisible() ? view->model()->rowCount() : 0;
}

EntryRow ClaimsScreenTest::cardEntry(const QString& list, int row) {
    auto* view = driver.find<EntryList>(list, driver.find<QWidget>(QStringLiteral("claimCard")));
    // A missing list or row gives an empty EntryRow, not a failure.
    return view && row < view->count() ? view->entry(row) : EntryRow{};
}

void ClaimsScreenTest::clickCardAction(const QString& list, int row) {
    auto* view = driver.find<EntryList>(list, driver.find<QWidget>(QStringLiteral("claimCard")));
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(row, 0).center());
    ScreenDriver::settle();
}

QDialog* ClaimsScreenTest::openFromCard(const QString& button, const QString& dialog) {
    driver.click(button, driver.find<QWidget>(QStringLiteral("claimCard")));
    return driver.dialog(dialog);
}

}  // namespace qb::test
