/*
 * Builds a single card showing the username and role the store reports at construction, with a
 * button that leads back out. The button's click runs signOut, which ends the store's session and
 * then hands control to the owner's callback.
 */
#include "shell/workspace_placeholder.h"

#include "store/store.h"
#include "ui/action_guard.h"
#include "ui/screen_parts.h"

#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qb {

WorkspacePlaceholder::WorkspacePlaceholder(Store& store, std::function<void()> signedOut, UpdateController&,
                                           QWidget* parent)
    : QWidget(parent), _store(store), _signedOut(std::move(signedOut)) {
    setObjectName(QStringLiteral("Workspace"));

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(6);
    // Both facts are read once, here; with nobody signed in they show an empty value.
    auto* user = new Fact(QStringLiteral("Signed in as"), store.username().value_or(QString()));
    user->setObjectName(QStringLiteral("signedInUser"));
    bodyLayout->addWidget(user);
    auto* role = new Fact(QStringLiteral("Role"), store.role().value_or(QString()));
    role->setObjectName(QStringLiteral("signedInRole"));
    bodyLayout->addWidget(role);
    auto* signOutButton = new QPushButton(QStringLiteral("Sign out"));
    signOutButton->setObjectName(QStringLiteral("signOut"));
    connect(signOutButton, &QPushButton::clicked, this, &WorkspacePlaceholder::signOut);
    bodyLayout->addSpacing(8);
    // Adding the button to the layout makes body its parent, so it needs no delete of its own.
    bodyLayout->addWidget(signOutButton, 0, Qt::AlignLeft);

    auto* card = new SectionCard(QStringLiteral("Workspace"), style()->standardIcon(QStyle::SP_DirHomeIcon), body);
    card->setMaximumWidth(640);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->addWidget(card);
    layout->addStretch();
}

void WorkspacePlaceholder::signOut() {
    runAction(this, [this] {
        // The session ends before the callback runs, so whatever signedOut opens finds nobody
        // signed in.
        _store.signOut();
        _signedOut();
    });
}

}  // namespace qb
