/*
 * Builds the main view, a navigation rail made once and beside it a column of update banner, top
 * bar and body, and moves the user between sections. Rail clicks, the practice selector and
 * finished dialogs go through select, which sets _section, _practice and _file and calls _redraw;
 * that rebuilds the top bar, asks _sectionBody what belongs below it and builds that unless the
 * screen on show has the same identity. One search field is lent to the list panes and taken back
 * before a pane is deleted. _status carries the latest outcome text to the code list. An
 * application-wide event filter restarts the idle timer, whose timeout signs the user out.
 */
#include "shell/workspace.h"

#include "shell/account_dialogs.h"
#include "shell/clinical_code_import.h"
#include "shell/data_recovery.h"

#include "shell/list_pane.h"
#include "shell/registration_dialogs.h"
#include "store/formatters.h"
#include "store/network/code_refresh.h"
#include "store/permissions.h"
#include "ui/action_guard.h"
#include "ui/drop_down.h"
#include "ui/line_icons.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"
#include "update/release_note.h"
#include "update/screens/about_dialog.h"
#include "update/screens/update_banner.h"
#include "update/screens/whats_new_dialog.h"
#include "update/update_controller.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qb {

namespace {

// The window width below which the top bar drops its secondary labels, and the practice selector's widths.
constexpr int kNarrowWidth = 900;
constexpr int kSelectorWidth = 260;
constexpr int kNarrowSelectorWidth = 160;

// The order of the arg calls matters, because a later call fills the lowest placeholders still
// left: the two colours take %1 and %2, the radius %3, the weight %4, and the last call %5 and %6.
// %5 appears twice, so the hover colour and the scroll bar handle share one value.
QString railStyle(const Theme& t) {
    return QStringLiteral(
               "QWidget#rail { background: %1; }"
               "QPushButton[rail=\"true\"] { background: transparent; color: %2; text-align: left; "
               "padding: 8px 14px; margin: 1px 10px; border-radius: %3px; font-weight: %4; }"
               "QPushButton[rail=\"true\"]:hover { background: %5; }"
               "QPushButton[rail=\"true\"]:checked { background: %6; }"
               "QWidget#rail QScrollBar:vertical { background: transparent; width: 6px; }"
               "QWidget#rail QScrollBar::handle:vertical { background: %5; }")
        .arg(t.rail.name(), t.onRail.name())
        .arg(t.radius.button)
        .arg(static_cast<int>(QFont::Medium))
        .arg(rgba(t.onRail, 0.08), rgba(t.onRail, 0.16));
}

// The offline, time-out and other outcomes of a refresh as the status line says them.
QString refreshOutcome(std::exception_ptr failure, bool installed) {
    // A null pointer means the refresh ended without an exception; installed then tells a new
    // edition from one that was already current.
    if (!failure)
        return installed ? QStringLiteral("New edition saved on this PC.")
                         : QStringLiteral("Your catalogue is up to date.");
    // An exception_ptr cannot be asked for its type, so it is thrown again here and sorted by the
    // handlers. The catch-all has to stay last, and it keeps an unexpected type from leaving this
    // function.
    try {
        std::rethrow_exception(failure);
    } catch (const ConnectionFailure&) {
        return QStringLiteral("You are offline. The codes already on this PC stay in use; try again when connected.");
    } catch (const TimeOut&) {
        return QStringLiteral("The code server did not respond. The codes already on this PC stay in use.");
    } catch (...) {
        return QStringLiteral("Update failed. Check the connection, credentials or release. Local data is unchanged.");
    }
}

// A code without a valid_to has no end date: valid_from 2024-01-01 alone reads "2024-01-01  –
// Open".
QString validDates(const Row& code) {
    return code.text(QStringLiteral("valid_from")) + QStringLiteral("  –  ") +
           code.optText(QStringLiteral("valid_to")).value_or(QStringLiteral("Open"));
}

}  // namespace

