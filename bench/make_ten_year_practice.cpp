// Makes a data folder holding a busy practice's ten years, for the real program to open:
//   make_ten_year_practice <data folder base> [scale]
// The base takes the place of LOCALAPPDATA; QUILLBROOK_PROTECTION_DIR names the folder of the key's protection, as
// for the program. Sign in with the name and passphrase printed at the end.
#include "shell/startup.h"
#include "ten_year_practice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <iostream>

using namespace qb;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::cerr << "usage: make_ten_year_practice <data folder base> [scale]\n";
        return 2;
    }
    const double scale = args.size() == 3 ? args[2].toDouble() : 1.0;
    if (scale <= 0 || scale > 3) {
        std::cerr << "the scale is a number above 0 and at most 3\n";
        return 2;
    }
    try {
        StartupOutcome outcome = openPracticeData(args[1]);
        if (outcome.screen != FirstScreen::Desktop) {
            std::cerr << "the data folder did not open for the desktop\n";
            return 1;
        }
        Store& store = *outcome.session.store;
        store.setupFirstAdministrator(bench::kTenYearAdmin, bench::kTenYearPassphrase);
        const Id practice = store.addPractice(QStringLiteral("Busy Practice"));
        QElapsedTimer clock;
        clock.start();
        bench::makeTenYearPractice(store, practice, scale, [&](int visits) {
            std::cerr << visits << " visits written after " << clock.elapsed() / 1000 << " s\n";
        });
        std::cout << "Made " << outcome.databasePath.toStdString() << " in " << clock.elapsed() / 1000
                  << " s; sign in as " << bench::kTenYearAdmin.toStdString() << " with \""
                  << bench::kTenYearPassphrase.toStdString() << "\"\n";
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << "\n";
        return 1;
    }
}
