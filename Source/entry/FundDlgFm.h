#pragma once
// What the dialogs of a fund account share: the fund account (selAcct), the fund (SelBondCode), the
// money account that pays or receives (selFundAcct, not in every dialog) and the person; the lists
// that follow the chosen fund account's currency; and the checks of the account, the money
// account's currency and the fund.
#include "TransDlg.h"

class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
}

class TFundDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    using TTransDlgFm::TTransDlgFm;

    shell::TLsDropDownList *selAcct() const { return m_selAcct; }
    shell::TLsDropDownList *SelBondCode() const { return m_SelBondCode; }
    shell::TLsDropDownList *selFundAcct() const { return m_selFundAcct; }
    shell::TLsDropDownList *selPerson() const { return m_selPerson; }

    // The fund account's currency: the account dictionary's, or the account's own when the
    // dictionary does not name one.
    static int FundAcctCurrency(int AcctId);
    // The unfinished visible fund accounts, plus IncludeAcct (above 0) when the filter drops it.
    static void FillFundAccts(shell::TLsDropDownList *DropDown, int IncludeAcct);
    // The money accounts that may pay or receive for FundAcct: unfinished visible cash, bank, card,
    // cheque, stock, bond, fund and exchange accounts without a capital account of their own, in the
    // fund account's currency; EditedMoneyAcct (above 0) stays listed when its currency is the same.
    static void FillMoneyAccts(shell::TLsDropDownList *DropDown, int FundAcct, int EditedMoneyAcct);

protected:
    // The add-new entries of the account, money-account and person lists; the account list's
    // handler selects the new account and runs AfterAcct.
    void AttachAddNew(std::function<void()> AfterAcct);
    // A fund account chosen; a chosen money account in its currency (foreign-exchange accounts
    // agree with any); a fund chosen. Each failure refuses with its message.
    bool CheckAccounts();
    // The edit's text is not blank (EmptyText) and, read as money, above 0 (or at least 0 when
    // AllowZero) (SignText); Plain shows the refusal without an icon.
    bool CheckAmount(TLsCalcuEdit *Edit, const QString &EmptyText, const QString &SignText, bool AllowZero = false,
                     bool Plain = false);
    // The money account's key, 0 for none.
    int MoneyAcct() const;

    shell::TLsDropDownList *m_selAcct = nullptr;
    shell::TLsDropDownList *m_SelBondCode = nullptr;
    shell::TLsDropDownList *m_selFundAcct = nullptr;
    shell::TLsDropDownList *m_selPerson = nullptr;
    bool m_editing = false;
    int m_editedAcct = 0;
    int m_editedFund = 0;
    int m_editedMoneyAcct = 0;
};
