/*
 * Builds one modal entry form for five kinds of fund operation, with the kind fixed at
 * construction deciding which rows exist; fields for rows a kind lacks stay null, so shared code
 * tests the pointer or goes by the kind. Execute loads a given transaction into the controls or
 * creates one of the matching class, then shows the form. Validate checks the controls and
 * ControlsToTrans copies them into Trans. The account has to be selected before the fund list is
 * filled, because the list depends on it. For a split, account, fund and date give the units
 * before, and these with the ratio give the units after.
 */
#include "FundHoldingDlg.h"

#include "EntryDialogs.h"
#include "EntryKit.h"
#include "StockDlgCommon.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "tvDatetimePicker.h"

#include "FundSplit.h"
#include "StockInOut.h"
#include "StockTrans.h"

#include "FillDropDown.h"
#include "JetDate.h"

#include <QAction>
#include <QPalette>
#include <QRadioButton>

#include <cmath>

using namespace entrykit;

TFundHoldingDlgFm::TFundHoldingDlgFm(TKind Kind, QWidget *parent) : TFundDlgFm(parent), m_kind(Kind)
{
    switch (Kind) {
    case TKind::In: setWindowTitle(QStringLiteral("基金划入")); break;
    case TKind::Out: setWindowTitle(QStringLiteral("基金划出")); break;
    case TKind::Interest: setWindowTitle(QStringLiteral("基金现金分红")); break;
    case TKind::ReInvest: setWindowTitle(QStringLiteral("分红再投资")); break;
    case TKind::Split: setWindowTitle(QStringLiteral("基金拆分")); break;
    }
    QWidget *p = RzPanel1();
    TRows rows(p, 380);
    m_selAcct = rows.Drop("selAcct", QStringLiteral("基金账户"), false);
    m_SelBondCode = rows.Drop("SelBondCode", QStringLiteral("基金名称"), false);
    // The two distributions are the kinds with a cash account. For the others m_selFundAcct stays
    // null, which FillFunds, ResetForNew and Execute test before using it.
    const bool money = Kind == TKind::Interest || Kind == TKind::ReInvest;
    if (money)
        m_selFundAcct = rows.Drop("selFundAcct", QStringLiteral("资金账户"), true);
    // Both buttons are children of the same panel, so Qt makes them exclude each other. The profit
    // button is checked from the start, so one of the two is set even if the user touches neither.
    const auto radios = [&](const QString &Profit, const QString &Cost) {
        m_RdProfit = new QRadioButton(Profit, p);
        m_RdProfit->setObjectName(QStringLiteral("RdProfit"));
        m_RdProfit->setChecked(true);
        rows.Place(m_RdProfit, QString(), 250);
        m_RdCost = new QRadioButton(Cost, p);
        m_RdCost->setObjectName(QStringLiteral("RdCost"));
        rows.Place(m_RdCost, QString(), 250);
    };
    switch (Kind) {
    case TKind::In:
        m_edQuantity = rows.Amount("edQuantity", QStringLiteral("划入数量"));
        m_edAmount = rows.Money("edAmount", QStringLiteral("成本金额"));
        break;
    case TKind::Out:
        m_edQuantity = rows.Amount("edQuantity", QStringLiteral("划出数量"));
        break;
    case TKind::Interest:
        m_edAmount = rows.Money("edAmount", QStringLiteral("金额"));
        radios(QStringLiteral("本次收入计提为利润"), QStringLiteral("本次收入用于摊薄成本"));
        break;
    case TKind::ReInvest:
        m_edAmount = rows.Money("edAmount", QStringLiteral("分红金额"));
        m_edPrice = rows.Amount("edPrice", QStringLiteral("单位净值"));
        m_edPrice->DisplayFormat = QStringLiteral("0.0000");
        m_edQuantity = rows.Amount("edQuantity", QStringLiteral("再投资数量"));
        radios(QStringLiteral("利息先计提为利润"), QStringLiteral("利息仅用于摊薄成本"));
        break;
    case TKind::Split:
        m_edProportion = rows.Amount("edProportion", QStringLiteral("拆分比例"));
        m_edProportion->DisplayFormat = QStringLiteral("0.000000000");
        m_edBeforeSplitAmount = rows.Amount("edBeforeSplitAmount", QStringLiteral("原有份额"));
        m_edAfterSplitAmount = rows.Amount("edAfterSplitAmount", QStringLiteral("拆分后份额"));
        // The holding before the split and what the ratio makes of it are the book's figures:
        // shown, never typed, and without the calculator.
        for (TLsCalcuEdit *shown : {m_edBeforeSplitAmount, m_edAfterSplitAmount}) {
            shown->setReadOnly(true);
            shown->DropButton()->setVisible(false);
            // Painting the input background in the window colour makes the two derived fields look
            // different from those that take typing.
            QPalette palette = shown->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Window));
            shown->setPalette(palette);
        }
        break;
    }
    m_selPerson = rows.Drop("selPerson", QStringLiteral("人员"), true);
    rows.Finish();
    BindBaseControls();

    // The hook runs the same handler as picking an account, so the fund list is rebuilt for the
    // account then selected.
    AttachAddNew([this] { selAcctCloseUp(); });
    if (Kind == TKind::In || Kind == TKind::Split)
        AttachDictAddNew(m_SelBondCode, QStringLiteral("OpenFund"));
    m_selAcct->OnCloseUp = [this](QObject *) { selAcctCloseUp(); };
    if (Kind == TKind::Split) {
        m_SelBondCode->OnCloseUp = [this](QObject *) { SelBondCodeCloseUp(); };
        // Merely passing through a field changes nothing: edProportionExit returns early unless
        // the ratio or the units before differ from those it last used.
        for (TLsCalcuEdit *edit : {m_edProportion, m_edBeforeSplitAmount, m_edAfterSplitAmount})
            stockdlg::OnExit(edit, [this] { edProportionExit(); });
        // The units shown are those the save will store: held just before the split's date.
        edTransDate()->OnChange = [this](QObject *) {
            // Without a fund there is no holding to look up, so a date change has no effect yet.
            if (m_SelBondCode->Key() <= 0)
                return;
            // The units before are read again first, because edProportionExit multiplies
            // m_unitsBefore. With no ratio entered yet, the units after are left as they are.
            SelBondCodeCloseUp();
            if (m_edProportion->Value() > 0)
                edProportionExit();
        };
    }
    if (Kind == TKind::ReInvest) {
        // Dirty records that the amount or the net value changed since the last calculation. A
        // quantity corrected by hand therefore survives until one of those two is changed again.
        for (TLsCalcuEdit *edit : {m_edAmount, m_edPrice}) {
            edit->OnChange = [this](QObject *) { Dirty = true; };
            stockdlg::OnExit(edit, [this] { CalcQuantity(); });
        }
    }
}

