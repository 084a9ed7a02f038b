/*
 * Edits one financial plan in a modal dialog: its name, start date, repetition and an optional
 * transaction, which is income or expense, a transfer or a fund purchase. AddPlan and EditPlan
 * fill the controls through ShowNew or ShowPlan and then run the dialog. The save button checks
 * the fields with CheckFields before Save builds the plan and its transaction and writes both in
 * one unit. After a successful save the dialog's caller offers to execute occurrences that are
 * already due. The radio buttons hold the choice of transaction, and the tab pages follow them.
 */
#include "PlanUDG.h"
#include "RefusedWrite.h"

#include "PlanningKit.h"

#include "EntryCheck.h"
#include "EntryKit.h"
#include "TransDlg.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "MainCtrl.h"
#include "TypedFields.h"
#include "tvDatetimePicker.h"

#include "BusinessUT.h"
#include "DicTable.h"
#include "ErrProcess.h"
#include "FillDropDown.h"
#include "IncExp.h"
#include "Reminder.h"
#include "Schedule.h"
#include "StockTrans.h"
#include "Transfer.h"
#include "TransType.h"
#include "tvUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <cmath>
#include <memory>

namespace {

// The transaction kind of a fund purchase, used by BuildTransaction to create one and by ShowPlan
// to recognise it.
constexpr int FundBuyKind = 29;
// These sets say which kinds of account each list offers; FillLists and FillFundLists pass them
// on.
const TKindSet IncExpAccts = KindSet({1, 2, 3, 4});
const TKindSet XferAccts = KindSet({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13});
const TKindSet FundAccts = KindSet({10});
const TKindSet PayingAccts = KindSet({1, 2, 3, 4, 8, 9, 10, 12});

// cbFreq's items and their repeat units.
constexpr int FreqCyc[] = {TSchedule::CycDay, TSchedule::CycWeek, TSchedule::CycMonth, TSchedule::CycYear};

// Writes a currency as a list with commas on both sides: 3 becomes ",3,". Zero or less gives an
// empty text.
QString currencyList(int Curr) { return Curr > 0 ? QStringLiteral(",%1,").arg(Curr) : QString(); }

// Asks GetAcctCurrType first and falls back on the account's currency when that yields nothing
// positive.
int fundCurrency(int FundAcct)
{
    int curr = GetAcctCurrType(FundAcct).toInt();
    if (curr <= 0)
        curr = TTransDlgFm::GetAcctCurrency(FundAcct, true);
    return curr;
}

} // namespace

