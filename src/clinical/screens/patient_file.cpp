/*
 * Builds a patient's file page from a header and a grid of cards. redraw discards the previous
 * content and reads everything again, at the start and after each saved edit, so no card is ever
 * updated in place. Cards that need a permission are skipped before anything is read for them. A
 * database failure in one card becomes a note in that card, while a failure to read the patient
 * replaces the whole page. placeCards arranges the finished cards in one or two columns, and
 * resizing calls it again.
 */
#include "clinical/screens/patient_file.h"

#include "billing/billing_store.h"
#include "claims/coverage_store.h"
#include "clinical/clinical_store.h"
#include "clinical/diary_store.h"
#include "clinical/screens/patient_edit_dialog.h"
#include "store/clock.h"
#include "store/errors.h"
#include "store/formatters.h"
#include "store/permissions.h"
#include "ui/line_icons.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace qb {

namespace {

// Limits the history group only; upcoming visits are all listed.
constexpr int kAppointmentHistory = 8;
// Limits the lines shown, not the total: the account chip adds up every invoice.
constexpr int kListedInvoices = 10;
constexpr int kListedRevisions = 10;

// Gives the empty body of a card. Its layout must stay a QVBoxLayout, because addLine casts to
// that type without a check.
QWidget* lines(const QString& name) {
    auto* body = new QWidget;
    body->setObjectName(name);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return body;
}

// Accepts only a body made by lines. The layout takes the line over as a child of the body.
void addLine(QWidget& body, QWidget* line) { static_cast<QVBoxLayout*>(body.layout())->addWidget(line); }

// One entry of a card: texts on the left, something on the right.
QWidget* entry(const QString& name, const QList<QWidget*>& left, QWidget* right) {
    auto* line = new QWidget;
    line->setObjectName(name);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    for (QWidget* part : left) texts->addWidget(part);
    // The texts take all spare width, which pushes the right part to the card's edge.
    row->addLayout(texts, 1);
    // Null is allowed and leaves the entry with its texts only.
    if (right) row->addWidget(right, 0, Qt::AlignVCenter);
    return line;
}

QIcon cardIcon(Glyph glyph) { return lineIcon(glyph, theme().primary); }

// The columns a revision changed, in the order the patients table holds them; a JSON object keeps no order.
QStringList changedFields(const QString& previous) {
    static const QStringList order{QStringLiteral("name"),
                                   QStringLiteral("dob"),
                                   QStringLiteral("phone"),
                                   QStringLiteral("identity_number"),
                                   QStringLiteral("identity_type"),
                                   QStringLiteral("address"),
                                   QStringLiteral("emergency_contact"),
                                   QStringLiteral("preferred_language"),
                                   QStringLiteral("communication_choices"),
                                   QStringLiteral("provisional")};
    // Text that is not a JSON object gives an empty object, and so no names.
    QStringList keys = QJsonDocument::fromJson(previous.toUtf8()).object().keys();
    // Keys that are not in the list all rank 10, behind the known ones, and the stable sort leaves
    // them in the order they came. For "dob", "address" and "phone" the ranks are 1, 5 and 2,
    // which gives dob, phone, address.
    std::stable_sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
        const auto rank = [](const QString& key) {
            const qsizetype at = order.indexOf(key);
            return at < 0 ? order.size() : at;
        };
        return rank(a) < rank(b);
    });
    // Done after sorting, since the ranks are looked up with underscores: "identity_number"
    // becomes "identity number".
    for (QString& key : keys) key.replace(QLatin1Char('_'), QLatin1Char(' '));
    return keys;
}

// Expects the stored status, not the chip's label: "NoShow" is matched here, while the card shows
// "Missed". Statuses outside these three are muted.
QColor appointmentColour(const QString& status) {
    const Theme& t = theme();
    if (status == QLatin1String("Cancelled") || status == QLatin1String("NoShow")) return t.error;
    if (status == QLatin1String("Booked")) return t.primary;
    return t.muted;
}

}  // namespace

