/*
 * Builds and runs one form for four kinds of holding change; m_kind decides which controls exist,
 * which securities are offered and which transaction class is used. Execute fills the lists, then
 * either loads the given transaction or creates a new one and calls ResetForNew, before it shows
 * the form. Choosing another stock account refills the securities and the money accounts, which
 * both depend on it. A control that a kind lacks stays null, so the pointer or the kind is tested
 * before use. ControlsToTrans writes the entries back and keeps some of them as defaults for the
 * next new entry.
 */
#include "StockInOutDlg.h"

#include "EntryDialogs.h"
#include "StockDlgCommon.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "MainCtrl.h"
#include "tvDatetimePicker.h"

#include "StockInOut.h"
#include "StockTrans.h"

#include "FillDropDown.h"

#include <QLineEdit>
#include <QRadioButton>

using namespace stockdlg;

namespace {

// Each row holds two label and edit pairs: the first edit ends at 92 + 130 = 222, before the
// second label at 236, and the second edit ends at 314 + 130 = 444.
constexpr int StockInOutCol1Label = 14, StockInOutCol1Edit = 92, StockInOutCol2Label = 236, StockInOutCol2Edit = 314, StockInOutEditW = 130;

} // namespace

TStockHoldingDlgFm::TStockHoldingDlgFm(TKind Kind, QWidget *parent) : TStockDlgFm(parent), m_kind(Kind)
{
    const bool interest = Kind == TKind::Interest;
    QWidget *p = RzPanel1();
    // Interest has an extra row for the radio buttons at 110, so the person row moves down to 142
    // and the panel height grows from 110 + 64 = 174 to 142 + 64 = 206.
    const int personY = interest ? 142 : 110;
    p->resize(StockInOutCol2Edit + StockInOutEditW + 14, personY + 64);
    AddBaseControls(p, 14, personY + 32, StockInOutCol2Edit + StockInOutEditW - StockInOutCol1Edit);
    AddStockLabel(p, "lbInvestAcct", QStringLiteral("证券账户"), StockInOutCol2Label, 14);
    m_selInvestAcct = AddStockDropDown(p, "selInvestAcct", StockInOutCol2Edit, 14, StockInOutEditW);
    AddStockLabel(p, "lbCode", QStringLiteral("证券代码"), StockInOutCol1Label, 46);
    m_selCode = AddStockDropDown(p, "selCode", StockInOutCol1Edit, 46, StockInOutEditW);
    if (interest) {
        AddStockLabel(p, "lbFundAcct", QStringLiteral("资金账户"), StockInOutCol2Label, 46);
        m_selFundAcct = AddStockDropDown(p, "selFundAcct", StockInOutCol2Edit, 46, StockInOutEditW);
        m_selFundAcct->AllowNone = true;
        AttachAcctAddNew(m_selFundAcct, 1);
        AddStockLabel(p, "lbInterSum", QStringLiteral("金额"), StockInOutCol1Label, 78);
        m_edInterSum = AddCalcEdit(p, "edInterSum", StockInOutCol1Edit, 78, StockInOutEditW, QStringLiteral("0.00"), 12);
        m_edInterSum->Cents = true;
        // The empty handler still installs the filter, so the text is re-formatted when the edit
        // loses the focus.
        OnExit(m_edInterSum, {});
        m_RdProfit = new QRadioButton(QStringLiteral("本次收入计提为利润"), p);
        m_RdProfit->setObjectName(QStringLiteral("RdProfit"));
        m_RdProfit->setGeometry(StockInOutCol1Edit, 110, 150, 22);
        // Both radio buttons have the same parent, so Qt keeps them exclusive: checking one clears
        // the other.
        m_RdProfit->setChecked(true);
        m_RdCost = new QRadioButton(QStringLiteral("本次收入用于摊薄成本"), p);
        m_RdCost->setObjectName(QStringLiteral("RdCost"));
        m_RdCost->setGeometry(StockInOutCol2Label, 110, 180, 22);
    } else {
        AddStockLabel(p, "lbAmount", QStringLiteral("数量/总面值"), StockInOutCol1Label, 78);
        m_edAmount = AddCalcEdit(p, "edAmount", StockInOutCol1Edit, 78, StockInOutEditW, QStringLiteral("0"), 8);
        OnExit(m_edAmount, {});
        if (Kind == TKind::In) {
            AddStockLabel(p, "lbCost", QStringLiteral("成本金额"), StockInOutCol2Label, 78);
            m_edCost = AddCalcEdit(p, "edCost", StockInOutCol2Edit, 78, StockInOutEditW, QStringLiteral("0.00"), 12);
            m_edCost->Cents = true;
            OnExit(m_edCost, {});
        }
    }
    AddStockLabel(p, "lbPerson", QStringLiteral("人员"), StockInOutCol1Label, personY);
    m_selPerson = AddStockDropDown(p, "selPerson", StockInOutCol1Edit, personY, StockInOutEditW);
    m_selPerson->AllowNone = true;
    BindBaseControls();

    m_selInvestAcct->OnAddNew = [this](QObject *, int &NewId, bool &Show) {
        // Without MainCtrl the id is -1, so Show becomes false and the present choice stays.
        const int id = MainCtrl ? MainCtrl->AddNewAccountOfKind(m_selInvestAcct, 8, 0, false) : -1;
        Show = id > 0;
        if (Show) {
            NewId = id;
            m_selInvestAcct->SetKey(id);
        }
    };
    if (Kind == TKind::In || Kind == TKind::Divid)
        m_selCode->OnAddNew = [this](QObject *, int &NewId, bool &Show) {
            // NewId first carries the chosen account's security class into AddNewDictItem as its
            // second argument.
            NewId = GetSecuAcctKind(m_selInvestAcct->Key());
            Show = MainCtrl && MainCtrl->AddNewDictItem(QStringLiteral("Security"), NewId, m_selCode);
        };
    AttachDictAddNew(m_selPerson, QStringLiteral("FAMILY"));
    m_selInvestAcct->OnCloseUp = [this](QObject *) { selInvestAcctCloseUp(); };
}

