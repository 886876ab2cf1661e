#pragma once

#include "claims/claims_store.h"
#include "claims/screens/claim_dialog.h"

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;

namespace qb {

class Claims;
class TextField;

// "Mark claim as submitted": the channel and the switch or portal's reference of a manual submission.
class MarkSubmittedDialog : public ClaimDialog {
    Q_OBJECT
public:
    static void open(Claims& screen, Id claim, std::optional<Id> correction);

private:
    MarkSubmittedDialog(Claims& screen, Id claim, std::optional<Id> correction);
    QComboBox* _channel;
    TextField* _reference;
};

// "Record scheme response": the scheme's reference and its decision on each line of the open attempt.
class ResponseDialog : public ClaimDialog {
    Q_OBJECT
public:
    // Reads the claim's lines and the attempt first; a failed read opens nothing and is raised.
    static void open(Claims& screen, Id claim, const QString& requestKey);

private:
    struct LineControls {
        Row line;
        bool locked = false;
        QPushButton* approved = nullptr;
        TextField* amount = nullptr;
        TextField* note = nullptr;
    };
    ResponseDialog(Claims& screen, Id claim, const QString& requestKey, const Rows& lines, bool correction);
    // The decisions in line order, or none after showing why not.
    std::optional<std::vector<PayerLineDecision>> decisions();

    TextField* _reference;
    std::vector<LineControls> _lines;
};

// "Payer rules · <scheme> / <plan>": an evidence-backed rule for the cover's scheme and plan. It stays open on a
// refusal, which shows in the claims screen's status line.
class PayerRuleDialog : public ClaimDialog {
    Q_OBJECT
public:
    static void open(Claims& screen, Id practice, const Row& cover, const LineCode& code, const QString& serviceDay);

private:
    PayerRuleDialog(Claims& screen, Id practice, const Row& cover, const LineCode& code, const QString& serviceDay);
};

}  // namespace qb