// Lays out the controls at fixed positions, hooks up the lists and signals and fills the lists
// last. Plan values come later from ShowNew or ShowPlan.
TPlanDlg::TPlanDlg(QWidget *parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("TPlanDlg"));
    setWindowTitle(QStringLiteral("财务计划"));
    QWidget *panel = ClientPanel();
    using planning::AddLabel;

    AddLabel(panel, QStringLiteral("计划名称"), 16, 14);
    edName = new QLineEdit(panel);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setGeometry(90, 14, 230, 24);
    LimitEditBytes(edName, 255);
    AddLabel(panel, QStringLiteral("开始日期"), 336, 14);
    dpkDate = new TLsDatetimePicker(panel);
    dpkDate->setObjectName(QStringLiteral("dpkDate"));
    dpkDate->setGeometry(400, 14, 130, 24);

    gbFreq = new QGroupBox(QStringLiteral("发生频率"), panel);
    gbFreq->setObjectName(QStringLiteral("gbFreq"));
    gbFreq->setGeometry(12, 48, 522, 84);
    Rd1 = new QRadioButton(QStringLiteral("一次性"), gbFreq);
    Rd1->setObjectName(QStringLiteral("Rd1"));
    Rd1->setGeometry(12, 22, 80, 24);
    Rd2 = new QRadioButton(QStringLiteral("每"), gbFreq);
    Rd2->setObjectName(QStringLiteral("Rd2"));
    Rd2->setGeometry(100, 22, 44, 24);
    edFreq = new QLineEdit(gbFreq);
    edFreq->setObjectName(QStringLiteral("edFreq"));
    edFreq->setGeometry(146, 22, 50, 24);
    edFreq->setMaxLength(6);
    cbFreq = new QComboBox(gbFreq);
    cbFreq->setObjectName(QStringLiteral("cbFreq"));
    cbFreq->setGeometry(202, 22, 60, 24);
    cbFreq->addItems({QStringLiteral("天"), QStringLiteral("周"), QStringLiteral("月"), QStringLiteral("年")});
    AddLabel(gbFreq, QStringLiteral("发生次数"), 286, 22);
    edTimes = new QLineEdit(gbFreq);
    edTimes->setObjectName(QStringLiteral("edTimes"));
    edTimes->setGeometry(350, 22, 60, 24);
    edTimes->setMaxLength(6);
    AddLabel(gbFreq, QStringLiteral("次"), 414, 22);
    AddLabel(gbFreq, QStringLiteral("提前提醒天数"), 12, 52);
    edAttention = new QLineEdit(gbFreq);
    edAttention->setObjectName(QStringLiteral("edAttention"));
    edAttention->setGeometry(100, 52, 50, 24);
    edAttention->setMaxLength(4);
    AddLabel(gbFreq, QStringLiteral("天（1至10天）"), 156, 52);

    gbTrans = new QGroupBox(QStringLiteral("计划交易"), panel);
    gbTrans->setObjectName(QStringLiteral("gbTrans"));
    gbTrans->setGeometry(12, 140, 522, 230);
    RdNo = new QRadioButton(QStringLiteral("无"), gbTrans);
    RdIncExp = new QRadioButton(QStringLiteral("收支"), gbTrans);
    RdXfer = new QRadioButton(QStringLiteral("转账"), gbTrans);
    RdFund = new QRadioButton(QStringLiteral("基金申购"), gbTrans);
    int x = 12;
    for (auto [button, name] : {std::pair{RdNo, "RdNo"}, {RdIncExp, "RdIncExp"}, {RdXfer, "RdXfer"}, {RdFund, "RdFund"}}) {
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(x, 22, 86, 24);
        x += 90;
    }
    chkAutoExecute = new QCheckBox(QStringLiteral("自动执行"), gbTrans);
    chkAutoExecute->setObjectName(QStringLiteral("chkAutoExecute"));
    chkAutoExecute->setGeometry(400, 22, 100, 24);
    PageInc = new QTabWidget(gbTrans);
    PageInc->setObjectName(QStringLiteral("PageInc"));
    PageInc->setGeometry(12, 52, 498, 166);

    auto page = [this](const char *Name, const QString &Caption) {
        auto *w = new QWidget;
        w->setObjectName(QString::fromLatin1(Name));
        PageInc->addTab(w, Caption);
        return w;
    };
    // The order of the pages matters: UpdateControls and the currentChanged handler rely on 0 for
    // income and expense, 1 for transfer and 2 for fund.
    TabSheet1 = page("TabSheet1", QStringLiteral("收支"));
    TabSheet2 = page("TabSheet2", QStringLiteral("转账"));
    TabSheet3 = page("TabSheet3", QStringLiteral("基金申购"));
    auto drop = [](QWidget *Page, const char *Name, const QString &Label, int Y, bool AllowNone) {
        AddLabel(Page, Label, 14, Y, 96);
        return entrykit::AddDropDown(Page, Name, 114, Y, 230, AllowNone);
    };
    // The label doubles as the field name of the amount control.
    auto amount = [](QWidget *Page, const char *Name, const QString &Label, int Y) {
        AddLabel(Page, Label, 14, Y, 96);
        TLsCalcuEdit *edit = entrykit::AddAmount(Page, Name, 114, Y, 140);
        edit->FieldName = Label;
        edit->Cents = true;
        return edit;
    };
    SelTrans = drop(TabSheet1, "SelTrans", QStringLiteral("收支项目"), 10, false);
    SelAcct = drop(TabSheet1, "SelAcct", QStringLiteral("资金账户"), 40, false);
    SelPerson = drop(TabSheet1, "SelPerson", QStringLiteral("人员"), 70, true);
    edAmount = amount(TabSheet1, "edAmount", QStringLiteral("金额"), 100);
    SelOutAcct = drop(TabSheet2, "SelOutAcct", QStringLiteral("转出账户"), 10, false);
    SelInAcct = drop(TabSheet2, "SelInAcct", QStringLiteral("转入账户"), 40, false);
    SelPersonXfer = drop(TabSheet2, "SelPersonXfer", QStringLiteral("人员"), 70, true);
    edAmountXfer = amount(TabSheet2, "edAmountXfer", QStringLiteral("金额"), 100);
    SelFundAccount = drop(TabSheet3, "SelFundAccount", QStringLiteral("基金账户"), 10, false);
    SelFund = drop(TabSheet3, "SelFund", QStringLiteral("申购基金"), 40, false);
    SelFinAccount = drop(TabSheet3, "SelFinAccount", QStringLiteral("资金账户"), 70, true);
    edAmtFund = amount(TabSheet3, "edAmtFund", QStringLiteral("基金申购定额"), 100);

    btnSave = planning::AddButton(panel, "btnSave", QStringLiteral("确定"), 350, 382);
    btnClose = planning::AddButton(panel, "btnClose", QStringLiteral("取消"), 446, 382);
    btnSave->setDefault(true);
    panel->setFixedSize(546, 420);

    // The add-new entries of the lists.
    auto dictAdd = [](shell::TLsDropDownList *List, const QString &Dict) {
        // The list moves to the new entry only when MainCtrl reports success; without MainCtrl
        // nothing happens.
        List->OnAddNew = [List, Dict](QObject *, int &NewId, bool &) {
            if (MainCtrl && MainCtrl->AddNewDictItem(Dict, NewId, List))
                List->SetKey(NewId);
        };
    };
    dictAdd(SelTrans, QStringLiteral("CATEGORY"));
    dictAdd(SelPerson, QStringLiteral("FAMILY"));
    dictAdd(SelPersonXfer, QStringLiteral("FAMILY"));
    dictAdd(SelFund, QStringLiteral("OpenFund"));
    // A new account shows in its list when the list takes its kind.
    for (shell::TLsDropDownList *list : {SelAcct, SelOutAcct, SelInAcct})
        list->OnAddNew = [list](QObject *, int &NewId, bool &) {
            // An id of 0 or less, or no MainCtrl, leaves the selection as it was.
            const int id = MainCtrl ? MainCtrl->AddNewAccountOfGroup(list, 0, false) : -1;
            if (id > 0) {
                NewId = id;
                list->SetKey(id);
            }
        };
    entrykit::AttachAcctKindAddNew(SelFundAccount, 10);
    entrykit::AttachAcctKindAddNew(SelFinAccount, 10);
    // The funds and paying accounts on offer depend on the currency of the fund account, so both
    // are refilled once one has been picked.
    SelFundAccount->OnCloseUp = [this](QObject *) { FillFundLists(); };

    // clicked doesn't fire when code checks a button, so ShowNew and ShowPlan call UpdateControls
    // themselves.
    for (QRadioButton *b : {RdNo, RdIncExp, RdXfer, RdFund})
        connect(b, &QRadioButton::clicked, this, &TPlanDlg::UpdateControls);
    // Lets a click on a tab choose the transaction kind too. The test for an already checked
    // button avoids needless updates, and with RdNo chosen the tabs have no say.
    connect(PageInc, &QTabWidget::currentChanged, this, [this](int Index) {
        QRadioButton *choice[] = {RdIncExp, RdXfer, RdFund};
        if (Index >= 0 && Index < 3 && !RdNo->isChecked() && !choice[Index]->isChecked()) {
            choice[Index]->setChecked(true);
            UpdateControls();
        }
    });
    // textEdited comes from typing only, so filling the boxes in ShowPlan doesn't turn a one-time
    // plan into a repeating one. The same holds for activated on the combo box.
    for (QLineEdit *e : {edFreq, edTimes})
        connect(e, &QLineEdit::textEdited, this, [this] { Rd2->setChecked(true); });
    connect(cbFreq, &QComboBox::activated, this, [this] { Rd2->setChecked(true); });
    connect(btnSave, &QPushButton::clicked, this, &TPlanDlg::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &TPlanDlg::btnCloseClick);

    FillLists();
}