// The members that _redraw relies on, namely _search, _column and _railButtons, have to exist
// before the call at the end of this constructor. The store and the update controller are kept by
// reference, so both must outlive the workspace.
Workspace::Workspace(Store& store, std::function<void()> signedOut, UpdateController& updates,
                     std::chrono::milliseconds idleInterval, QWidget* parent)
    : QWidget(parent), _store(store), _signedOut(std::move(signedOut)), _updates(updates) {
    const Theme& t = theme();
    setObjectName(QStringLiteral("Workspace"));
    // The workspace itself must be able to hold the focus, since its shortcuts work only while the
    // focus is on it or on one of its children.
    setFocusPolicy(Qt::StrongFocus);
    // The field starts as a hidden child of the workspace and is shown only while a list pane
    // borrows it.
    _search = new SearchField(this);
    _search->setObjectName(QStringLiteral("search"));
    _search->hide();
    // One timeout per start: _resetIdleLock starts the timer anew after activity, and a lock that
    // has fired does not fire again by itself.
    _idle.setSingleShot(true);
    _idle.setInterval(idleInterval);
    connect(&_idle, &QTimer::timeout, this, &Workspace::_lockForInactivity);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_rail());
    auto* right = new QWidget;
    right->setObjectName(QStringLiteral("Page"));
    _column = new QVBoxLayout(right);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    _column->addWidget(new UpdateBanner(_updates, _store));
    layout->addWidget(right, 1);
    Q_UNUSED(t);

    // The context limits the keys to the workspace and its child widgets, so that a dialog in a
    // window of its own keeps Escape and Ctrl+N for itself.
    auto shortcut = [this](const QKeySequence& keys, auto action) {
        auto* s = new QShortcut(keys, this, action);
        s->setContext(Qt::WidgetWithChildrenShortcut);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [this] {
        if (_search->isVisible()) _search->setFocus(Qt::ShortcutFocusReason);
    });
    shortcut(QKeySequence(Qt::Key_Escape), [this] { _search->clear(); });
    // The same permission that puts the New patient button on the register is asked for here,
    // because the shortcut exists whether or not the button is drawn.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_N), [this] {
        if (_section == Section::patients && _practice && _store.can(permission::patientsWrite)) registerPatient();
    });
    // Installed on the application, the filter sees input sent to any widget, including children
    // built later by _redraw; _counts then sorts out what belongs to this workspace.
    qApp->installEventFilter(this);
    // A redraw that takes the focused control away (the practice selector, a row of a list) hands the focus back to
    // the workspace, so that its shortcuts keep working without a click first.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* before, QWidget* now) {
        // Acts only when the focus went from a child of the workspace to nothing while its window
        // is active. A move to another control, or a switch to another window, is left alone.
        if (!now && before && isAncestorOf(before) && isVisible() && isActiveWindow()) setFocus(Qt::OtherFocusReason);
    });

    // The first practice the store lists is the one selected at the start. With none, _practice
    // stays empty and _sectionBody offers to create one where the section needs a practice.
    const Rows practices = _store.practices();
    if (!practices.empty()) _practice = practices.front().integer(QStringLiteral("id"));
    _redraw();
}

// The application outlives the workspace, so the filter is taken off before the members it reads
// are destroyed.
Workspace::~Workspace() { qApp->removeEventFilter(this); }

