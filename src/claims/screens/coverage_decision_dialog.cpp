/*
 * Builds one of two entry forms and, when the user confirms, turns the typed text into a record
 * for CoverageStore. The constructor gives the title and the status sink to the base class, then
 * runs one builder, chosen by the mode. That builder calls build() with a list of fields and a
 * save step. The save step runs later, on each press of the confirm button; it reads the boxes by
 * their position in the list, calls the store and returns the sentence that the base class shows
 * before closing.
 */
#include "claims/screens/coverage_decision_dialog.h"

#include "claims/claim_rules.h"
#include "claims/coverage_store.h"

namespace qb {

CoverageDecisionDialog::CoverageDecisionDialog(QWidget& parent, Store& store, Id practice, Id file, Mode mode,
                                               StatusSink status)
    : CoverageDialog(parent, QStringLiteral("coverageDecisionDialog"),
                     mode == Mode::Authorisation ? QStringLiteral("Record service authorisation")
                                                 : QStringLiteral("Record benefit estimate"),
                     std::move(status)) {
    // The title was chosen by the same test in the initialiser above, so a new mode needs a case
    // in both places; otherwise it gets the title and form of the benefit estimate.
    if (mode == Mode::Authorisation)
        buildAuthorisation(store, practice, file);
    else
        buildBenefitEstimate(store, practice, file);
}

void CoverageDecisionDialog::buildAuthorisation(Store& store, Id practice, Id file) {
    // Each enumerator is the position of its entry in the list given to build(): day is 0, cents
    // is 5, evidence is 10. Adding or moving a field means changing both in step, or text()
    // returns a neighbour's value.
    enum Field { day, reference, system, code, provider, cents, units, from, to, source, evidence };
    // An unchanged validity covers today only.
    const QString today = localToday();
    build({{QStringLiteral("Service date"), QStringLiteral("serviceDate"), today},
           {QStringLiteral("Reference"), QStringLiteral("reference")},
           {QStringLiteral("System"), QStringLiteral("system")},
           {QStringLiteral("Code"), QStringLiteral("code")},
           {QStringLiteral("Provider registration (optional)"), QStringLiteral("providerRegistration")},
           {QStringLiteral("Approved amount (cents)"), QStringLiteral("approvedCents")},
           {QStringLiteral("Approved units"), QStringLiteral("approvedUnits")},
           {QStringLiteral("Valid from"), QStringLiteral("validFrom"), today},
           {QStringLiteral("Valid to"), QStringLiteral("validTo"), today},
           {QStringLiteral("Source"), QStringLiteral("source")},
           {QStringLiteral("Evidence"), QStringLiteral("evidence")}},
          QStringLiteral("Save record"), [this, coverage = CoverageStore(store), practice, file]() mutable {
              // Both numbers are converted before the store call, so an exception from either
              // conversion ends the save with nothing recorded. The amount is in cents: 450.00 is
              // typed as 45000.
              const std::int64_t approvedCents = wholeNumber(text(cents));
              const std::int64_t approvedUnits = wholeNumber(text(units));
              // The texts are passed on untrimmed. A provider registration left blank arrives as
              // an empty string, unlike the expiry of the other form, which becomes an absent
              // value.
              coverage.recordServiceAuthorisation(practice, file,
                                                  {.serviceDay = text(day),
                                                   .reference = text(reference),
                                                   .system = text(system),
                                                   .code = text(code),
                                                   .providerRegistration = text(provider),
                                                   .approvedCents = approvedCents,
                                                   .approvedUnits = approvedUnits,
                                                   .validFrom = text(from),
                                                   .validTo = text(to),
                                                   .source = text(source),
                                                   .evidence = text(evidence)});
              // Reached only when the store call returned without throwing, so the sentence never
              // appears for a failed save.
              return QStringLiteral("Authorisation recorded; no scheme connection was made.");
          });
}

void CoverageDecisionDialog::buildBenefitEstimate(Store& store, Id practice, Id file) {
    // These positions belong to this form alone: code is 2 here but 3 in the authorisation form,
    // which is why each builder keeps its own enum.
    enum Field { day, system, code, cents, units, source, evidence, expiry };
    build({{QStringLiteral("Service date"), QStringLiteral("serviceDate"), localToday()},
           {QStringLiteral("System"), QStringLiteral("system")},
           {QStringLiteral("Code"), QStringLiteral("code")},
           {QStringLiteral("Estimated amount (cents)"), QStringLiteral("estimatedCents")},
           {QStringLiteral("Units"), QStringLiteral("units")},
           {QStringLiteral("Source"), QStringLiteral("source")},
           {QStringLiteral("Evidence"), QStringLiteral("evidence")},
           {QStringLiteral("Expiry (optional)"), QStringLiteral("expiry")}},
          QStringLiteral("Save record"), [this, coverage = CoverageStore(store), practice, file]() mutable {
              // Trimming comes first so that a box holding only spaces counts as empty and is
              // passed below as nullopt, meaning no expiry, rather than as a blank date.
              const QString expiresOn = text(expiry).trimmed();
              const std::int64_t estimatedCents = wholeNumber(text(cents));
              const std::int64_t estimatedUnits = wholeNumber(text(units));
              coverage.recordBenefitEstimate(
                  practice, file,
                  {.serviceDay = text(day),
                   .system = text(system),
                   .code = text(code),
                   .estimatedCents = estimatedCents,
                   .units = estimatedUnits,
                   .source = text(source),
                   .evidence = text(evidence),
                   .expiresOn = expiresOn.isEmpty() ? std::nullopt : std::optional<QString>(expiresOn)});
              return QStringLiteral("Benefit estimate recorded separately from approval and payment.");
          });
}

}  // namespace qb