TPlanDlg::~TPlanDlg() = default;

void TPlanDlg::FillLists()
{
    FillAcctDropDown(IncExpAccts, 0, SelAcct, 3, QString(), -1);
    FillAcctDropDown(XferAccts, 0, SelOutAcct, 1, QString(), -1);
    FillAcctDropDown(XferAccts, 0, SelInAcct, 1, QString(), -1);
    FillAcctDropDown(FundAccts, 0, SelFundAccount, 3, QString(), -1);
    FillCategoryDropDown(SelTrans, false);
    FillPersonDropDown(PersonKindFamily, SelPerson);
    FillPersonDropDown(PersonKindFamily, SelPersonXfer);
    // Preselects the first entry of these lists. It has to happen before FillFundLists, which
    // reads the key of SelFundAccount.
    for (shell::TLsDropDownList *list : {SelAcct, SelTrans, SelFundAccount})
        if (list->Items()->Count() > 0)
            list->SetKey(list->Items()->Objects(0));
    FillFundLists();
}

void TPlanDlg::FillFundLists()
{
    // All keys are read before the lists are refilled and put back afterwards, because refilling
    // replaces the entries they refer to.
    const int fundAcct = SelFundAccount->Key();
    const int curr = fundAcct > 0 ? fundCurrency(fundAcct) : 0;
    const int fund = SelFund->Key();
    const int paying = SelFinAccount->Key();
    // Without a known currency -1 is passed in its place.
    FillFundDropDown(curr > 0 ? curr : -1, SelFund);
    FillAcctDropDown(PayingAccts, 0, SelFinAccount, 1, currencyList(curr > 0 ? curr : -1), -1);
    SelFund->SetKey(fund);
    // Paying from an account is optional; 0 stands for none chosen.
    SelFinAccount->SetKey(paying > 0 ? paying : 0);
}

