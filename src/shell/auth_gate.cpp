#include "shell/auth_gate.h"

#include "store/device_memory.h"

#include <QLineEdit>

namespace qb {

AuthGate::AuthGate(Store& store, DeviceMemory& devices, UpdateController& updates, QWidget* parent)
    : QWidget(parent),
      _store(store),
      _devices(devices),
      _updates(updates),
      _username(new QLineEdit(this)),
      _passphrase(new QLineEdit(this)),
      _pin(new QLineEdit(this)) {
    setObjectName(QStringLiteral("AuthGate"));
}

AuthGate::~AuthGate() = default;

}  // namespace qb
