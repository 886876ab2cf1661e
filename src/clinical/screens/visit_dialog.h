#pragma once

#include "billing/billing_store.h"
#include "store/store.h"
#include "ui/material_dialog.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace qb {

class TextField;

// The working screen of one open encounter: the patient's chart and its entries, the consultation note with its
// autosaved draft, signing and attributed amendment, the primary diagnosis and the services confirmed for billing.
// Every redraw reads the stored state afresh; only the typed texts live in the dialog.
class VisitDialog : public MaterialDialog {
    Q_OBJECT
public:
    VisitDialog(QWidget& parent, Store& store, Row encounter);
    ~VisitDialog() override;

    // Runs one action and shows its outcome in the status line: the success text, a refusal's sentence, or the
    // fixed text of a database failure.
    void act(const std::function<void()>& action, const QString& successText = QStringLiteral("Saved on this PC."));
    // The operation key the next receipt is recorded under: made on opening and again after each saved receipt, so
    // a retry after a refusal is answered against the same key.
    QString paymentKey() const { return _paymentKey; }

protected:
    // A draft typed in the last moments before closing is saved first; when that save fails the dialog stays open
    // with the reason, so nobody leaves believing it was kept.
    void done(int result) override;

private:
    Id encounterId() const;
    Id practice() const;
    Id file() const;
    // The signed note versions, oldest first, read at each use.
    Rows versions();

    QWidget* buildChart();
    QWidget* buildNote();
    QWidget* buildEntries();
    // A chart entry's field and its button, which saves the field's text as typed and clears it once saved.
    QHBoxLayout* entryRow(const QString& label, const QString& name, const QString& buttonText,
                          const QString& buttonName, const std::function<void(const QString&)>& save);
    void redraw();
    void redrawVersions(const Rows& signedVersions);
    void setStatus(const QString& text, bool failure);

    void scheduleDraftSave();
    // False when the draft could not be saved; the status line says why.
    bool saveDraft();
    void signOrAmend();
    void insertTemplate();
    void fitNote();

    // --- checkout, built only for an account with "finance" ---
    struct Checkout {
        QWidget* drafting = nullptr;
        TextField* service = nullptr;
        TextField* units = nullptr;
        TextField* price = nullptr;
        TextField* tariff = nullptr;
        TextField* nappi = nullptr;
        TextField* medicineName = nullptr;
        TextField* medicineQuantity = nullptr;
        TextField* dosage = nullptr;
        TextField* memberAmount = nullptr;
        TextField* overrideReason = nullptr;
        QLabel* rule = nullptr;
        QPushButton* preview = nullptr;
        QPushButton* issue = nullptr;

        QWidget* issued = nullptr;
        QLabel* invoiceTitle = nullptr;
        QVBoxLayout* invoiceLines = nullptr;
        QLabel* balance = nullptr;
        TextField* receiptAmount = nullptr;
        QComboBox* method = nullptr;
        TextField* reference = nullptr;
        TextField* payer = nullptr;

        // The rule text of the last tariff applied; empty until one is.
        QString selectedRule;
    };
    QWidget* buildCheckout();
    // Drafting before the invoice is issued, the issued invoice and its receipts after.
    void redrawCheckout(bool isSigned);
    void applyTariff();
    void previewDraft();
    void issue();
    void receive();
    // The one line as typed; units must be whole and the price a decimal of at least zero.
    ServiceLine serviceLine() const;
    // None when all four medicine fields are empty; for line 0 otherwise.
    MedicineByLine invoiceMedicineDetails() const;
    // None without "finance".
    std::optional<Row> invoice();
    std::optional<Row> issued();
    QString newPaymentKey() const;

    Store& _store;
    const Row _encounter;
    std::int64_t _draftVersion = 0;
    QTimer* _draftTimer;

    QLabel* _earlier;
    QLabel* _allergies;
    QLabel* _medicines;
    QLabel* _noteHeading;
    QLabel* _amendments;
    QVBoxLayout* _versions;
    QPlainTextEdit* _note;
    QLabel* _noteCount;
    QPushButton* _template;
    TextField* _reason;
    TextField* _observationName;
    TextField* _observationValue;
    TextField* _observationUnit;
    QLabel* _observations;
    TextField* _diagnosis;
    QLabel* _services;
    QPushButton* _sign;
    QLabel* _status;
    std::unique_ptr<Checkout> _checkout;
    QString _paymentKey;
};

}  // namespace qb