// Translates the controls into a repeat unit. With no item selected the index is -1 and the month
// is used.
int TPlanDlg::Cyc() const
{
    if (Rd1->isChecked())
        return TSchedule::CycOnce;
    const int item = cbFreq->currentIndex();
    return item >= 0 && item < 4 ? FreqCyc[item] : TSchedule::CycMonth;
}

// The counterpart of Cyc. A one-time plan leaves the combo box on months, ready for a change to
// repeating; an unknown unit leaves it where it was.
void TPlanDlg::SetCyc(int Cyc)
{
    if (Cyc == TSchedule::CycOnce) {
        Rd1->setChecked(true);
        cbFreq->setCurrentIndex(2);
        return;
    }
    Rd2->setChecked(true);
    for (int i = 0; i < 4; ++i)
        if (FreqCyc[i] == Cyc)
            cbFreq->setCurrentIndex(i);
}

bool TPlanDlg::HasTransaction() const { return !RdNo->isChecked(); }

// Brings the tabs and the auto-execute box in line with the radio buttons; it must run after any
// code that checks one of them.
void TPlanDlg::UpdateControls()
{
    PageInc->setEnabled(!RdNo->isChecked());
    // A plan without a transaction has nothing to enter, and fund purchases aren't executed
    // automatically. The box is cleared as well as disabled, and Save applies the same rule.
    const bool noAuto = RdNo->isChecked() || RdFund->isChecked();
    chkAutoExecute->setEnabled(!noAuto);
    if (noAuto)
        chkAutoExecute->setChecked(false);
    // Keeps the page changes below from reaching the currentChanged handler, which would try to
    // set the radio buttons in turn.
    QSignalBlocker block(PageInc);
    if (RdXfer->isChecked())
        PageInc->setCurrentIndex(1);
    else if (RdFund->isChecked())
        PageInc->setCurrentIndex(2);
    else if (RdIncExp->isChecked())
        PageInc->setCurrentIndex(0);
}

void TPlanDlg::ShowNew(TDateTime Date)
{
    // Marks the plan as new: Save then stores it with ID -1 instead of loading an existing row.
    m_planID = -1;
    edName->clear();
    dpkDate->SetDate(std::floor(Date));
    for (TLsCalcuEdit *e : {edAmount, edAmountXfer, edAmtFund})
        e->SetValue(0);
    SetCyc(TSchedule::CycMonth);
    edFreq->setText(QStringLiteral("1"));
    // The highest count CheckFields accepts, which serves as a plan without a practical end.
    edTimes->setText(QStringLiteral("9999"));
    edAttention->setText(QStringLiteral("3"));
    chkAutoExecute->setChecked(true);
    RdNo->setChecked(true);
    PageInc->setCurrentIndex(0);
    SelPerson->SetKey(0);
    SelPersonXfer->SetKey(0);
    UpdateControls();
}

