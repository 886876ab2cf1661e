#include "billing/screens/open_pdf.h"
#include "billing/screens/recording_application.h"
#include "billing/screens/recording_status_sink.h"

#include <gtest/gtest.h>

namespace qb::test {
namespace {

const QString saved = QStringLiteral("/data/Documents/invoice-1-42.pdf");

TEST(OpenPdf, OpensTheSavedFileAndSaysSo) {
    RecordingApplication viewer;
    RecordingStatusSink status;
    openPdf(status, [] { return saved; });
    EXPECT_EQ(viewer.opened, QStringList{saved});
    EXPECT_EQ(status.messages, QStringList{QStringLiteral("PDF saved locally and opened for printing.")});
}

TEST(OpenPdf, AFailureOfTheSaveOrTheViewerIsReportedAndNothingIsRetried) {
    RecordingApplication viewer;
    RecordingStatusSink status;
    int saves = 0;
    openPdf(status, [&]() -> QString {
        ++saves;
        throw UserError(QStringLiteral("Issued invoice was not found."));
    });
    // The viewer refuses only from here on, so the first message comes from the save and the
    // second from the viewer.
    viewer.refuses = true;
    openPdf(status, [&] { return ++saves, saved; });
    EXPECT_EQ(saves, 2);
    EXPECT_TRUE(viewer.opened.isEmpty());
    EXPECT_EQ(status.messages, (QStringList{QStringLiteral("Issued invoice was not found."),
                                            QStringLiteral("No viewer could be started.")}));
}

TEST(OpenPdf, OnceTheFinanceScreenIsGoneTheViewerStillStartsButNothingIsReported) {
    RecordingApplication viewer;
    RecordingStatusSink status;
    status.onScreen = false;
    openPdf(status, [] { return saved; });
    // Both outcomes are tried off screen: one opening that works and one refusal, which throws
    // before the path is kept.
    viewer.refuses = true;
    openPdf(status, [] { return saved; });
    EXPECT_EQ(viewer.opened, QStringList{saved});
    EXPECT_TRUE(status.messages.isEmpty());
}

}  // namespace
}  // namespace qb::test
