#include <gtest/gtest.h>
#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    // Keeps the per-user protection key of these tests out of the real user's configuration.
    QTemporaryDir protection;
    qputenv("QUILLBROOK_PROTECTION_DIR", protection.path().toUtf8());
    // Screens are tested without a display, test discovery included.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
