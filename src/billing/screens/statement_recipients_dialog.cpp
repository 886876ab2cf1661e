/*
 * Records which other patients may receive a patient's statements, lists those authorities and
 * revokes them. The static open gathers the possible recipients, and the constructor builds the
 * entry form only when there are some, with the list below it in either case. Granting and
 * revoking both write through StatementStore and then call redrawAuthorities, which reads the list
 * again, so what is shown comes from the store and not from the form. Revoking goes through a
 * second small dialog that only collects the evidence text.
 */
#include "billing/screens/statement_recipients_dialog.h"

#include "billing/screens/finance_dialog_parts.h"
#include "billing/statement_store.h"
#include "store/clock.h"
#include "ui/action_guard.h"
#include "ui/drop_down.h"
#include "ui/line_icons.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qb {

namespace {

// The list of authorities, in logical pixels, before it scrolls.
constexpr int kListHeight = 240;

// Builds the second line of an entry. An empty decision_status reads as "Authorised" and an empty
// valid_to as "Open"; any other status is shown as stored. The five texts are filled in one pass,
// so a percent sign with a digit in the reference or the evidence stays as typed.
QString authorityDetail(const Row& authority) {
    const QString status = authority.text(QStringLiteral("decision_status"));
    const QString validTo = authority.text(QStringLiteral("valid_to"));
    return QStringLiteral("%1 · %2 – %3 · Ref %4 · %5")
        .arg(status.isEmpty() ? QStringLiteral("Authorised") : status, authority.text(QStringLiteral("valid_from")),
             validTo.isEmpty() ? QStringLiteral("Open") : validTo,
             authority.text(QStringLiteral("authority_reference")), authority.text(QStringLiteral("evidence")));
}

}  // namespace

StatementRecipientsDialog* StatementRecipientsDialog::open(QWidget& parent, Store& store, Id practice, Id file,
                                                           FinanceStatusSink& status) {
    StatementRecipientsDialog* dialog = nullptr;
    runAction(
        [&] {
            // The chosen file is left out, so a patient cannot be picked as their own recipient.
            // The list is read once, on opening, and is not refreshed while the dialog is up.
            Rows candidates;
            for (const Row& patient : store.patients(practice, QString()))
                if (patient.integer(QStringLiteral("file")) != file) candidates.push_back(patient);
            dialog = new StatementRecipientsDialog(parent, store, practice, file, candidates, status);
        },
        [&](const QString& text) { status.reportIfShown(text); });
    // The pointer is null after a failed read, which has already been reported. The cast is needed
    // because the static open here hides QDialog::open.
    if (dialog) static_cast<QDialog*>(dialog)->open();
    return dialog;
}