bool TPlanDlg::ShowPlan(int PlanID)
{
    // Starts from the defaults, so that pages the stored plan doesn't use hold no leftovers.
    ShowNew(planning::Today());
    TSchedule head;
    if (!head.Load(PlanID)) {
        TErrProcess::WriteLog(QStringLiteral("读取失败"));
        return false;
    }
    m_planID = PlanID;
    edName->setText(head.Describe);
    dpkDate->SetDate(std::floor(head.BeginDate));
    SetCyc(head.Cyc);
    // A stored frequency of 0 would fail the check on saving, so it is shown as 1.
    edFreq->setText(QString::number(qMax(head.Frequency, 1)));
    edTimes->setText(QString::number(head.RepeatTimes));
    edAttention->setText(QString::number(head.AheadDays));
    chkAutoExecute->setChecked(head.AutoExecute);
    if (head.Type == 3) {
        // The first load brought the plan's own row; the transaction needs TPlanTrans. The pointer
        // t is used only in this block, while plan is alive.
        TPlanTrans plan;
        TStdTransaction *t = plan.Load(PlanID) ? plan.Transaction() : nullptr;
        if (!t) {
            TErrProcess::WriteLog(QStringLiteral("读取失败"));
        } else {
            const int kind = t->Category.TransType;
            // Class and kind must both fit. A transaction that matches none of the three branches
            // leaves RdNo chosen.
            if (auto *ie = dynamic_cast<TIncExp *>(t); ie && (kind == TTT_Inc || kind == TTT_Exp)) {
                RdIncExp->setChecked(true);
                SelTrans->SetKey(ie->GetCategoryID());
                SelPerson->SetKey(ie->PersonID);
                edAmount->SetValue(ie->GetSum().toDouble());
                SelAcct->SetKey(ie->AcctID);
            } else if (auto *x = dynamic_cast<TXfer *>(t); x && kind == TTT_CashXfer) {
                RdXfer->setChecked(true);
                SelOutAcct->SetKey(x->GetFromAcct());
                SelInAcct->SetKey(x->GetToAcct());
                SelPersonXfer->SetKey(x->PersonID);
                edAmountXfer->SetValue(x->GetAmount().toDouble());
            } else if (auto *f = dynamic_cast<TStockTrans *>(t); f && kind == FundBuyKind) {
                RdFund->setChecked(true);
                SelFundAccount->SetKey(f->SecuAcct);
                // Refills the lists for this account's currency before the stored paying account
                // and fund are selected in them.
                FillFundLists();
                SelFinAccount->SetKey(f->CashAcct > 0 ? f->CashAcct : 0);
                SelFund->SetKey(f->ObjectID);
                edAmtFund->SetValue(f->GetAmount().toDouble());
            }
        }
    } else if (head.Type == 2) {
        RdNo->setChecked(true);
    } else {
        TErrProcess::WriteLog(QStringLiteral("无效ID:本模块不处理日记T_Diary"));
    }
    // A finished plan opens for reading only: the save button goes, and the name, frequency and
    // transaction groups are locked.
    if (head.IsFinished()) {
        btnSave->hide();
        btnClose->setText(QStringLiteral("关闭"));
        btnClose->setProperty("Tag", 1); // keeps its caption
        edName->setEnabled(false);
        gbFreq->setEnabled(false);
        gbTrans->setEnabled(false);
    }
    UpdateControls();
    // UpdateControls may just have cleared the box, so a finished plan gets its stored value back
    // for display.
    if (head.IsFinished())
        chkAutoExecute->setChecked(head.AutoExecute);
    return true;
}

