#include "claims/screens/membership_check_dialog.h"

#include "claims/coverage_store.h"
#include "ui/action_guard.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qb {

namespace {

enum Field {
    serviceDate,
    schemeReturned,
    planReturned,
    memberNumberReturned,
    dependantCodeReturned,
    source,
    reference
};

// The membership columns the four returned fields start from, in field order after the service date.
const char* const kReturnedColumns[] = {"scheme", "plan", "member_number", "dependant_code"};

QString storedValue(const std::optional<Row>& membership, int returnedField) {
    return membership ? membership->text(QLatin1String(kReturnedColumns[returnedField - schemeReturned])) : QString();
}

// The lines of free text the evidence field shows.
constexpr int kEvidenceLines = 3;

QString storedLine(const std::optional<Row>& membership) {
    if (!membership)
        return QStringLiteral(
            "No stored cover is effective for this service date. Add the correct effective period "
            "first.");
    return QStringLiteral("Stored for this date: ") + membership->text(QStringLiteral("scheme")) +
           QStringLiteral(" / ") + membership->text(QStringLiteral("plan")) + QStringLiteral(" · member ") +
           membership->text(QStringLiteral("member_number")) + QStringLiteral(" · dependant ") +
           membership->text(QStringLiteral("dependant_code"));
}

}  // namespace

MembershipCheckDialog* MembershipCheckDialog::open(QWidget& parent, Store& store, Id practice, Id file,
                                                   StatusSink status) {
    MembershipCheckDialog* dialog = nullptr;
    runAction(
        [&] {
            const auto today = CoverageStore(store).coverageAt(practice, file, localToday());
            dialog = new MembershipCheckDialog(parent, store, practice, file, today, status);
            dialog->QDialog::open();
        },
        status);
    return dialog;
}

MembershipCheckDialog::MembershipCheckDialog(QWidget& parent, Store& store, Id practice, Id file,
                                             const std::optional<Row>& today, StatusSink status)
    : CoverageDialog(parent, QStringLiteral("membershipCheckDialog"),
                     QStringLiteral("Record manual scheme membership check"), std::move(status)) {
    auto* load = new QToolButton;
    load->setObjectName(QStringLiteral("loadMembership"));
    load->setToolTip(QStringLiteral("Load effective membership for this date"));
    load->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    _stored = supportingText(storedLine(today), QStringLiteral("storedMembership"));
    _evidence = notesField(QStringLiteral("evidence"), kEvidenceLines);
    CoverageStore coverage(store);
    build(
        {{QStringLiteral("Service date · YYYY-MM-DD"), QStringLiteral("serviceDate"), localToday()},
         {QStringLiteral("Scheme returned"), QStringLiteral("schemeReturned"), storedValue(today, schemeReturned)},
         {QStringLiteral("Plan returned"), QStringLiteral("planReturned"), storedValue(today, planReturned)},
         {QStringLiteral("Member number returned"), QStringLiteral("memberNumberReturned"),
          storedValue(today, memberNumberReturned)},
         {QStringLiteral("Dependant code returned"), QStringLiteral("dependantCodeReturned"),
          storedValue(today, dependantCodeReturned)},
         {QStringLiteral("Verification source"), QStringLiteral("verificationSource")},
         {QStringLiteral("Reference"), QStringLiteral("reference")}},
        QStringLiteral("Save verification result"),
        [this, coverage, practice, file]() mutable {
            const QString result = coverage.recordMembershipCheck(practice, file,
                                                                  {.serviceDay = text(serviceDate),
                                                                   .scheme = text(schemeReturned),
                                                                   .plan = text(planReturned),
                                                                   .memberNumber = text(memberNumberReturned),
                                                                   .dependantCode = text(dependantCodeReturned),
                                                                   .source = text(source),
                                                                   .reference = text(reference),
                                                                   .evidence = _evidence->toPlainText()});
            return result == QLatin1String("Matched")
                       ? QStringLiteral("Manual scheme check matches the effective membership.")
                       : QStringLiteral(
                             "Membership mismatch flagged for review; claim validation will remain "
                             "blocked until a matching check is recorded.");
        },
        [&](QVBoxLayout& content, const QList<QWidget*>& fields) {
            auto* day = new QHBoxLayout;
            day->addWidget(fields[serviceDate], 1);
            day->addWidget(load, 0, Qt::AlignBottom);
            content.addLayout(day);
            content.addWidget(_stored);
            for (qsizetype i = schemeReturned; i < fields.size(); ++i) content.addWidget(fields[i]);
            content.addWidget(captioned(QStringLiteral("Evidence / outcome"), _evidence));
            content.addWidget(supportingText(
                QStringLiteral("Returned member and dependant numbers are compared as text so leading zeros are "
                               "preserved. A mismatch is flagged and blocks claim validation until a matching check "
                               "is recorded."),
                QStringLiteral("checkNote")));
        });
    connect(load, &QToolButton::clicked, this, [this, coverage, practice, file]() mutable {
        runAction([&] { showLoaded(coverage.coverageAt(practice, file, text(serviceDate))); }, this->status());
    });
}

void MembershipCheckDialog::showLoaded(const std::optional<Row>& membership) {
    _stored->setText(storedLine(membership));
    for (int f = schemeReturned; f <= dependantCodeReturned; ++f) field(f)->setText(storedValue(membership, f));
}

}  // namespace qb
