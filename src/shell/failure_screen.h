#pragma once

#include <QWidget>

namespace qb {

// The bare page shown when the practice data cannot be opened for any reason but a wrong key.
class FailureScreen : public QWidget {
    Q_OBJECT
public:
    explicit FailureScreen(QWidget* parent = nullptr);
};

}  // namespace qb