// Both callbacks must be set, as the buttons call them without checking. redraw runs last because
// it needs _page and the members above.
PatientFile::PatientFile(Store& store, Id practice, Id file, std::function<void()> back,
                         std::function<void()> bookVisit, QWidget* parent)
    : QWidget(parent),
      _store(store),
      _practice(practice),
      _file(file),
      _back(std::move(back)),
      _bookVisit(std::move(bookVisit)) {
    setObjectName(QStringLiteral("patientFile"));
    _page = new QVBoxLayout(this);
    _page->setContentsMargins(32, 28, 32, 32);
    redraw();
}

// First letters of the first and the last word, in capitals: "anna maria smith" gives "AS", "anna"
// gives "A", and a name that is empty or only spaces gives "?". Repeated spaces do not produce
// empty words.
QString PatientFile::initials(const QString& name) {
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) return QStringLiteral("?");
    QString letters = words.first().left(1);
    if (words.size() >= 2) letters += words.last().left(1);
    return letters.toUpper();
}

// A positive balance is owed by the patient and a negative one is credit. The amount keeps its
// sign when it goes to rands.
QString PatientFile::accountSummary(std::int64_t balanceCents) {
    if (balanceCents == 0) return QStringLiteral("Settled");
    return rands(balanceCents) + (balanceCents > 0 ? QStringLiteral(" outstanding") : QStringLiteral(" in credit"));
}

// Can be called at any time after construction. It rebuilds the page from the store, so everything
// made by the previous call must be treated as gone.
void PatientFile::redraw() {
    // Deleted once control is back in the event loop, so a signal still being handled does not
    // lose its widgets midway.
    if (_content) _content->deleteLater();
    _content = new QWidget;
    _page->addWidget(_content);
    // The old cards and grid belong to the content just dropped, so the pointers are forgotten
    // before anything can use them. Zero columns matches no real layout, which makes placeCards
    // arrange the new cards even at an unchanged width.
    _cards.clear();
    _grid = nullptr;
    _columns = 0;
    auto* layout = new QVBoxLayout(_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    Row patient;
    try {
        patient = _store.patient(_practice, _file);
    } catch (const Error& failure) {
        // Without the patient there is nothing to build on. _grid stays null here, so later
        // resizes do nothing.
        auto* note = new EmptyNote(errorText(failure));
        note->setObjectName(QStringLiteral("fileError"));
        note->setAlignment(Qt::AlignCenter);
        layout->addWidget(note, 1);
        return;
    }
    Rows allergies;
    QString allergyFailure;
    try {
        // Without the clinical permission nothing is read and the header shows neither allergies
        // nor an error. A database failure is kept as text for the header, so that missing chips
        // are not mistaken for a patient without allergies.
        if (_store.can(permission::clinical)) allergies = ClinicalStore(_store).allergies(_practice, _file);
    } catch (const DatabaseError& failure) {
        allergyFailure = errorText(failure);
    }
    layout->addWidget(header(patient, allergies, allergyFailure));

    // The reading happens inside the function handed over, so that card can catch its failure.
    // Capturing the local patient by reference works because card runs the function before it
    // returns. The order of these calls is the order on the page.
    _cards.append(card(QStringLiteral("Contact and identity"), [&] { return contactCard(patient); }));
    if (_store.can(permission::coverageRead))
        _cards.append(card(QStringLiteral("Medical aid"), [this] { return medicalAidCard(); }));
    if (_store.can(permission::appointments))
        _cards.append(card(QStringLiteral("Appointments"), [this] { return appointmentsCard(); }));
    if (_store.can(permission::finance))
        _cards.append(card(QStringLiteral("Account"), [this] { return accountCard(); }));
    _cards.append(card(QStringLiteral("Change history"), [this] { return historyCard(); }));

    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("fileCards"));
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    _grid = new QGridLayout;
    _grid->setSpacing(theme().size.cardGap);
    areaLayout->addLayout(_grid);
    // Takes up spare height below the grid, so that a few short cards stay at the top.
    areaLayout->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("fileScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(area);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #fileCards { background: transparent; }"));
    layout->addWidget(scroll, 1);
    // Needed here because a redraw after an edit leaves the page's size alone and brings no resize
    // event of its own.
    placeCards();
}

