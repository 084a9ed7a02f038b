#pragma once
// "基金转换": units of one open-end fund of a fund account converted into another fund of the same
// account. The units of the source fund are redeemed (kind 30) and the proceeds buy units of the
// new fund (kind 29) on the same date; the two are stored as one unit, so that a conversion is
// either stored whole or not at all. Front-end and back-end charging are supported: a back-end
// subscription fee of the source fund is charged at the redemption.
#include "DialogFormUnt.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TLsCalcuEdit;
class TLsDatetimePicker;

namespace shell {
class TLsDropDownList;
}

class TFundConvertDlgFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TFundConvertDlgFm(QWidget *parent = nullptr);
    ~TFundConvertDlgFm() override;

    // The persons, the fund accounts (AcctId chosen), today, the lists of the account, all at 0.
    void InitControls(int AcctId);
    // The held funds, all funds and the money accounts of the chosen account's currency.
    void RefillLists();
    // The account's holding of Fund over all dates; 0 when none.
    double GetHeldQuantity(int Fund) const;
    // 转入份数 from the units out, the net values and the fees.
    void CalcNewQuantity();
    // 转换费用 from the units out and in at their net values.
    void CalcConvertFee();
    // The checks before a save, each refusing with its message and focus.
    bool CheckInput();
    // Stores the redemption and the subscription as one unit: false (the book unchanged,
    // "保存失败" shown) when either is refused.
    bool SaveConversion();

    // --- handlers -----------------------------------------------------------------------------------
    void selAcctCloseUp();
    void SelBondCodeCloseUp();
    void rbFrontChargeClick();
    void rbNewFrontChargeClick();
    void btnOKClick();

    int AcctId = 0;
    bool Typed = false;
    // The IDs of the two stored transactions after a save (0 before).
    int SellId = 0;
    int BuyId = 0;

private:
    bool backEnd() const;
    bool refuse(const QString &Text, QWidget *Focus);
    bool checkEdit(TLsCalcuEdit *Edit, const QString &EmptyText, const QString &SignText);

    TLsDatetimePicker *edTransDate = nullptr;
    shell::TLsDropDownList *selAcct = nullptr;
    shell::TLsDropDownList *selFundAcct = nullptr;
    shell::TLsDropDownList *SelBondCode = nullptr;
    shell::TLsDropDownList *SelNewBondCode = nullptr;
    shell::TLsDropDownList *selPerson = nullptr;
    QRadioButton *rbFrontCharge = nullptr;
    QRadioButton *rbBackCharge = nullptr;
    QRadioButton *rbNewFrontCharge = nullptr;
    QRadioButton *rbNewBackCharge = nullptr;
    TLsCalcuEdit *edSellFee = nullptr;
    TLsCalcuEdit *edFeeRate = nullptr;
    TLsCalcuEdit *edFee = nullptr;
    TLsCalcuEdit *edPrice = nullptr;
    TLsCalcuEdit *edQuantity = nullptr;
    TLsCalcuEdit *edBuyFee = nullptr;
    TLsCalcuEdit *edNewPrice = nullptr;
    TLsCalcuEdit *edNewQuantity = nullptr;
    QLabel *lbFeeRate = nullptr;
    QLabel *lbFeeRatePercent = nullptr;
    QLabel *lbFee = nullptr;
    QLabel *lbBuyFee = nullptr;
    QLineEdit *edDescription = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

// Opens the conversion for AcctId (0: no account chosen); true when it was saved.
bool ShowFundConvertDlg(int AcctId);