TFundHoldingDlgFm::~TFundHoldingDlgFm() = default;

// --- lists --------------------------------------------------------------------------------------------

void TFundHoldingDlgFm::FillFunds(int KeepFundId)
{
    const int acct = m_selAcct->Key();
    // Moving units in offers funds by currency alone, since the account need not hold the fund
    // yet. The other kinds pass the account as well and ask for the funds it holds.
    if (m_kind == TKind::In) {
        FillFundDropDown(GetAcctCurrency(acct, false), m_SelBondCode);
    } else {
        const int currency = m_kind == TKind::Out ? GetAcctCurrency(acct, false) : FundAcctCurrency(acct);
        FillHeldFundDropDown(currency, KeepFundId, m_SelBondCode, acct);
    }
    // The stored fund is selected again only while an edited transaction still shows its own
    // account; otherwise the choice is cleared. Callers wanting another default must set the key
    // after this call, as ResetForNew does.
    m_SelBondCode->SetKey(m_editing && acct == m_editedAcct ? m_editedFund : 0);
    if (m_selFundAcct)
        FillMoneyAccts(m_selFundAcct, acct, m_editing ? m_editedMoneyAcct : 0);
}

// Refills the lists after the account changed. The loaded fund belongs to the loaded account, so
// it is passed on as the fund to keep only while that account is selected; moving in ignores the
// value and a split passes 0.
void TFundHoldingDlgFm::selAcctCloseUp()
{
    const bool keeps = m_kind == TKind::Out || m_kind == TKind::Interest || m_kind == TKind::ReInvest;
    const bool own = keeps && m_editing && m_selAcct->Key() == m_editedAcct;
    FillFunds(own ? m_editedFund : 0);
}

