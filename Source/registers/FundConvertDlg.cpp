/*
 * Shows a modal dialog that converts units of one fund into another, keeps its figures in step
 * while the user types, and stores the result as a redemption plus a subscription. The constructor
 * builds and wires the controls, InitControls fills them, and a change of account refills the
 * lists that depend on it. Leaving a price, the units out or a fee recomputes the units in;
 * leaving the units in recomputes the conversion fee instead. Both directions share the flag
 * Typed, so moving the focus without typing recomputes nothing. OK runs CheckInput, then
 * SaveConversion, and closes the dialog only when both succeed.
 */
#include "FundConvertDlg.h"
#include "RefusedWrite.h"
#include "TypedFields.h"

#include "EntryKit.h"
#include "FundDlgFm.h"
#include "StockDlgCommon.h"
#include "TransDlg.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "tvDatetimePicker.h"

#include "AcctObjBalance.h"
#include "StockTrans.h"

#include "BusinessUT.h"
#include "FillDropDown.h"
#include "JetDate.h"
#include "tvUtils.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

using namespace entrykit;

namespace {

// The two columns in pixels: labels start at L1 and L2, their edits at E1 and E2. The right edge
// is E2 + EditW = 480, from which the description, the buttons and the panel are measured.
constexpr int L1 = 14, E1 = 92, L2 = 262, E2 = 340, EditW = 140;

// Rounds to the nearest ten-thousandth, the unit of Currency's raw value: 0.40502 gives 4050,
// which stands for 0.4050.
qint64 tenThousandths(double Value) { return std::llrint(Value * 10000); }

// Qt makes radio buttons with the same parent exclude each other, so the group box passed as
// Parent decides which pair a button belongs to.
QRadioButton *radio(QWidget *Parent, const char *Name, const QString &Text, int X)
{
    auto *rb = new QRadioButton(Text, Parent);
    rb->setObjectName(QString::fromLatin1(Name));
    rb->setGeometry(X, 20, 70, 22);
    return rb;
}

} // namespace

