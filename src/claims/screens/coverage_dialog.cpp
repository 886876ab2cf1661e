/*
 * Assembles the shared frame of the coverage dialogs and runs their save step. A derived
 * constructor calls build() once, which creates the text fields, puts them in a scroll area
 * between the headline and the buttons, and keeps the field pointers for text() and field(). The
 * confirm button calls the save step, which reads the fields back through text(). Extra widgets,
 * such as the box from notesField(), must exist before build() if the arrange step is to place
 * them.
 */
#include "claims/screens/coverage_dialog.h"

#include "ui/screen_parts.h"
#include "ui/text_field.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qb {

CoverageDialog::CoverageDialog(QWidget& parent, const QString& objectName, const QString& title, StatusSink status)
    : MaterialDialog(parent, OutsideClick::Ignored), _status(std::move(status)) {
    setObjectName(objectName);
    // Must be set before build(), which copies windowTitle() into the headline.
    setWindowTitle(title);
    // Closing deletes the dialog, so it has to be created with new, and a pointer to it must not
    // be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
}

void CoverageDialog::build(const QList<CoverageField>& fields, const QString& confirmText, Save save, Arrange arrange) {
    QStringList initialTexts;
    for (const CoverageField& f : fields) initialTexts.append(f.initial);
    // The builder captures by reference, so it is valid only while build() runs. It pairs edits[i]
    // with fields[i], relying on one edit per initial text in the same order.
    auto* owned = new DialogFields(*this, initialTexts, [&](QDialog& context, const QList<TextField*>& edits) {
        QList<QWidget*> labelledFields;
        for (qsizetype i = 0; i < edits.size(); ++i) {
            edits[i]->setObjectName(fields[i].name);
            edits[i]->setLabel(fields[i].caption);
            edits[i]->setPlaceholderText(fields[i].hint);
            labelledFields.append(edits[i]);
        }
        auto* content = new QWidget;
        auto* contentLayout = new QVBoxLayout(content);
        contentLayout->setContentsMargins(0, 0, 0, 0);
        contentLayout->setSpacing(12);
        // An arrange step replaces the default layout entirely, so it has to place each labelled
        // field itself.
        if (arrange)
            arrange(*contentLayout, labelledFields);
        else
            for (QWidget* field : labelledFields) contentLayout->addWidget(field);
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("dialogContent"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // QScrollArea::setWidget turns on the background fill of its widget, so the calls that
        // switch it off have to follow this one.
        scroll->setWidget(content);
        // The dialog's surface shows through, as it does behind the title and the buttons.
        content->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);

        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        auto* cancel = textButton(QStringLiteral("Cancel"), QStringLiteral("cancel"));
        connect(cancel, &QPushButton::clicked, &context, &QDialog::reject);
        buttons->addWidget(cancel);
        auto* confirm = filledButton(confirmText, QStringLiteral("confirm"));
        setDefaultButton(confirm);
        // The save step is captured by value because the click comes long after build() has
        // returned.
        connect(confirm, &QPushButton::clicked, this, [this, save] {
            attempt(
                [&] {
                    // save() is evaluated first: if it throws, neither the success sentence nor
                    // accept() is reached, and the dialog stays open for another try.
                    _status(save());
                    accept();
                },
                _status);
        });
        buttons->addWidget(confirm);

        auto* body = new QWidget;
        auto* layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(14);
        layout->addWidget(headline(windowTitle(), QStringLiteral("dialogTitle")));
        layout->addWidget(scroll);
        layout->addLayout(buttons);
        return body;
    });
    // The list is empty until this line, so an arrange step must use the fields it is handed, not
    // text() or field().
    _fields = owned->fields();
    auto* frame = new QVBoxLayout(this);
    // The side margins leave 480 - 28 - 28 = 424 pixels for the scrolled content measured below.
    // Its height limit is three fifths of the parent's window, for example 540 for a window 900
    // high.
    frame->setContentsMargins(28, 24, 28, 20);
    frame->addWidget(owned);
    // The width of the shell's dialogs, so wrapped lines read the same.
    setFixedWidth(480);
    // The fields show whole while they fit in most of the window, and scroll beyond that.
    if (auto* scroll = owned->findChild<QScrollArea*>(QStringLiteral("dialogContent")))
        fitScrolledContent(*scroll, 480 - frame->contentsMargins().left() - frame->contentsMargins().right(),
                           parentWidget()->window()->height() * 3 / 5);
}

QString CoverageDialog::text(int index) const { return _fields.at(index)->text(); }

QPlainTextEdit* CoverageDialog::notesField(const QString& name, int lines) {
    auto* notes = new QPlainTextEdit;
    notes->setObjectName(name);
    notes->setTabChangesFocus(true);
    // The frame and the document margin each count twice, for top and bottom. With a line spacing
    // of 16, three lines, a frame of 1 and a margin of 4, the height is 48 + 10 = 58.
    notes->setFixedHeight(notes->fontMetrics().lineSpacing() * lines +
                          2 * (notes->frameWidth() + qRound(notes->document()->documentMargin())));
    // finished follows both accept and reject. The deletion waits for the event loop, so the box
    // is still there while the save step reads it.
    connect(this, &QDialog::finished, notes, &QObject::deleteLater);
    return notes;
}

}  // namespace qb
