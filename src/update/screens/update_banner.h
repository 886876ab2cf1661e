#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

namespace qb {

class Store;
class UpdateController;

// The strip across the workspace that names a newer release, with "What's new" and "Update", both of which open
// the update dialog. It takes no space while no release is available.
class UpdateBanner : public QWidget {
    Q_OBJECT
public:
    UpdateBanner(UpdateController& updates, Store& store, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    UpdateController& _updates;
    QLabel* _icon;
    QLabel* _text;
    QColor _tint;
};

}  // namespace qb
