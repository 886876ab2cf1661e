#pragma once

#include <QString>

class QWidget;

namespace qb {

// Runs the start-up road for a data-folder base and builds the first screen into the host's window; false when
// another start of the program took over and the window is not to be shown.
bool appMain(QWidget& window, const QString& dataFolderBase);

}  // namespace qb
