#pragma once

#include "billing/screens/finance_status_sink.h"

#include <QStringList>

namespace qb::test {

// Stands in for the finance screen's status line: keeps every message a tool reports.
class RecordingStatusSink final : public FinanceStatusSink {
public:
    void report(const QString& message) override { messages << message; }
    bool stillShown() const override { return onScreen; }
    QString shown() const override { return messages.isEmpty() ? QString() : messages.last(); }

    QStringList messages;
    bool onScreen = true;
};

}  // namespace qb::test
