/*
 * Draws one of three pages, the workspace, a passphrase form or a PIN form, from what the store
 * reports and the gate's own fields. User actions pass through _run, which performs the action,
 * turns a failure into a message and then calls build, so handlers change state and leave the page
 * switch to build. After a passphrase sign-in, _finishing keeps the workspace closed while the
 * forced change and the PIN offer run as dialogs, each continuing in the callback of the one
 * before. A PIN unlock leaves _finishing false and goes straight to the workspace. Remembered
 * users come from the device file, filtered by the tokens the store still accepts.
 */
#include "shell/auth_gate.h"

#include "platform/wording.h"
#include "shell/festive.h"
#include "store/clock.h"

#include "shell/gate_dialog.h"
#include "shell/workspace.h"
#include "store/device_memory.h"
#include "store/store.h"
#include "ui/action_guard.h"
#include "ui/choice_chip.h"
#include "ui/material_dialog.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

namespace qb {

namespace {

// Shown whenever signIn returns false, so the form does not tell a wrong username from a wrong
// passphrase.
const QString kSignInFailed =
    QStringLiteral("Sign in failed. Check your details or wait 15 minutes after five failed attempts.");
const QString kFinishSignIn = QStringLiteral("Choose your own passphrase to finish signing in.");
const QString kPassphrasesDiffer = QStringLiteral("The passphrases do not match.");
const QString kPinsDiffer = QStringLiteral("The PINs do not match.");
const QString kWrongPin = QStringLiteral("That PIN is incorrect.");
const QString kTooManyPins =
    QStringLiteral("Too many wrong PINs. Sign in with your passphrase; you can set a new PIN afterwards.");
const QString kResetDone = QStringLiteral("Passphrase reset. Sign in with the new one.");
const QString kFootnote = QString::fromUtf8(platform::wording::dataLockedToAccount());

// A form's title and its line, centred under the logo.
QVBoxLayout* formHeading(const QString& title, const QString& lead) {
    // The layout comes back without an owner. Its labels get their parent widget when the caller
    // adds it to a form's layout.
    auto* heading = new QVBoxLayout;
    heading->setSpacing(6);
    for (QLabel* label : {headline(title, QStringLiteral("title")), supportingText(lead, QStringLiteral("lead"))}) {
        label->setAlignment(Qt::AlignHCenter);
        heading->addWidget(label);
    }
    return heading;
}

// The way back for an administrator who is locked out, shown above the recovery fields.
QWidget* lockedOutNote() {
    auto* note = new QWidget;
    auto* layout = new QVBoxLayout(note);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(styledText(QStringLiteral("Administrator locked out?"), QStringLiteral("lockedOut"),
                                 theme().type.strong, theme().ink));
    layout->addWidget(supportingText(QStringLiteral("Use the practice recovery key you saved from Data recovery."),
                                     QStringLiteral("lockedOutHint")));
    return note;
}

// The form on the gate's card, centred on the page under the logo and above the footnote.
QWidget* cardPage(QWidget* logo, QWidget* form) {
    const Theme& t = theme();
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("AuthCard"));
    // The width is fixed and the height is free, so the same card fits the short PIN form and the
    // longer passphrase form.
    card->setFixedWidth(t.size.formCardWidth);
    shapeCard(*card, Elevation::Raised);

    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(32, 32, 32, 26);
    cardLayout->setSpacing(18);
    cardLayout->addWidget(logo, 0, Qt::AlignHCenter);
    cardLayout->addWidget(form);
    auto* footnote = styledText(kFootnote, QStringLiteral("footnote"), t.type.footnote, t.muted);
    footnote->setAlignment(Qt::AlignHCenter);
    cardLayout->addWidget(footnote);

    auto* canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("Page"));
    canvas->setAttribute(Qt::WA_StyledBackground);
    centreCard(*canvas, card)->setContentsMargins(24, 32, 24, 32);

    auto* page = new QScrollArea;
    page->setObjectName(QStringLiteral("AuthPage"));
    // Tab moves between the form's own controls only.
    page->setFocusPolicy(Qt::NoFocus);
    page->setFrameShape(QFrame::NoFrame);
    // Lets the canvas grow to the whole viewport, which gives the card room to be centred in. When
    // the window is smaller than the card, the area scrolls instead.
    page->setWidgetResizable(true);
    page->setWidget(canvas);
    return page;
}

}  // namespace

