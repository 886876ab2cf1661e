#pragma once

#include "claims/claims_fixture.h"
#include "claims/screens/claims.h"
#include "support/screen_test.h"
#include "ui/entry_list.h"

#include <QDialog>
#include <memory>

namespace qb::test {

// The claims screen of the claims fixture's practice, shown at a workspace's size.
class ClaimsScreenTest : public ClaimsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the screen afresh, as the workspace does for a practice.
    void showScreen();
    // The text of a button of that name, such as a queue chip.
    QString buttonText(const QString& name);
    // Clicks the entry at the row of a claims list.
    void clickEntry(const QString& list, int row);
    // The number of entries a claims list shows.
    int entries(const QString& list);
    // An entry of one of the claim card's lists, such as its submission attempts.
    EntryRow cardEntry(const QString& list, int row = 0);
    // Clicks the action of an entry of one of the card's lists.
    void clickCardAction(const QString& list, int row);
    // Opens a dialog from the card's button and gives it.
    QDialog* openFromCard(const QString& button, const QString& dialog);
    QString status() { return driver.label(QStringLiteral("statusLine")); }

    std::unique_ptr<Claims> screen;
    ScreenDriver driver{[this] { return screen.get(); }};
};

}  // namespace qb::test