TStockHoldingDlgFm::~TStockHoldingDlgFm() = default;

// Reads the account from the drop-down, so the account's key must be set before this is called.
void TStockHoldingDlgFm::FillLists(int KeepObjectId)
{
    const int acct = m_selInvestAcct->Key();
    const TStockAcctInfo info = LoadStockAcct(acct);
    // Moves in and dividends may name a security the account never held.
    if (m_kind == TKind::In || m_kind == TKind::Interest)
        FillSecuritiesDropDown(info.SecuAcctType, m_selCode, info.CurrType);
    else
        FillHeldSecuritiesDropDown(info.SecuAcctType, KeepObjectId, acct, m_selCode, info.CurrType);
    m_selCode->SetKey(KeepObjectId);
    if (m_selFundAcct)
        FillMoneyAccts(m_selFundAcct, acct, m_editing ? m_editedMoneyAcct : 0);
}

void TStockHoldingDlgFm::selInvestAcctCloseUp()
{
    // Going back to the edited transaction's own account brings its security back. When security 7
    // on account 3 is edited, choosing account 5 leaves no security chosen and returning to 3
    // selects 7 again.
    const bool own = m_editing && m_selInvestAcct->Key() == m_editedAcct;
    FillLists(own ? m_editedObject : 0);
}

void TStockHoldingDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    // Cleared before FillLists, which would otherwise still offer the money account of an earlier
    // edit.
    m_editing = false;
    m_selInvestAcct->SetKey(DefAcctId);
    FillLists(0);
    // FillLists(0) has just reset the choice, so the default security is set after it.
    m_selCode->SetKey(DefObjectId);
    for (TLsCalcuEdit *edit : {m_edAmount, m_edCost, m_edInterSum})
        if (edit)
            edit->SetValue(0);
    if (m_selFundAcct)
        m_selFundAcct->SetKey(LastFundAcctId);
    m_selPerson->SetKey(0);
}

