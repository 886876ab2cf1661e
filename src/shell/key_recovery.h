#pragma once

#include <QString>
#include <QWidget>

namespace qb {

// Shown instead of the sign-in gate when the practice data is encrypted and this account has no usable key.
class KeyRecovery : public QWidget {
    Q_OBJECT
public:
    KeyRecovery(QString databasePath, QString keyPath, QWidget* parent = nullptr);

    const QString& databasePath() const { return _databasePath; }
    const QString& keyPath() const { return _keyPath; }

private:
    QString _databasePath;
    QString _keyPath;
};

}  // namespace qb