void TFundHoldingDlgFm::SelBondCodeCloseUp()
{
    if (m_kind != TKind::Split)
        return;
    // The ID tells UnitsBefore which transaction is asking, so that a stored split is placed among
    // the others of its day; 0 stands for none.
    const int id = Trans ? Trans->ID : 0;
    // The holding just before the split in the order the cost recomputation walks it: by date, and
    // on the split's day by transaction ID. The date is the one the save will store (an edit on the
    // same day keeps the stored one).
    TDateTime date = edTransDate()->Date();
    if (id > 0 && std::fabs(date - Trans->TDate) < 1)
        date = Trans->TDate;
    // The member keeps the figure as returned, while the field gets its text form. Calculation and
    // saving both use the member, so the shown text never feeds back into them.
    m_unitsBefore = TFundSplit::UnitsBefore(m_selAcct->Key(), m_SelBondCode->Key(), date, id);
    m_edBeforeSplitAmount->setText(MoneyText(m_unitsBefore));
}

// Divides the amount by the net value: 1000 at 1.25 gives 800 units. With a net value of zero the
// quantity stays as it is. Dirty is cleared even then, since entering a net value later sets it
// again.
void TFundHoldingDlgFm::CalcQuantity()
{
    if (Dirty && m_edPrice->Value() > 0)
        m_edQuantity->SetValue(m_edAmount->Value() / m_edPrice->Value());
    Dirty = false;
}

// Prefers the loaded ratio while the field still reads as it did after loading. A stored
// 1.1234567891 shown as 1.123456789 thus comes back with its tenth place, where Value() would drop
// it. Once the text differs, or when nothing was loaded, the field decides.
double TFundHoldingDlgFm::ShownRatio() const
{
    return !m_loadedRatioText.isEmpty() && m_edProportion->text() == m_loadedRatioText ? m_loadedRatio
                                                                                       : m_edProportion->Value();
}

void TFundHoldingDlgFm::edProportionExit()
{
    // The ratio is compared in its stored integer form, so differences too small to be stored do
    // not trigger a new calculation.
    const qint64 ratio = TFundSplit::StoredRatio(ShownRatio());
    if (ratio == m_afterFromRatio && m_unitsBefore == m_afterFromUnits)
        return;
    // The inputs are noted before the result is worked out, so both outcomes below count as shown
    // for this pair and the next exit leaves the field alone.
    m_afterFromRatio = ratio;
    m_afterFromUnits = m_unitsBefore;
    Currency after;
    if (TFundSplit::UnitsAfter(m_unitsBefore, ratio, after))
        m_edAfterSplitAmount->setText(MoneyText(after));
    else // more than the book stores: shown, and the save refuses it
        m_edAfterSplitAmount->SetValue(m_edProportion->Value() * m_unitsBefore.toDouble());
}

// --- the operations ---------------------------------------------------------------------------------

void TFundHoldingDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    // This has to come before FillFunds, which would otherwise select the fund and cash account of
    // the transaction edited before.
    m_editing = false;
    m_selAcct->SetKey(DefAcctId);
    FillFunds(0);
    // The remembered cash account and fund are set after FillFunds, because filling the lists
    // resets both selections.
    if (m_selFundAcct)
        m_selFundAcct->SetKey(LastFundAcctId);
    m_SelBondCode->SetKey(DefObjectId);
    // Which of these fields exist depends on the kind, hence the null test.
    for (TLsCalcuEdit *edit : {m_edQuantity, m_edAmount, m_edPrice, m_edProportion, m_edBeforeSplitAmount, m_edAfterSplitAmount})
        if (edit)
            edit->SetValue(0);
    m_unitsBefore = Currency();
    // A value of -1 marks that no units after have been worked out, so the next edProportionExit
    // calculates. Clearing the loaded text makes ShownRatio read the field instead of the ratio of
    // an earlier split.
    m_afterFromRatio = -1;
    m_loadedRatioText.clear();
    m_selPerson->SetKey(0);
    // Cleared last, so that changes raised by the SetValue calls above do not count as the user's.
    Dirty = false;
}

// The account and fund sit in different members depending on the class, so each is tried in turn.
// The last branch serves the split, which uses AcctNo1 and AssetID1. The cash account is taken
// only from a TStockTrans, the class behind the two kinds that show one.
void TFundHoldingDlgFm::EditedIds(TStdTransaction *ATrans)
{
    if (auto *adjust = dynamic_cast<TAcctBalaAdjust *>(ATrans)) {
        m_editedAcct = adjust->AcctID;
        m_editedFund = adjust->ObjectID;
    } else if (auto *stock = dynamic_cast<TStockTrans *>(ATrans)) {
        m_editedAcct = stock->SecuAcct;
        m_editedFund = stock->ObjectID;
        m_editedMoneyAcct = stock->CashAcct;
    } else {
        m_editedAcct = ATrans->AcctNo1;
        m_editedFund = ATrans->AssetID1;
    }
}

