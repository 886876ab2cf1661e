// The main of a test executable whose operations run on the event loop: the application lives in main's scope,
// as in the screen tests, so it ends before static teardown.
#include <gtest/gtest.h>
#include <openssl/crypto.h>
#include <QCoreApplication>

int main(int argc, char** argv) {
    // Qt's network thread is detached: a manager's destructor returns once the thread's event loop is over, and
    // the thread then frees its OpenSSL state (random generators, error queue) as it exits. OpenSSL's exit
    // handler would delete that thread-local storage under a thread still exiting, so that state would never be
    // freed; OpenSSL is left to the end of the process instead, before anything else starts it.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