StatementRecipientsDialog::StatementRecipientsDialog(QWidget& parent, Store& store, Id practice, Id file,
                                                     const Rows& candidates, FinanceStatusSink& status)
    : MaterialDialog(parent, OutsideClick::Ignored), _store(store), _practice(practice), _file(file), _status(status) {
    const Theme& t = theme();
    QVBoxLayout* layout = financeDialogLayout(*this, QStringLiteral("StatementRecipientsDialog"),
                                              QStringLiteral("Authorised statement recipients"));
    layout->addWidget(supportingText(QStringLiteral("Record the verified authority before sharing a statement with "
                                                    "another patient. This workstation does not email or upload "
                                                    "statements."),
                                     QStringLiteral("dialogText")));
    // Without candidates the form fields are never created. The button that runs record is made
    // only in the other branch, which is why record can use those fields without checking them; a
    // new caller of record would have to check first.
    if (candidates.empty()) {
        auto* none = new EmptyNote(QStringLiteral("No other patient files can be selected."));
        none->setObjectName(QStringLiteral("noCandidates"));
        layout->addWidget(none);
    } else {
        _recipient = new DropDown;
        _recipient->setObjectName(QStringLiteral("recipientFile"));
        for (const Row& patient : candidates)
            _recipient->addItem(QStringLiteral("%1 · #%2")
                                    .arg(patient.text(QStringLiteral("name")), patient.text(QStringLiteral("file"))),
                                QVariant::fromValue<qlonglong>(patient.integer(QStringLiteral("file"))));
        layout->addWidget(captioned(QStringLiteral("Recipient patient file"), _recipient));
        _reference = new TextField(QStringLiteral("Authority reference"));
        _reference->setObjectName(QStringLiteral("authorityReference"));
        layout->addWidget(_reference);
        _evidence = new QPlainTextEdit;
        _evidence->setObjectName(QStringLiteral("verificationEvidence"));
        // Tab would otherwise put a tab character into the text instead of moving on to the date
        // fields.
        _evidence->setTabChangesFocus(true);
        // Two lines: a one-line field's height and one line more.
        _evidence->setFixedHeight(_reference->sizeHint().height() + QFontMetrics(_evidence->font()).lineSpacing());
        layout->addWidget(captioned(QStringLiteral("Verification evidence"), _evidence));
        auto* days = new QHBoxLayout;
        days->setSpacing(12);
        _validFrom = new TextField(QStringLiteral("Valid from · YYYY-MM-DD"));
        _validFrom->setObjectName(QStringLiteral("validFrom"));
        // The start is filled in with today and can be changed; the end stays blank, which record
        // takes as no end date.
        _validFrom->setText(localToday());
        days->addWidget(_validFrom);
        _validTo = new TextField(QStringLiteral("Valid to · optional"));
        _validTo->setObjectName(QStringLiteral("validTo"));
        days->addWidget(_validTo);
        layout->addLayout(days);
        QPushButton* recordButton = tonalButton(QStringLiteral("Record authority"), QStringLiteral("recordAuthority"));
        connect(recordButton, &QPushButton::clicked, this, &StatementRecipientsDialog::record);
        layout->addWidget(recordButton, 0, Qt::AlignLeft);
    }
    layout->addWidget(divider());

    // The entries live in a widget of their own inside the scroll area, so redrawing empties only
    // this layout and leaves the form alone.
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("authorities"));
    _authorities = new QVBoxLayout(list);
    _authorities->setContentsMargins(0, 0, 0, 0);
    _authorities->setSpacing(10);
    QScrollArea* scroll = scrolledList(list);
    scroll->setFixedHeight(kListHeight);
    layout->addWidget(scroll);
    addDialogButtons(*this, *layout, QStringLiteral("Close"), QStringLiteral("close"));
    setFixedWidth(t.size.formDialogWidth);
    // Has to come after _authorities is created, since it clears and fills that layout. The tab
    // order is set last, when the first entries and their buttons exist.
    redrawAuthorities();
    orderTabsAsDrawn(*this);
}

// Serves the first drawing as well as each one after a grant or a revocation, so it begins by
// clearing what is there.
void StatementRecipientsDialog::redrawAuthorities() {
    // Done before the guarded read: if the read fails, the list is left empty and does not go on
    // showing old entries as current.
    clearLater(*_authorities);
    attemptReported(*this, _status, [&] {
        for (const Row& authority : StatementStore(_store).statementRecipientAuthorities(_practice, _file)) {
            auto* entry = new QWidget;
            entry->setObjectName(QStringLiteral("authority"));
            auto* row = new QHBoxLayout(entry);
            row->setContentsMargins(0, 0, 0, 0);
            QWidget* text = listEntry(QStringLiteral("authorityEntry"),
                                      QStringLiteral("%1 · #%2")
                                          .arg(authority.text(QStringLiteral("recipient_name")),
                                               authority.text(QStringLiteral("recipient_file"))),
                                      authorityDetail(authority));
            // The reference and the evidence can be long, so the line wraps inside the fixed
            // dialog width. The label is looked up by the object name "entryDetail", which
            // listEntry must go on giving it, as the result is used without a null check.
            text->findChild<QLabel*>(QStringLiteral("entryDetail"))->setWordWrap(true);
            row->addWidget(text, 1);
            // Only an authority without a decision gets the revoke button; one with any decision
            // shows a lock instead. An authority whose end date has passed still has the button,
            // because the dates are not looked at here.
            if (authority.text(QStringLiteral("decision_status")).isEmpty()) {
                QToolButton* revokeButton = iconButton(QStringLiteral("revokeAuthority"), QStyle::SP_DialogCancelButton,
                                                       QStringLiteral("Revoke authority"));
                // Copied by value for the click handler, which runs after the loop's row is gone.
                const Id id = authority.integer(QStringLiteral("id"));
                connect(revokeButton, &QToolButton::clicked, this, [this, id] { revoke(id); });
                row->addWidget(revokeButton);
            } else {
                auto* blocked = new QLabel;
                blocked->setObjectName(QStringLiteral("revoked"));
                blocked->setPixmap(lineIcon(Glyph::lock, theme().muted).pixmap(theme().size.noteIcon));
                row->addWidget(blocked);
            }
            _authorities->addWidget(entry);
        }
    });
    // Stands outside the guarded part, so it is added after a failed read too. It takes up the
    // spare height and keeps a short list at the top.
    _authorities->addStretch();
}

