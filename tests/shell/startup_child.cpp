// A start of the program without its window, for tests that run start-ups side by side or kill one part-way.
// Arguments: the data-folder base, then "hold" to keep the data open until standard input closes.
#include "shell/startup.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 2) return 2;
    qb::StartupOutcome outcome = qb::openPracticeData(QString::fromLocal8Bit(argv[1]));
    static const char* const names[] = {"desktop", "key-recovery", "failure", "already-open"};
    std::printf("%s\n", names[static_cast<int>(outcome.screen)]);
    std::fflush(stdout);
    if (argc > 2 && std::string(argv[2]) == "hold") {
        std::string line;
        while (std::getline(std::cin, line)) {
        }
    }
    return 0;
}
