#pragma once

#include "ui/material_dialog.h"

#include <QList>
#include <QString>
#include <functional>

class QPlainTextEdit;
class QVBoxLayout;

namespace qb {

class TextField;

// The coverage screen's status line, which keeps the last outcome until the next one replaces it.
using StatusSink = std::function<void(const QString&)>;

// One one-line field of a coverage dialog: its caption, its object name, its starting text and an optional hint.
struct CoverageField {
    QString caption{};
    QString name{};
    QString initial{};
    QString hint{};
};

// What every coverage dialog shares: a title over scrolling content, labelled fields that go when the dialog
// closes, "Cancel" and the confirm button. Confirming runs the save step: its sentence goes to the status line and the
// dialog closes; any failure goes there as errorText gives it and the dialog stays open with everything typed.
class CoverageDialog : public MaterialDialog {
    Q_OBJECT
public:
    // Lays out the content between the title and the buttons from the labelled fields; by default all, in order.
    using Arrange = std::function<void(QVBoxLayout& content, const QList<QWidget*>& fields)>;
    // Saves what was typed and gives the sentence of success.
    using Save = std::function<QString()>;

    CoverageDialog(QWidget& parent, const QString& objectName, const QString& title, StatusSink status);

protected:
    // Builds the content; called once by each dialog's constructor.
    void build(const QList<CoverageField>& fields, const QString& confirmText, Save save, Arrange arrange = {});
    QString text(int field) const;
    // A box of free text as tall as the lines given, to place with the fields; it goes when the dialog closes.
    QPlainTextEdit* notesField(const QString& name, int lines);
    TextField* field(int index) const { return _fields.at(index); }
    const StatusSink& status() const { return _status; }

private:
    StatusSink _status;
    QList<TextField*> _fields;
};

}  // namespace qb