// The order matters: the store is asked first, and an error there skips the clearing, so the user
// can correct the entries and press again.
void StatementRecipientsDialog::record() {
    attemptReported(*this, _status, [&] {
        // Trimmed so that a field holding only blanks counts as empty and is sent as no end date.
        // The start date is passed on as typed.
        const QString validTo = _validTo->text().trimmed();
        StatementStore(_store).grantStatementRecipient(
            _practice, _file,
            {.recipientFile = _recipient->currentData().toLongLong(),
             .authorityReference = _reference->text(),
             .evidence = _evidence->toPlainText(),
             .validFrom = _validFrom->text(),
             .validTo = validTo.isEmpty() ? std::nullopt : std::optional<QString>(validTo)});
        // Only the reference and the evidence are emptied. The recipient and both dates stay,
        // ready for a further authority.
        _reference->clear();
        _evidence->clear();
        redrawAuthorities();
        _status.reportIfShown(QStringLiteral("Statement recipient authority recorded with evidence."));
    });
}

// Returns as soon as the question is open; the work happens in the accepted handler. Cancelling
// emits no accepted signal, so nothing is written.
void StatementRecipientsDialog::revoke(Id authority) {
    auto* ask = new RevokeStatementAuthorityDialog(*this);
    // The evidence is read while the question dialog is emitting its signal, so the dialog still
    // exists. By then it is already hidden: if the store refuses, the list keeps its entries and
    // the evidence has to be typed again.
    connect(ask, &QDialog::accepted, this, [this, ask, authority] {
        attemptReported(*this, _status, [&] {
            StatementStore(_store).revokeStatementRecipient(_practice, authority, ask->evidence());
            redrawAuthorities();
        });
    });
    ask->open();
}

// Confirming simply accepts, with no check of the text, so an empty field reaches the store as an
// empty string. Unlike the main dialog, a click outside dismisses this one.
RevokeStatementAuthorityDialog::RevokeStatementAuthorityDialog(QWidget& parent)
    : MaterialDialog(parent, OutsideClick::Dismisses) {
    QVBoxLayout* layout = financeDialogLayout(*this, QStringLiteral("RevokeStatementAuthorityDialog"),
                                              QStringLiteral("Revoke statement authority"));
    _evidence = new TextField(QStringLiteral("Revocation evidence"));
    _evidence->setObjectName(QStringLiteral("revocationEvidence"));
    layout->addWidget(_evidence);
    connect(addDialogButtons(*this, *layout, QStringLiteral("Cancel"), QStringLiteral("cancel"),
                             QStringLiteral("Revoke"), QStringLiteral("revoke")),
            &QPushButton::clicked, this, &QDialog::accept);
    setFixedWidth(theme().size.dialogWidth);
}

QString RevokeStatementAuthorityDialog::evidence() const { return _evidence->text(); }

}  // namespace qb
