#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace qb {

class TextField;

// Shown instead of the sign-in gate when the practice data is encrypted and this account has no usable key.
// A recovery code that opens the data is saved as the new key file, and the application shell takes the screen's
// place.
class KeyRecovery : public QWidget {
    Q_OBJECT
public:
    KeyRecovery(QString databasePath, QString keyPath, QWidget* parent = nullptr);

    const QString& databasePath() const { return _databasePath; }
    const QString& keyPath() const { return _keyPath; }

    // Tries the typed code; the key file is written only once the code has opened the data.
    void unlock();

private:
    void _showError(const QString& text);

    QString _databasePath;
    QString _keyPath;
    QWidget* _page;
    TextField* _code;
    QLabel* _error;
};

}  // namespace qb
