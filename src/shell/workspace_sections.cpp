/*
 * Decides which screen a workspace section shows and which rail entries an account sees. A caller
 * asks sectionScreen for a section's recipe, compares its identity with that of the screen it
 * holds, and calls build with the same SectionContext when a new one is needed. The recipes and
 * rail entries sit in function-local statics, made at first use and unchanged afterwards, so the
 * returned pointers and references stay valid while the program runs. Permissions are not stored
 * with the entries: each entry carries a test to run against the store.
 */
#include "shell/workspace_sections.h"

#include "billing/screens/cashup_dialog.h"
#include "billing/screens/finance_screen.h"
#include "claims/local_remittance_workflow.h"
#include "claims/screens/claims.h"
#include "claims/screens/coverage.h"
#include "claims/screens/remittance_reconciliation.h"
#include "clinical/screens/clinical_records.h"
#include "clinical/screens/diary.h"
#include "clinical/screens/disclosure.h"
#include "clinical/screens/patient_file.h"
#include "clinical/screens/visit_dialog.h"
#include "shell/legacy_preview.h"
#include "shell/operations_status.h"
#include "shell/practice_setup.h"
#include "store/permissions.h"

#include <QDir>
#include <QFileInfo>
#include <map>

namespace qb {

namespace {

// The identity of a practice's screen: a prefix and the practice id.
std::function<QString(const SectionContext&)> perPractice(const QString& prefix) {
    // Practice 7 with the prefix "finance-" gives "finance-7", so choosing another practice
    // changes the identity. The diary's prefix is empty and gives "7", which still differs from
    // the other screens because their identities begin with a letter.
    return [prefix](const SectionContext& c) { return prefix + QString::number(c.practice); };
}

// Sections without a row here (patients, codes and recovery) make sectionScreen return null. The
// legacy row ignores the practice in both functions, so its identity stays the same when the
// practice changes.
const std::map<Section, SectionScreen>& screens() {
    static const std::map<Section, SectionScreen> table{
        {Section::appointments,
         {perPractice(QString()),
          [](const SectionContext& c) {
              // The visit callback outlives this call, so it captures the Store itself and not the
              // context c, which may be gone when a visit is opened.
              return new Diary(c.store, c.practice,
                               {.visit = [&store = c.store](QWidget& parent, const Row& encounter) -> QDialog* {
                                   return new VisitDialog(parent, store, encounter);
                               }});
          }}},
        {Section::coverage,
         {perPractice(QStringLiteral("cover-")),
          [](const SectionContext& c) { return new Coverage(c.store, c.practice); }}},
        {Section::clinical,
         {perPractice(QStringLiteral("clinical-")),
          [](const SectionContext& c) { return new ClinicalRecords(c.store, c.practice); }}},
        {Section::disclosure,
         {perPractice(QStringLiteral("disclosure-")),
          [](const SectionContext& c) { return new Disclosure(c.store, c.practice); }}},
        {Section::finance,
         {perPractice(QStringLiteral("finance-")),
          [](const SectionContext& c) {
              FinanceTools tools;
              // The cash-up's dialogs keep the unmatched remittance figures' source while the section lives.
              auto remittances = std::make_shared<LocalRemittanceWorkflow>(c.store);
              // The lambda holds its own shared_ptr, so the workflow lives as long as some copy of
              // dayEnd does. Capturing it by reference would leave the callback with a dead object
              // once this builder returns.
              tools.dayEnd = [remittances](QWidget& parent, Store& store, Id practice, FinanceStatusSink& status) {
                  CashupDialog::open(parent, store, *remittances, practice, status);
              };
              tools.reconciliation = [](Store& store, Id practice) -> QWidget* {
                  return new RemittanceReconciliation(store, practice);
              };
              return new Finance(c.store, c.practice, c.openClaims, tools);
          }}},
        {Section::claims,
         {perPractice(QStringLiteral("claims-")),
          [](const SectionContext& c) { return new Claims(c.store, c.practice); }}},
        {Section::setup,
         {perPractice(QStringLiteral("setup-")),
          [](const SectionContext& c) { return new PracticeSetup(c.store, c.practice); }}},
        {Section::operations,
         {perPractice(QStringLiteral("operations-")),
          [](const SectionContext& c) { return new OperationsStatus(c.store, c.practice, backupsFolder(c.store)); }}},
        {Section::legacy,
         {[](const SectionContext&) { return QStringLiteral("legacy"); },
          [](const SectionContext&) { return new LegacyImportPreview; }}},
    };
    return table;
}

const SectionScreen& patientFile() {
    // Kept out of the table because the patients section has two faces: the register, and this
    // screen when a file is open. File 15 in practice 2 gives "patient-2-15", so moving to another
    // file or practice makes a new screen. A context without a file falls back to id 0 in both
    // functions.
    static const SectionScreen screen{
        [](const SectionContext& c) { return QStringLiteral("patient-%1-%2").arg(c.practice).arg(c.file.value_or(0)); },
        [](const SectionContext& c) {
            return new PatientFile(c.store, c.practice, c.file.value_or(0), c.backToRegister, c.bookVisit);
        }};
    return screen;
}

std::function<bool(const Store&)> holds(QLatin1String permission) {
    // The returned test asks the store at each call, so it follows whichever account is signed in
    // then. QLatin1String does not own its characters: pass a constant that outlives the rail
    // entries, never text built on the spot.
    return [permission](const Store& store) { return store.can(permission); };
}

}  // namespace

QString backupsFolder(const Store& store) {
    // A database at /data/practice.db gives /data/Backups. Only the path is worked out; the folder
    // is not created here.
    return QFileInfo(store.database.path()).dir().filePath(QStringLiteral("Backups"));
}

const SectionScreen* sectionScreen(Section section, bool fileOpen) {
    // fileOpen matters for the patients section alone. Null tells the caller that it must supply
    // the content itself.
    if (section == Section::patients) return fileOpen ? &patientFile() : nullptr;
    auto it = screens().find(section);
    return it == screens().end() ? nullptr : &it->second;
}

const std::vector<RailEntry>& railEntries() {
    const QString frontDesk = QStringLiteral("FRONT DESK"), clinical = QStringLiteral("CLINICAL"),
                  billing = QStringLiteral("BILLING"), admin = QStringLiteral("ADMIN");
    // The order here is the order of the rail, and entries with the same group heading stand
    // together; keep a new entry beside its group. Disclosure has its own test because either of
    // two permissions is enough to show it.
    static const std::vector<RailEntry> entries{
        {Section::appointments, frontDesk, QStringLiteral("Appointments"), Glyph::calendar,
         holds(permission::appointments)},
        {Section::patients, frontDesk, QStringLiteral("Patients"), Glyph::person, holds(permission::patientsRead)},
        {Section::coverage, frontDesk, QStringLiteral("Medical cover"), Glyph::shield, holds(permission::coverageRead)},
        {Section::clinical, clinical, QStringLiteral("Clinical follow-up"), Glyph::clipboard,
         holds(permission::clinical)},
        {Section::disclosure, clinical, QStringLiteral("Disclosure requests"), Glyph::eye,
         [](const Store& s) { return s.can(permission::disclosureRequest) || s.can(permission::disclosureReview); }},
        {Section::finance, billing, QStringLiteral("Finance"), Glyph::wallet, holds(permission::finance)},
        {Section::codes, billing, QStringLiteral("Medical aid codes"), Glyph::list, holds(permission::codes)},
        {Section::setup, admin, QStringLiteral("Practice setup"), Glyph::gear, holds(permission::practiceManage)},
        {Section::operations, admin, QStringLiteral("Operations status"), Glyph::gauge,
         holds(permission::practiceManage)},
        {Section::recovery, admin, QStringLiteral("Data recovery"), Glyph::restore, holds(permission::practiceManage)},
        {Section::legacy, admin, QStringLiteral("Ravo migration preview"), Glyph::folder,
         holds(permission::practiceManage)},
    };
    return entries;
}

}  // namespace qb