// Returns -1 without showing the form when the transaction's class does not suit the kind, and
// otherwise the result of ShowModal. Passing null starts a new entry with a transaction owned by
// the form.
int TFundHoldingDlgFm::Execute(TStdTransaction *ATrans)
{
    FillPersonDropDown(0, m_selPerson);
    if (ATrans) {
        auto *adjust = dynamic_cast<TAcctBalaAdjust *>(ATrans);
        auto *stock = dynamic_cast<TStockTrans *>(ATrans);
        auto *split = dynamic_cast<TFundSplit *>(ATrans);
        const bool fits = m_kind == TKind::In || m_kind == TKind::Out ? adjust != nullptr
                          : m_kind == TKind::Split                    ? split != nullptr
                                                                      : stock != nullptr;
        if (!fits)
            return -1;
        Trans = ATrans;
        m_editing = true;
        // The ids must be known before the lists are filled, since FillFunds reads them to restore
        // the stored choices.
        EditedIds(ATrans);
        FillFundAccts(m_selAcct, m_editedAcct);
        DefAcctId = m_editedAcct;
        m_selAcct->SetKey(m_editedAcct);
        FillFunds(m_kind == TKind::In || m_kind == TKind::Split ? 0 : m_editedFund);
        if (m_selFundAcct)
            m_selFundAcct->SetKey(m_editedMoneyAcct);
        m_selPerson->SetKey(ATrans->PersonID);
        m_SelBondCode->SetKey(m_editedFund);
        switch (m_kind) {
        case TKind::In:
            m_edAmount->setText(MoneyText(adjust->GetCost()));
            m_edQuantity->setText(MoneyText(adjust->GetQuantity()));
            break;
        case TKind::Out: m_edQuantity->setText(MoneyText(adjust->GetQuantity())); break;
        case TKind::Interest:
        case TKind::ReInvest: {
            m_edAmount->setText(MoneyText(stock->GetAmount()));
            // ReduceCost is read through two separate classes, so both are tried. If neither
            // matches, the profit button is chosen.
            bool reduce = false;
            if (auto *interest = dynamic_cast<TStockInterest *>(stock))
                reduce = interest->ReduceCost;
            if (auto *reinvest = dynamic_cast<TFundReInvest *>(stock))
                reduce = reinvest->ReduceCost;
            (reduce ? m_RdCost : m_RdProfit)->setChecked(true);
            if (m_kind == TKind::ReInvest) {
                m_edPrice->SetValue(stock->Price);
                m_edQuantity->setText(MoneyText(stock->GetQuantity()));
            }
            break;
        }
        case TKind::Split:
            m_edProportion->SetValue(split->Ratio);
            // The text is taken back from the field after SetValue, so ShownRatio later compares
            // against the field's own formatting.
            m_loadedRatioText = m_edProportion->text();
            m_loadedRatio = split->Ratio;
            // A split keeps its units before in TransFee and its units after in TackFee;
            // ControlsToTrans writes them to the same places.
            m_unitsBefore = split->TransFee;
            m_edBeforeSplitAmount->setText(MoneyText(split->TransFee));
            m_edAfterSplitAmount->setText(MoneyText(split->TackFee));
            // The stored figures stand until the ratio or the units before change.
            m_afterFromRatio = split->FiscalFee.raw;
            m_afterFromUnits = split->TransFee;
            break;
        }
        // Loading the fields may have raised change events; without this, leaving a field would
        // replace the stored quantity with a calculated one.
        Dirty = false;
    } else {
        FillFundAccts(m_selAcct, -1);
        // The transaction has to exist before ResetForNew runs, because that clears it and fills
        // the form from the defaults.
        switch (m_kind) {
        case TKind::In: TakeOwnTrans(std::make_unique<TFundIn>(Mode)); break;
        case TKind::Out: TakeOwnTrans(std::make_unique<TFundOut>(Mode)); break;
        case TKind::Interest: TakeOwnTrans(std::make_unique<TFundInterest>(Mode)); break;
        case TKind::ReInvest: TakeOwnTrans(std::make_unique<TFundReInvest>(Mode)); break;
        case TKind::Split: TakeOwnTrans(std::make_unique<TFundSplit>(Mode)); break;
        }
        ResetForNew();
    }
    return ShowModal();
}

