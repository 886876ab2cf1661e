#include "claims/screens/family_dialogs.h"

#include "claims/claim_rules.h"
#include "claims/family_account_store.h"
#include "clinical/screens/diary_parts.h"
#include "ui/drop_down.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace qb {

namespace {

QString dayLabel() { return QStringLiteral("Valid from · YYYY-MM-DD"); }

}  // namespace

CreateFamilyDialog::CreateFamilyDialog(QWidget& parent, Store& store, Id practice, Id file, StatusSink status)
    : CoverageDialog(parent, QStringLiteral("createFamilyDialog"), QStringLiteral("Create family account"),
                     std::move(status)) {
    enum Field { reference, validFrom };
    build(
        {{QStringLiteral("Account reference"), QStringLiteral("accountReference")},
         {dayLabel(), QStringLiteral("validFrom"), localToday()}},
        QStringLiteral("Create"),
        [this, families = FamilyAccountStore(store), practice, file]() mutable {
            const Id account = families.createFamilyAccount(practice, text(reference), file, text(validFrom));
            return QStringLiteral("Family account created. Account ID %1.").arg(account);
        },
        [file](QVBoxLayout& content, const QList<QWidget*>& fields) {
            content.addWidget(supportingText(QStringLiteral("Patient #%1 will be the account holder. Add other "
                                                            "beneficiaries from their patient file using the "
                                                            "account number.")
                                                 .arg(file),
                                             QStringLiteral("accountHolderNote")));
            for (QWidget* field : fields) content.addWidget(field);
        });
}

LinkFamilyDialog::LinkFamilyDialog(QWidget& parent, Store& store, Id practice, Id file, StatusSink status)
    : CoverageDialog(parent, QStringLiteral("linkFamilyDialog"), QStringLiteral("Link patient to family account"),
                     std::move(status)) {
    enum Field { account, validFrom };
    _role = choiceField(QStringLiteral("role"));
    _role->addItems({QStringLiteral("Main member"), QStringLiteral("Beneficiary")});
    _role->setCurrentIndex(1);
    build(
        {{QStringLiteral("Family account ID"), QStringLiteral("familyAccountId")},
         {dayLabel(), QStringLiteral("validFrom"), localToday()}},
        QStringLiteral("Link"),
        [this, families = FamilyAccountStore(store), practice, file]() mutable {
            families.assignFamilyRole(practice, wholeNumber(text(account)), file, _role->currentText(),
                                      text(validFrom));
            return QStringLiteral("Family role linked.");
        },
        [this, file](QVBoxLayout& content, const QList<QWidget*>& fields) {
            content.addWidget(
                supportingText(QStringLiteral("Selected patient file #%1").arg(file), QStringLiteral("linkNote")));
            content.addWidget(fields[account]);
            content.addWidget(captioned(QStringLiteral("Role"), _role));
            content.addWidget(fields[validFrom]);
        });
    field(account)->setInputMethodHints(Qt::ImhDigitsOnly);
}

}  // namespace qb
