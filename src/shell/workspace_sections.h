#pragma once

#include "store/store.h"
#include "ui/line_icons.h"

#include <QIcon>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace qb {

// The sections of the workspace, one shown at a time.
enum class Section {
    appointments,
    patients,
    coverage,
    clinical,
    disclosure,
    finance,
    claims,
    codes,
    setup,
    operations,
    recovery,
    legacy
};

// What a section screen is built with; the callbacks change the workspace's section.
struct SectionContext {
    Store& store;
    Id practice = 0;
    // The patient file open in the patients section.
    std::optional<Id> file;
    std::function<void()> backToRegister;
    std::function<void()> bookVisit;
    std::function<void()> openClaims;
};

// How one section's screen is made: its identity (a new identity discards the old screen with its state) and
// its builder. A later screen takes its place by changing its builder here, and nowhere else.
struct SectionScreen {
    std::function<QString(const SectionContext&)> identity;
    std::function<QWidget*(const SectionContext&)> build;
};

// The screen of a section with a practice selected; the patient register and the code list are the workspace's
// own list pane and have none.
const SectionScreen* sectionScreen(Section section, bool fileOpen);

// The Backups folder beside the practice database.
QString backupsFolder(const Store& store);

// One entry of the navigation rail: its group heading, label, icon and whether the account sees it.
struct RailEntry {
    Section section;
    QString group;
    QString label;
    Glyph icon;
    std::function<bool(const Store&)> shown;
};

// The rail's entries in their order; the claims section has none.
const std::vector<RailEntry>& railEntries();

}  // namespace qb
