#pragma once

#include "update/release_note.h"

#include <QScrollArea>
#include <vector>

namespace qb {

// Release notes in the order given: a bold heading per version, its changes as bullet lines, a gap after each.
// It grows with its notes up to a greatest height and scrolls within it beyond.
class ReleaseNotesView : public QScrollArea {
    Q_OBJECT
public:
    ReleaseNotesView(const std::vector<ReleaseNote>& notes, int greatestHeight, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    int _greatestHeight;
};

}  // namespace qb