// Called once, from the constructor, so the entries shown are those the store's state allows at
// that moment; _redraw changes only which button is checked.
QWidget* Workspace::_rail() {
    const Theme& t = theme();
    auto* rail = new QWidget;
    rail->setObjectName(QStringLiteral("rail"));
    rail->setAttribute(Qt::WA_StyledBackground);
    rail->setFixedWidth(t.size.railWidth);
    rail->setStyleSheet(railStyle(t));
    auto* layout = new QVBoxLayout(rail);
    layout->setContentsMargins(0, 18, 0, 14);
    layout->setSpacing(0);

    auto* brand = new QHBoxLayout;
    brand->setContentsMargins(20, 0, 16, 18);
    brand->setSpacing(10);
    brand->addWidget(new AppLogo(t.size.railLogo));
    brand->addWidget(styledText(QStringLiteral("Quillbrook"), QStringLiteral("railTitle"), t.type.headline, t.onRail),
                     1);
    layout->addLayout(brand);

    auto* groups = new QWidget;
    auto* groupLayout = new QVBoxLayout(groups);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->setSpacing(2);
    _railButtons = new QButtonGroup(this);
    // The group serves to find buttons by section id, not to keep one checked. A click toggles a
    // checkable button by itself, and _redraw then sets all of them from _section.
    _railButtons->setExclusive(false);
    QString group;
    for (const RailEntry& entry : railEntries()) {
        // Hidden entries are skipped before the heading is considered, so a group with nothing to
        // show gets no heading.
        if (!entry.shown(_store)) continue;
        // A heading is added where the group differs from that of the last shown entry, so entries
        // of one group must stand next to each other in railEntries: A, A, B gives two headings,
        // but A, B, A would give three.
        if (entry.group != group) {
            group = entry.group;
            QLabel* heading = styledText(group, QStringLiteral("railGroup"), t.type.label, t.onRailMuted);
            QFont font = heading->font();
            font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
            heading->setFont(font);
            heading->setContentsMargins(24, 12, 16, 4);
            groupLayout->addWidget(heading);
        }
        auto* button = new QPushButton(entry.label);
        button->setObjectName(QStringLiteral("rail-") + entry.label);
        button->setProperty("rail", true);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(lineIcon(entry.icon, t.onRail));
        button->setIconSize(QSize(t.size.railIcon, t.size.railIcon));
        // The section's number is the button's id, which _redraw compares with _section.
        _railButtons->addButton(button, static_cast<int>(entry.section));
        const Section section = entry.section;
        // The section is captured by value because the loop's entry is gone by the time of a
        // click; _practice is read through this at the click, so it is the practice selected then.
        connect(button, &QPushButton::clicked, this, [this, section] { select(section, _practice); });
        groupLayout->addWidget(button);
    }
    groupLayout->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidget(groups);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    layout->addWidget(scroll, 1);

    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(rgba(t.onRail, 0.12)));
    layout->addWidget(divider);
    auto* encrypted = new QHBoxLayout;
    encrypted->setContentsMargins(22, 12, 16, 4);
    auto* lock = new QLabel;
    lock->setPixmap(lineIcon(Glyph::lock, t.onRailMuted).pixmap(t.size.noteIcon));
    encrypted->addWidget(lock);
    encrypted->addWidget(
        styledText(QStringLiteral("Encrypted on this PC"), QStringLiteral("encrypted"), t.type.message, t.onRailMuted),
        1);
    layout->addLayout(encrypted);
    auto* about = textButton(QStringLiteral("Version ") + programVersion() + QStringLiteral("  ·  About"),
                             QStringLiteral("about"));
    about->setStyleSheet(QStringLiteral("color: %1; text-align: left; padding: 4px 22px;").arg(t.onRailMuted.name()));
    connect(about, &QPushButton::clicked, this, &Workspace::_showAbout);
    layout->addWidget(about);
    return rail;
}

