/*
 * Builds a form of eight text fields that, on saving, hands one membership record to CoverageStore
 * for the practice and file given at construction. The base class gets the fields, the button
 * caption and a save callback through build, and the callback reads the typed values back by
 * position. The callback's returned text is the success message, so it is reached only when
 * addMembership returns normally.
 */
#include "claims/screens/add_cover_dialog.h"

#include "claims/coverage_store.h"

namespace qb {

namespace {

// The values are positions in the field list passed to build, so validTo is 5, the sixth entry.
// Moving or inserting a field there without the same change here would save text under the wrong
// heading.
enum Field { scheme, plan, memberNumber, dependantCode, validFrom, validTo, verificationReference, verificationSource };

}  // namespace

AddCoverDialog::AddCoverDialog(QWidget& parent, Store& store, Id practice, Id file, StatusSink status)
    : CoverageDialog(parent, QStringLiteral("addCoverDialog"), QStringLiteral("Add medical scheme cover"),
                     std::move(status)) {
    const QString day = QStringLiteral("YYYY-MM-DD");
    build({{QStringLiteral("Scheme"), QStringLiteral("scheme")},
           {QStringLiteral("Plan"), QStringLiteral("plan")},
           {QStringLiteral("Member number"), QStringLiteral("memberNumber")},
           {QStringLiteral("Dependant code"), QStringLiteral("dependantCode")},
           {QStringLiteral("Valid from"), QStringLiteral("validFrom"), localToday(), day},
           {QStringLiteral("Valid to"), QStringLiteral("validTo"), {}, day},
           {QStringLiteral("Verification reference"), QStringLiteral("verificationReference")},
           {QStringLiteral("Verification source"), QStringLiteral("verificationSource")}},
          QStringLiteral("Save cover"), [this, coverage = CoverageStore(store), practice, file]() mutable {
              // An empty end is an open-ended period; a typed one goes as typed.
              const QString end = text(validTo);
              // An end of only spaces counts as empty and becomes nullopt, while " 2030-01-31" is
              // passed on with its leading space.
              coverage.addMembership(practice, file,
                                     {.scheme = text(scheme),
                                      .plan = text(plan),
                                      .memberNumber = text(memberNumber),
                                      .dependantCode = text(dependantCode),
                                      .validFrom = text(validFrom),
                                      .validTo = end.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(end),
                                      .verificationReference = text(verificationReference),
                                      .verificationSource = text(verificationSource)});
              return QStringLiteral("Coverage period saved.");
          });
}

}  // namespace qb
