#pragma once

#include <QString>

class QWidget;

namespace qb {

// Runs the start-up road for a data-folder base and builds the first screen into the host's window.
void appMain(QWidget& window, const QString& dataFolderBase);

}  // namespace qb