void PatientFile::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCards();
}

// Moves the cards only when the number of columns changes, so most steps of dragging the window's
// edge cost one comparison.
void PatientFile::placeCards() {
    if (!_grid) return;
    const int columns = width() >= theme().size.fileTwoColumns ? 2 : 1;
    if (columns == _columns) return;
    _columns = columns;
    // Takes the cards out of the layout without deleting them; they are put back just below.
    for (QWidget* shown : std::as_const(_cards)) _grid->removeWidget(shown);
    // Sets both columns each time. Going from two columns to one, the second would otherwise keep
    // its stretch and hold half the width empty.
    for (int column = 0; column < 2; ++column) _grid->setColumnStretch(column, column < columns ? 1 : 0);
    // Fills row by row. With two columns, card 3 goes to row 1, column 1, and card 4 starts row 2;
    // with one column the row is simply the card's position.
    for (qsizetype i = 0; i < _cards.size(); ++i)
        _grid->addWidget(_cards[i], int(i / columns), int(i % columns), Qt::AlignTop);
}

QWidget* PatientFile::header(const Row& patient, const Rows& allergies, const QString& allergyFailure) {
    const Theme& t = theme();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("fileHeader"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* back = textButton(QStringLiteral("Patient register"), QStringLiteral("backToRegister"));
    back->setIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowBack));
    // The button holds its own copy of the callback, so the call does not read this page's member
    // while the callback leaves the page.
    connect(back, &QPushButton::clicked, this, [done = _back] { done(); });
    layout->addWidget(back, 0, Qt::AlignLeft);

    auto* identity = new QHBoxLayout;
    identity->setSpacing(16);
    const QString name = patient.text(QStringLiteral("name"));
    auto* badge = new QLabel(initials(name));
    badge->setObjectName(QStringLiteral("initials"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(t.size.emptyBadge, t.size.emptyBadge);
    badge->setFont(t.font(t.type.cardTitle));
    // A radius of half the side turns the square badge into a circle: a side of 48 gives 24.
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: %3px;")
                             .arg(t.primaryContainer.name(), t.onPrimaryContainer.name())
                             .arg(t.size.emptyBadge / 2));
    identity->addWidget(badge, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(10);
    nameRow->addWidget(styledText(name, QStringLiteral("patientName"), t.type.headline, t.ink));
    if (patient.integer(QStringLiteral("provisional")) == 1) {
        auto* provisional = new StatusChip(QStringLiteral("Provisional"), t.warning);
        provisional->setObjectName(QStringLiteral("provisionalChip"));
        nameRow->addWidget(provisional);
    }
    nameRow->addStretch();
    texts->addLayout(nameRow);
    const QString dob = patient.text(QStringLiteral("dob"));
    QStringList facts{QStringLiteral("File ") + fileNo(_file)};
    // The age is left out when none can be worked out from the stored text; the birth date itself
    // is still shown as stored.
    if (const auto age = ageOn(dob, QDate::fromString(localToday(), Qt::ISODate)))
        facts.append(QStringLiteral("%1 years").arg(*age));
    facts.append(QStringLiteral("Born ") + dob);
    if (!patient.text(QStringLiteral("phone")).isEmpty()) facts.append(patient.text(QStringLiteral("phone")));
    texts->addWidget(styledText(facts.join(QStringLiteral("   ·   ")), QStringLiteral("facts"), t.type.body, t.muted));
    if (!allergyFailure.isEmpty())
        texts->addWidget(styledText(allergyFailure, QStringLiteral("allergyError"), t.type.message, t.error));
    if (!allergies.empty()) {
        auto* chips = new QHBoxLayout;
        chips->setSpacing(6);
        for (const Row& allergy : allergies) {
            auto* chip =
                new StatusChip(QStringLiteral("Allergy: ") + allergy.text(QStringLiteral("substance")), t.error);
            chip->setObjectName(QStringLiteral("allergyChip"));
            chips->addWidget(chip);
        }
        chips->addStretch();
        texts->addLayout(chips);
    }
    identity->addLayout(texts, 1);

    if (_store.can(permission::appointments)) {
        auto* book = tonalButton(QStringLiteral("Book visit"), QStringLiteral("bookVisit"));
        connect(book, &QPushButton::clicked, this, [done = _bookVisit] { done(); });
        identity->addWidget(book, 0, Qt::AlignTop);
    }
    if (_store.can(permission::patientsWrite)) {
        auto* edit = filledButton(QStringLiteral("Edit details"), QStringLiteral("editDetails"));
        // The row is copied into the connection, because the caller's variable is gone by the time
        // of a click. The dialog thus starts from the values shown on this page, and a redraw
        // makes a new button with the new row.
        connect(edit, &QPushButton::clicked, this, [this, patient] { editDetails(patient); });
        identity->addWidget(edit, 0, Qt::AlignTop);
    }
    layout->addLayout(identity);
    // Empty until the first saved edit. Nothing clears it afterwards, so the message also appears
    // on later redraws.
    if (!_status.isEmpty())
        layout->addWidget(styledText(_status, QStringLiteral("fileStatus"), t.type.message, t.primary));
    return box;
}

// The title is used only for the failure note; a builder sets the title of its own card, so the
// two texts have to be kept equal. Exceptions other than DatabaseError pass through.
QWidget* PatientFile::card(const QString& title, const std::function<QWidget*()>& build) {
    try {
        return build();
    } catch (const DatabaseError& failure) {
        // Only this card could not be read; the rest of the file stands.
        auto* note = new EmptyNote(errorText(failure));
        note->setObjectName(QStringLiteral("cardError"));
        return new SectionCard(title, cardIcon(Glyph::clipboard), note);
    }
}

QWidget* PatientFile::contactCard(const Row& patient) {
    QWidget* body = lines(QStringLiteral("contactCard"));
    const QString identityType = patient.text(QStringLiteral("identity_type"));
    // Pairs of label and column. The number is labelled with the stored identity type, such as
    // "Passport", or with a general text when no type is stored.
    const QList<std::pair<QString, QString>> facts{
        {QStringLiteral("Phone"), QStringLiteral("phone")},
        {identityType.isEmpty() ? QStringLiteral("ID / passport") : identityType, QStringLiteral("identity_number")},
        {QStringLiteral("Address"), QStringLiteral("address")},
        {QStringLiteral("Emergency contact"), QStringLiteral("emergency_contact")},
        {QStringLiteral("Preferred language"), QStringLiteral("preferred_language")},
        {QStringLiteral("Communication"), QStringLiteral("communication_choices")}};
    for (const auto& [label, column] : facts) addLine(*body, new Fact(label, patient.text(column)));
    return new SectionCard(QStringLiteral("Contact and identity"), cardIcon(Glyph::person), body);
}

QWidget* PatientFile::medicalAidCard() {
    const Theme& t = theme();
    const Rows memberships = CoverageStore(_store).memberships(_practice, _file);
    QWidget* body = lines(QStringLiteral("medicalAidCard"));
    if (memberships.empty()) addLine(*body, new EmptyNote(QStringLiteral("No medical aid recorded. Private patient.")));
    const QString today = localToday();
    for (const Row& membership : memberships) {
        const QString from = membership.text(QStringLiteral("valid_from"));
        const auto to = membership.optText(QStringLiteral("valid_to"));
        // A missing end day and an empty one both mean that the cover has no end.
        const bool open = !to || to->isEmpty();
        // Days are compared as text, which follows the calendar for the YYYY-MM-DD form. Both ends
        // count: cover that starts or ends today is active.
        const bool active = from <= today && (open || *to >= today);
        auto* chip = new StatusChip(active ? QStringLiteral("Active") : QStringLiteral("Inactive"),
                                    active ? t.primary : t.muted);
        chip->setObjectName(QStringLiteral("membershipChip"));
        addLine(*body, entry(QStringLiteral("membership"),
                             {styledText(membership.text(QStringLiteral("scheme")) + QStringLiteral(" · ") +
                                             membership.text(QStringLiteral("plan")),
                                         QStringLiteral("membershipTitle"), t.type.emphasis, t.ink),
                              styledText(QStringLiteral("Member %1  /  dependant %2\n%3 – %4")
                                             .arg(membership.text(QStringLiteral("member_number")),
                                                  membership.text(QStringLiteral("dependant_code")), from,
                                                  open ? QStringLiteral("open") : *to),
                                         QStringLiteral("membershipDetail"), t.type.message, t.muted)},
                             chip));
    }
    return new SectionCard(QStringLiteral("Medical aid"), cardIcon(Glyph::shield), body);
}

QWidget* PatientFile::appointmentsCard() {
    const Theme& t = theme();
    const Rows appointments = DiaryStore(_store).patientAppointments(_practice, _file);
    QWidget* body = lines(QStringLiteral("appointmentsCard"));
    const QString today = localToday();
    Rows upcoming, history;
    for (const Row& visit : appointments) {
        // Upcoming needs both a day from today on and the status "Booked". A cancelled visit next
        // week is history, and so is a visit from last week that is still "Booked"; an earlier
        // hour today still counts as ahead.
        const bool ahead = visit.text(QStringLiteral("day")) >= today &&
                           visit.text(QStringLiteral("status")) == QLatin1String("Booked");
        if (ahead)
            upcoming.push_back(visit);
        else if (history.size() < kAppointmentHistory)
            history.push_back(visit);
    }
    // Turns the store's order round for the upcoming visits alone; the history keeps it.
    std::reverse(upcoming.begin(), upcoming.end());
    const auto visitLine = [&](const Row& visit) {
        const QString status = visit.text(QStringLiteral("status"));
        auto* chip = new StatusChip(status == QLatin1String("NoShow") ? QStringLiteral("Missed") : status,
                                    appointmentColour(status));
        chip->setObjectName(QStringLiteral("appointmentStatus"));
        // Created without text first, because the label's own font is needed to measure how much
        // of the place fits. The full place goes into the tooltip.
        QLabel* where = styledText(QString(), QStringLiteral("appointmentWhere"), t.type.message, t.muted);
        where->setWordWrap(false);
        const QString place =
            visit.text(QStringLiteral("practitioner")) + QStringLiteral(" / ") + visit.text(QStringLiteral("room"));
        where->setText(where->fontMetrics().elidedText(place, Qt::ElideRight, t.size.formCardWidth));
        where->setToolTip(place);
        return entry(QStringLiteral("appointment-%1").arg(visit.integer(QStringLiteral("id"))),
                     {styledText(visit.text(QStringLiteral("day")) + QStringLiteral("  ") +
                                     clockTime(int(visit.integer(QStringLiteral("start")))),
                                 QStringLiteral("appointmentWhen"), t.type.emphasis, t.ink),
                      where},
                     chip);
    };
    // An empty group adds no heading, so a patient without visits sees only the note.
    const auto group = [&](const QString& heading, const QString& name, const Rows& visits) {
        if (visits.empty()) return;
        addLine(*body, styledText(heading, name, t.type.overline, t.muted));
        for (const Row& visit : visits) addLine(*body, visitLine(visit));
    };
    if (appointments.empty()) addLine(*body, new EmptyNote(QStringLiteral("No appointments yet.")));
    group(QStringLiteral("UPCOMING"), QStringLiteral("upcomingHeading"), upcoming);
    group(QStringLiteral("HISTORY"), QStringLiteral("historyHeading"), history);
    return new SectionCard(QStringLiteral("Appointments"), cardIcon(Glyph::calendar), body);
}

QWidget* PatientFile::accountCard() {
    const Theme& t = theme();
    BillingStore billing(_store);
    const Rows invoices = billing.invoicesForPatient(_practice, _file);
    const auto byInvoice = billing.patientInvoiceBalances(_practice, _file);
    std::vector<std::int64_t> balances;
    std::int64_t sum = 0;
    for (const Row& invoice : invoices) {
        // Looked up by invoice id. The balances are stored in the order of the invoices, so one
        // index serves both lists below.
        balances.push_back(byInvoice.at(invoice.integer(QStringLiteral("id"))));
        // Runs over all invoices, including those past the ten listed. Balances of 1500, 0 and
        // -500 cents add up to 1000, which the chip shows as outstanding.
        sum += balances.back();
    }
    QWidget* body = lines(QStringLiteral("accountCard"));
    if (invoices.empty()) addLine(*body, new EmptyNote(QStringLiteral("No issued invoices.")));
    for (std::size_t i = 0; i < invoices.size() && i < std::size_t(kListedInvoices); ++i) {
        const Row& invoice = invoices[i];
        const std::int64_t balance = balances[i];
        // Only an exact zero reads "Paid". A credit shows its amount in the muted colour, and
        // money owed in the error colour.
        QLabel* amount = styledText(balance == 0 ? QStringLiteral("Paid") : rands(balance),
                                    QStringLiteral("invoiceBalance"), t.type.body, balance > 0 ? t.error : t.muted);
        // The issue time is cut at its first "T", leaving the day; a text without one is shown
        // whole.
        addLine(*body, entry(QStringLiteral("invoice-%1").arg(invoice.integer(QStringLiteral("id"))),
                             {styledText(QStringLiteral("Invoice %1").arg(invoice.integer(QStringLiteral("number"))),
                                         QStringLiteral("invoiceNumber"), t.type.emphasis, t.ink),
                              styledText(invoice.text(QStringLiteral("issued_at")).section(QLatin1Char('T'), 0, 0),
                                         QStringLiteral("invoiceDay"), t.type.message, t.muted)},
                             amount));
    }
    auto* chip = new StatusChip(accountSummary(sum), sum > 0 ? t.error : t.primary);
    chip->setObjectName(QStringLiteral("accountChip"));
    return new SectionCard(QStringLiteral("Account"), cardIcon(Glyph::wallet), body, chip);
}

QWidget* PatientFile::historyCard() {
    const Theme& t = theme();
    const Rows revisions = _store.patientRevisions(_practice, _file);
    QWidget* body = lines(QStringLiteral("historyCard"));
    if (revisions.empty()) addLine(*body, new EmptyNote(QStringLiteral("No corrections since registration.")));
    for (std::size_t i = 0; i < revisions.size() && i < std::size_t(kListedRevisions); ++i) {
        const Row& revision = revisions[i];
        // Sixteen characters of an ISO time are ten for the day, the "T" and five for hours and
        // minutes, so the seconds fall away.
        QString when = revision.text(QStringLiteral("changed_at")).left(16);
        // This t is the position of the "T" and hides the theme only within this statement; the
        // call below uses the theme again.
        if (const qsizetype t = when.indexOf(QLatin1Char('T')); t >= 0) when[t] = QLatin1Char(' ');
        addLine(
            *body,
            styledText(QStringLiteral("%1 UTC · %2 changed %3")
                           .arg(when, revision.text(QStringLiteral("changed_by")),
                                changedFields(revision.text(QStringLiteral("previous"))).join(QStringLiteral(", "))),
                       QStringLiteral("revision"), t.type.body, t.ink));
    }
    return new SectionCard(QStringLiteral("Change history"), cardIcon(Glyph::restore), body);
}

// The dialog belongs to the window, not to this page, and deletes itself when closed.
void PatientFile::editDetails(const Row& patient) {
    auto* dialog = new PatientEditDialog(*window(), _store, _practice, _file, patient);
    // Only a saved edit gets here; cancelling leaves the page as it is. Passing this as the
    // context ends the connection if the page is destroyed first.
    connect(dialog, &QDialog::accepted, this, [this] {
        // Set before redraw, because the header reads it while it is being built.
        _status = QStringLiteral("Patient details saved.");
        redraw();
    });
    // Returns at once without waiting for an answer, so the result can only arrive through the
    // connection above.
    dialog->open();
}

}  // namespace qb