QWidget* AuthGate::_logo() {
    // The season is checked each time a page with a card is built, so a gate left open keeps its
    // picture until the next rebuild.
    if (!isFestiveSeason(localNow())) return new AppLogo(theme().size.signInLogo);
    auto* tree = new FestiveTree;
    connect(tree, &QAbstractButton::clicked, this, [this] {
        // The count lives in the gate and not in the tree, so it carries on when a rebuild makes a
        // new tree. Taps 3, 6 and 9 give a remainder of 0 and start the snow.
        if (++_treeTaps % 3 == 0) letItSnow(*this);
    });
    return tree;
}

AuthGate::AuthGate(Store& store, DeviceMemory& devices, UpdateController& updates, QWidget* parent)
    : QWidget(parent),
      _store(store),
      _devices(devices),
      _updates(updates),
      _username(new TextField(QStringLiteral("Username"), this)),
      _passphrase(new TextField(QString(), this)),
      _pin(new TextField(QStringLiteral("PIN"), this)),
      _messageLine(styledText(QString(), QStringLiteral("message"), theme().type.message, theme().error)) {
    setObjectName(QStringLiteral("AuthGate"));
    _username->setObjectName(QStringLiteral("username"));
    _passphrase->setObjectName(QStringLiteral("passphrase"));
    shapeEntry(*_passphrase, GateEntry::Secret);
    connect(_passphrase, &QLineEdit::returnPressed, this, &AuthGate::submit);
    _pin->setObjectName(QStringLiteral("pin"));
    shapeEntry(*_pin, GateEntry::Pin);
    connect(_pin, &QLineEdit::returnPressed, this, &AuthGate::unlock);
    // The label is made without a parent, unlike the three fields, so the gate takes it over here.
    // It stays hidden until a form places it and there is text to show.
    _messageLine->setParent(this);
    _messageLine->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The first page is built here too, because _run calls build after the action. The layout must
    // already be installed, since build adds the page to it, and going through _run means an
    // unreadable device file still leaves a form on screen.
    _run([this] { _loadRemembered(); });
}

// Defined here because the header merely declares RememberedSignIn, and destroying the vector of
// them needs the complete type.
AuthGate::~AuthGate() = default;

void AuthGate::build() {
    // A user who is signed in but still has a dialog to answer counts as not yet in the workspace.
    // Clearing _finishing and rebuilding is what lets them through.
    const bool workspace = _store.signedIn() && !_finishing;
    const bool firstAdministrator = !workspace && _store.accountCount() == 0;
    const bool pin = !workspace && !firstAdministrator && _selected.has_value();
    QString key;
    if (workspace) {
        key = QStringLiteral("workspace");
    } else if (firstAdministrator) {
        key = QStringLiteral("first-administrator");
    } else {
        // The key's first line names the form and the later lines list the remembered usernames.
        // With the second of two users selected it is "pin 1" followed by both names, so choosing
        // another user or a change in the list gives a different key and a new page.
        key = pin ? QStringLiteral("pin %1").arg(*_selected) : QStringLiteral("passphrase");
        for (const RememberedSignIn& entry : _remembered) key += QLatin1Char('\n') + entry.username;
    }
    // With an equal key the page stays as it is, so a failed sign-in keeps the typed text and the
    // focus. State that changes how a form looks must therefore be part of the key, or be applied
    // to the live widgets as the message line is.
    if (_page && key == _pageKey) return;
    // Compares the first lines alone. If just the list of names differs, the page is rebuilt but
    // the focus is not moved to the first field.
    const bool formChanged = key.section(QLatin1Char('\n'), 0, 0) != _pageKey.section(QLatin1Char('\n'), 0, 0);

    // Take the long-lived widgets back before the old page goes, so that they survive it.
    for (QWidget* kept : std::initializer_list<QWidget*>{_username, _passphrase, _pin, _messageLine}) {
        // Hidden as well as taken back, because a form uses some of these widgets and not the
        // others. Each form shows the fields it places, and the rest wait unseen under the gate.
        kept->hide();
        kept->setParent(this);
    }

    QWidget* page = nullptr;
    QWidget* form = nullptr;
    if (workspace) {
        // Secrets typed at the gate do not stay in its widgets while the workspace is open.
        _passphrase->clear();
        _pin->clear();
        page = new Workspace(
            _store,
            [this] {
                // Runs when the workspace reports that its user has left. The device file is read
                // again, so entries whose tokens stopped working during the session are gone
                // before the form is chosen.
                _run([this] {
                    _loadRemembered();
                    _clearMessage();
                });
            },
            _updates);
    } else {
        form = pin ? _pinForm() : _passphraseForm(firstAdministrator);
        page = cardPage(_logo(), form);
    }
    if (_page) {
        // Deferred: the button whose click led here may belong to the old page.
        _page->hide();
        // Detached from the gate at once, so the old page takes no further part in its layout or
        // focus while the deletion waits for the event loop.
        _page->setParent(nullptr);
        _page->deleteLater();
    }
    _page = page;
    _pageKey = key;
    layout()->addWidget(page);
    // The long-lived fields were made before the form's other controls; Tab follows the form as drawn.
    if (form) orderTabsAsDrawn(*form);
    // The text outlives a rebuild. A message set just before the form changed, such as the one for
    // too many wrong PINs, appears on the new form.
    _messageLine->setVisible(!workspace && !_messageLine->text().isEmpty());
    // Null for the workspace, which makes showEvent leave the focus alone there.
    _firstField = workspace ? nullptr : pin ? _pin : _username;
    if (formChanged && _firstField) _firstField->setFocus();
}

