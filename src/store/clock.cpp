/*
 * Turns the process clock's microseconds into the instant texts that are stored and the local
 * dates and times that people read. Every reading goes through clock(), so an installed clock
 * governs time and zone alike. The text helpers build on utcInstant(), and localInstant() leads a
 * stored text back to local time.
 */
#include "store/clock.h"

#include <QRegularExpression>
#include <chrono>

namespace qb {

namespace {

class SystemClock final : public Clock {
public:
    std::int64_t microsSinceEpoch() const override {
        using namespace std::chrono;
        return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    }
    QTimeZone zone() const override { return QTimeZone::systemTimeZone(); }
};

const SystemClock systemClock;
const Clock* installed = nullptr;

}  // namespace

const Clock& clock() { return installed ? *installed : systemClock; }

// The pointer is kept, not owned: the replacement must outlive its use here or be taken out with
// nullptr first.
void installClock(const Clock* replacement) { installed = replacement; }

std::int64_t microsSinceEpoch() { return clock().microsSinceEpoch(); }

QString utcInstant(std::int64_t micros) {
    std::int64_t millis = micros / 1000;
    int rest = static_cast<int>(micros % 1000);
    // Division truncates towards zero, so an instant before 1970 can leave a negative rest: -1
    // gives millis 0 and rest -1, which become -1 and 999, and the text ends in 23:59:59.999999Z.
    if (rest < 0) {
        rest += 1000;
        millis -= 1;
    }
    QString text = QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (rest != 0) text += QStringLiteral("%1").arg(rest, 3, 10, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

QString utcNow() { return utcInstant(microsSinceEpoch()); }

QString utcNowForFileName() { return utcNow().replace(QLatin1Char(':'), QLatin1Char('-')); }

QDateTime localNow() {
    return QDateTime::fromMSecsSinceEpoch(microsSinceEpoch() / 1000, Qt::UTC).toTimeZone(clock().zone());
}

QString localNowText() {
    const std::int64_t micros = microsSinceEpoch();
    const int offset = clock().zone().offsetFromUtc(QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::UTC));
    // Shifting by the offset makes the UTC formatter print local wall time: at +02:00 it adds 7200
    // × 1000000 microseconds. The Z at the end would then be false, so it is cut off.
    QString text = utcInstant(micros + std::int64_t{offset} * 1000000);
    text.chop(1);
    return text;
}

QString localToday() { return localNow().date().toString(Qt::ISODate); }

namespace {

// A stored instant on the local clock; invalid when the text is not an instant.
QDateTime localInstant(const QString& utcInstantText) {
    // Qt rounds digits beyond the milliseconds, which can carry an instant into the next second and so the next day.
    static const QRegularExpression beyondMillis(QStringLiteral("(\\.\\d{3})\\d+"));
    const QDateTime instant =
        QDateTime::fromString(QString(utcInstantText).replace(beyondMillis, QStringLiteral("\\1")), Qt::ISODateWithMs);
    return instant.isValid() ? instant.toTimeZone(clock().zone()) : QDateTime();
}

}  // namespace

QString localDateOf(const QString& utcInstantText) {
    const QDateTime local = localInstant(utcInstantText);
    return local.isValid() ? local.date().toString(Qt::ISODate) : QString();
}

QString localMinuteOf(const QString& utcInstantText) {
    // A date alone reads as its midnight, which no one recorded.
    if (!utcInstantText.contains(QLatin1Char('T'))) return {};
    const QDateTime local = localInstant(utcInstantText);
    return local.isValid() ? local.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

}  // namespace qb
