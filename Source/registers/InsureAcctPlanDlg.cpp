/*
 * Edits the premium plan of an insurance account: its kind, how often it is paid, the amount and
 * the paying account. EditPlan loads the plan, sets Target and runs the dialog; the OK button
 * checks the input and writes to Target before closing. Entering details moves the plan kind along
 * by itself, and m_loading holds that back while LoadPlan fills the fields.
 */
#include "InsureAcctPlanDlg.h"
#include "RefusedWrite.h"
#include "BusinessUT.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "TypedFields.h"
#include "MainCtrl.h"

#include "FillDropDown.h"
#include "InsureAcct.h"
#include "tvUtils.h"
#include "MoneyText.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace registers {

namespace {
// Plan kinds of the radio group.
constexpr int PlanDebit = 0, PlanRemind = 1, PlanNone = 2;
} // namespace

TInsureAcctPlanDlg::TInsureAcctPlanDlg(QWidget *parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("InsureAcctPlanDlg"));
    setWindowTitle(QStringLiteral("保险缴费"));
    QWidget *panel = ClientPanel();
    lbAcctName = new QLabel(QStringLiteral("账户名称："), panel);
    lbAcctName->setObjectName(QStringLiteral("lbAcctName"));
    lbAcctName->setTextFormat(Qt::PlainText); // the account's name, as typed
    lbAcctName->setGeometry(16, 14, 380, 22);

    rdgRemindType = new QWidget(panel);
    rdgRemindType->setObjectName(QStringLiteral("rdgRemindType"));
    rdgRemindType->setGeometry(16, 42, 380, 28);
    auto *row = new QHBoxLayout(rdgRemindType);
    row->setContentsMargins(0, 0, 0, 0);
    RemindGroup = new QButtonGroup(this);
    const char *kinds[] = {"固定账户定期扣款", "仅做提醒", "不提醒"};
    // The button's id is the plan kind itself, so the captions must stay in the order of
    // PlanDebit, PlanRemind and PlanNone.
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(kinds[i]), rdgRemindType);
        RemindGroup->addButton(b, i);
        row->addWidget(b);
    }

    auto label = [panel](const char *Text, int Y) {
        auto *l = new QLabel(QString::fromUtf8(Text), panel);
        l->setGeometry(16, Y, 70, 24);
    };
    label("缴费频率", 80);
    cbPlanFreq = new QComboBox(panel);
    cbPlanFreq->setObjectName(QStringLiteral("cbPlanFreq"));
    // The item's index is what SavePlan stores and LoadPlan selects (0 yearly, 1 monthly, 2
    // quarterly, 3 once), so a new order would change the meaning of stored plans.
    cbPlanFreq->addItems({QStringLiteral("年缴"), QStringLiteral("月缴"), QStringLiteral("季度缴"), QStringLiteral("一次性缴")});
    cbPlanFreq->setGeometry(90, 80, 160, 24);
    label("缴费金额", 112);
    edtPlanAmount = new TLsCalcuEdit(panel);
    edtPlanAmount->setObjectName(QStringLiteral("edtPlanAmount"));
    edtPlanAmount->DisplayFormat = QStringLiteral("0.00;-0.00");
    edtPlanAmount->Cents = true;
    edtPlanAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtPlanAmount->setGeometry(90, 112, 160, 24);
    label("缴费账户", 144);
    edtPlanAcct = new shell::TLsDropDownList(panel);
    edtPlanAcct->setObjectName(QStringLiteral("edtPlanAcct"));
    edtPlanAcct->AllowNone = true;
    edtPlanAcct->setReadOnly(true);
    edtPlanAcct->setGeometry(90, 144, 220, 24);

    btnOK = new QPushButton(QStringLiteral("确定"), panel);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(200, 186, 90, 28);
    btnCancel = new QPushButton(QStringLiteral("取消"), panel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(300, 186, 90, 28);
    panel->setFixedSize(410, 228);

    // The starting values are set before the handlers below are connected, so they cannot switch
    // the plan kind.
    FillPayAccts();
    SetPlanKind(PlanDebit);
    cbPlanFreq->setCurrentIndex(0);
    edtPlanAmount->setText(QStringLiteral("0.00"));
    edtPlanAcct->SetKey(0);

    connect(cbPlanFreq, &QComboBox::currentIndexChanged, this, [this] { frequencyChanged(); });
    // textEdited is raised by the user's typing and not by setText. A typed amount makes the plan
    // a debit, the one kind that requires an amount.
    connect(edtPlanAmount, &QLineEdit::textEdited, this, [this] {
        if (!m_loading)
            SetPlanKind(PlanDebit);
    });
    // Choosing an account implies a debit; closing the list without one leaves the kind alone.
    edtPlanAcct->OnCloseUp = [this](QObject *) {
        if (!m_loading && edtPlanAcct->Key() > 0)
            SetPlanKind(PlanDebit);
    };
    // The list is filled again before SetKey so that it holds the new account. Without a
    // controller, or when no account was created, NewId is not above 0 and the choice stays as it
    // was.
    edtPlanAcct->OnAddNew = [this](QObject *, int &NewId, bool &Display) {
        Display = false;
        NewId = MainCtrl ? MainCtrl->AddNewAccountOfGroup(nullptr, 0, false) : 0;
        if (NewId > 0) {
            FillPayAccts();
            edtPlanAcct->SetKey(NewId);
            SetPlanKind(PlanDebit);
        }
    };
    connect(btnOK, &QPushButton::clicked, this, &TInsureAcctPlanDlg::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TInsureAcctPlanDlg::FillPayAccts()
{
    // Open money accounts of any currency: cash, current, credit card, cheque.
    try {
        // The mask sets bits 1 to 4 (2 + 4 + 8 + 16 = 30), one for each of the four kinds.
        FillAcctDropDown(TKindSet((1u << 1) | (1u << 2) | (1u << 3) | (1u << 4)), 0, edtPlanAcct, 3, QString(), -1);
    } catch (const std::exception &) {
        // An unreadable list leaves the drop-down empty; the plan can still be a reminder.
    }
}

// checkedId is -1 while no button is checked, which counts as a debit.
int TInsureAcctPlanDlg::PlanKind() const { return RemindGroup->checkedId() < 0 ? PlanDebit : RemindGroup->checkedId(); }

// A kind without a button changes nothing, so an unknown stored kind leaves the debit chosen by
// the constructor.
void TInsureAcctPlanDlg::SetPlanKind(int Kind)
{
    if (QAbstractButton *b = RemindGroup->button(Kind))
        b->setChecked(true);
}

double TInsureAcctPlanDlg::PlanAmount() const { return edtPlanAmount->Value(); }

// Picking a frequency while the plan is "none" turns it on: an amount of 1200 or a chosen account
// makes it a debit, neither makes it a reminder. The other two kinds are left alone.
void TInsureAcctPlanDlg::frequencyChanged()
{
    if (m_loading || PlanKind() != PlanNone)
        return;
    SetPlanKind(PlanAmount() != 0 || edtPlanAcct->Key() > 0 ? PlanDebit : PlanRemind);
}

void TInsureAcctPlanDlg::LoadPlan(TInsureAcct *Acct)
{
    if (!Acct)
        return;
    lbAcctName->setText(QStringLiteral("账户名称：") + Acct->Name);
    // These values stand for whatever GetPremiumPlan leaves untouched: no plan, yearly, no amount
    // and no account.
    int kind = PlanNone, period = 0, payAcct = 0;
    double premium = 0;
    Acct->GetPremiumPlan(kind, period, premium, payAcct);
    // Without the flag, a stored plan of kind "none" with period 1 would not survive loading:
    // moving the box from 0 to 1 calls frequencyChanged, which would make it a reminder or a
    // debit.
    m_loading = true;
    SetPlanKind(kind);
    // Keeps a stored period within the four items: 7 selects 3 and -1 selects 0.
    cbPlanFreq->setCurrentIndex(qBound(0, period, 3));
    edtPlanAmount->setText(moneytext::Plain(premium));
    edtPlanAcct->SetKey(payAcct);
    m_loading = false;
}

// Only a debit needs an amount and an account; the other kinds pass once the typed figures are
// accepted. Each refusal here puts the focus on the field to fill in.
bool TInsureAcctPlanDlg::CheckInput()
{
    // A figure that is no amount ("inf", "abc") is refused by name whatever the plan's kind.
    if (!AcceptTypedFields(this))
        return false;
    if (PlanKind() != PlanDebit)
        return true;
    if (PlanAmount() == 0) {
        AppMessageBox(QStringLiteral("请输入保险缴费金额！"), QString(), MB_OK | MB_ICONWARNING);
        edtPlanAmount->setFocus();
        return false;
    }
    if (edtPlanAcct->Key() <= 0) {
        AppMessageBox(QStringLiteral("请选择保险缴费账户！"), QString(), MB_OK | MB_ICONWARNING);
        edtPlanAcct->setFocus();
        return false;
    }
    return true;
}

// Frequency, amount and account are passed for every kind, so a reminder carries them too. A key
// below 0 is passed as 0, and a null account gives false.
bool TInsureAcctPlanDlg::SavePlan(TInsureAcct *Acct)
{
    return Acct && Acct->SavePremiumPlan(PlanKind(), cbPlanFreq->currentIndex(), false, PlanAmount(),
                                         qMax(0, edtPlanAcct->Key()));
}

// Check, write, close, in that order: a failure in either of the first two leaves the dialog open.
// With no Target the dialog closes without writing.
void TInsureAcctPlanDlg::btnOKClick()
{
    if (!CheckInput())
        return;
    // The plan is written here so that a refused save keeps what the user chose on screen.
    if (Target && !WriteOrSay(QStringLiteral("保存失败"), [&] { return SavePlan(Target); }))
        return;
    done(1);
}

// Returns true only after OK was accepted: done(1) gives the 1 tested here, while cancelling gives
// 0. The dialog keeps a plain pointer to Acct, which must stay alive until exec returns.
bool TInsureAcctPlanDlg::EditPlan(TInsureAcct *Acct)
{
    if (!Acct)
        return false;
    TInsureAcctPlanDlg dlg;
    dlg.LoadPlan(Acct);
    // Makes the OK button write the plan; without it, OK would still return 1 but save nothing.
    dlg.Target = Acct;
    return dlg.exec() == 1;
}

} // namespace registers
