#pragma once

#include "claims/screens/coverage_dialog.h"
#include "store/store.h"

#include <optional>

class QLabel;
class QPlainTextEdit;

namespace qb {

// "Record manual scheme membership check": what the scheme returned for a service day, compared on saving with the
// membership in force on the day typed.
class MembershipCheckDialog : public CoverageDialog {
    Q_OBJECT
public:
    // Reads the cover on today's date first; when that read fails the dialog does not open and the failure goes to
    // the status line. Gives the dialog it opened, or none.
    static MembershipCheckDialog* open(QWidget& parent, Store& store, Id practice, Id file, StatusSink status);

private:
    MembershipCheckDialog(QWidget& parent, Store& store, Id practice, Id file, const std::optional<Row>& today,
                          StatusSink status);
    // Shows the loaded membership and puts its values into the four returned fields.
    void showLoaded(const std::optional<Row>& membership);

    QLabel* _stored = nullptr;
    QPlainTextEdit* _evidence = nullptr;
};

}  // namespace qb
