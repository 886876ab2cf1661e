#include "ui/default_application.h"

#include "store/errors.h"

#include <QDesktopServices>
#include <QUrl>

namespace qb {

namespace {

class DesktopApplication final : public DefaultApplication {
public:
    void open(const QString& path) override {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            throw FileSystemError(QStringLiteral("The saved file could not be opened with its default application."),
                                  path);
    }
};

DefaultApplication& desktop() {
    static DesktopApplication application;
    return application;
}

DefaultApplication*& installed() {
    static DefaultApplication* current = &desktop();
    return current;
}

}  // namespace

void openWithDefaultApplication(const QString& path) { installed()->open(path); }

void installDefaultApplication(DefaultApplication* replacement) {
    installed() = replacement ? replacement : &desktop();
}

}  // namespace qb