void AuthGate::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The gate may have been built before it joined its window, whose focus then starts elsewhere.
    if (_firstField && !isAncestorOf(window()->focusWidget())) _firstField->setFocus();
}

QWidget* AuthGate::_passphraseForm(bool firstAdministrator) {
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    if (firstAdministrator)
        layout->addLayout(formHeading(QStringLiteral("Create the local administrator"),
                                      QStringLiteral("This account manages local users and practices on this PC.")));
    else
        layout->addLayout(
            formHeading(QStringLiteral("Sign in to Quillbrook"), QStringLiteral("Use your assigned local account.")));
    layout->addSpacing(4);
    // The same field serves both forms, so its label is set on every build and never carries over
    // from the other form.
    _passphrase->setLabel(firstAdministrator ? QStringLiteral("Passphrase (12 characters minimum)")
                                             : QStringLiteral("Passphrase"));
    for (TextField* field : {_username, _passphrase}) {
        layout->addWidget(field);
        field->show();
    }

    if (!firstAdministrator) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        auto* remember = new QCheckBox(QStringLiteral("Remember me on this PC"));
        remember->setObjectName(QStringLiteral("rememberMe"));
        // The checkbox is new with each form, while the choice is kept in _remember. The tick
        // therefore survives a rebuild and is still known when the PIN offer is due, after this
        // form may have gone.
        remember->setChecked(_remember);
        connect(remember, &QCheckBox::toggled, this, [this](bool on) { _remember = on; });
        row->addWidget(remember);
        row->addStretch();
        auto* forgot = textButton(QStringLiteral("Forgot passphrase?"), QStringLiteral("forgotPassphrase"));
        connect(forgot, &QPushButton::clicked, this, &AuthGate::forgotPassphrase);
        row->addWidget(forgot);
        layout->addLayout(row);
    }

    layout->addWidget(_messageLine);

    auto* submitButton =
        filledButton(firstAdministrator ? QStringLiteral("Create administrator") : QStringLiteral("Sign in"),
                     QStringLiteral("submit"));
    connect(submitButton, &QPushButton::clicked, this, &AuthGate::submit);
    layout->addWidget(submitButton);

    // The link selects entry 0, so it needs at least one remembered user.
    if (!firstAdministrator && !_remembered.empty()) {
        auto* usePin = textButton(QStringLiteral("Unlock with a PIN instead"), QStringLiteral("unlockWithPin"));
        connect(usePin, &QPushButton::clicked, this, [this] { _run([this] { _selectEntry(0); }); });
        layout->addWidget(usePin, 0, Qt::AlignHCenter);
    }
    return form;
}

QWidget* AuthGate::_pinForm() {
    // A copy, because the passphrase link below keeps the username for as long as the form lives,
    // while _remembered may be replaced in the meantime. The at call throws if the index does not
    // fit the list.
    const RememberedSignIn entry = _remembered.at(*_selected);
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addLayout(
        formHeading(QStringLiteral("Welcome back, ") + entry.username, QStringLiteral("Enter your PIN to unlock.")));

    if (_remembered.size() > 1) layout->addLayout(_rememberedChips());

    layout->addSpacing(4);
    layout->addWidget(_pin);
    _pin->show();
    layout->addWidget(_messageLine);

    auto* unlockButton = filledButton(QStringLiteral("Unlock"), QStringLiteral("unlock"));
    connect(unlockButton, &QPushButton::clicked, this, &AuthGate::unlock);
    layout->addWidget(unlockButton);

    auto* links = new QHBoxLayout;
    links->setContentsMargins(0, 0, 0, 0);
    auto* usePassphrase = textButton(QStringLiteral("Use passphrase instead"), QStringLiteral("usePassphrase"));
    connect(usePassphrase, &QPushButton::clicked, this,
            [this, entry] { _run([this, entry] { _usePassphrase(entry.username); }); });
    links->addWidget(usePassphrase);
    links->addStretch();
    auto* forget = textButton(QStringLiteral("Forget me on this PC"), QStringLiteral("forgetMe"));
    connect(forget, &QPushButton::clicked, this, &AuthGate::forgetQuick);
    links->addWidget(forget);
    layout->addLayout(links);
    return form;
}

