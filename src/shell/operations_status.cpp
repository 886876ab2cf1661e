/*
 * Builds a page of local counts for one practice and keeps the backup figures in members between
 * builds. The page is first drawn with the backup card in its loading state; a scan of the backup
 * folder then runs from the event loop, stores its result and draws the page again. Refreshing
 * repeats that cycle. The claim and result counts are read from the database at every build, so
 * they are also renewed when the scan ends.
 */
#include "shell/operations_status.h"

#include "store/backup_files.h"
#include "store/clock.h"
#include "store/formatters.h"
#include "store/permissions.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace qb {

namespace {

// 86,400 seconds in microseconds is 86,400,000,000, which does not fit in 32 bits, so the LL makes
// the whole product 64-bit.
constexpr std::int64_t kDayMicros = 86400LL * 1000 * 1000;

QLabel* mutedLine(const QString& text, const QString& name) { return supportingText(text, name); }

}  // namespace

OperationsStatus::OperationsStatus(Store& store, Id practice, QString backupsFolder, QWidget* parent)
    : QWidget(parent), _store(store), _practice(practice), _backupsFolder(std::move(backupsFolder)) {
    setObjectName(QStringLiteral("OperationsStatus"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _build();
    _loadBackups();
}

// Measures elapsed time, not calendar days: from 23:00 to 01:00 the next night is 0 days, and 36
// hours is 1. A file dated 36 hours ahead of now gives -1.
QString OperationsStatus::backupAge(const QDateTime& newest, const QDateTime& now) {
    const std::int64_t micros = (now.toMSecsSinceEpoch() - newest.toMSecsSinceEpoch()) * 1000;
    return QStringLiteral("%1 days ago").arg(micros / kDayMicros);
}

// Binds the practice as the only value, so the SQL passed in needs exactly one placeholder.
std::int64_t OperationsStatus::_count(const QString& sql) { return _store.database.scalar(sql, {_practice}).integer(); }

QWidget* OperationsStatus::_metric(const QString& title, const QString& value, const QString& detail,
                                   const QIcon& icon) {
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("metric"));
    // The value and detail labels do not say what they measure, so assistive tools get the card's
    // title as the name of this part.
    body->setAccessibleName(title);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* shown = headline(value, QStringLiteral("metricValue"));
    column->addWidget(shown);
    column->addWidget(mutedLine(detail, QStringLiteral("metricDetail")));
    return new SectionCard(title, icon, body);
}

// Replaces the whole page from the current members instead of updating single labels, so a change
// to the loading flag or backup figures shows only after another call.
void OperationsStatus::_build() {
    delete _content;
    _content = new QWidget;
    auto* page = new QVBoxLayout(_content);
    page->addWidget(headline(QStringLiteral("Operations status"), QStringLiteral("heading")));
    page->addWidget(mutedLine(QStringLiteral("Local, PHI-free operational indicators for this practice on this PC."),
                              QStringLiteral("subheading")));

    auto* list = new QWidget;
    auto* cards = new QVBoxLayout(list);
    cards->setContentsMargins(0, 0, 0, 0);
    try {
        // The permission is checked before any count runs. The three counts are then read before
        // the first card is added, so a failure in one of them shows the error line without a
        // partial set of cards.
        _store.requirePermission(permission::practiceManage, _practice);
        const std::int64_t queue = _count(QStringLiteral(
            "SELECT COUNT(*) AS n FROM claims WHERE practice=? AND state IN ('Ready','Unknown','Submitted')"));
        // These claims are also part of the queue above: 5 Ready, 2 Unknown and 1 Submitted show
        // as 8, with 2 in the detail line.
        const std::int64_t unknown =
            _count(QStringLiteral("SELECT COUNT(*) AS n FROM claims WHERE practice=? AND state='Unknown'"));
        const std::int64_t unmatched = _count(
            QStringLiteral("SELECT COUNT(*) AS n FROM unmatched_results WHERE practice=? AND status='Unmatched'"));
        cards->addWidget(
            _metric(QStringLiteral("Claim dispatch queue"), QString::number(queue),
                    QStringLiteral("%1 unknown-delivery claims require status review before retry.").arg(unknown),
                    style()->standardIcon(QStyle::SP_FileDialogDetailedView)));
        cards->addWidget(_metric(QStringLiteral("Unmatched clinical results"), QString::number(unmatched),
                                 QStringLiteral("Results awaiting authorized patient matching."),
                                 style()->standardIcon(QStyle::SP_FileDialogContentsView)));
        // Loading is tested first because, during a refresh, the newest time from the previous
        // scan is still stored and would otherwise be shown as current.
        const QString backupDetail = _loading         ? QStringLiteral("Reading backup folder.")
                                     : !_newestBackup ? QStringLiteral("No verified backup found")
                                                      : backupAge(*_newestBackup, localNow());
        cards->addWidget(_metric(QStringLiteral("Local verified backups"),
                                 _loading ? QStringLiteral("Checking…") : QString::number(_backupCount), backupDetail,
                                 style()->standardIcon(QStyle::SP_DriveHDIcon)));
    } catch (const std::exception& failure) {
        // A refused gate or a failed count takes the place of the cards; the workspace goes on.
        auto* line = styledText(errorText(failure), QStringLiteral("statusError"), theme().type.message, theme().error);
        cards->addWidget(line);
    }

    // The note and the refresh button are added outside the try block, so they appear even when
    // the cards are refused.
    auto* note = styledText(
        QStringLiteral("Quillbrook runs on this PC and does not contact a monitoring service. It does not track "
                       "unmatched bank deposits or copies of backups kept elsewhere. Use Data recovery to create and "
                       "verify a backup, and keep a recent copy off this PC."),
        QStringLiteral("note"), theme().type.body, theme().ink);
    note->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: %3px; padding: 14px 16px;")
                            .arg(theme().notice.name(), theme().ink.name())
                            .arg(theme().radius.card));
    cards->addWidget(note);

    auto* refresh = filledButton(QStringLiteral("Refresh status"), QStringLiteral("refreshStatus"));
    refresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    connect(refresh, &QPushButton::clicked, this, &OperationsStatus::_refresh);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(refresh);
    cards->addLayout(actions);
    cards->addStretch();

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    page->addWidget(scroll, 1);
    layout()->addWidget(_content);
}

void OperationsStatus::_refresh() {
    // Set before the build so the backup card goes back to its checking text while the new scan
    // waits its turn.
    _loading = true;
    _build();
    _loadBackups();
}

void OperationsStatus::_loadBackups() {
    // After the page is first shown, so that opening it never waits on the folder.
    QTimer::singleShot(0, this, [this] {
        // The scan works on local values and copies them to the members only at the end, so
        // stopping early leaves the earlier figures and the loading flag as they were.
        int count = 0;
        std::optional<QDateTime> newest;
        // Only files directly in the folder are listed, hidden ones included; subfolders are not
        // entered. A missing folder yields no entries and ends as a count of 0 with no newest
        // backup.
        QDirIterator entries(_backupsFolder, QDir::Files | QDir::Hidden);
        while (entries.hasNext()) {
            const QFileInfo file(entries.next());
            if (!isBackupFileName(file.filePath())) continue;
            const QDateTime modified = file.lastModified();
            if (!modified.isValid()) return;  // an unreadable entry leaves "Checking…"
            ++count;
            if (!newest || modified > *newest) newest = modified;
        }
        _backupCount = count;
        _newestBackup = newest;
        // Cleared before the build, which reads it to choose between the figures and the checking
        // text.
        _loading = false;
        _build();
    });
}

}  // namespace qb
