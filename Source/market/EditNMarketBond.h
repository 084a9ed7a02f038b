#pragma once
// The editor of one non-traded treasury bond: name, currency, issue and maturity dates, annual rate
// in percent, interest type, two coupon days of the year (month and day), par value and tax flag.
#include "DialogFormUnt.h"

#include "JetDate.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TLsCalcuEdit;
class TLsDatetimePicker;
class TNMarketBondObject;

namespace shell {
class TLsDropDownList;
}

namespace market {

class TEditNMarketBondFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TEditNMarketBondFm(QWidget *parent = nullptr);
    ~TEditNMarketBondFm() override;

    void StartNew(int Id);
    bool LoadBond(int Id);
    // The checks in their order, then the save; true when saved (Result holds the id).
    bool RzButtonOKClick();

    // A coupon day from its month and day texts: a day of 2003 (29 February becomes the 28th), 0
    // when both are empty; false when the texts name no day.
    static bool ReadPayDay(const QString &Month, const QString &Day, TDateTime &Out);

    QLineEdit *RzEditName = nullptr;
    shell::TLsDropDownList *LsDDLCurrType = nullptr;
    TLsDatetimePicker *RzDateTimeEditReleaseDate = nullptr, *RzDateTimeEditOverDate = nullptr;
    TLsCalcuEdit *RzEditRate = nullptr;
    QComboBox *RzComboBoxInterestType = nullptr;
    QLineEdit *RzEditMonth1 = nullptr, *RzEditDay1 = nullptr, *RzEditMonth2 = nullptr, *RzEditDay2 = nullptr;
    QLineEdit *RzEditCost = nullptr;
    QCheckBox *RzCheckBoxNoTax = nullptr;
    QPushButton *RzButtonOK = nullptr, *RzButtonCancel = nullptr, *RzButtonHelp = nullptr;
    int Result = 0;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<TNMarketBondObject> m_bond;
};

// The bond editor for Id (0 or less: a new bond); the saved id or 0.
int EditNMarketBond(int Id);

} // namespace market