FlowLayout* AuthGate::_rememberedChips() {
    auto* chips = new FlowLayout(8);
    for (std::size_t i = 0; i < _remembered.size(); ++i) {
        auto* chip = new ChoiceChip(_remembered[i].username);
        chip->setObjectName(QStringLiteral("rememberedChip"));
        // Relies on _selected having a value, which holds because build chooses the PIN form just
        // in that case.
        chip->setChecked(i == *_selected);
        // The captured index stays right as long as the list does. A list with other names or
        // another order changes the page key, so the chips are made anew with matching indexes.
        connect(chip, &QPushButton::clicked, this, [this, i] {
            _run([this, i] {
                _selectEntry(i);
                // Digits typed for one user are not carried over to the next.
                _pin->clear();
            });
        });
        chips->addWidget(chip);
    }
    return chips;
}

// Splits the device file's entries by whether the store still knows their token, and keeps the
// live ones in file order. The first live entry is selected, so the gate opens on the PIN form
// when there is one and on the passphrase form when there is none.
void AuthGate::_loadRemembered() {
    std::vector<RememberedSignIn> live;
    std::vector<QString> stale;
    for (const RememberedSignIn& entry : _devices.read()) {
        if (_store.rememberedUsername(entry.token))
            live.push_back(entry);
        else
            stale.push_back(entry.username);
    }
    // The list and the selection are set before the file is rewritten. If that write fails, the
    // gate still has a consistent state to draw.
    _remembered = std::move(live);
    _selected = _remembered.empty() ? std::nullopt : std::optional<std::size_t>(0);
    // One rewrite of the file for every entry dropped, however many there are.
    if (!stale.empty()) _devices.forget(stale);
}

void AuthGate::submit() {
    _run([this] {
        // Copied before the field is cleared, because a forced change must present the temporary
        // passphrase again as the old one.
        const QString typed = _passphrase->text();
        // The store is asked again at the moment of submitting, so the account count decides
        // between signing in and creating the administrator, whichever form was drawn.
        if (_store.accountCount() > 0) {
            if (!_store.signIn(_username->text(), typed)) {
                _showError(kSignInFailed);
                return;
            }
        } else {
            _store.setupFirstAdministrator(_username->text(), typed);
        }
        _passphrase->clear();
        _clearMessage();
        // Set after the sign-in has succeeded and before the first follow-up step. A failure
        // earlier is a plain error on the form, while a failure from here on makes _failed sign
        // the user out.
        _finishing = true;
        _afterSignIn(typed);
    });
}

void AuthGate::_afterSignIn(const QString& typed) {
    // The forced change comes first and the PIN offer second, as the offer's own text says that a
    // passphrase change switches the PIN off.
    if (!_store.mustChangePassword()) {
        _offerPinIfTicked();
        return;
    }
    _forcePassphraseChange(typed, [this](bool saved) {
        if (saved) {
            _offerPinIfTicked();
            return;
        }
        // Cancelling the change ends the session. The flag is lowered after signOut, so that if
        // signOut throws, _failed still sees an unfinished sign-in and keeps the workspace closed.
        _store.signOut();
        _finishing = false;
        _showError(kFinishSignIn);
    });
}

