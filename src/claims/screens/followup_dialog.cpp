#include "claims/screens/followup_dialog.h"

#include "claims/claim_followups.h"
#include "claims/screens/claims.h"
#include "ui/drop_down.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"

#include <QComboBox>
#include <QDate>
#include <QVBoxLayout>

namespace qb {

FollowupDialog::FollowupDialog(Claims& screen, Id claim, const Rows& owners)
    : ClaimDialog(screen, QStringLiteral("followupDialog"), QStringLiteral("Assign claim follow-up")) {
    auto* owner = new DropDown;
    owner->setObjectName(QStringLiteral("owner"));
    for (const Row& o : owners)
        owner->addItem(o.text(QStringLiteral("username")) + QStringLiteral(" · ") + o.text(QStringLiteral("role")),
                       QVariant::fromValue<qlonglong>(o.integer(QStringLiteral("id"))));
    content().addWidget(captioned(QStringLiteral("Owner"), owner));
    // A week on in calendar days, whatever daylight-saving change lies between.
    const QString due = QDate::fromString(localToday(), Qt::ISODate).addDays(7).toString(Qt::ISODate);
    TextField* day = addField(QStringLiteral("Due date · YYYY-MM-DD"), QStringLiteral("dueOn"), due);
    TextField* reason = addField(QStringLiteral("Follow-up reason"), QStringLiteral("reason"));
    TextField* evidence = addField(QStringLiteral("Evidence / payer status reference"), QStringLiteral("evidence"));
    finish(QStringLiteral("Assign"), [this, claim, owner, day, reason, evidence] {
        const Id chosen = owner->currentData().toLongLong();
        const QString texts[] = {day->text(), reason->text(), evidence->text()};
        closeAndRun([&] {
            ClaimFollowups(store()).recordClaimFollowup(claim, chosen, texts[0], texts[1], texts[2]);
            return QStringLiteral("Follow-up assigned with owner, evidence and due date.");
        });
    });
}

}  // namespace qb