// Goes through the fields from top to bottom and stops at the first fault, naming it and passing
// the control concerned. BuildTransaction and Save rely on these checks and don't repeat them.
bool TPlanDlg::CheckFields()
{
    using planning::Refuse;
    const QString name = edName->text().trimmed();
    if (name.isEmpty())
        return Refuse(QStringLiteral("请输入计划名称"), edName);
    TSchedule probe;
    // m_planID goes along so that the plan being edited can be told apart from others of the same
    // name.
    if (probe.DescribeExists(name, m_planID))
        return Refuse(QStringLiteral("该计划名已存在，请重新输入"), edName);
    const QString dateFault = planning::CheckDateText(dpkDate, QStringLiteral("开始日期"));
    if (!dateFault.isEmpty())
        return Refuse(dateFault, dpkDate);
    const TDateTime begin = std::floor(dpkDate->Date());
    // Both limits are exclusive: 1 January 1900 and 31 December 2999 are themselves refused.
    if (!(begin > jetdate::encodeDate(1900, 1, 1) && begin < jetdate::encodeDate(2999, 12, 31)))
        return Refuse(QStringLiteral("请输入正确的日期格式"), dpkDate);
    QString message;
    // A one-time plan uses neither frequency nor count, so whatever those boxes hold is ignored.
    if (!Rd1->isChecked()) {
        qint64 freq = 0;
        if (!planning::ReadWhole(edFreq->text().trimmed(), QStringLiteral("频率"), freq, message))
            return Refuse(message, edFreq);
        if (freq <= 0 || freq >= 10000)
            return Refuse(QStringLiteral("请输入正确的频率"), edFreq);
        qint64 times = 0;
        if (!planning::ReadWhole(edTimes->text().trimmed(), QStringLiteral("发生次数"), times, message))
            return Refuse(message, edTimes);
        // A count of 0 gets this message, 10000 the one below; 1 to 9999 passes.
        if (times < 1)
            return Refuse(QStringLiteral("请输入你执行计划的次数"), edTimes);
        if (times <= 0 || times >= 10000)
            return Refuse(QStringLiteral("请输入正确的发生次数"), edTimes);
    }
    qint64 ahead = 0;
    // Accepts 1 to 10 days.
    message = entrycheck::CheckWhole(edAttention->text().trimmed(), QStringLiteral("提前提醒天数"), 1, 10, ahead);
    if (!message.isEmpty())
        return Refuse(message, edAttention);
    // A plan without a transaction is complete here; the accounts, amounts and the question about
    // past dates don't concern it.
    if (!HasTransaction())
        return true;
    Currency amount;
    if (RdIncExp->isChecked()) {
        if (SelAcct->Key() <= 0)
            return Refuse(QStringLiteral("请选择一个资金账户"), SelAcct);
        if (SelTrans->Key() <= 0)
            return Refuse(QStringLiteral("请选择一个收支项目或转入账户"), SelTrans);
        message = edAmount->CheckAmount(QStringLiteral("金额"), amount);
        if (!message.isEmpty())
            return Refuse(message, edAmount);
        // CheckAmount judges the text; zero and negative sums are turned away separately.
        if (amount <= Currency())
            return Refuse(QStringLiteral("请输入大于0的金额"), edAmount);
    } else if (RdXfer->isChecked()) {
        if (SelOutAcct->Key() <= 0)
            return Refuse(QStringLiteral("请选择转出账户"), SelOutAcct);
        if (SelInAcct->Key() <= 0)
            return Refuse(QStringLiteral("请选择转入账户"), SelInAcct);
        if (SelOutAcct->Key() == SelInAcct->Key())
            return Refuse(QStringLiteral("转出转入账户不能相同"), SelInAcct);
        // A transfer stores one amount and one currency, so the two accounts must agree.
        if (TTransDlgFm::GetAcctCurrency(SelOutAcct->Key(), true) != TTransDlgFm::GetAcctCurrency(SelInAcct->Key(), true))
            return Refuse(QStringLiteral("转出转入账户货币不相同，不能转账"), SelInAcct);
        message = edAmountXfer->CheckAmount(QStringLiteral("金额"), amount);
        if (!message.isEmpty())
            return Refuse(message, edAmountXfer);
        if (amount <= Currency())
            return Refuse(QStringLiteral("请输入大于0的金额"), edAmountXfer);
    } else {
        if (SelFundAccount->Key() <= 0)
            return Refuse(QStringLiteral("请选择一个基金账户"), SelFundAccount);
        const int fundCurr = fundCurrency(SelFundAccount->Key());
        if (SelFinAccount->Key() > 0) {
            const int payCurr = TTransDlgFm::GetAcctCurrency(SelFinAccount->Key(), true);
            // Compares the currencies only when both are known; an unknown one doesn't block the
            // purchase.
            if (fundCurr > 0 && payCurr > 0 && fundCurr != payCurr)
                return Refuse(QStringLiteral("账户的币种不一样，不能保存"), SelFinAccount);
        }
        if (SelFund->Key() <= 0)
            return Refuse(QStringLiteral("请选择一种基金"), SelFund);
        message = edAmtFund->CheckAmount(QStringLiteral("基金申购定额"), amount);
        if (!message.isEmpty())
            return Refuse(message, edAmtFund);
        if (amount <= Currency())
            return Refuse(QStringLiteral("请输入大于0的金额"), edAmtFund);
    }
    // Only an earlier start asks; a plan that begins today passes without a question. Answering no
    // returns false, so the dialog stays open for changes.
    if (chkAutoExecute->isChecked() && begin < planning::Today())
        return AskYesNo(QStringLiteral("该计划的执行日期早于当前日期，可能会自动插入多条交易记录\r您是否确定保存？"));
    return true;
}

