#include <gtest/gtest.h>
#include <QCoreApplication>

int main(int argc, char** argv) {
    // The updater's network steps run on the event loop.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