void AuthGate::_forcePassphraseChange(const QString& typed, std::function<void(bool saved)> done) {
    // The final false is closesOnClickOutside, so a stray click beside the dialog does not count
    // as cancelling and sign the user out. The PIN offer passes true, since dismissing it costs
    // nothing.
    const GateDialog change = GateDialog::make(
        *this,
        {QStringLiteral("forcePassphraseChange"),
         QStringLiteral("Choose your own passphrase"),
         QStringLiteral("An administrator set a temporary passphrase for you. Replace it with one only you know."),
         nullptr,
         {{QStringLiteral("newPassphrase"), QStringLiteral("New passphrase (12 characters minimum)"), QString(),
           GateEntry::Secret},
          {QStringLiteral("repeatPassphrase"), QStringLiteral("Repeat new passphrase"), QString(), GateEntry::Secret}},
         QStringLiteral("Cancel"),
         QStringLiteral("Save and continue"),
         false});
    change.saveWhenRepeated(QStringLiteral("newPassphrase"), QStringLiteral("repeatPassphrase"), kPassphrasesDiffer,
                            [this, change, typed] {
                                _store.changeOwnPassword(typed, change.field(QStringLiteral("newPassphrase")).text());
                            });
    // The finished signal comes for saving and cancelling alike, so done runs in both cases and
    // _finishing cannot stay raised behind a closed dialog. The captures by reference inside are
    // fine because _run calls its action before it returns.
    connect(change.dialog, &QDialog::finished, this,
            [this, done](int result) { _run([&] { done(result == QDialog::Accepted); }); });
    change.open();
}

void AuthGate::_offerPinIfTicked() {
    // With the box unticked nothing more is asked. The flag drops and the build at the end of the
    // surrounding _run opens the workspace.
    if (!_remember) {
        _finishing = false;
        return;
    }
    _offerPin([this](std::optional<QString> token) {
        // Lowered before the token is stored. A trouble with the device file then no longer counts
        // as a failed sign-in.
        _finishing = false;
        if (token) _rememberThisPc(*token);
    });
}

void AuthGate::_offerPin(std::function<void(std::optional<QString> token)> done) {
    const GateDialog offer = GateDialog::make(
        *this, {QStringLiteral("offerPin"),
                QStringLiteral("Set a quick-unlock PIN"),
                QStringLiteral("On this PC, unlock with a PIN instead of your passphrase for 30 days. Five wrong PINs, "
                               "a passphrase change or a disabled account switch it off."),
                nullptr,
                {{QStringLiteral("newPin"), QStringLiteral("PIN (4 to 8 digits)"), QString(), GateEntry::Pin},
                 {QStringLiteral("repeatPin"), QStringLiteral("Repeat PIN"), QString(), GateEntry::Pin}},
                QStringLiteral("Not now"),
                QStringLiteral("Remember this PC"),
                true});
    // Shared by the two callbacks below, which both outlive this function: saving fills it and
    // closing reads it. It is still empty after "Not now", and that tells done to remember
    // nothing.
    auto token = std::make_shared<std::optional<QString>>();
    offer.saveWhenRepeated(QStringLiteral("newPin"), QStringLiteral("repeatPin"), kPinsDiffer, [this, offer, token] {
        *token = _store.rememberDevice(offer.field(QStringLiteral("newPin")).text());
    });
    connect(offer.dialog, &QDialog::finished, this, [this, done, token] { _run([&] { done(*token); }); });
    offer.open();
}

void AuthGate::_rememberThisPc(const QString& token) {
    // The workspace opens whatever happens here, so a failure is shown over it.
    runAction(
        [&] {
            try {
                _devices.remember(_store.username().value_or(QString()), token);
            } catch (...) {
                // No file entry names this token, so nobody could ever unlock with it: switch it off.
                _store.forgetDevice(token);
                throw;
            }
            _loadRemembered();
        },
        [this](const QString& text) { showSnackBar(this, text); });
}

void AuthGate::unlock() {
    _run([this] {
        if (!_selected) return;
        // Copied because _dropEntry erases from _remembered, which would leave a reference into
        // that vector dangling.
        const RememberedSignIn entry = _remembered.at(*_selected);
        const QString pin = _pin->text();
        // Emptied before the check, so the field is ready for another try whatever the answer is.
        _pin->clear();
        if (_store.unlockWithPin(entry.token, pin)) {
            _clearMessage();
            // Signed in either way; the workspace opens and the failure is shown over it.
            runAction([&] { _devices.touch(entry.username); },
                      [this](const QString& text) { showSnackBar(this, text); });
            return;
        }
        // A refused PIN has two meanings, and the token tells them apart. If the store still knows
        // it, the digits were wrong and the user may try again; if not, the entry is of no more
        // use and goes.
        if (_store.rememberedUsername(entry.token)) {
            _showError(kWrongPin);
            return;
        }
        _dropEntry(entry);
        // Must follow _dropEntry, which clears the message line on its way to the passphrase form.
        _showError(kTooManyPins);
    });
}

