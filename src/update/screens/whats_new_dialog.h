#pragma once

#include "ui/material_dialog.h"
#include "update/release_note.h"

#include <vector>

namespace qb {

// "What's new": the notes of the release just installed, shown once after the update. A click outside closes it.
class WhatsNewDialog : public MaterialDialog {
    Q_OBJECT
public:
    WhatsNewDialog(QWidget& context, const std::vector<ReleaseNote>& notes);
};

// Opens "What's new" over the context's window; it is gone once it closes.
WhatsNewDialog* showWhatsNew(QWidget& context, const std::vector<ReleaseNote>& notes);

// Opens "What's new" over the screen once the screen has drawn its first frame, if it is still shown then.
void showWhatsNewAfterFirstFrame(QWidget& screen, std::vector<ReleaseNote> notes);

}  // namespace qb
