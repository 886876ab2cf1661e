#pragma once

#include <QWidget>

namespace qb::host {

// The program's one top-level window; the application library builds its screens into it.
class HostWindow : public QWidget {
    Q_OBJECT
public:
    HostWindow();

protected:
    void changeEvent(QEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
};

}  // namespace qb::host
