#include "ui/drop_down.h"

#include "support/screen_test.h"
#include "ui/theme.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qb {
namespace {

// Which choices the open list shows whole, top to bottom.
QStringList shownChoices(const DropDown& box) {
    QStringList shown;
    const QAbstractItemView* list = box.view();
    for (int row = 0; row < box.count(); ++row)
        if (list->viewport()->rect().contains(list->visualRect(box.model()->index(row, 0)))) shown << box.itemText(row);
    return shown;
}

TEST(DropDown, TheOpenListShowsEveryChoiceUpToTenWithoutScrolling) {
    // The style sheet's border and padding around the list are what the list must make room for.
    applyTheme(*qApp);
    struct Case {
        int choices;
        int current;
        int shown;
    };
    // Six like the repeat choices; two with the second current, as the practice selector; more than ten scroll.
    for (const Case c : {Case{6, 0, 6}, Case{2, 1, 2}, Case{4, 3, 4}, Case{12, 0, 10}}) {
        QWidget window;
        auto* box = new DropDown;
        box->setObjectName(QStringLiteral("choice"));
        for (int i = 0; i < c.choices; ++i) box->addItem(QStringLiteral("Choice %1").arg(i + 1));
        box->setCurrentIndex(c.current);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addStretch();
        test::ScreenDriver::showActive(window, 1280, 720);
        box->showPopup();
        test::ScreenDriver::settle();
        test::ScreenDriver::snapshot(window, QStringLiteral("drop-down-%1").arg(c.choices));
        QStringList expected;
        for (int i = 0; i < c.shown; ++i) expected << QStringLiteral("Choice %1").arg(i + 1);
        EXPECT_EQ(shownChoices(*box), expected) << c.choices;
        EXPECT_EQ(box->view()->verticalScrollBar()->maximum() > 0, c.choices > c.shown) << c.choices;
        EXPECT_TRUE(box->view()->selectionModel()->isSelected(box->model()->index(c.current, 0))) << c.choices;
        box->hidePopup();
    }
}

}  // namespace
}  // namespace qb
