// The one symbol the host program looks up in the application library.
#include "platform/data_folder.h"
#include "shell/app_main.h"

#include <QWidget>

#if defined(_WIN32)
#define QB_APP_EXPORT __declspec(dllexport)
#else
#define QB_APP_EXPORT __attribute__((visibility("default")))
#endif

// Builds the application into the host's window; the arguments are passed on and not read. 0 means built, 2 that
// the program was started again in this one's place.
extern "C" QB_APP_EXPORT int quillbrook_app_main(QWidget* window, int argc, const char* const* argv) {
    (void)argc;
    (void)argv;
    if (!window) return 1;
    try {
        return qb::appMain(*window, QString::fromStdString(qb::platform::dataFolderBase())) ? 0 : 2;
    } catch (...) {
        return 1;
    }
}
