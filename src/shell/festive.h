#pragma once

#include <QAbstractButton>
#include <QDateTime>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <vector>

namespace qb {

// December, and 1 to 6 January, on the local calendar.
bool isFestiveSeason(const QDateTime& when);
QString festiveGreeting(const QDateTime& when);

// Watches typed characters for a hidden phrase, typed in one go in any mix of capitals.
class SecretPhrase {
public:
    explicit SecretPhrase(QString phrase = QStringLiteral("tinsel")) : _phrase(std::move(phrase)) {}
    // True when this character completes the phrase; then the buffer starts afresh.
    bool add(const QString& character);

private:
    QString _phrase;
    QString _buffer;
};

// The sign-in gate's seasonal logo: a tree with a round tap area.
class FestiveTree : public QAbstractButton {
    Q_OBJECT
public:
    explicit FestiveTree(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
};

// Twelve seconds of snow over the whole window with a greeting banner; clicks pass through to the screen below.
class Snowfall : public QWidget {
    Q_OBJECT
public:
    struct Flake {
        double position, speed, radius, sway, phase;
    };

    Snowfall(QWidget& window, QString greeting, std::function<void()> completed);
    // The opacity of the whole overlay at clock value v: a short fade in and a longer fade out.
    static double opacityAt(double v);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _paintFlakes(QPainter& painter, double seconds) const;
    void _paintBanner(QPainter& painter) const;

    QString _greeting;
    std::vector<Flake> _flakes;
    QVariantAnimation _clock;
};

// Shows a snowfall over the context's window unless one is already showing.
void letItSnow(QWidget& context);

}  // namespace qb
