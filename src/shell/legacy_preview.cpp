/*
 * Asks for a folder, runs a LegacyInspection on it and shows the counts or an error. The
 * constructor builds a scrolling page; preview() clears the last outcome and starts an inspection,
 * whose finished signal leads to _finished. That releases the inspection and either calls
 * _showInventory or sets the error text. A non-null _inspection means a scan is running, and
 * _inventory points to the result block on display, or is null.
 */
#include "shell/legacy_preview.h"

#include "ui/line_icons.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>

namespace qb {

namespace {

// Serves as both text and placeholder, so the path stays visible as a hint after the field is
// cleared.
const QString kInitialFolder = QStringLiteral("F:\\Ravo\\TRESSIL");

}  // namespace

LegacyImportPreview::LegacyImportPreview(QWidget* parent)
    : QWidget(parent),
      _folder(new TextField(QStringLiteral("Legacy data folder"))),
      _scan(filledButton(QStringLiteral("Scan local files"), QStringLiteral("scanLegacy"))),
      _error(styledText(QString(), QStringLiteral("legacyError"), theme().type.message, theme().error)) {
    setObjectName(QStringLiteral("LegacyImportPreview"));
    // The inventory is taller than a small window: the page scrolls rather than squeezing its lines.
    auto* page = new QWidget;
    _layout = new QVBoxLayout(page);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("legacyScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(page);
    // setWidget turns automatic background filling on for the page, so this must follow it;
    // otherwise the page would paint over what lies behind.
    page->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    _layout->addWidget(headline(QStringLiteral("Ravo migration preview"), QStringLiteral("heading")));
    _layout->addWidget(supportingText(QStringLiteral("Read only. This checks local DBF table counts and transaction "
                                                     "links. It does not import records or transmit data."),
                                      QStringLiteral("readOnlyNote")));
    _folder->setObjectName(QStringLiteral("legacyFolder"));
    _folder->setText(kInitialFolder);
    _folder->setPlaceholderText(kInitialFolder);
    _layout->addWidget(_folder);
    _scan->setIcon(lineIcon(Glyph::folder, theme().onPrimary));
    connect(_scan, &QPushButton::clicked, this, &LegacyImportPreview::preview);
    auto* actions = new QHBoxLayout;
    actions->addWidget(_scan);
    actions->addStretch();
    _layout->addLayout(actions);
    _error->hide();
    _layout->addWidget(_error);
    // This stretch has to stay the layout's last item: _showInventory inserts in front of it, and
    // spare height collects below the contents.
    _layout->addStretch();
}

void LegacyImportPreview::preview() {
    // One scan at a time: a call while an inspection is running has no effect.
    if (_inspection) return;
    _scan->setEnabled(false);
    _scan->setIcon(lineIcon(Glyph::refresh, theme().onPrimary));
    _error->hide();
    delete _inventory;
    // Deleting the widget also took it out of the layout. The null keeps the next preview() from
    // deleting it again should this scan fail.
    _inventory = nullptr;
    // The inspection belongs to this screen: closing the screen ends it, and nothing is shown afterwards.
    _inspection = new LegacyInspection(_folder->text(), this);
    connect(_inspection, &LegacyInspection::finished, this, &LegacyImportPreview::_finished);
    _inspection->start();
}

// Runs inside the inspection's finished signal, so the object is released with deleteLater; it
// stays alive until control returns to the event loop, and its inventory and failure can still be
// read here.
void LegacyImportPreview::_finished() {
    LegacyInspection* done = _inspection;
    _inspection = nullptr;
    done->deleteLater();
    _scan->setEnabled(true);
    _scan->setIcon(lineIcon(Glyph::folder, theme().onPrimary));
    if (done->inventory()) return _showInventory(*done->inventory());
    try {
        // Rethrowing recovers the exception's type. A missing folder or table is a FileSystemError
        // and gets the first text; a DbfFormatError, or anything else, gets the second.
        std::rethrow_exception(done->failure());
    } catch (const FileSystemError&) {
        _error->setText(
            QStringLiteral("Could not read the required legacy tables. Check the folder path and file access."));
    } catch (...) {
        _error->setText(QStringLiteral("The DBF files are malformed or incomplete. No data was changed."));
    }
    _error->show();
}

// The row has no parent yet; the layout the caller adds it to adopts it. The stretch of 1 goes to
// the label, which pushes the value to the far edge.
QWidget* LegacyImportPreview::_metric(const QString& label, const QString& value) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("legacyMetric"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    auto* name = new QLabel(label);
    name->setObjectName(QStringLiteral("metricLabel"));
    auto* shown = new QLabel(value);
    shown->setObjectName(QStringLiteral("metricValue"));
    QFont bold = shown->font();
    bold.setBold(true);
    shown->setFont(bold);
    line->addWidget(name, 1);
    line->addWidget(shown);
    return row;
}

void LegacyImportPreview::_showInventory(const LegacyInventory& inventory) {
    _inventory = new QWidget;
    auto* column = new QVBoxLayout(_inventory);
    column->setContentsMargins(0, 0, 0, 0);
    const auto number = [](std::int64_t value) { return QString::number(value); };
    // The order here is the order on screen. The last entry joins three counts, for example 12,
    // 340 and 7 as '12 / 340 / 7'.
    const std::pair<const char*, QString> counts[] = {
        {"Active accounts", number(inventory.activeAccounts)},
        {"Patient register rows", number(inventory.patientRows)},
        {"Distinct patient account keys", number(inventory.distinctPatientKeys)},
        {"Patient rows sharing an account key", number(inventory.sharedPatientRows)},
        {"Patient keys without an account", number(inventory.patientKeysWithoutAccount)},
        {"Account keys without a patient row", number(inventory.accountKeysWithoutPatient)},
        {"Active transactions", number(inventory.activeTransactions)},
        {"Transactions linked to an account", number(inventory.linkedTransactions)},
        {"Transactions needing account reconciliation", number(inventory.unlinkedTransactions)},
        {"EDI batch / item / work rows",
         QStringLiteral("%1 / %2 / %3")
             .arg(number(inventory.ediBatchRows), number(inventory.ediItemRows), number(inventory.ediWorkRows))},
    };
    auto* body = new QWidget;
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    for (const auto& [label, value] : counts) lines->addWidget(_metric(QString::fromUtf8(label), value));
    column->addWidget(new SectionCard(QStringLiteral("Inventory: ") + inventory.folderName(),
                                      style()->standardIcon(QStyle::SP_DirIcon), body));

    auto* safeguards = new QWidget;
    auto* notes = new QVBoxLayout(safeguards);
    notes->setContentsMargins(0, 0, 0, 0);
    for (const QString& text : LegacyInventory::safeguards()) {
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel;
        icon->setPixmap(accentPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation), theme().size.noteIcon,
                                     theme().primary));
        // Top alignment keeps the icon level with the first line when a note runs over several.
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(styledText(text, QStringLiteral("safeguard"), theme().type.body, theme().ink), 1);
        notes->addLayout(row);
    }
    column->addWidget(new SectionCard(QStringLiteral("Migration safeguards"),
                                      style()->standardIcon(QStyle::SP_DialogApplyButton), safeguards));
    // The layout holds six items at this point: headline, note, folder, actions, error and
    // stretch. count() - 1 is 5, which puts the block after the error line and before the stretch.
    // The count holds on a repeated scan because preview() removed the previous block.
    _layout->insertWidget(_layout->count() - 1, _inventory);
}

}  // namespace qb