bool TPlanDlg::BuildTransaction(TSchedule &Plan)
{
    // A plain TSchedule has no transaction to build, and that counts as success.
    auto *plan = dynamic_cast<TPlanTrans *>(&Plan);
    if (!plan)
        return true;
    const TDateTime begin = std::floor(dpkDate->Date());
    Currency amount;
    if (RdIncExp->isChecked()) {
        // Income and expense both start as TTT_Exp; the category set next is what tells them apart
        // here.
        auto *t = dynamic_cast<TIncExp *>(plan->NewTransaction(TTT_Exp));
        if (!t)
            return false;
        t->SetCategory(SelTrans->Key());
        t->SetAcctID(SelAcct->Key());
        // The amount is read again without looking at the message, since CheckFields has already
        // accepted it.
        edAmount->CheckAmount(QStringLiteral("金额"), amount);
        t->SetSum(amount);
        t->PersonID = qMax(SelPerson->Key(), 0);
        t->SetTransDate(begin);
        return true;
    }
    if (RdXfer->isChecked()) {
        auto *t = dynamic_cast<TXfer *>(plan->NewTransaction(TTT_CashXfer));
        if (!t)
            return false;
        t->SetFromAcct(SelOutAcct->Key());
        t->SetToAcct(SelInAcct->Key());
        // The transfer's object is its currency, taken from the paying side; CheckFields made sure
        // the receiving side has the same.
        t->SetObject(TTransDlgFm::GetAcctCurrency(SelOutAcct->Key(), true));
        edAmountXfer->CheckAmount(QStringLiteral("金额"), amount);
        t->SetAmount(amount);
        t->PersonID = qMax(SelPersonXfer->Key(), 0);
        t->SetTransDate(begin);
        return true;
    }
    // Reached for a fund purchase, the one choice left after the two tests above.
    auto *t = dynamic_cast<TStockTrans *>(plan->NewTransaction(FundBuyKind));
    if (!t)
        return false;
    t->SetSecuAcct(SelFundAccount->Key());
    t->ObjectID = SelFund->Key();
    t->CashAcct = qMax(SelFinAccount->Key(), 0);
    edAmtFund->CheckAmount(QStringLiteral("基金申购定额"), amount);
    // A purchase is planned by sum, so 500 is stored as a quantity of 500 at price 1, which keeps
    // quantity times price equal to the amount.
    t->Price = 1;
    t->SetQuantity(amount);
    t->SetAmount(amount);
    t->TotalFee = Currency();
    t->PersonID = 0;
    t->SetTransDate(begin);
    return true;
}

// Puts the plan together from the stored row and the controls, then writes it and removes a
// replaced transaction in one unit. Returns false at the first step that fails.
bool TPlanDlg::Save()
{
    std::unique_ptr<TSchedule> plan;
    if (HasTransaction())
        plan = std::make_unique<TPlanTrans>();
    else
        plan = std::make_unique<TSchedule>();
    int oldTrans = 0;
    // Values the dialog doesn't show, such as the executed count and last date, are carried over;
    // otherwise an edit would reset the plan's progress.
    if (m_planID > 0) {
        TSchedule stored;
        if (!stored.Load(m_planID))
            return false;
        plan->ID = stored.ID;
        plan->AcctId = stored.AcctId;
        plan->ExcutedTimes = stored.ExcutedTimes;
        plan->LastDate = stored.LastDate;
        plan->EndFlag = stored.EndFlag;
        plan->Frequency = stored.Frequency;
        plan->PlanTransId = stored.PlanTransId;
        // Remembers the stored transaction so that it can be removed after the new plan is
        // written.
        if (stored.Type == 3)
            oldTrans = stored.PlanTransId;
    } else {
        plan->ID = -1;
    }
    plan->Type = HasTransaction() ? 3 : 2;
    plan->Describe = edName->text().trimmed();
    plan->BeginDate = std::floor(dpkDate->Date());
    plan->AheadDays = edAttention->text().trimmed().toInt();
    plan->AutoExecute = HasTransaction() && !RdFund->isChecked() && chkAutoExecute->isChecked();
    if (Rd1->isChecked()) {
        plan->SetCyc(TSchedule::CycOnce);
    } else {
        // The unit is set before frequency and count, so the numbers from the dialog have the last
        // word.
        plan->SetCyc(quint8(Cyc()));
        plan->Frequency = edFreq->text().trimmed().toInt();
        plan->RepeatTimes = edTimes->text().trimmed().toInt();
    }
    // Detaches the stored transaction when the plan no longer has one; oldTrans still names it for
    // deletion.
    if (!HasTransaction())
        plan->PlanTransId = 0;
    if (!BuildTransaction(*plan))
        return false;

    TLsQuery query;
    // From here on the plan and its old transaction change together: each failure returns before
    // Commit.
    TSaveUnit unit(&query);
    if (!unit.Started())
        return false;
    // Saved first, because the comparison below needs the transaction ID the plan ends up with.
    if (!plan->Save())
        return false;
    // The transaction the plan carried before is replaced, not kept beside the new one.
    if (oldTrans > 0 && oldTrans != plan->PlanTransId) {
        // If the plan moved from transaction 40 to 41, 40 is deleted here. An old one that can't
        // be found is no error; a failed deletion ends the save.
        std::unique_ptr<TStdTransaction> old = TStdTransaction::LoadByID(oldTrans, TransTablePlanned);
        if (old && old->ID > 0 && !old->Delete())
            return false;
    }
    if (!unit.Commit())
        return false;
    // Set only after the commit, so a positive value tells runPlanDialog that the plan is stored.
    m_savedID = plan->ID;
    return true;
}

