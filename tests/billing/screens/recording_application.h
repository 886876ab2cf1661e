#pragma once

#include "store/errors.h"
#include "ui/default_application.h"

#include <QStringList>

namespace qb::test {

// Stands in for the desktop's default application while it lives: keeps every path it was asked to open, or
// refuses like a desktop without a viewer.
class RecordingApplication final : public DefaultApplication {
public:
    RecordingApplication() { installDefaultApplication(this); }
    ~RecordingApplication() override { installDefaultApplication(nullptr); }
    RecordingApplication(const RecordingApplication&) = delete;
    RecordingApplication& operator=(const RecordingApplication&) = delete;

    void open(const QString& path) override {
        if (refuses) throw FileSystemError(QStringLiteral("No viewer could be started."), path);
        opened << path;
    }

    QStringList opened;
    bool refuses = false;
};

}  // namespace qb::test
