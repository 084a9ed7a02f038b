/*
 * Records a loan taken or given, together with an optional reminder of its repayment. Execute
 * loads or creates the transaction and opens the reminder panel if a stored reminder can be read.
 * ReminderOn, switched by the button, decides whether Validate checks the reminder and whether
 * BeforeSave writes or deletes it. The reminder's ID travels in the transaction's ItemID, while
 * m_storedItemId holds the last one known to be saved. BeforeSave starts from that value and
 * AfterSave renews it.
 */
#include "DebtBorrowDlg.h"

#include "EntryDialogs.h"
#include "EntryKit.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "tvDatetimePicker.h"

#include "DebtTrans.h"
#include "Schedule.h"

#include "FillDropDown.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace entrykit;

namespace {
constexpr TKindSet DebtBorrowLoanAcctKinds = KindSet({6});
constexpr TKindSet DebtBorrowMoneyAcctKinds = KindSet({1, 2, 3, 4, 8, 9, 10});
// Height the reminder panel adds to the form while it is open.
constexpr int ScheduleHeight = 70;
} // namespace

// Fills the three lists for an existing transaction, passing its two accounts along with the fill;
// an account of 0 or less is passed as -1, meaning none.
void FillDebtDropDownsKeeping(shell::TLsDropDownList *DebtList, shell::TLsDropDownList *MoneyList,
                              shell::TLsDropDownList *PersonList, int DebtAcctId, int MoneyAcctId)
{
    FillAcctDropDown(DebtBorrowLoanAcctKinds, 0, DebtList, 3, QString(), DebtAcctId > 0 ? DebtAcctId : -1);
    FillAcctDropDown(DebtBorrowMoneyAcctKinds, 0, MoneyList, 1, QString(), MoneyAcctId > 0 ? MoneyAcctId : -1);
    FillPersonDropDown(0, PersonList);
}

void FillDebtDropDowns(shell::TLsDropDownList *DebtList, shell::TLsDropDownList *MoneyList,
                       shell::TLsDropDownList *PersonList)
{
    FillDebtDropDownsKeeping(DebtList, MoneyList, PersonList, -1, -1);
}

// Lend changes the captions, the messages and the class of a new transaction. The reminder
// controls are built in a panel of their own, so that they can be shown, hidden and moved
// together.
TDebtBorrowDlgFm::TDebtBorrowDlgFm(bool Lend, QWidget *parent) : TTransDlgFm(parent), m_lend(Lend)
{
    setObjectName(Lend ? QStringLiteral("DebtLendDlgFM") : QStringLiteral("DebtBorrowDlgFm"));
    setWindowTitle(Lend ? QStringLiteral("借出款项") : QStringLiteral("借入款项"));
    TRows rows(RzPanel1());
    SelDebtAcct = rows.Drop("SelDebtAcct", QStringLiteral("借贷款账户"), false);
    SelAcct = rows.Drop("SelAcct", QStringLiteral("资金账户"), true);
    selPerson = rows.Drop("selPerson", QStringLiteral("人员"), true);
    edAmount = rows.Money("edAmount", Lend ? QStringLiteral("借出金额") : QStringLiteral("借入金额"));
    rows.Finish();

    // The reminder settings, below the description; hidden until asked for.
    PnlSchedule = new QWidget(RzPanel1());
    PnlSchedule->setObjectName(QStringLiteral("PnlSchedule"));
    PnlSchedule->setGeometry(0, RzPanel1()->height(), RzPanel1()->width(), ScheduleHeight);
    AddLabel(PnlSchedule, "lbBeginDate", QStringLiteral("开始日期"), LabelLeft, 4, 86);
    dpkDate = new TLsDatetimePicker(PnlSchedule);
    dpkDate->setObjectName(QStringLiteral("dpkDate"));
    dpkDate->setGeometry(104, 4, 140, 22);
    AddLabel(PnlSchedule, "lbFreq", QStringLiteral("发生频率"), LabelLeft, 36, 86);
    Rd1 = new QRadioButton(QStringLiteral("一次性"), PnlSchedule);
    Rd1->setObjectName(QStringLiteral("Rd1"));
    Rd1->setGeometry(104, 36, 70, 22);
    Rd1->setChecked(true);
    Rd2 = new QRadioButton(QStringLiteral("每"), PnlSchedule);
    Rd2->setObjectName(QStringLiteral("Rd2"));
    Rd2->setGeometry(178, 36, 40, 22);
    edFreq = new TLsCalcuEdit(PnlSchedule);
    edFreq->setObjectName(QStringLiteral("edFreq"));
    edFreq->DisplayFormat = QStringLiteral("0");
    edFreq->IntegersOnly = true;
    edFreq->setMaxLength(4);
    edFreq->setGeometry(220, 36, 60, 22);
    edFreq->installEventFilter(this);
    AddLabel(PnlSchedule, "lbMonths", QStringLiteral("个月"), 284, 36);
    PnlSchedule->hide();

    // Shares its parent with the save buttons, because ArrangeLayout positions it by their
    // coordinates.
    btnSchedule = new QPushButton(QStringLiteral("提醒设置"), btnSaveNew()->parentWidget());
    btnSchedule->setObjectName(QStringLiteral("btnSchedule"));
    btnSchedule->resize(btnSaveNew()->size());
    connect(btnSchedule, &QPushButton::clicked, this, [this] { btnScheduleClick(); });

    BindBaseControls();
    // Gives the form its closed height and places the new button, so it comes after both the panel
    // and the button exist.
    ShowReminderPanel(false);
    AttachAcctKindAddNew(SelDebtAcct, 6);
    AttachAcctAddNew(SelAcct, 1);
    AttachDictAddNew(selPerson, QStringLiteral("PERSON"));
}

