#pragma once

#include <QString>

namespace qb {

// What opens a saved document: the desktop's default application for the file's type, unless a test installs a
// recorder in its place.
class DefaultApplication {
public:
    virtual ~DefaultApplication() = default;
    // Starts the viewer and returns without waiting for it; raises FileSystemError when none can start.
    virtual void open(const QString& path) = 0;
};

// Hands the file to the installed application, never through a shell.
void openWithDefaultApplication(const QString& path);
// Installs another application for the whole process; nullptr puts the desktop's own back.
void installDefaultApplication(DefaultApplication* replacement);

}  // namespace qb
