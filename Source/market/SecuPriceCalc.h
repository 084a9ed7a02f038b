#pragma once
// "证券目标收益和价格计算器": the selling price at which a holding of one security reaches a target
// return after the trading fees of its account, or the return of a given selling price.
#include "DialogFormUnt.h"

#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TBondCalc;
class TCalcSecuPrice;
namespace shell {
class TLsDropDownList;
}

namespace market {

class TSecuPriceCalcFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TSecuPriceCalcFm(QWidget *parent = nullptr);
    ~TSecuPriceCalcFm() override;

    // Presets the holding (AcctId 0: no account, its labels hidden).
    void Prepare(int AcctId, int SecurityId, int Quantity, double Cost);

    void BtnCalcClick();
    void rgCalcOptionClick();
    // 0 selling price, 1 return.
    int CalcOption() const;

    QLabel *lblAccount = nullptr;
    QLabel *lblAcctName = nullptr;
    QLabel *lblSecurity = nullptr;
    shell::TLsDropDownList *ddlSecurity = nullptr;
    shell::TLsDropDownList *ddlAcct = nullptr;
    QLabel *lblCost = nullptr;
    QLineEdit *edtCost = nullptr;
    QLabel *lblQuantity = nullptr;
    QLineEdit *edtQuantity = nullptr;
    QLabel *lblProfitRate = nullptr;
    QLineEdit *edtProfitRate = nullptr;
    QLabel *lblSellPrice = nullptr;
    QLineEdit *edtSellPrice = nullptr;
    QGroupBox *rgCalcOption = nullptr;
    QRadioButton *rbSellPrice = nullptr;
    QRadioButton *rbProfitRate = nullptr;
    QPushButton *BtnCalc = nullptr;
    QPushButton *BtnClose = nullptr;

    static const QString Computed; // "计算得出"

private:
    bool refuse(const QString &Text, QWidget *Field);

    int m_acctId = 0;
    std::unique_ptr<TCalcSecuPrice> m_solver;
    std::unique_ptr<TBondCalc> m_fees;
};

// Shows the calculator modally; returns 0.
int ShowSecuPriceCalc(int AcctId, int SecurityId, int Quantity, double Cost);

} // namespace market
