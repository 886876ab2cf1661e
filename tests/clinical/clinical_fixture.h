#pragma once

#include "clinical/clinical_store.h"
#include "clinical/diary_fixture.h"

namespace qb::test {

// The diary fixture with its branch, for visits: arrived appointments and their encounters.
class ClinicalTest : public DiaryTest {
protected:
    void SetUp() override;

    ClinicalStore clinical() { return ClinicalStore(*store); }
    // A visit of the patient on the Monday at the branch, checked in.
    Id arrived(Id file, int start = 600);
    // The encounter of such a visit.
    Id openVisit(Id file, int start = 600);
    // Signs in a new account of the role for the practice.
    void signInAs(const QString& role);
};

}  // namespace qb::test