void AuthGate::forgetQuick() {
    _run([this] {
        if (!_selected) return;
        const RememberedSignIn entry = _remembered.at(*_selected);
        // The store goes first. If it fails, the entry stays and the user can ask again; if the
        // file write after it fails, the token is already dead and the next load finds the entry
        // stale.
        _store.forgetDevice(entry.token);
        _dropEntry(entry);
    });
}

void AuthGate::_dropEntry(const RememberedSignIn& entry) {
    // Leave the PIN form first, so that a failed file write still ends on the passphrase form.
    std::erase(_remembered, entry);
    // Fills in the username, so the user has just the passphrase left to type.
    _usePassphrase(entry.username);
    _devices.forget(entry.username);
    _loadRemembered();
    // The reload selects the first remaining user, if there is one. Undone here, so that the user
    // whose entry went stays on the passphrase form and is not shown someone else's PIN form.
    _selected.reset();
}

void AuthGate::forgotPassphrase() {
    _run([this] {
        const GateDialog reset = GateDialog::make(
            *this,
            {QStringLiteral("forgotPassphraseDialog"),
             QStringLiteral("Forgot your passphrase?"),
             QStringLiteral("Ask a practice administrator to open Local user accounts and choose Reset "
                            "passphrase. You will pick your own passphrase the next time you sign in."),
             lockedOutNote(),
             {{QStringLiteral("adminUsername"), QStringLiteral("Administrator username"), _username->text().trimmed()},
              {QStringLiteral("recoveryKey"), QStringLiteral("Recovery key"), QString(), GateEntry::RecoveryKey},
              {QStringLiteral("newPassphrase"), QStringLiteral("New passphrase (12 characters minimum)"), QString(),
               GateEntry::Secret},
              {QStringLiteral("repeatPassphrase"), QStringLiteral("Repeat new passphrase"), QString(),
               GateEntry::Secret}},
             QStringLiteral("Cancel"),
             QStringLiteral("Reset passphrase"),
             true});
        reset.saveWhenRepeated(
            QStringLiteral("newPassphrase"), QStringLiteral("repeatPassphrase"), kPassphrasesDiffer, [this, reset] {
                _store.resetPasswordWithRecoveryKey(reset.field(QStringLiteral("adminUsername")).text(),
                                                    reset.field(QStringLiteral("recoveryKey")).text(),
                                                    reset.field(QStringLiteral("newPassphrase")).text());
            });
        // Connected to accepted and not to finished, so cancelling leaves the form and its message
        // untouched. The reset signs nobody in; the passphrase form stays, emptied for the new
        // one.
        connect(reset.dialog, &QDialog::accepted, this, [this] {
            _run([this] {
                _passphrase->clear();
                _setMessage(kResetDone, MessageKind::Notice);
            });
        });
        reset.open();
    });
}

// Changes state and nothing on the page but the message, so callers go through _run, whose build
// then draws the matching form.
void AuthGate::_selectEntry(std::optional<std::size_t> index) {
    _selected = index;
    _clearMessage();
}

void AuthGate::_usePassphrase(const QString& username) {
    _selectEntry(std::nullopt);
    _username->setText(username);
}

void AuthGate::_setMessage(const QString& text, MessageKind kind) {
    _messageLine->setText(text);
    setTextColour(*_messageLine, kind == MessageKind::Error ? theme().error : theme().primary);
    // Shown only inside a form; while the workspace is open the line waits with the gate.
    _messageLine->setVisible(!text.isEmpty() && _messageLine->parentWidget() != this);
}

void AuthGate::_clearMessage() {
    _messageLine->clear();
    _messageLine->hide();
}

void AuthGate::_run(const std::function<void()>& action) {
    // The rebuild is a separate step, so it happens after a failed action and after an early
    // return as well. Its own failure is shown as a message without signing anybody out, which is
    // why it does not go to _failed.
    runAction(action, [this](const QString& text) { _failed(text); });
    runAction([this] { build(); }, [this](const QString& text) { _showError(text); });
}

void AuthGate::_failed(const QString& text) {
    if (_finishing) {
        // Lowered before signOut, so that the build which follows draws a form for the next
        // attempt and a later, unrelated failure does not sign anybody out.
        _finishing = false;
        // A sign-in whose steps did not finish never reaches the workspace, even when the sign-out event
        // cannot be saved; the failure being reported is the one that stopped the steps.
        try {
            _store.signOut();
        } catch (...) {
            // Nobody is signed in all the same.
        }
    }
    _showError(text);
}

}  // namespace qb