bool TFundHoldingDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    if (m_kind == TKind::Split) {
        edProportionExit(); // the units after the save stores are those shown
        // The split's refusals come in the plain box.
        if (m_selAcct->Key() <= 0)
            return RefusePlain(QStringLiteral("请选择一个基金账户"), m_selAcct);
        if (m_SelBondCode->Key() <= 0)
            return RefusePlain(QStringLiteral("请选择一种基金"), m_SelBondCode);
        // The units before cannot be typed, so a split of a fund with no units on that date is
        // refused here until the fund, account or date is changed.
        return CheckAmount(m_edProportion, QStringLiteral("请输入拆分比例"), QStringLiteral("拆分比例不能为零和负数"), false, true)
               && CheckAmount(m_edBeforeSplitAmount, QStringLiteral("请输入原有份额"), QStringLiteral("原有份额不能为零和负数"),
                              false, true)
               && CheckAmount(m_edAfterSplitAmount, QStringLiteral("请输入拆分后份额"), QStringLiteral("拆分后份额不能为负数"),
                              false, true);
    }
    if (!CheckAccounts())
        return false;
    switch (m_kind) {
    case TKind::In:
        return CheckAmount(m_edQuantity, QStringLiteral("请输入划入数量"), QStringLiteral("划入数量不能为零和负数"))
               && CheckAmount(m_edAmount, QStringLiteral("请输入成本金额"), QStringLiteral("成本金额不能为负数"));
    case TKind::Out:
        return CheckAmount(m_edQuantity, QStringLiteral("请输入划出数量"), QStringLiteral("划出数量不能为零和负数"));
    case TKind::Interest:
        return CheckAmount(m_edAmount, QStringLiteral("请输入金额"), QStringLiteral("金额不能为零和负数"));
    case TKind::ReInvest:
        // The checks stop at the first failure, so one message appears at a time. Quantity is
        // checked on its own and not against amount and net value, so a hand-corrected figure
        // passes.
        return CheckAmount(m_edAmount, QStringLiteral("请输入分红金额"), QStringLiteral("交易金额不能为零和负数"))
               && CheckAmount(m_edQuantity, QStringLiteral("请输入再投资数量"), QStringLiteral("再投资数量不能为零和负数"))
               && CheckAmount(m_edPrice, QStringLiteral("请输入单位净值"), QStringLiteral("单位净值不能为零和负数"));
    case TKind::Split: break;
    }
    return true;
}

void TFundHoldingDlgFm::ControlsToTrans()
{
    const int acct = m_selAcct->Key();
    const int fund = m_SelBondCode->Key();
    // A negative key is stored as 0, the same value ResetForNew uses for no person.
    const int person = qMax(0, m_selPerson->Key());
    switch (m_kind) {
    case TKind::In:
    case TKind::Out:
        if (auto *adjust = dynamic_cast<TAcctBalaAdjust *>(Trans)) {
            adjust->SetAcct(acct);
            adjust->ObjectID = fund;
            // Only moving units in has a cost field; when units are moved out, the transaction's
            // cost is left untouched.
            if (m_edAmount)
                adjust->SetCost(EditMoney(m_edAmount->text()));
            adjust->SetQuantity(EditMoney(m_edQuantity->text()));
            adjust->PersonID = person;
        }
        break;
    case TKind::Interest:
    case TKind::ReInvest:
        if (auto *stock = dynamic_cast<TStockTrans *>(Trans)) {
            stock->SetSecuAcct(acct);
            stock->ObjectID = fund;
            // Net value and quantity exist together, for a reinvestment only, so one pointer test
            // covers both.
            if (m_edPrice) {
                stock->Price = m_edPrice->Value();
                stock->SetQuantity(EditMoney(m_edQuantity->text()));
            }
            stock->SetAmount(EditMoney(m_edAmount->text()));
            stock->CashAcct = MoneyAcct();
            stock->PersonID = person;
            if (auto *interest = dynamic_cast<TStockInterest *>(stock))
                interest->ReduceCost = m_RdCost->isChecked();
            if (auto *reinvest = dynamic_cast<TFundReInvest *>(stock))
                reinvest->ReduceCost = m_RdCost->isChecked();
            // Remembered so that ResetForNew can offer the same cash account for the next entry.
            LastFundAcctId = MoneyAcct();
        }
        break;
    case TKind::Split:
        if (auto *split = dynamic_cast<TFundSplit *>(Trans)) {
            split->AcctNo1 = acct;
            split->AssetID1 = fund;
            // Going through ShownRatio lets an edit that leaves the ratio alone write back the
            // full stored value and not the shorter one displayed.
            split->Ratio = ShownRatio();
            split->TransFee = m_unitsBefore;
            split->TackFee = EditMoney(m_edAfterSplitAmount->text());
            split->PersonID = person;
        }
        break;
    }
    DefObjectId = fund;
}
