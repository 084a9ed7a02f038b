/*
 * Provides the account lists, add-new handlers and checks shared by dialogs that derive from
 * TFundDlgFm. The derived dialog must create the account, fund and person lists before calling
 * these methods, which use them without a null test; only the money list may be absent. The chosen
 * account's currency decides which money accounts are offered, and CheckAccounts compares the two
 * again.
 */
#include "FundDlgFm.h"

#include "EntryDialogs.h"
#include "EntryKit.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "MainCtrl.h"

#include "FillDropDown.h"

namespace {
constexpr TKindSet FundDlgMoneyAcctKinds = KindSet({1, 2, 3, 4, 8, 9, 10, 12});
constexpr int FundAcctKind = 10;
} // namespace

int TFundDlgFm::FundAcctCurrency(int AcctId)
{
    // The dictionary answers with text; if that is not a number, for example empty, the account's
    // own currency is used.
    bool number = false;
    const int currency = GetAcctCurrType(AcctId).toInt(&number);
    return number ? currency : GetAcctCurrency(AcctId, false);
}

void TFundDlgFm::FillFundAccts(shell::TLsDropDownList *DropDown, int IncludeAcct)
{
    FillAcctDropDown(KindSet({FundAcctKind}), 0, DropDown, 3, QString(), IncludeAcct > 0 ? IncludeAcct : -1);
}

void TFundDlgFm::FillMoneyAccts(shell::TLsDropDownList *DropDown, int FundAcct, int EditedMoneyAcct)
{
    const QString currency = GetAcctCurrType(FundAcct);
    // Read before the refill and set again afterwards, so that the user's choice is carried over.
    const int kept = DropDown->Key();
    int include = -1;
    if (EditedMoneyAcct > 0 && !currency.isEmpty() && GetAcctCurrType(EditedMoneyAcct) == currency)
        include = EditedMoneyAcct;
    const int c = FundAcctCurrency(FundAcct);
    // The currency goes in as a comma-enclosed list, so currency 2 becomes ",2,".
    FillAcctDropDown(FundDlgMoneyAcctKinds, 0, DropDown, 1, QStringLiteral(",%1,").arg(c), include);
    DropDown->SetKey(kept);
}

void TFundDlgFm::AttachAddNew(std::function<void()> AfterAcct)
{
    m_selAcct->OnAddNew = [this, AfterAcct](QObject *, int &NewId, bool &Show) {
        const int id = MainCtrl ? MainCtrl->AddNewAccountOfKind(m_selAcct, FundAcctKind, 0, false) : -1;
        Show = id > 0;
        if (!Show)
            return;
        NewId = id;
        // Selected before AfterAcct runs, so that the callback already finds the new account as
        // the current one.
        m_selAcct->SetKey(id);
        if (AfterAcct)
            AfterAcct();
    };
    if (m_selFundAcct)
        AttachAcctAddNew(m_selFundAcct, 1);
    AttachDictAddNew(m_selPerson, QStringLiteral("FAMILY"));
}

bool TFundDlgFm::CheckAccounts()
{
    if (m_selAcct->Key() <= 0)
        return Refuse(QStringLiteral("请选择一个基金账户"), m_selAcct);
    if (m_selFundAcct && !SameCurrency(m_selAcct, m_selFundAcct))
        return Refuse(QStringLiteral("账户的币种不一样，不能保存"), m_selFundAcct);
    if (m_SelBondCode->Key() <= 0)
        return Refuse(QStringLiteral("请选择一种基金"), m_SelBondCode);
    return true;
}

bool TFundDlgFm::CheckAmount(TLsCalcuEdit *Edit, const QString &EmptyText, const QString &SignText, bool AllowZero,
                             bool Plain)
{
    const auto refuse = [&](const QString &Text) {
        return Plain ? entrykit::RefusePlain(Text, Edit) : Refuse(Text, Edit);
    };
    const QString text = Edit->text().trimmed();
    if (text.isEmpty())
        return refuse(EmptyText);
    const Currency value = EditMoney(text);
    // A typed 0 passes only with AllowZero; negative values are refused either way.
    if (AllowZero ? value < Currency() : value <= Currency())
        return refuse(SignText);
    return true;
}

int TFundDlgFm::MoneyAcct() const { return m_selFundAcct ? qMax(0, m_selFundAcct->Key()) : 0; }