TFundConvertDlgFm::TFundConvertDlgFm(QWidget *parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("FundConvertDlgFm"));
    setWindowTitle(QStringLiteral("基金转换"));
    QWidget *p = ClientPanel();
    // Adds an amount edit and its label, whose object name is "lb" plus the edit's name. The
    // findChild calls below rely on this: edBuyFee's label is found as lbedBuyFee, so renaming an
    // edit means changing its lookup too.
    const auto calc = [p](const char *Name, const QString &Label, int LabelX, int X, int Y, const QString &Format) {
        AddLabel(p, (QByteArray("lb") + Name).constData(), Label, LabelX, Y, X - LabelX - 4);
        TLsCalcuEdit *edit = AddAmount(p, Name, X, Y, EditW, Format);
        return edit;
    };
    edTransDate = AddDate(p, E1, 14);
    AddLabel(p, "lbAcct", QStringLiteral("基金账户"), L1, 46, E1 - L1 - 4);
    selAcct = AddDropDown(p, "selAcct", E1, 46, EditW, false);
    AddLabel(p, "lbFundAcct", QStringLiteral("资金账户"), L2, 46, E2 - L2 - 4);
    selFundAcct = AddDropDown(p, "selFundAcct", E2, 46, EditW, true);

    auto *source = new QGroupBox(QStringLiteral("原有收费模式"), p);
    source->setObjectName(QStringLiteral("gbCharge"));
    source->setGeometry(L1, 78, E1 + EditW - L1, 50);
    rbFrontCharge = radio(source, "rbFrontCharge", QStringLiteral("前端"), 12);
    rbFrontCharge->setChecked(true);
    rbBackCharge = radio(source, "rbBackCharge", QStringLiteral("后端"), 100);
    auto *target = new QGroupBox(QStringLiteral("转为收费模式"), p);
    target->setObjectName(QStringLiteral("gbNewCharge"));
    target->setGeometry(L2, 78, E2 + EditW - L2, 50);
    rbNewFrontCharge = radio(target, "rbNewFrontCharge", QStringLiteral("前端"), 12);
    rbNewFrontCharge->setChecked(true);
    rbNewBackCharge = radio(target, "rbNewBackCharge", QStringLiteral("后端"), 100);

    AddLabel(p, "lbBondCode", QStringLiteral("原有基金"), L1, 140, E1 - L1 - 4);
    SelBondCode = AddDropDown(p, "SelBondCode", E1, 140, EditW, false);
    AddLabel(p, "lbNewBondCode", QStringLiteral("转为基金"), L2, 140, E2 - L2 - 4);
    SelNewBondCode = AddDropDown(p, "SelNewBondCode", E2, 140, EditW, false);
    edPrice = calc("edPrice", QStringLiteral("单位净值"), L1, E1, 172, QStringLiteral("0.0000"));
    edNewPrice = calc("edNewPrice", QStringLiteral("单位净值"), L2, E2, 172, QStringLiteral("0.0000"));
    edQuantity = calc("edQuantity", QStringLiteral("转出份数"), L1, E1, 204, QStringLiteral("0.00"));
    edNewQuantity = calc("edNewQuantity", QStringLiteral("转入份数"), L2, E2, 204, QStringLiteral("0.00"));
    edSellFee = calc("edSellFee", QStringLiteral("赎回费用"), L1, E1, 236, QStringLiteral("0.00"));
    edSellFee->Cents = true;
    edBuyFee = calc("edBuyFee", QStringLiteral("转换费用"), L2, E2, 236, QStringLiteral("0.00"));
    edBuyFee->Cents = true;
    lbBuyFee = p->findChild<QLabel *>(QStringLiteral("lbedBuyFee"));
    edFeeRate = calc("edFeeRate", QStringLiteral("申购费率"), L1, E1, 268, QStringLiteral("0.0000"));
    lbFeeRate = p->findChild<QLabel *>(QStringLiteral("lbedFeeRate"));
    lbFeeRatePercent = AddLabel(p, "lbFeeRatePercent", QStringLiteral("%"), E1 + EditW + 4, 268, 16);
    edFee = calc("edFee", QStringLiteral("申购费用"), L1, E1, 300, QStringLiteral("0.00"));
    edFee->Cents = true;
    lbFee = p->findChild<QLabel *>(QStringLiteral("lbedFee"));
    AddLabel(p, "lbPerson", QStringLiteral("人员"), L1, 332, E1 - L1 - 4);
    selPerson = AddDropDown(p, "selPerson", E1, 332, EditW, true);
    edDescription = AddDescription(p, E1, 364, E2 + EditW - E1);
    LimitEditBytes(edDescription, 50);
    btnOK = new QPushButton(QStringLiteral("确定"), p);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // The buttons end flush with the second column: OK spans 310 to 390, Cancel 400 to 480.
    btnOK->setGeometry(E2 + EditW - 170, 402, 80, 26);
    btnCancel = new QPushButton(QStringLiteral("取消"), p);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(E2 + EditW - 80, 402, 80, 26);
    PreparePanel(p, E2 + EditW + 14, 440);
    // Goes through the source fund's fields first and then the target's, which is not the order of
    // creation, so every control has to exist by now.
    ChainTabs({edTransDate, selAcct, selFundAcct, rbFrontCharge, rbBackCharge, SelBondCode, edPrice, edQuantity, edSellFee,
               edFeeRate, edFee, rbNewFrontCharge, rbNewBackCharge, SelNewBondCode, edNewPrice, edNewQuantity, edBuyFee,
               selPerson, edDescription, btnOK, btnCancel});

    selAcct->OnCloseUp = [this](QObject *) { selAcctCloseUp(); };
    SelBondCode->OnCloseUp = [this](QObject *) { SelBondCodeCloseUp(); };
    // These six edits determine the units in. The recalculation waits until the edit is left, and
    // runs only after a change, so that tabbing through them does not overwrite units in that were
    // typed by hand.
    for (TLsCalcuEdit *edit : {edQuantity, edPrice, edNewPrice, edBuyFee, edSellFee, edFee}) {
        edit->OnChange = [this](QObject *) { Typed = true; };
        stockdlg::OnExit(edit, [this] {
            if (Typed)
                CalcNewQuantity();
        });
    }
    // The reverse direction: units in typed by hand are taken as given, and the conversion fee
    // becomes the figure to solve for.
    edNewQuantity->OnChange = [this](QObject *) { Typed = true; };
    stockdlg::OnExit(edNewQuantity, [this] {
        if (Typed)
            CalcConvertFee();
    });
    edFeeRate->OnChange = [this](QObject *) { Typed = true; };
    // Both buttons of a pair report a switch, so the handler runs twice for each. It derives
    // everything from the buttons' current state, so the repeat changes nothing.
    for (QRadioButton *rb : {rbFrontCharge, rbBackCharge})
        connect(rb, &QRadioButton::toggled, this, [this] { rbFrontChargeClick(); });
    for (QRadioButton *rb : {rbNewFrontCharge, rbNewBackCharge})
        connect(rb, &QRadioButton::toggled, this, [this] { rbNewFrontChargeClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The default buttons were checked before the signals were connected, so the handlers are run
    // by hand to set what is visible and enabled at the start.
    rbFrontChargeClick();
    rbNewFrontChargeClick();
}

// The edits' leave handlers stand still while the dialog's parts are destroyed: the focus, which a
// refusal put on one of them, leaves it only then.
TFundConvertDlgFm::~TFundConvertDlgFm() { setProperty(TTransDlgFm::ClosingProperty, true); }

void TFundConvertDlgFm::InitControls(int Acct)
{
    AcctId = Acct;
    FillPersonDropDown(0, selPerson);
    TFundDlgFm::FillFundAccts(selAcct, -1);
    edTransDate->SetDate(jetdate::today());
    edDescription->clear();
    // The account has to be chosen before RefillLists, which reads it back from selAcct.
    selAcct->SetKey(AcctId);
    RefillLists();
    selPerson->SetKey(0);
    for (TLsCalcuEdit *edit : {edQuantity, edNewQuantity, edFee, edFeeRate, edPrice, edNewPrice})
        edit->SetValue(0);
    // Cleared last: filling the edits is not typing, and a flag left up would start a calculation
    // when the first edit is left.
    Typed = false;
}

// Everything here follows from the chosen account: its currency selects the funds offered on both
// sides, and the account itself the holdings and the money accounts. It must run again whenever
// selAcct changes.
void TFundConvertDlgFm::RefillLists()
{
    const int acct = selAcct->Key();
    const int currency = TFundDlgFm::FundAcctCurrency(acct);
    FillHeldFundDropDown(currency, 0, SelBondCode, acct);
    FillFundDropDown(currency, SelNewBondCode);
    TFundDlgFm::FillMoneyAccts(selFundAcct, acct, 0);
}

void TFundConvertDlgFm::selAcctCloseUp() { RefillLists(); }

// Looks the holding up in the shared balance cache instead of querying the book. No fund, no
// account, no cache or no entry all give 0.
double TFundConvertDlgFm::GetHeldQuantity(int Fund) const
{
    if (Fund <= 0 || selAcct->Key() <= 0 || !AcctObjBalance)
        return 0;
    const TAcctObjBalanceItem *item = AcctObjBalance->FindItem(selAcct->Key(), Fund);
    return item ? item->LastSum : 0;
}

// Proposes the whole holding as the units out. A fund without a holding gives 0, which CheckInput
// later refuses.
void TFundConvertDlgFm::SelBondCodeCloseUp() { edQuantity->SetValue(GetHeldQuantity(SelBondCode->Key())); }

bool TFundConvertDlgFm::backEnd() const { return rbBackCharge->isChecked(); }

// A front-end source allows only a front-end target, so the target is switched back before its
// back-end button is disabled; otherwise a disabled button could stay checked. The back-end rate
// and fee are shown only for a back-end source.
void TFundConvertDlgFm::rbFrontChargeClick()
{
    const bool back = backEnd();
    if (!back)
        rbNewFrontCharge->setChecked(true);
    rbNewBackCharge->setEnabled(back);
    for (QWidget *w : std::initializer_list<QWidget *>{lbFeeRate, edFeeRate, lbFeeRatePercent, lbFee, edFee})
        w->setVisible(back);
}

void TFundConvertDlgFm::rbNewFrontChargeClick()
{
    const bool front = rbNewFrontCharge->isChecked();
    lbBuyFee->setVisible(front);
    edBuyFee->setVisible(front);
}

void TFundConvertDlgFm::CalcNewQuantity()
{
    const double b = backEnd() ? edFee->Value() : 0;
    double n = 0;
    if (edNewPrice->Value() > 0)
        n = (edPrice->Value() * edQuantity->Value() - edBuyFee->Value() - edSellFee->Value() - b) / edNewPrice->Value();
    // Fees above the value out make n negative, and the units in then keep their old figure.
    // Without a new net value n stays 0 and the units in are set to 0.
    if (n >= 0)
        edNewQuantity->SetValue(n);
    Typed = false;
}

// The fee is the value out less the value in: 1000 units at 1.2 against 790 at 1.5 give 1200 -
// 1185 = 15. More value in than out makes it negative, which CheckInput refuses.
void TFundConvertDlgFm::CalcConvertFee()
{
    edBuyFee->SetValue(edPrice->Value() * edQuantity->Value() - edNewPrice->Value() * edNewQuantity->Value());
    // Cleared after the fee is written, so that passing through the fee edit does not recompute
    // the units just typed.
    Typed = false;
}

// Always returns false, so that a check can show its message, move the focus and fail in one
// return statement.
bool TFundConvertDlgFm::refuse(const QString &Text, QWidget *Focus)
{
    ShowMsgBox(Text);
    if (Focus)
        Focus->setFocus();
    return false;
}

// Requires an amount above zero. Empty text is tested first to get its own message, and the sign
// is judged on the text converted to Currency.
bool TFundConvertDlgFm::checkEdit(TLsCalcuEdit *Edit, const QString &EmptyText, const QString &SignText)
{
    const QString text = Edit->text().trimmed();
    if (text.isEmpty())
        return refuse(EmptyText, Edit);
    if (TTransDlgFm::EditMoney(text) <= Currency())
        return refuse(SignText, Edit);
    return true;
}

// The first failing check ends the run, so the user sees one message at a time with the focus on
// the field concerned.
bool TFundConvertDlgFm::CheckInput()
{
    if (!AcceptTypedFields(this))
        return false;
    if (!jetdate::isValidDate(edTransDate->Date()))
        return refuse(QStringLiteral("请输入正确的日期格式"), edTransDate);
    if (selAcct->Key() <= 0)
        return refuse(QStringLiteral("请选择一个基金账户"), selAcct);
    // The money account is optional. When one is chosen, its currency must match the fund
    // account's; a currency of 0 on either side skips the comparison.
    if (selFundAcct->Key() > 0) {
        const int fund = TTransDlgFm::GetAcctCurrency(selAcct->Key(), false);
        const int money = TTransDlgFm::GetAcctCurrency(selFundAcct->Key(), false);
        if (fund != 0 && money != 0 && fund != money)
            return refuse(QStringLiteral("账户的币种不一样，不能保存"), selFundAcct);
    }
    if (SelBondCode->Key() <= 0)
        return refuse(QStringLiteral("请选择一种基金"), SelBondCode);
    if (!checkEdit(edPrice, QStringLiteral("请输入单位净值"), QStringLiteral("单位净值不能为零和负数"))
        || !checkEdit(edQuantity, QStringLiteral("请输入持有数量"), QStringLiteral("持有数量不能为零和负数")))
        return false;
    if (SelNewBondCode->Key() <= 0)
        return refuse(QStringLiteral("请选择一种基金"), SelNewBondCode);
    if (SelNewBondCode->Key() == SelBondCode->Key())
        return refuse(QStringLiteral("原有基金和转为基金不能相同"), SelNewBondCode);
    if (!checkEdit(edNewPrice, QStringLiteral("请输入单位净值"), QStringLiteral("单位净值不能为零和负数"))
        || !checkEdit(edNewQuantity, QStringLiteral("请输入转入份数"), QStringLiteral("转入份数不能为零和负数")))
        return false;
    // Fees may be zero, unlike the prices and units above, so only a negative amount is refused
    // here and below.
    if (TTransDlgFm::EditMoney(edSellFee->text()) < Currency())
        return refuse(QStringLiteral("赎回费用不能小于零。"), edSellFee);
    // A negative conversion fee means the units in are worth more than the units out. The focus
    // therefore goes to the units in, which is also visible when a back-end target hides the fee
    // edit.
    if (TTransDlgFm::EditMoney(edBuyFee->text()) < Currency())
        return refuse(QStringLiteral("输入的转入份额过大，原基金转出份额不足，不能成交。请检查输入"), edNewQuantity);
    return true;
}

// Builds both transactions from the controls and saves them in one unit. It relies on CheckInput
// having passed and checks no field itself.
bool TFundConvertDlgFm::SaveConversion()
{
    const bool back = backEnd();
    // The hidden back-end edits may still hold text after a switch to front-end charging, so they
    // are read only when they apply.
    const Currency b = back ? TTransDlgFm::EditMoney(edFee->text()) : Currency();
    const Currency r = back ? TTransDlgFm::EditMoney(edFeeRate->text()) : Currency();
    const Currency sellFee = TTransDlgFm::EditMoney(edSellFee->text());
    const Currency buyFee = TTransDlgFm::EditMoney(edBuyFee->text());
    const TDateTime date = edTransDate->Date();
    const int acct = selAcct->Key();
    // A list without a choice may give a negative key; it is stored as 0.
    const int money = qMax(0, selFundAcct->Key());
    const int person = qMax(0, selPerson->Key());

    // What the two halves share: the date, description, person, fund account and money account.
    const auto common = [&](TStockTrans &T, int Fund) {
        T.ID = 0;
        T.SetTransDate(date);
        T.Description = edDescription->text();
        T.PersonID = person;
        T.SetSecuAcct(acct);
        T.CashAcct = money;
        T.ObjectID = Fund;
    };
    TFundSell sell(TransTableRecorded);
    common(sell, SelBondCode->Key());
    sell.SetQuantity(TTransDlgFm::EditMoney(edQuantity->text()));
    sell.Price = edPrice->Value();
    // Raw quantity times price is already a raw amount: 1000 units are 10000000 raw, and at 1.2345
    // that gives 12345000, or 1234.50. With a redemption fee of 5 the amount stored is 1229.50.
    const double gross = double(sell.GetQuantity().raw) * sell.Price;
    sell.SetAmount(Currency::fromRaw(std::llrint(gross) - sellFee.raw - b.raw));
    sell.TotalFee = b + sellFee;
    const double grossUnits = edPrice->Value() * edQuantity->Value();
    // The redemption fee as a percentage of the value out, without the back-end fee: 5 on 1234.50
    // is stored as 0.4050. The test for zero guards the division.
    sell.Commission = Currency::fromRaw(grossUnits > 0 ? tenThousandths(sellFee.toDouble() / grossUnits * 100) : 0);
    sell.Commission2 = r;
    sell.ChargeMode = back ? 1 : 0;

    TFundBuy buy(TransTableRecorded);
    common(buy, SelNewBondCode->Key());
    buy.SetQuantity(TTransDlgFm::EditMoney(edNewQuantity->text()));
    buy.Price = edNewPrice->Value();
    // The subscription spends exactly what the redemption yields, so the two halves cancel out;
    // its fee is recorded beside that amount, not deducted here.
    buy.SetAmount(sell.GetAmount());
    buy.TotalFee = buyFee;
    const double newUnits = edNewPrice->Value() * edNewQuantity->Value();
    // Here the fee is already raw, so no further scaling is needed: 6 is 60000 raw, and on a value
    // of 1200 it gives 5000, or 0.5000 percent.
    buy.Commission = Currency::fromRaw(newUnits > 0 ? std::llrint(double(buyFee.raw) / newUnits * 100) : 0);
    buy.ChargeMode = rbNewFrontCharge->isChecked() ? 0 : 1;

    // Both transactions or neither: a refused subscription undoes the redemption too.
    const int changeCount = DataChangeCount;
    bool touched = false;
    const auto said = RefusedWrite(QStringLiteral("保存失败"), [&] {
        try {
            TSaveUnit unit(sell.Query);
            if (!unit.Started())
                return false;
            touched = true;
            // The chain stops at the first refusal: the subscription is tried only after the
            // redemption was saved, and the commit only after both.
            const bool saved = sell.Save() && buy.Save() && unit.Commit();
            if (!saved)
                unit.Rollback();
            return saved;
        } catch (const std::exception &e) {
            LogEntityError(e, QStringLiteral("TFundConvertDlgFm.SaveConversion"));
            return false;
        }
    });
    if (said) {
        // If the unit never started, neither half was saved, and there is nothing to restore.
        if (touched) {
            // The parts moved the balance cache and the change counter before the unit was undone.
            ReloadAcctObjBalance();
            DataChangeCount = changeCount;
        }
        ShowMsgBox(*said);
        return false;
    }
    // The IDs are passed on only after the commit, so a refused conversion leaves both at their
    // earlier values.
    SellId = sell.ID;
    BuyId = buy.ID;
    return true;
}

void TFundConvertDlgFm::btnOKClick()
{
    if (CheckInput() && SaveConversion())
        accept();
}

// The constructor leaves the lists empty, so InitControls has to run before the dialog is shown.
bool ShowFundConvertDlg(int AcctId)
{
    TFundConvertDlgFm dialog;
    dialog.InitControls(AcctId);
    return dialog.exec() == QDialog::Accepted;
}
