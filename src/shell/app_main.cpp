#include "shell/app_main.h"

#include "shell/desktop.h"
#include "shell/failure_screen.h"
#include "shell/key_recovery.h"
#include "shell/startup.h"

#include <QLayout>
#include <QLocale>
#include <QVBoxLayout>
#include <QWidget>

namespace qb {

namespace {

QWidget* firstScreen(StartupOutcome outcome) {
    // The data folder stays this program's for as long as it may open the data.
    if (outcome.folderLock) keepForProcess(std::move(*outcome.folderLock));
    switch (outcome.screen) {
        case FirstScreen::Desktop:
            try {
                Session& session = keepForProcess(std::move(outcome.session));
                return new Desktop(*session.store, *session.devices, *session.updates);
            } catch (...) {
                // A desktop that cannot be built ends on the failure screen, as a failed start does.
                return new FailureScreen;
            }
        case FirstScreen::KeyRecovery:
            return new KeyRecovery(outcome.databasePath, outcome.keyPath);
        case FirstScreen::AlreadyOpen:
            return new FailureScreen(FailureScreen::Reason::AlreadyOpen);
        case FirstScreen::StartedAgain:
            return nullptr;
        case FirstScreen::Failure:
            break;
    }
    return new FailureScreen;
}

}  // namespace

bool appMain(QWidget& window, const QString& dataFolderBase) {
    // Every screen of the program speaks en-US, whatever the system's own locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QLayout* layout = window.layout();
    if (!layout) {
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    QWidget* screen = firstScreen(openPracticeData(dataFolderBase));
    if (!screen) return false;
    layout->addWidget(screen);
    return true;
}

}  // namespace qb
