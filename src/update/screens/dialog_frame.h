#pragma once

#include <QString>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace qb {

class MaterialDialog;

// The parts of an update dialog laid out as the shell's dialogs are: the title, the body below it and a row of
// buttons at the right under the body.
struct DialogFrame {
    QLabel* title;
    QVBoxLayout* body;
    QHBoxLayout* buttons;
};

DialogFrame frameDialog(MaterialDialog& dialog, const QString& objectName, const QString& title);

}  // namespace qb
