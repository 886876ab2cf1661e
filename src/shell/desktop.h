#pragma once

#include <QWidget>

namespace qb {

class Store;
class DeviceMemory;
class UpdateController;

// The themed application shell; its only route is the sign-in gate. It borrows the three long-lived objects.
class Desktop : public QWidget {
    Q_OBJECT
public:
    Desktop(Store& store, DeviceMemory& devices, UpdateController& updates, QWidget* parent = nullptr);
};

}  // namespace qb
