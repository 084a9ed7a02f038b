#pragma once
// The editor of one open-end fund: short name (also its full name), code, currency and the
// subscription and redemption fees, entered in percent and stored as fractions.
#include "DialogFormUnt.h"

#include <memory>

class QLineEdit;
class QPushButton;
class TLsCalcuEdit;
class TOpenFundObj;

namespace shell {
class TLsDropDownList;
}

namespace market {

class TEditOpenFundFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TEditOpenFundFm(QWidget *parent = nullptr);
    ~TEditOpenFundFm() override;

    void StartNew(int Id);
    bool LoadFund(int Id);
    // The checks in their order, then the save; true when saved (Result holds the id).
    bool RzButtonOKClick();

    QLineEdit *RzEditSimpleName = nullptr, *RzEditCode = nullptr;
    shell::TLsDropDownList *LsDDLCurrType = nullptr;
    TLsCalcuEdit *RzEditBuyFee = nullptr, *RzEditSellFee = nullptr;
    QPushButton *RzButtonOK = nullptr, *RzButtonCancel = nullptr, *RzButtonHelp = nullptr;
    int Result = 0;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<TOpenFundObj> m_fund;
};

// The fund editor for Id (0 or less: a new fund); the saved id or 0.
int EditOpenFund(int Id);

} // namespace market
