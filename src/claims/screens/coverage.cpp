/*
 * Shows the medical scheme cover of one chosen patient file and opens the dialogs that change it.
 * The constructor builds the fixed parts once: action buttons, patient picker, three text lines
 * and an empty list. After that _redraw refills the changing parts when the picker signals a
 * search or a choice, or when a dialog reports its outcome through _report. With a file chosen,
 * _drawPatient reads all its rows first and then adds the entries from top to bottom. A failed
 * read empties the list again and puts its message in the status line.
 */
#include "claims/screens/coverage.h"

#include "claims/coverage_exclusion_store.h"
#include "claims/coverage_store.h"
#include "claims/family_account_store.h"
#include "claims/screens/add_cover_dialog.h"
#include "claims/screens/authorisation_decision_dialog.h"
#include "claims/screens/coverage_decision_dialog.h"
#include "claims/screens/exclusion_dialogs.h"
#include "claims/screens/family_dialogs.h"
#include "claims/screens/membership_check_dialog.h"
#include "clinical/screens/patient_picker.h"
#include "store/clock.h"
#include "store/errors.h"
#include "ui/action_guard.h"
#include "ui/choice_chip.h"
#include "ui/line_icons.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qb {

namespace {

// A stored value, or the words shown for an empty one.
QString orElse(const Row& row, const char* column, const QString& empty) {
    const QString value = row.text(QLatin1String(column));
    return value.isEmpty() ? empty : value;
}

// Short for reading a column as text. The functions below call their theme th, or call theme()
// directly, because a local named t would hide this one.
QString t(const Row& row, const char* column) { return row.text(QLatin1String(column)); }

QString schemePlan(const Row& row) { return t(row, "scheme") + QStringLiteral(" / ") + t(row, "plan"); }

QString codeOf(const Row& row) { return t(row, "system") + QStringLiteral("/") + t(row, "code"); }

// The date comes in as text so that the day the cover was looked up for is the day the sentence
// names. Without cover the sentence still appears, which tells the user that the check was made.
QString coverLine(const std::optional<Row>& cover, const QString& today) {
    if (!cover) return QStringLiteral("No active medical scheme cover verified for %1.").arg(today);
    return QStringLiteral("Cover on %1: %2 · member %3 · dependant %4 · expires %5")
        .arg(today, schemePlan(*cover), t(*cover, "member_number"), t(*cover, "dependant_code"),
             orElse(*cover, "valid_to", QStringLiteral("not specified")));
}

// Joins the roles into one line, with an empty end date shown as "open". No roles would leave just
// the word "Family: ", so the caller hides the line in that case.
QString familyLine(const Rows& roles) {
    QStringList entries;
    for (const Row& role : roles)
        entries << QStringLiteral("%1 · %2 (%3, %4 to %5)")
                       .arg(t(role, "account_number"), t(role, "name"), t(role, "role"), t(role, "valid_from"),
                            orElse(role, "valid_to", QStringLiteral("open")));
    return QStringLiteral("Family: ") + entries.join(QStringLiteral("   |   "));
}

// The button has no parent yet; the card takes it over when _addEntry places it in the row.
QToolButton* iconButton(const QString& name, const QIcon& icon, const QString& tip) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(icon);
    button->setIconSize({theme().size.cardIcon, theme().size.cardIcon});
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

Coverage::Coverage(Store& store, Id practice, QWidget* parent) : QWidget(parent), _store(store), _practice(practice) {
    const Theme& th = theme();
    setObjectName(QStringLiteral("Coverage"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(28, 24, 28, 20);
    page->setSpacing(12);

    page->addWidget(
        styledText(QStringLiteral("Medical scheme cover"), QStringLiteral("heading"), th.type.headline, th.ink));
    // A local that each handler copies, because the clicks come long after the constructor has
    // returned. It leads to _report, so a dialog can show its outcome without knowing this class.
    const StatusSink report = [this](const QString& text) { _report(text); };
    // Makes one button that works on the chosen file. The first call gets the filled look and
    // later calls the tonal one, so the order of the calls decides which action stands out. The
    // button also joins _fileActions, through which _redraw enables and disables them together.
    const auto fileAction = [&](const QString& text, const QString& name, auto open) {
        QPushButton* button = _fileActions.empty() ? filledButton(text, name) : tonalButton(text, name);
        // The picker is asked at the click, not when the button is made: it does not exist yet at
        // this point, and the choice changes over time. Without a chosen file the click does
        // nothing.
        connect(button, &QPushButton::clicked, this, [this, open, report] {
            if (const auto file = _picker->file()) open(*file, report);
        });
        _fileActions.append(button);
        return button;
    };
    // The file actions wrap onto a second row rather than clip their labels in a narrow window.
    auto* actionRow = new QWidget;
    actionRow->setObjectName(QStringLiteral("coverActions"));
    auto* actions = new FlowLayout(8);
    actionRow->setLayout(actions);
    actions->addWidget(fileAction(QStringLiteral("Add cover"), QStringLiteral("addCover"), [this](Id file, auto r) {
        (new AddCoverDialog(*this, _store, _practice, file, r))->open();
    }));
    // The front button is "Add cover", as it was created first. Another action placed before it
    // would receive the plus icon instead.
    _fileActions.front()->setIcon(lineIcon(Glyph::plus, th.onPrimary));
    actions->addWidget(
        fileAction(QStringLiteral("Create family account"), QStringLiteral("createFamily"),
                   [this](Id file, auto r) { (new CreateFamilyDialog(*this, _store, _practice, file, r))->open(); }));
    actions->addWidget(
        fileAction(QStringLiteral("Benefit estimate"), QStringLiteral("benefitEstimate"), [this](Id file, auto r) {
            (new CoverageDecisionDialog(*this, _store, _practice, file, CoverageDecisionDialog::Mode::BenefitEstimate,
                                        r))
                ->open();
        }));
    actions->addWidget(
        fileAction(QStringLiteral("Authorisation"), QStringLiteral("authorisation"), [this](Id file, auto r) {
            (new CoverageDecisionDialog(*this, _store, _practice, file, CoverageDecisionDialog::Mode::Authorisation, r))
                ->open();
        }));
    actions->addWidget(
        fileAction(QStringLiteral("Verify membership"), QStringLiteral("verifyMembership"),
                   [this](Id file, auto r) { MembershipCheckDialog::open(*this, _store, _practice, file, r); }));
    actions->addWidget(
        fileAction(QStringLiteral("Link family member"), QStringLiteral("linkFamily"),
                   [this](Id file, auto r) { (new LinkFamilyDialog(*this, _store, _practice, file, r))->open(); }));
    page->addWidget(actionRow);

    _picker = new PatientPicker(store, practice, QStringLiteral("Search patient files"), QStringLiteral("Patient"));
    // Both signals end in the same redraw, which uses sender() to tell them from a redraw that
    // starts elsewhere.
    connect(_picker, &PatientPicker::searched, this, &Coverage::_redraw);
    connect(_picker, &PatientPicker::chosen, this, &Coverage::_redraw);
    page->addWidget(_picker);

    _cover = styledText(QString(), QStringLiteral("coverLine"), th.type.emphasis, th.ink);
    _statusText = styledText(QString(), QStringLiteral("statusText"), th.type.message, th.ink);
    _family = styledText(QString(), QStringLiteral("familyLine"), th.type.message, th.muted);
    for (QLabel* line : {_cover, _statusText, _family}) page->addWidget(line);

    auto* entries = new QWidget;
    entries->setObjectName(QStringLiteral("coverList"));
    _list = new QVBoxLayout(entries);
    _list->setContentsMargins(0, 0, 0, 0);
    _list->setSpacing(8);
    auto* scroll = new QScrollArea;
    // The list follows the width of the scroll area, which fits with the horizontal scroll bar
    // being turned off below.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(entries);
    page->addWidget(scroll, 1);
    // The first draw has to come last, since it uses the picker, the labels and the list made
    // above. No signal is being handled here, so it also runs the first patient search.
    _redraw();
}

// The text is kept in _status and not written straight to the label, because each redraw sets the
// label anew. It therefore stays through later searches and choices until the next report replaces
// it.
void Coverage::_report(const QString& text) {
    _status = text;
    _redraw();
}

void Coverage::_redraw() {
    const auto file = _picker->file();
    // The patient search of this draw; a search edit has run it already.
    if (sender() != _picker) _picker->refresh();
    // A failed patient search takes precedence over the last message. The message itself is kept,
    // so it comes back with the first redraw after the search works again.
    _statusText->setText(_picker->failure().isEmpty() ? _status : _picker->failure());
    for (QPushButton* button : _fileActions) button->setEnabled(file.has_value());
    // Hidden before the file is looked at: with no file chosen they stay hidden, so the cover and
    // family of the previous patient do not remain on the page. _drawPatient shows them again when
    // it has new text.
    _cover->hide();
    _family->hide();
    clearLater(*_list);
    if (file) _drawPatient(*file);
    // The stretch after the last entry takes up the free height and keeps a short list at the top.
    _list->addStretch();
    // Decided at the end, because _drawPatient may just have replaced the text with its failure
    // message.
    _statusText->setVisible(!_statusText->text().isEmpty());
}

// Both outcomes are handled here, so _redraw carries on and finishes the page even when a read
// fails.
void Coverage::_drawPatient(Id file) {
    runAction(
        [&] {
            // Every query, including the cover lookup below, comes before the first entry is
            // added. A read that fails therefore does so before any part of the new list has been
            // built.
            CoverageStore coverage(_store);
            const Rows memberships = coverage.memberships(_practice, file);
            const Rows families = FamilyAccountStore(_store).familyAccounts(_practice, file);
            const Rows estimates = coverage.benefitEstimates(_practice, file);
            const Rows authorisations = coverage.serviceAuthorisations(_practice, file);
            const Rows exclusions = CoverageExclusionStore(_store).coverageExclusions(_practice, file);
            const Rows checks = coverage.membershipChecks(_practice, file);
            // Taken once and used for both the lookup and the sentence, so the two cannot fall on
            // different days around midnight.
            const QString today = localToday();
            _cover->setText(coverLine(coverage.coverageAt(_practice, file, today), today));
            _cover->show();
            _family->setText(familyLine(families));
            _family->setVisible(!families.empty());

            for (const Row& m : memberships)
                _addEntry(QStringLiteral("membershipEntry"), t(m, "scheme") + QStringLiteral(" · ") + t(m, "plan"),
                          QStringLiteral("Member %1 · dependant %2 · %3 to %4 · verified via %5 %6 · ref %7")
                              .arg(t(m, "member_number"), t(m, "dependant_code"), t(m, "valid_from"),
                                   orElse(m, "valid_to", QStringLiteral("Open")), t(m, "verification_source"),
                                   localMinuteOf(t(m, "verified_at")), t(m, "verification_reference")));
            // Headings for checks, estimates and authorisations are added only when rows follow,
            // so an empty section leaves no trace on the page.
            if (!checks.empty())
                _addHeading(QStringLiteral("Manual membership checks · newest result applies per service date"),
                            QStringLiteral("checksHeading"));
            for (const Row& c : checks) {
                // Any status other than "Matched" is drawn with the warning icon and colour, so a
                // status not known here is not shown as a match.
                const bool matched = t(c, "status") == QLatin1String("Matched");
                auto* mark = new QLabel;
                mark->setObjectName(matched ? QStringLiteral("matchedMark") : QStringLiteral("mismatchMark"));
                mark->setPixmap(accentPixmap(
                    style()->standardIcon(matched ? QStyle::SP_DialogApplyButton : QStyle::SP_MessageBoxWarning),
                    theme().size.cardIcon, matched ? theme().primary : theme().warning));
                // The null stands for the control at the right, which a check does not have; the
                // mark goes to the left of the text.
                _addEntry(QStringLiteral("checkEntry"),
                          QStringLiteral("%1 · service %2 · %3 / %4")
                              .arg(t(c, "status"), t(c, "service_day"), t(c, "response_scheme"), t(c, "response_plan")),
                          QStringLiteral("Member %1 · dependant %2 · %3 · %4 · %5 · checked %6 by %7")
                              .arg(t(c, "response_member_number"), t(c, "response_dependant_code"), t(c, "source"),
                                   t(c, "reference"), t(c, "evidence"), localMinuteOf(t(c, "checked_at")),
                                   t(c, "checked_by")),
                          nullptr, mark);
            }
            // Called even without exclusions, unlike the other sections, because its first entry
            // carries the button that records a new one.
            _addExclusions(file, exclusions);
            if (!estimates.empty())
                _addHeading(QStringLiteral("Benefit estimates · not approvals or payments"),
                            QStringLiteral("estimatesHeading"));
            // Amounts are printed as stored, in cents: 12500 appears as "12500 cents" and is not
            // converted to rands.
            for (const Row& e : estimates)
                _addEntry(
                    QStringLiteral("estimateEntry"),
                    QStringLiteral("%1 · %2 cents · %3 unit(s)").arg(codeOf(e), t(e, "estimated_cents"), t(e, "units")),
                    QStringLiteral("%1 · %2 · %3 · %4 · checked %5 · expires %6")
                        .arg(t(e, "service_day"), schemePlan(e), t(e, "source"), t(e, "evidence"),
                             localMinuteOf(t(e, "checked_at")),
                             orElse(e, "expires_on", QStringLiteral("not specified"))));
            _addAuthorisations(authorisations);
        },
        [this](const QString& failure) {
            // Removes whatever was already added, so a half-filled list cannot pass for the
            // patient's complete cover. The message goes to the label and not to _status, so the
            // next redraw that succeeds drops it.
            clearLater(*_list);
            _cover->hide();
            _family->hide();
            _statusText->setText(failure);
        });
}

void Coverage::_addExclusions(Id file, const Rows& exclusions) {
    auto* record = tonalButton(QStringLiteral("Record exclusion"), QStringLiteral("recordExclusion"));
    record->setIcon(lineIcon(Glyph::plus, theme().primary));
    // The handler keeps the file this list was drawn for, so the exclusion is recorded for the
    // patient whose entries surround the button.
    connect(record, &QPushButton::clicked, this, [this, file] {
        RecordExclusionDialog::open(*this, _store, _practice, file, [this](const QString& text) { _report(text); });
    });
    _addEntry(QStringLiteral("exclusionsEntry"), QStringLiteral("Scheme exclusions"),
              QStringLiteral("%1 recorded exclusion(s)").arg(exclusions.size()), record);
    for (const Row& x : exclusions) {
        // Stays null unless the exclusion is active, and _addEntry then leaves out the control: an
        // exclusion with another status is listed but cannot be withdrawn from here.
        QToolButton* withdraw = nullptr;
        if (t(x, "status") == QLatin1String("Active")) {
            const Id id = x.integer(QStringLiteral("id"));
            // The id makes the name distinct within the list: exclusion 7 gets "withdraw-7".
            withdraw = iconButton(QStringLiteral("withdraw-%1").arg(id), lineIcon(Glyph::restore, theme().primary),
                                  QStringLiteral("Withdraw exclusion with scheme evidence"));
            // Captures the id by value, since the row and the loop variable are gone by the time
            // of the click.
            connect(withdraw, &QToolButton::clicked, this, [this, id] {
                (new WithdrawExclusionDialog(*this, _store, _practice, id, [this](const QString& text) {
                    _report(text);
                }))->open();
            });
        }
        _addEntry(QStringLiteral("exclusionEntry"),
                  QStringLiteral("%1 · %2 · %3").arg(codeOf(x), t(x, "description"), t(x, "status")),
                  QStringLiteral("%1 · %2 to %3 · %4 · ref %5 · %6")
                      .arg(schemePlan(x), t(x, "valid_from"), orElse(x, "valid_to", QStringLiteral("Open")),
                           t(x, "source"), t(x, "reference"), t(x, "evidence")),
                  withdraw);
    }
}

// Lists all authorisations, but gives the decision menu only to active ones; the others show their
// status without a control.
void Coverage::_addAuthorisations(const Rows& authorisations) {
    if (!authorisations.empty())
        _addHeading(QStringLiteral("Service authorisations"), QStringLiteral("authorisationsHeading"));
    for (const Row& a : authorisations) {
        QToolButton* decide = nullptr;
        if (t(a, "status") == QLatin1String("Active")) {
            const Id id = a.integer(QStringLiteral("id"));
            decide = iconButton(QStringLiteral("decide-%1").arg(id), lineIcon(Glyph::list, theme().primary),
                                QStringLiteral("Authorisation decisions"));
            // The button has no action of its own, so one click opens the menu at once.
            decide->setPopupMode(QToolButton::InstantPopup);
            // setMenu does not take ownership, so the button is made the menu's parent and the
            // menu is deleted along with it.
            auto* menu = new QMenu(decide);
            menu->setObjectName(QStringLiteral("authorisationActions"));
            // Pairs the words shown in the menu with the status passed to the dialog: choosing
            // "Confirm cancellation" opens it for "Cancelled".
            for (const auto& [label, status] :
                 {std::pair{"Confirm cancellation", "Cancelled"}, std::pair{"Confirm reversal", "Reversed"}}) {
                QAction* action = menu->addAction(QLatin1String(label));
                action->setObjectName(QLatin1String(status));
                // QLatin1String only points at its characters. That holds here because they are
                // string literals, which outlive the loop and the menu.
                connect(action, &QAction::triggered, this, [this, id, status = QLatin1String(status)] {
                    (new AuthorisationDecisionDialog(*this, _store, id, status, [this](const QString& text) {
                        _report(text);
                    }))->open();
                });
            }
            decide->setMenu(menu);
        }
        // The text has eleven places and is filled in two steps: the first arg call takes nine
        // values for %1 to %9, and the second fills the lowest places left, %10 and %11, with the
        // evidence and the time of recording. A new value in the middle shifts the numbers of all
        // that follow. An empty provider is shown as "any".
        _addEntry(QStringLiteral("authorisationEntry"),
                  QStringLiteral("%1 · %2 · %3").arg(t(a, "reference"), codeOf(a), t(a, "status")),
                  QStringLiteral("%1 · provider %2 · %3/%4 units reserved · %5/%6 cents reserved · valid %7 to %8 · "
                                 "%9 · %10 · recorded %11")
                      .arg(schemePlan(a), orElse(a, "provider_registration", QStringLiteral("any")),
                           t(a, "reserved_units"), t(a, "approved_units"), t(a, "reserved_cents"),
                           t(a, "approved_cents"), t(a, "valid_from"), t(a, "valid_to"), t(a, "source"))
                      .arg(t(a, "evidence"), localMinuteOf(t(a, "recorded_at"))),
                  decide);
    }
}

// The space goes in before the heading, which sets it off from the section above and keeps it
// close to its own entries.
void Coverage::_addHeading(const QString& text, const QString& name) {
    QLabel* heading = styledText(text, name, theme().type.overline, theme().muted);
    _list->addSpacing(theme().size.noteGap);
    _list->addWidget(heading);
}

// Appends one card at the end of the list, so the order of the calls is the order on the page. The
// mark and the control may each be null and then take no room; when given, they become children of
// the card and go when it goes.
void Coverage::_addEntry(const QString& name, const QString& first, const QString& second, QWidget* control,
                         QWidget* mark) {
    const Theme& th = theme();
    auto* card = new QFrame;
    card->setObjectName(name);
    shapeCard(*card, Elevation::Flat);
    auto* row = new QHBoxLayout(card);
    // The left margin is wider by half a note gap: with a field padding of 16 and a note gap of 8
    // it is 20, while the other three sides have 16.
    row->setContentsMargins(th.size.fieldPadding + th.size.noteGap / 2, th.size.fieldPadding, th.size.fieldPadding,
                            th.size.fieldPadding);
    row->setSpacing(th.size.fieldPadding);
    if (mark) row->addWidget(mark, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(styledText(first, QStringLiteral("entryTitle"), th.type.emphasis, th.ink));
    lines->addWidget(styledText(second, QStringLiteral("entryDetail"), th.type.message, th.muted));
    // The stretch gives the spare width to the text, which pushes a control to the right edge, so
    // that the buttons of successive cards line up.
    row->addLayout(lines, 1);
    if (control) row->addWidget(control, 0, Qt::AlignVCenter);
    _list->addWidget(card);
}

}  // namespace qb