void TPlanDlg::btnSaveClick()
{
    if (!CheckFields())
        return;
    // After a refusal the dialog stays open with the input intact.
    if (const auto said = RefusedWrite(QStringLiteral("保存失败"), [&] { return Save(); })) {
        planning::Refuse(*said);
        return;
    }
    m_saved = true;
    accept();
}

void TPlanDlg::btnCloseClick()
{
    if (m_saved)
        accept();
    else
        reject();
}

// Offers to catch up on a plan just saved whose next date is today or earlier. An automatic plan
// enters its occurrences in one run; any other goes to the transaction dialog.
void TPlanDlg::OfferDueExecution(int PlanID, bool HasTransaction)
{
    if (!HasTransaction || PlanID <= 0)
        return;
    TPlanTrans plan;
    // Works from the stored plan rather than the dialog; a finished plan has nothing left to
    // execute.
    if (!plan.Load(PlanID) || plan.Type != 3 || plan.IsFinished())
        return;
    TDateTime next = 0;
    try {
        next = plan.GetNextDate();
    } catch (const std::exception &) {
        // A next date that can't be calculated can't be due either.
        return;
    }
    const TDateTime today = planning::Today();
    if (next > today)
        return;
    if (plan.AutoExecute) {
        if (!AskYesNo(QStringLiteral("现在将自动插入多条今天之前的交易，是否确认插入？\r如果您不希望系统自动执行过去的交易，请选“否”，并修改该计划的起始日期。")))
            return;
        // The difference in this count gives the number of entries made: 3 before and 5 after
        // means 2.
        const int before = plan.ExcutedTimes;
        // A complete run ends without a message; only a run that broke off is reported.
        if (!plan.AutoExecutePlan() && plan.Transaction()) {
            const int entered = plan.ExcutedTimes - before;
            // The occurrence that stopped the run; a plan whose next date lies beyond the calendar
            // stopped for that reason.
            TDateTime stopped = 0;
            try {
                stopped = plan.GetNextDate();
            } catch (const std::exception &) {
                stopped = 0;
            }
            // With a date the message names the refused occurrence, without one it says that the
            // next date is out of range.
            if (stopped > 0)
                ShowMsgBox(QStringLiteral("计划“%1”自动入账时账簿拒绝了%2的交易，已入账%3笔，其余的交易未入账。")
                               .arg(plan.Describe, jetdate::formatDate(stopped))
                               .arg(entered));
            else
                ShowMsgBox(QStringLiteral("计划“%1”自动入账时下一次的日期超出范围，已入账%2笔，其余的交易未入账。")
                               .arg(plan.Describe)
                               .arg(entered));
        }
        return;
    }
    if (!AskYesNo(QStringLiteral("您当前的计算机日期为[%1]，该计划需要执行\r您确定要执行吗？").arg(jetdate::formatDate(today))))
        return;
    TTransDlgFm::ExecutePlan(PlanID);
}

namespace {

// Runs the filled dialog for both adding and editing, and returns the plan's ID, or 0 with Saved
// false when it was cancelled.
int runPlanDialog(TPlanDlg &Dialog, bool &Saved)
{
    Saved = Dialog.exec() == QDialog::Accepted && Dialog.SavedID() > 0;
    if (!Saved)
        return 0;
    const int id = Dialog.SavedID();
    // Comes after the dialog has closed, but the dialog object still exists, so its radio buttons
    // can be asked.
    TPlanDlg::OfferDueExecution(id, Dialog.HasTransaction());
    // A plan that starts today or earlier may need attention today, so the reminder's flag for
    // today is switched off. BookReminder may be null.
    if (std::floor(Dialog.dpkDate->Date()) <= planning::Today() && BookReminder)
        BookReminder->SetNoRemindToday(false);
    return id;
}

} // namespace

int TPlanDlg::AddPlan() { return AddPlanOnDate(planning::Today()); }

int TPlanDlg::AddPlanOnDate(TDateTime Date)
{
    TPlanDlg dialog(QApplication::activeWindow());
    dialog.ShowNew(Date);
    bool saved = false;
    const int id = runPlanDialog(dialog, saved);
    // Returns -1 when nothing was saved; the plan list tests for 0 or more.
    return saved ? id : -1;
}

int TPlanDlg::EditPlan(int PlanID)
{
    TPlanDlg dialog(QApplication::activeWindow());
    dialog.ShowPlan(PlanID);
    bool saved = false;
    const int id = runPlanDialog(dialog, saved);
    // Returns 0 when nothing was saved, unlike AddPlanOnDate; the plan list tests for more than 0.
    return saved ? id : 0;
}