// Made anew on each _redraw, so practices, permissions and the user name are read from the store
// again. The object names set here are the ones _fitTopBar searches for and must change together
// with it.
QWidget* Workspace::_topBar() {
    const Theme& t = theme();
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("topBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(t.size.topBarHeight);
    bar->setStyleSheet(QStringLiteral("QWidget#topBar { background: %1; border-bottom: 1px solid %2; }")
                           .arg(t.surface.name(), t.hairline.name()));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(24, 0, 20, 0);
    layout->setSpacing(12);
    auto* building = new QLabel;
    building->setPixmap(lineIcon(Glyph::building, t.primary).pixmap(t.size.cardIcon));
    layout->addWidget(building);
    auto* selector = new DropDown;
    selector->setObjectName(QStringLiteral("practiceSelector"));
    selector->setPlaceholderText(QStringLiteral("No practice selected"));
    for (const Row& row : _store.practices())
        selector->addItem(row.text(QStringLiteral("name")), QVariant::fromValue(row.integer(QStringLiteral("id"))));
    // Index -1 selects nothing and lets the placeholder text show.
    selector->setCurrentIndex(_practice ? selector->findData(QVariant::fromValue(*_practice)) : -1);
    // activated comes from a user's choice, not from setCurrentIndex, so filling the selector does
    // not start a redraw. Choosing the practice already selected fires too and, through select,
    // closes an open file and empties the search.
    connect(selector, &QComboBox::activated, this,
            [this, selector](int index) { select(_section, selector->itemData(index).value<Id>()); });
    layout->addWidget(selector);
    if (_store.can(permission::practiceManage)) {
        auto* add = textButton(QStringLiteral("Add practice"), QStringLiteral("addPractice"));
        add->setIcon(lineIcon(Glyph::plus, t.primary));
        connect(add, &QPushButton::clicked, this, &Workspace::createPractice);
        layout->addWidget(add);
    }
    layout->addStretch();
    // Managing users takes both existing accounts and the permission; the account menu below needs
    // accounts only.
    if (_store.accountsExist() && _store.can(permission::usersManage)) {
        QToolButton* users = iconButton(lineIcon(Glyph::people, t.primary), QStringLiteral("Local user accounts"),
                                        QStringLiteral("localUsers"));
        connect(users, &QToolButton::clicked, this,
                [this] { (new LocalUsersDialog(*this, _store, _statusSink()))->open(); });
        layout->addWidget(users);
    }
    if (_store.accountsExist()) {
        auto* account = new QToolButton;
        account->setObjectName(QStringLiteral("accountMenu"));
        account->setText(_store.username().value_or(QStringLiteral("Account")));
        account->setToolTip(QStringLiteral("Your account"));
        account->setIcon(lineIcon(Glyph::person, t.primary));
        account->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        account->setPopupMode(QToolButton::InstantPopup);
        account->setAutoRaise(true);
        auto* menu = new QMenu(account);
        QAction* passphrase = menu->addAction(QStringLiteral("Change passphrase"));
        passphrase->setObjectName(QStringLiteral("changePassphrase"));
        connect(passphrase, &QAction::triggered, this, [this] { changeOwnPassphrase(*this, _store, _statusSink()); });
        QAction* about = menu->addAction(QStringLiteral("About and updates"));
        about->setObjectName(QStringLiteral("aboutAndUpdates"));
        connect(about, &QAction::triggered, this, &Workspace::_showAbout);
        QAction* signOut = menu->addAction(QStringLiteral("Sign out"));
        signOut->setObjectName(QStringLiteral("signOut"));
        connect(signOut, &QAction::triggered, this, &Workspace::_signOut);
        account->setMenu(menu);
        layout->addWidget(account);
    }
    return bar;
}

// Needs a selected practice, which _sectionBody checks before it offers this list. The practice id
// is copied, so the pane keeps listing the same practice for as long as it exists.
ListPane* Workspace::_registerList() {
    const Id practice = *_practice;
    // The file ids behind the rows on show, shared by the two callbacks. Each search refills them
    // in row order, so the row number is the index: with ids 41, 57 and 60 loaded, a click on row
    // 1 opens 57.
    auto files = std::make_shared<std::vector<Id>>();
    ListContent content{
        .name = QStringLiteral("patientRegister"),
        .icon = Glyph::person,
        .title = QStringLiteral("Patient register"),
        .subtitle = QStringLiteral("Local patient files   /   Ctrl+N to register"),
        .hint = QStringLiteral("Search name, file number, date of birth or phone"),
        .columns = {QStringLiteral("File no."), QStringLiteral("Patient"), QStringLiteral("Date of birth"),
                    QStringLiteral("Phone"), QString()},
        .shares = {2, 5, 3, 3, 1},
        .rows =
            [this, practice, files](const QString& search) {
                std::vector<QStringList> rows;
                // Ids of the previous search must go first, or a row number would point at a
                // patient from the older result.
                files->clear();
                runAction(this, [&] {
                    for (const Row& p : _store.patients(practice, search)) {
                        const QString phone = p.text(QStringLiteral("phone"));
                        files->push_back(p.integer(QStringLiteral("file")));
                        rows.push_back({fileNo(files->back()), p.text(QStringLiteral("name")),
                                        p.text(QStringLiteral("dob")), phone.isEmpty() ? QStringLiteral("—") : phone,
                                        QStringLiteral("›")});
                    }
                });
                return rows;
            },
        .emptyTitle = QStringLiteral("No patients yet"),
        .emptyText = QStringLiteral("Select New patient or press Ctrl+N to create the first file."),
        .open =
            [this, files](int row) {
                // Setting _file is what turns the register into a patient's file: on the redraw
                // _sectionBody no longer picks the list for this section. at() throws for a row
                // outside the loaded ids.
                _file = files->at(static_cast<std::size_t>(row));
                _redraw();
            },
    };
    QPushButton* add = nullptr;
    if (_store.can(permission::patientsWrite)) {
        add = filledButton(QStringLiteral("New patient"), QStringLiteral("newPatient"));
        add->setIcon(lineIcon(Glyph::plus, theme().onPrimary));
        connect(add, &QPushButton::clicked, this, &Workspace::registerPatient);
    }
    return new ListPane(*_search, std::move(content), add ? QList<QPushButton*>{add} : QList<QPushButton*>{},
                        QString());
}

ListPane* Workspace::_codeList() {
    // Without an edition the subtitle falls back to a general line. With one, the first ten
    // characters of the installed text are shown, so "2024-05-01T09:30" reads "2024-05-01".
    const std::optional<Row> edition = _store.edition();
    ListContent content{
        .name = QStringLiteral("codeList"),
        .icon = Glyph::list,
        .title = QStringLiteral("Medical aid codes"),
        .subtitle = edition ? QStringLiteral("Edition %1   /   Saved %2")
                                  .arg(edition->text(QStringLiteral("version")),
                                       edition->text(QStringLiteral("installed")).left(10))
                            : QStringLiteral("Offline reference catalogue"),
        .hint = QStringLiteral("Search system, code or description"),
        .columns = {QStringLiteral("System"), QStringLiteral("Code"), QStringLiteral("Description"),
                    QStringLiteral("Valid dates")},
        .shares = {2, 2, 5, 4},
        .rows =
            [this](const QString& search) {
                std::vector<QStringList> rows;
                runAction(this, [&] {
                    for (const Row& c : _store.codes(search))
                        rows.push_back({c.text(QStringLiteral("system")), c.text(QStringLiteral("code")),
                                        c.text(QStringLiteral("description")), validDates(c)});
                });
                return rows;
            },
        .emptyTitle = QStringLiteral("No local edition"),
        .emptyText = QStringLiteral("Check for an update to download your first edition."),
        .open = {},
    };
    // Label and enabled state are fixed when the pane is drawn, which is why sync redraws this
    // section when a check starts and again when it ends.
    auto* check = filledButton(_refreshing ? QStringLiteral("Checking…") : QStringLiteral("Check for updates"),
                               QStringLiteral("checkForUpdates"));
    check->setIcon(lineIcon(Glyph::refresh, theme().onPrimary));
    check->setEnabled(!_refreshing);
    connect(check, &QPushButton::clicked, this, &Workspace::sync);
    QList<QPushButton*> actions{check};
    if (_store.can(permission::practiceManage)) {
        auto* import = textButton(QStringLiteral("Import clinical codes"), QStringLiteral("importClinicalCodes"));
        import->setIcon(lineIcon(Glyph::upload, theme().primary));
        connect(import, &QPushButton::clicked, this, [this] {
            // The outcome may arrive after the workspace has closed, so the callback holds a
            // QPointer, which turns null when the widget is destroyed. The text is stored in
            // either section and drawn at once only if the code list is on show.
            importClinicalCodes(*this, _store, [guard = QPointer<Workspace>(this)](const QString& outcome) {
                if (!guard) return;
                guard->_status = outcome;
                if (guard->_section == Section::codes) guard->_redraw();
            });
        });
        actions.prepend(import);
    }
    return new ListPane(*_search, std::move(content), actions, _status);
}

// Decides what the body should be without building it: an identity for _redraw to compare, and a
// function that builds the widget if it is needed. An empty identity asks for a fresh build each
// time.
Workspace::Body Workspace::_sectionBody() {
    // The order of the cases counts. The codes need no practice and come first; the next check
    // stops every other section but legacy when no practice is selected, so the register below it
    // can rely on one.
    if (_section == Section::codes) return {QString(), [this] { return _codeList(); }};
    if (!_practice && _section != Section::legacy)
        return {QStringLiteral("no-practice"), [this] {
                    auto* create = filledButton(QStringLiteral("Create practice"), QStringLiteral("createPractice"));
                    connect(create, &QPushButton::clicked, this, &Workspace::createPractice);
                    return emptyState(
                        lineIcon(Glyph::building, theme().primary), QStringLiteral("Set up your first practice"),
                        QStringLiteral("Add your practice to start registering patients and booking appointments."),
                        create);
                }};
    if (_section == Section::patients && !_file) return {QString(), [this] { return _registerList(); }};
    // Practice 0 stands for no practice and can reach a screen only in the legacy section. The
    // context is copied into the build function, so the screen is built for the same practice and
    // file its identity was taken from.
    SectionContext context{.store = _store,
                           .practice = _practice.value_or(0),
                           .file = _file,
                           .backToRegister =
                               [this] {
                                   // With _file empty, the patients section falls back to the
                                   // register list.
                                   _file.reset();
                                   _redraw();
                               },
                           .bookVisit = [this] { select(Section::appointments, _practice); },
                           .openClaims = [this] { select(Section::claims, _practice); }};
    const SectionScreen* screen = sectionScreen(_section, _file.has_value());
    return {screen->identity(context), [screen, context] { return screen->build(context); }};
}

// Brings the rail, top bar and body in line with _section, _practice and _file. Callers change
// those first and then call this.
void Workspace::_redraw() {
    for (QAbstractButton* button : _railButtons->buttons())
        button->setChecked(_railButtons->id(button) == static_cast<int>(_section));
    // The parts drawn again go only once the event under way is handled; the focus must not go with them.
    const QWidget* focused = QApplication::focusWidget();
    // The search field is left out because it survives the redraw; its focus is remembered and
    // given back further down.
    const bool focusReplaced = focused && ((_bar && _bar->isAncestorOf(focused)) ||
                                           (_body && _body->isAncestorOf(focused) && focused != _search));
    if (focusReplaced) setFocus(Qt::OtherFocusReason);
    if (_bar) _bar->deleteLater();
    _bar = _topBar();
    _fitTopBar();
    // Index 1 keeps the bar under the update banner and above the body. The old bar may still be
    // in the column, one place further down, until its deferred deletion.
    _column->insertWidget(1, _bar);
    // A screen is kept while its identity stays; the list panes are drawn afresh.
    Body next = _sectionBody();
    // Going from patients to appointments without a practice gives "no-practice" both times, so
    // the empty state stays as it is. The top bar has been replaced by then in either case.
    if (_body && !next.identity.isEmpty() && next.identity == _bodyIdentity) return;
    // Read before the field is hidden, because hiding a widget takes its focus away.
    const bool searchFocused = _search->hasFocus();
    if (_body) {
        // The search field outlives the list panes that borrow it.
        _search->disconnect(_body);
        _search->hide();
        // Back under the workspace, the field is no longer a child of the pane and is not
        // destroyed with it.
        _search->setParent(this);
        _column->removeWidget(_body);
        _body->deleteLater();
    }
    _bodyIdentity = next.identity;
    // Built only after the old pane has given up the search field, since a new list pane borrows
    // the same one.
    _body = next.build();
    _column->addWidget(_body, 1);
    // The field is visible again only if the new body shows it; otherwise the focus is not forced
    // onto a hidden widget.
    if (searchFocused && _search->isVisible()) _search->setFocus();
}

void Workspace::select(Section section, std::optional<Id> practice) {
    // Data recovery is never the current section: its dialogs open over the current one, which stays as it is.
    if (section == Section::recovery) {
        // The click has toggled the recovery button, so the redraw puts the check mark back on the
        // current section.
        _redraw();
        DataRecovery::run(*this, _store, backupsFolder(_store), _statusSink(), _signedOut);
        return;
    }
    _section = section;
    _practice = practice;
    // Selecting a section, even the current one, closes the open patient file, so a click on
    // patients leads back to the register.
    _file.reset();
    // The pane going away does not search again; the field itself still follows its emptied text.
    if (_body) _search->disconnect(_body);
    // Emptied before the redraw, so that a new list starts unfiltered instead of with the words
    // typed for the previous one.
    _search->clear();
    _redraw();
}

void Workspace::registerPatient() {
    if (!_practice) return;
    auto* dialog = new RegisterPatientDialog(*this, _store, *_practice);
    // On success select closes any open file and clears the search, so the register is read again
    // without a filter that could hide the new patient. A cancelled dialog changes nothing here.
    connect(dialog, &QDialog::accepted, this, [this] { select(_section, _practice); });
    dialog->open();
}

void Workspace::createPractice() {
    auto* dialog = new CreatePracticeDialog(*this, _store);
    // The new practice becomes the selected one while the section on show stays the same.
    connect(dialog, &QDialog::accepted, this, [this, dialog] { select(_section, dialog->practice()); });
    dialog->open();
}

void Workspace::sync() {
    // One refresh at a time: the flag stays set until finish runs, so each path that ends a check
    // has to go through finish, or later checks would be turned away here.
    if (_refreshing) return;
    _refreshing = true;
    _status = QStringLiteral("Checking for updates…");
    const QString base = qEnvironmentVariable("QUILLBROOK_API");
    const QString token = qEnvironmentVariable("QUILLBROOK_TOKEN");
    auto finish = [this](const QString& outcome) {
        _refreshing = false;
        _status = outcome;
        // Other sections do not show this text in their body; _codeList picks up _status when it
        // is next drawn.
        if (_section == Section::codes) _redraw();
    };
    // Both values are required. This path finishes at once, before any request, and clears the
    // flag again.
    if (base.isEmpty() || token.isEmpty()) {
        finish(QStringLiteral("Update server not configured. Set QUILLBROOK_API and QUILLBROOK_TOKEN, then restart."));
        return;
    }
    // Shows the disabled "Checking…" button while the answer is awaited.
    if (_section == Section::codes) _redraw();
    // The workspace is the refresh's context: an answer that comes after it closed is dropped.
    refreshCodes(_store, base, token, this,
                 [finish](std::exception_ptr failure, bool installed) { finish(refreshOutcome(failure, installed)); });
}

WorkspaceStatus Workspace::_statusSink() {
    // Dialogs may report after the workspace is gone; the guard then drops the text. Otherwise it
    // is both kept for the code list and shown at once.
    return [guard = QPointer<Workspace>(this)](const QString& text) {
        if (!guard) return;
        guard->_status = text;
        showSnackBar(guard, text);
    };
}

void Workspace::_signOut() {
    _idle.stop();
    runAction(this, [this] {
        // The store signs out first. If that throws, the rest of this action is skipped: the
        // dialogs stay open and _signedOut is not called.
        _store.signOut();
        // Nothing the signed-out user opened stays over the sign-in gate.
        for (QDialog* dialog : window()->findChildren<QDialog*>())
            if (dialog->isVisible()) dialog->reject();
        _signedOut();
    });
}

// Starts the full interval over: with ten minutes set, activity at minute nine moves the lock to
// minute nineteen. Without accounts, without a signed-in user or while hidden, the timer is left
// stopped.
void Workspace::_resetIdleLock() {
    _idle.stop();
    if (_store.accountsExist() && _store.signedIn() && isVisible()) _idle.start();
}

void Workspace::_lockForInactivity() {
    // Checked again at the timeout, as the user may have signed out or the workspace been hidden
    // since the timer started.
    if (!isVisible() || !_store.signedIn()) return;
    _signOut();
}

void Workspace::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again, for instance after the window was minimised; the steps below belong
    // to the first one only.
    if (_shownOnce) return;
    _shownOnce = true;
    setFocus();
    // Has to wait for the first show, because _resetIdleLock does not start the timer for a
    // workspace that is not visible.
    _resetIdleLock();
    _updates.startBackgroundChecks();
    // Shown once per run of the program: the notes leave the controller with the first workspace.
    if (std::optional<std::vector<ReleaseNote>> notes = _updates.takePendingNotes())
        showWhatsNewAfterFirstFrame(*this, std::move(*notes));
}

