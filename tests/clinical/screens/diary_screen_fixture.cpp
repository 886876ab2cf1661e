/*
 * Hosts a diary in a bare window and turns appointment ids into indexes, painted text and clicks.
 * SetUp has to run before showDiary, because the diary is added to the window's layout and belongs
 * to that window from then on. Per-appointment helpers go through line(), whose invalid index for
 * an unseen appointment becomes an empty result or, in act, a failed assertion. Dialog and snack
 * bar lookups settle the screen first and search the window's children.
 */
#include "clinical/screens/diary_screen_fixture.h"

#include "ui/theme.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace qb::test {

void DiaryScreenTest::SetUp() {
    applyTheme(*qApp);
    ClinicalTest::SetUp();
    window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("Page"));
    new QVBoxLayout(window.get());
    window->layout()->setContentsMargins(0, 0, 0, 0);
    ScreenDriver::showActive(*window, 1280, 720);
}

void DiaryScreenTest::TearDown() {
    window.reset();
    ScreenDriver::settle();
}

Diary& DiaryScreenTest::showDiary(Id forPractice) {
    // Deleting the old widget also takes it out of the layout, so a test can call this again after
    // switching accounts. Pointers and indexes taken from the earlier diary are dead afterwards.
    delete diaryScreen;
    diaryScreen = new Diary(*store, forPractice ? forPractice : practice,
                            {.visit = [this](QWidget& parent, const Row& encounter) -> QDialog* {
                                visitsOpened.push_back(encounter.integer(QStringLiteral("id")));
                                if (!visitsShowDialogs) return nullptr;
                                auto* visit = new QDialog(&parent);
                                visit->setObjectName(QStringLiteral("visitDialog"));
                                return visit;
                            }});
    window->layout()->addWidget(diaryScreen);
    ScreenDriver::settle();
    return *diaryScreen;
}

DiaryList* DiaryScreenTest::list() { return screen.find<DiaryList>(QStringLiteral("appointments")); }

QModelIndex DiaryScreenTest::line(Id appointment) {
    DiaryList* shown = list();
    return shown && shown->isVisible() ? static_cast<DiaryRows*>(shown->model())->indexOf(appointment) : QModelIndex();
}

QString DiaryScreenTest::lineText(Id appointment, const QString& part) {
    const QModelIndex index = line(appointment);
    // The part is looked up backwards, from role name to role number, so it must be spelled
    // exactly as in roleNames().
    return index.isValid() ? list()->shownText(index, list()->model()->roleNames().key(part.toUtf8())) : QString();
}

QStringList DiaryScreenTest::actions(Id appointment) {
    return line(appointment).data(DiaryRows::ActionsRole).toStringList();
}

void DiaryScreenTest::act(Id appointment, LineAction action) {
    const QModelIndex index = line(appointment);
    ASSERT_TRUE(index.isValid()) << appointment;
    // Scrolling comes before actionRect, since the rectangle is in viewport coordinates and moves
    // with the scroll position.
    list()->scrollTo(index);
    const QRect where = list()->actionRect(index, action);
    ASSERT_FALSE(where.isEmpty()) << actionName(action).toStdString();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, where.center());
}

bool DiaryScreenTest::isOpen(const QString& dialog) {
    ScreenDriver::settle();
    auto* open = window->findChild<QDialog*>(dialog);
    return open && open->isVisible();
}

QString DiaryScreenTest::snackBar() {
    ScreenDriver::settle();
    const auto bars = window->findChildren<QLabel*>(QStringLiteral("SnackBar"));
    return bars.isEmpty() ? QString() : bars.last()->text();
}

void DiaryScreenTest::choose(QComboBox* field, int index) {
    field->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt keeps for a user's choice.
    emit field->activated(index);
}

void DiaryScreenTest::snapshot(const QString& name) { ScreenDriver::snapshot(*window, name); }

}  // namespace qb::test
