#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace qb {

// One validity period of one code, as the clinical code reference stores it.
struct ClinicalCodePeriod {
    QString code{};  // upper case
    QString description{};
    QString validFrom{};               // YYYY-MM-DD
    std::optional<QString> validTo{};  // none: open-ended
    bool primarySuitable = false;
};

// A published code list read whole: "ICD10" or "NAPPI" and its periods in file order.
struct ClinicalCodeList {
    QString system{};
    std::vector<ClinicalCodePeriod> periods{};
};

// Reads a code list in CSV, UTF-8 (or Latin-1 when it is not UTF-8), with a first row naming its columns, in any
// order and beside any others: an ICD-10 master table has ICD10_Code, WHO_Full_Desc, Valid_ICD10_Primary (Y or N),
// Start_Date and End_Date; a NAPPI list has NAPPI_Code, Description, Start_Date and End_Date. Names compare
// without regard to case, spaces and underscores; dates are YYYY-MM-DD or YYYY/MM/DD, optionally with a time; an
// empty end date is open-ended. A bad list is refused whole with a sentence naming its first bad row.
ClinicalCodeList readClinicalCodeList(const QByteArray& bytes);

// Reads a code list as readClinicalCodeList does, a number of rows at a time, so that a long list can be read
// between other work.
class ClinicalCodeListReader {
public:
    explicit ClinicalCodeListReader(const QByteArray& bytes);
    ~ClinicalCodeListReader();

    // Reads up to that many more rows; true once the whole list is read. Refuses a bad list whole.
    bool read(int rows);
    // How far the reading has come, of the text's size.
    qsizetype position() const;
    qsizetype size() const;
    // The list, once read gave true.
    ClinicalCodeList take();

private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace qb
