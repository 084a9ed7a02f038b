/*
 * Checks the account pair of a stock dialog and stops at the first refusal.
 */
#include "StockDlgFm.h"

#include "LsDropDownEdit.h"

#include "FillDropDown.h"

bool TStockDlgFm::CheckAccounts()
{
    if (m_selInvestAcct->Key() <= 0)
        return Refuse(QStringLiteral("请选择一个证券账户"), m_selInvestAcct);
    if (m_selFundAcct && m_selFundAcct->Key() > 0) {
        const int stock = GetAcctCurrency(m_selInvestAcct->Key(), false);
        const int money = GetAcctCurrency(m_selFundAcct->Key(), false);
        // Two different non-zero currencies are refused; a 0 on either side skips the comparison.
        if (stock != 0 && money != 0 && stock != money)
            return Refuse(QStringLiteral("账户的币种不一样，不能保存"), m_selFundAcct);
    }
    return true;
}