bool TDebtBorrowDlgFm::eventFilter(QObject *Watched, QEvent *Event)
{
    // Entering the frequency means repeating.
    if (Watched == edFreq && Event->type() == QEvent::FocusIn)
        Rd2->setChecked(true);
    return TTransDlgFm::eventFilter(Watched, Event);
}

// Inserts the reminder button above "取消" after the base class has placed its own buttons. With
// btnSaveExit at 50 and buttons 25 high, the reminder button goes to 90 and "取消" to 130.
void TDebtBorrowDlgFm::ArrangeLayout()
{
    TTransDlgFm::ArrangeLayout();
    // A layout asked for before the button exists keeps the base arrangement.
    if (!btnSchedule)
        return;
    btnSchedule->move(btnCancel()->x(), btnSaveExit()->y() + btnSaveNew()->height() + 15);
    btnCancel()->move(btnCancel()->x(), btnSchedule->geometry().bottom() + 1 + 15);
}

// Sets ReminderOn and the visible panel together, so that what is saved agrees with what is shown.
// If the description ends at 200, the panel starts at 215 and the form is 285 high when open, 215
// when closed.
void TDebtBorrowDlgFm::ShowReminderPanel(bool Value)
{
    ReminderOn = Value;
    PnlSchedule->setVisible(Value);
    const int base = edDescription() ? edDescription()->geometry().bottom() + 1 + 15 : PnlSchedule->y();
    PnlSchedule->move(0, base);
    RzPanel1()->resize(RzPanel1()->width(), base + (Value ? ScheduleHeight : 0));
    ArrangeLayout();
}

void TDebtBorrowDlgFm::btnScheduleClick()
{
    ShowReminderPanel(!ReminderOn);
    UpdateRegion();
}

// Returns false and leaves the controls alone when the reminder cannot be loaded, which makes
// Execute keep the panel closed.
bool TDebtBorrowDlgFm::LoadReminder(int ScheduleId)
{
    TSchedule schedule;
    if (!schedule.Load(ScheduleId))
        return false;
    dpkDate->SetDate(schedule.BeginDate);
    const bool repeating = schedule.GetCyc() != TSchedule::CycOnce;
    Rd1->setChecked(!repeating);
    Rd2->setChecked(repeating);
    // A single reminder shows 1, giving the user a valid number if they switch to repeating.
    edFreq->SetValue(repeating ? schedule.Frequency : 1);
    return true;
}

// Rewrites the reminder with the given ID or makes a new one when it is 0, and returns the saved
// ID, or 0 if saving fails. An existing one is loaded first, so the fields not set here keep their
// values.
int TDebtBorrowDlgFm::SaveReminder(int ScheduleId)
{
    TSchedule schedule;
    if (ScheduleId > 0 && !schedule.Load(ScheduleId))
        ScheduleId = 0; // gone meanwhile: a new one
    // The list's text is used only with a real choice behind it; otherwise the description gets an
    // empty string.
    const QString acct = SelDebtAcct->Key() > 0 ? SelDebtAcct->text() : QString();
    const QString person = selPerson->Key() > 0 ? selPerson->text() : QString();
    const QString date = jetdate::toDate(edTransDate()->Date()).toString(QStringLiteral("yyyy年M月d日"));
    // The four texts go into one arg call, which replaces the markers in a single pass; with
    // chained calls, a "%2" inside an account name would be taken for a marker.
    schedule.Describe = (m_lend ? QStringLiteral("应收[%1]%2借款，借款日期%3 本金%4元")
                                : QStringLiteral("应还[%1]%2借款，借款日期%3 本金%4元"))
                            .arg(acct, person, date, edAmount->text());
    schedule.BeginDate = dpkDate->Date();
    schedule.AcctId = 0;
    schedule.AheadDays = 3;
    if (Rd1->isChecked()) {
        schedule.SetCyc(TSchedule::CycOnce);
    } else {
        schedule.SetCyc(TSchedule::CycMonth);
        schedule.RepeatTimes = 9999;
        schedule.Frequency = int(edFreq->Value());
    }
    // Set after Load, so that an ID reset to 0 above also reaches Save.
    schedule.ID = ScheduleId;
    return schedule.Save() ? schedule.ID : 0;
}

void TDebtBorrowDlgFm::DeleteReminder(int ScheduleId)
{
    TSchedule schedule;
    schedule.ID = ScheduleId;
    schedule.Delete();
}