int TStockHoldingDlgFm::Execute(TStdTransaction *ATrans)
{
    FillPersonDropDown(0, m_selPerson);
    if (ATrans) {
        int acct = 0, object = 0;
        auto *adjust = dynamic_cast<TAcctBalaAdjust *>(ATrans);
        auto *stock = dynamic_cast<TStockTrans *>(ATrans);
        // In and Out work on a TAcctBalaAdjust, the other two on a TStockTrans. Any other class
        // returns -1 before Trans and the edit state change, and the form is not shown.
        if ((m_kind == TKind::In || m_kind == TKind::Out) ? !adjust : !stock)
            return -1;
        if (adjust)
            acct = adjust->AcctID, object = adjust->ObjectID;
        else
            acct = stock->SecuAcct, object = stock->ObjectID, m_editedMoneyAcct = stock->CashAcct;
        Trans = ATrans;
        // This flag and m_editedMoneyAcct must be set before FillLists, which uses both to keep
        // the edited money account on offer.
        m_editing = true;
        m_editedAcct = acct;
        m_editedObject = object;
        // Passing the account keeps it listed even if the filter drops it, so that SetKey can
        // select it.
        FillStockAccts(m_selInvestAcct, acct);
        DefAcctId = acct;
        m_selInvestAcct->SetKey(acct);
        FillLists(object);
        m_selCode->SetKey(object);
        m_selPerson->SetKey(ATrans->PersonID);
        if (adjust) {
            m_edAmount->SetValue(adjust->GetQuantity().toDouble());
            if (m_edCost)
                m_edCost->setText(adjust->GetCost().toString(2));
        } else if (m_kind == TKind::Divid) {
            m_edAmount->SetValue(stock->GetQuantity().toDouble());
        } else {
            // Only Interest gets here: In and Out have an adjust, and Divid was handled above.
            m_edInterSum->setText(stock->GetAmount().toString(2));
            m_selFundAcct->SetKey(stock->CashAcct);
            // A transaction that is not a TStockInterest shows as profit.
            auto *interest = dynamic_cast<TStockInterest *>(stock);
            (interest && interest->ReduceCost ? m_RdCost : m_RdProfit)->setChecked(true);
        }
    } else {
        FillStockAccts(m_selInvestAcct, -1);
        switch (m_kind) {
        case TKind::In: TakeOwnTrans(std::make_unique<TStockIn>(Mode)); break;
        case TKind::Out: TakeOwnTrans(std::make_unique<TStockOut>(Mode)); break;
        case TKind::Divid: TakeOwnTrans(std::make_unique<TStockDivid>(Mode)); break;
        case TKind::Interest: TakeOwnTrans(std::make_unique<TStockInterest>(Mode)); break;
        }
        // Comes after the account list is filled, because it selects the default account and
        // builds the other lists from it.
        ResetForNew();
    }
    return ShowModal();
}

bool TStockHoldingDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    if (!CheckAccounts())
        return false;
    if (m_selCode->Key() <= 0)
        return Refuse(QStringLiteral("请选择证券代码"), m_selCode);
    // Interest must return inside this block, because its m_edAmount is null and is dereferenced
    // below.
    if (m_edInterSum) {
        if (m_edInterSum->text().trimmed().isEmpty())
            return Refuse(QStringLiteral("请输入金额"), m_edInterSum);
        if (EditMoney(m_edInterSum->text()) <= Currency())
            return Refuse(QStringLiteral("金额不能为零和负数"), m_edInterSum);
        return true;
    }
    if (m_edAmount->text().trimmed().isEmpty())
        return Refuse(QStringLiteral("请输入数量"), m_edAmount);
    if (EditMoney(m_edAmount->text()) <= Currency())
        return Refuse(QStringLiteral("数量不能为零和负数"), m_edAmount);
    if (m_edCost) {
        if (m_edCost->text().trimmed().isEmpty())
            return Refuse(QStringLiteral("请输入成本金额"), m_edCost);
        // Unlike the quantity, a cost of zero is accepted: 0 passes, -1 is refused.
        if (EditMoney(m_edCost->text()) < Currency())
            return Refuse(QStringLiteral("成本金额不能为负数"), m_edCost);
    }
    return true;
}

void TStockHoldingDlgFm::ControlsToTrans()
{
    const int acct = m_selInvestAcct->Key();
    const int object = m_selCode->Key();
    // The class of Trans, not m_kind, picks the branch.
    if (auto *adjust = dynamic_cast<TAcctBalaAdjust *>(Trans)) {
        adjust->SetAcct(acct);
        adjust->ObjectID = object;
        adjust->SetQuantity(EditMoney(m_edAmount->text()));
        if (m_edCost)
            adjust->SetCost(EditMoney(m_edCost->text()));
        // A key below zero is stored as 0, meaning no person.
        adjust->PersonID = qMax(0, m_selPerson->Key());
    } else if (auto *stock = dynamic_cast<TStockTrans *>(Trans)) {
        stock->SetSecuAcct(acct);
        stock->ObjectID = object;
        stock->PersonID = qMax(0, m_selPerson->Key());
        if (m_kind == TKind::Divid) {
            stock->SetQuantity(EditMoney(m_edAmount->text()));
        } else {
            stock->SetAmount(EditMoney(m_edInterSum->text()));
            stock->CashAcct = qMax(0, m_selFundAcct->Key());
            if (auto *interest = dynamic_cast<TStockInterest *>(stock))
                interest->ReduceCost = m_RdCost->isChecked();
            // ResetForNew selects this money account for the next new entry.
            LastFundAcctId = qMax(0, m_selFundAcct->Key());
        }
    }
    // Likewise the security, which ResetForNew selects again through DefObjectId.
    DefObjectId = object;
}