void Workspace::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_bar) _fitTopBar();
}

// Runs after each rebuild of the bar and on each resize. At a width of 899 the selector's minimum
// is 160 and the labels go; at 900 it is 260 and they return. Controls the user has no permission
// for are not in the bar and are skipped.
void Workspace::_fitTopBar() {
    const bool narrow = width() < kNarrowWidth;
    if (auto* selector = _bar->findChild<QComboBox*>(QStringLiteral("practiceSelector")))
        selector->setMinimumWidth(narrow ? kNarrowSelectorWidth : kSelectorWidth);
    if (auto* add = _bar->findChild<QPushButton*>(QStringLiteral("addPractice"))) {
        // Without its label the button is a bare icon, so the tooltip takes over the name.
        add->setText(narrow ? QString() : QStringLiteral("Add practice"));
        add->setToolTip(narrow ? QStringLiteral("Add practice") : QString());
    }
    if (auto* account = _bar->findChild<QToolButton*>(QStringLiteral("accountMenu")))
        account->setToolButtonStyle(narrow ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

void Workspace::_showAbout() { showAboutAndUpdates(*this, _updates, _store); }

// Tells whether input to this object is activity in the workspace: it must be a widget in the same
// window, the workspace itself or something inside it, with no dialog among its parents. Input to
// a dialog therefore does not put off the idle lock.
bool Workspace::_counts(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window() || !(widget == this || isAncestorOf(widget))) return false;
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (qobject_cast<QDialog*>(w)) return false;
    return true;
}

// Watches without consuming: each path returns false, so the event goes on to its receiver. The
// switch comes first because this runs for all events of the application.
bool Workspace::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
            break;
        default:
            return false;
    }
    if (!_counts(watched)) return false;
    // Mere hovering is not activity; a move counts while a button is held down, as in a drag.
    if (event->type() == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) return false;
    _resetIdleLock();
    if (event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Keys such as Shift give no text and are passed over; single characters go to _phrase,
        // whose answer decides whether letItSnow runs.
        if (typed.size() == 1 && _phrase.add(typed)) letItSnow(*this);
    }
    return false;
}

}  // namespace qb