// Returns -1 without showing the dialog when ATrans is not a TDebtLend, the class through which
// this dialog handles both loans taken and loans given.
int TDebtBorrowDlgFm::Execute(TStdTransaction *ATrans)
{
    // Starting values for the panel, which stand when there is no reminder to load.
    dpkDate->SetDate(jetdate::today());
    edFreq->SetValue(1);
    if (ATrans) {
        auto *t = dynamic_cast<TDebtLend *>(ATrans);
        if (!t)
            return -1;
        Trans = t;
        FillDebtDropDownsKeeping(SelDebtAcct, SelAcct, selPerson, t->DebtAcct, t->CashAcct);
        DefAcctId = t->DebtAcct;
        SelDebtAcct->SetKey(t->DebtAcct);
        selPerson->SetKey(t->PersonID);
        SelAcct->SetKey(t->CashAcct);
        edAmount->setText(MoneyText(t->GetAmount()));
        m_storedItemId = t->ItemID;
        // The ID is tested first, so nothing is looked up for 0. If the reminder cannot be read
        // the panel stays closed, and a save with it closed clears the ID.
        ShowReminderPanel(t->ItemID >= 1 && LoadReminder(t->ItemID));
    } else {
        ShowReminderPanel(false);
        FillDebtDropDowns(SelDebtAcct, SelAcct, selPerson);
        if (m_lend)
            TakeOwnTrans(std::make_unique<TDebtLend>(TTransTableKind(Mode)));
        else
            TakeOwnTrans(std::make_unique<TDebtBorrow>(TTransTableKind(Mode)));
        ResetForNew();
    }
    return ShowModal();
}

// Clears the entry but leaves the reminder panel as it is, open or closed.
void TDebtBorrowDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    // Forgets the reminder of the entry before; otherwise the next loan would overwrite it instead
    // of getting its own.
    m_storedItemId = 0;
    SelDebtAcct->SetKey(DefAcctId);
    SelAcct->SetKey(0);
    edAmount->SetValue(0);
    selPerson->SetKey(0);
}

bool TDebtBorrowDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    if (SelDebtAcct->Key() <= 0)
        return Refuse(QStringLiteral("请选择一个借贷款账户"), SelDebtAcct);
    // Currencies are compared only when a money account is chosen; a missing one is refused
    // further down with its own message.
    if (SelAcct->Key() >= 1 && !SameCurrency(SelDebtAcct, SelAcct))
        return Refuse(QStringLiteral("账户的币种不一样，不能保存"), SelAcct);
    const QString what = m_lend ? QStringLiteral("借出金额") : QStringLiteral("借入金额");
    if (edAmount->text().trimmed().isEmpty())
        return Refuse(QStringLiteral("请输入") + what, edAmount);
    if (EditMoney(edAmount->text()) <= Currency())
        return Refuse(what + QStringLiteral("不能为零和负数"), edAmount);
    // The loan's money comes from or goes to a money account: without one its lines would name no
    // account, as a repayment's would.
    if (SelAcct->Key() <= 0)
        return Refuse(QStringLiteral("请选择一个资金账户"), SelAcct);
    // Reminder fields are checked only while the panel is open, and the frequency only when
    // repeating: 1 to 9999 months pass, 0 and 10000 are refused.
    if (ReminderOn) {
        if (!jetdate::isValidDate(dpkDate->Date()))
            return Refuse(QStringLiteral("请输入正确的日期格式"), dpkDate);
        if (Rd2->isChecked() && (edFreq->Value() <= 0 || edFreq->Value() >= 10000))
            return Refuse(QStringLiteral("请输入正确的频率"), edFreq);
    }
    return true;
}

// Leaves ItemID alone; BeforeSave sets it.
void TDebtBorrowDlgFm::ControlsToTrans()
{
    auto *t = dynamic_cast<TDebtLend *>(Trans);
    if (!t)
        return;
    t->DebtAcct = qMax(0, SelDebtAcct->Key());
    t->CashAcct = qMax(0, SelAcct->Key());
    t->SetAmount(EditMoney(edAmount->text()));
    t->PersonID = qMax(0, selPerson->Key());
}

bool TDebtBorrowDlgFm::BeforeSave()
{
    // The reminder is written in the save's unit, so a refused save takes it back as well.
    auto *t = dynamic_cast<TDebtLend *>(Trans);
    if (!t)
        return true;
    // Starts from the last saved ID, because a refused save may have left one whose reminder was
    // taken back. If a first try writes reminder 12 and is refused, the next try starts from 0
    // again and makes a new one.
    t->ItemID = m_storedItemId;
    if (ReminderOn) {
        t->ItemID = SaveReminder(t->ItemID);
    } else if (t->ItemID >= 1) {
        // The panel was closed on a loan that had a reminder, so the reminder goes and the loan no
        // longer refers to it.
        DeleteReminder(t->ItemID);
        t->ItemID = 0;
    }
    return true;
}

// Takes the new ID as the stored one, so that saving the same loan again updates its reminder
// instead of adding a second.
bool TDebtBorrowDlgFm::AfterSave()
{
    if (auto *t = dynamic_cast<TDebtLend *>(Trans))
        m_storedItemId = t->ItemID;
    return true;
}
