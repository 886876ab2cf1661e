#pragma once

#include "clinical/clinical_fixture.h"
#include "clinical/screens/diary.h"
#include "clinical/screens/diary_list.h"
#include "support/screen_test.h"

#include <QComboBox>
#include <memory>

namespace qb::test {

// The diary shown in a 1280×720 window on the clinical fixture's Monday, with a stand-in for the visit dialog that
// records the encounters it is opened for.
class DiaryScreenTest : public ClinicalTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new diary, as the workspace builds one for the practice.
    Diary& showDiary(Id forPractice = 0);
    DiaryList* list();
    // The appointment's line; invalid when the diary does not show it.
    QModelIndex line(Id appointment);
    // What a part of the appointment's line reads as painted ("time", "patient", "details", "status").
    QString lineText(Id appointment, const QString& part);
    // The names of the actions the line offers, in order.
    QStringList actions(Id appointment);
    // Clicks an action of the line where it is drawn, as the user would.
    void act(Id appointment, LineAction action);
    bool isOpen(const QString& dialog);
    QString snackBar();
    // Picks an entry of a drop-down as the user would.
    static void choose(QComboBox* field, int index);
    // Saves the window as <name>.png in the folder QB_SCREENSHOT_DIR names, when it names one.
    void snapshot(const QString& name);

    std::unique_ptr<QWidget> window;
    Diary* diaryScreen = nullptr;
    ScreenDriver screen{[this] { return window.get(); }};
    std::vector<Id> visitsOpened;
    bool visitsShowDialogs = false;  // the visit builder gives a plain dialog instead of none
};

}  // namespace qb::test
