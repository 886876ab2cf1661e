#pragma once

#include "ui/theme.h"

#include <QApplication>

namespace qb::bench {

// The one themed application of a screen benchmark, on Qt's offscreen platform.
inline QApplication& offscreenApplication() {
    static int argc = 1;
    static char name[] = "screen_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication instance(argc, argv);
    static const bool themed = (applyTheme(instance), true);
    (void)themed;
    return instance;
}

}  // namespace qb::bench
