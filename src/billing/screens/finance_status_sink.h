#pragma once

#include <QString>

namespace qb {

// Where a finance tool reports its outcome: the finance screen's status line, which keeps the last message until
// a tool replaces it. Tools are tested against a recording double, without the finance screen.
class FinanceStatusSink {
public:
    virtual ~FinanceStatusSink() = default;
    // Writes the message to the status line and redraws the screen.
    virtual void report(const QString& message) = 0;
    // False once the finance screen is gone; a tool then reports nothing.
    virtual bool stillShown() const = 0;
    // The message the status line shows now.
    virtual QString shown() const = 0;

    // Reports unless the finance screen is gone.
    void reportIfShown(const QString& message) {
        if (stillShown()) report(message);
    }
    // Takes a tool's refusal off the status line once the tool has succeeded, unless a newer message replaced it.
    void withdrawIfShown(const QString& refusal) {
        if (!refusal.isEmpty() && stillShown() && shown() == refusal) report(QString());
    }
};

}  // namespace qb
