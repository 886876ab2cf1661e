#include "store/clock.h"

#include <QDate>
#include <QDateTime>
#include <chrono>

namespace qb {

std::int64_t microsSinceEpoch() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

QString utcInstant(std::int64_t micros) {
    std::int64_t millis = micros / 1000;
    int rest = static_cast<int>(micros % 1000);
    if (rest < 0) {
        rest += 1000;
        millis -= 1;
    }
    QString text = QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (rest != 0) text += QStringLiteral("%1").arg(rest, 3, 10, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

QString utcNow() { return utcInstant(microsSinceEpoch()); }

QString localToday() { return QDate::currentDate().toString(Qt::ISODate); }

}  // namespace qb
