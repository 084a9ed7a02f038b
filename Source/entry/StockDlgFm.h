#pragma once
// What the trade and holding dialogs of a stock account share: the stock account, the money account
// that pays or receives, the security, the person, and the check that the two accounts are chosen
// consistently.
#include "TransDlg.h"

namespace shell {
class TLsDropDownList;
}

class TStockDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    using TTransDlgFm::TTransDlgFm;

    shell::TLsDropDownList *selInvestAcct() const { return m_selInvestAcct; }
    shell::TLsDropDownList *selFundAcct() const { return m_selFundAcct; }
    shell::TLsDropDownList *selCode() const { return m_selCode; }
    shell::TLsDropDownList *selPerson() const { return m_selPerson; }

protected:
    // A stock account must be chosen, and a chosen money account must have its currency.
    bool CheckAccounts();

    shell::TLsDropDownList *m_selInvestAcct = nullptr;
    shell::TLsDropDownList *m_selFundAcct = nullptr; // not every dialog has one
    shell::TLsDropDownList *m_selCode = nullptr;
    shell::TLsDropDownList *m_selPerson = nullptr;
    bool m_editing = false;
    int m_editedMoneyAcct = 0;
};
