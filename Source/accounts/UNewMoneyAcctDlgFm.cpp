/*
 * Runs a two-page dialog that records the purchase of a bank's wealth product as a new account.
 * Execute loads the choices and Acct's starting values, the handlers wired in the constructor keep
 * the end date in step with the begin date and term, and Validate checks the name, currency and
 * bank. Save then writes the account and, for a non-zero sum, a transfer from the paying account
 * in one unit. Execute returns the new ID, or 0 when nothing was stored.
 */
#include "UNewMoneyAcctDlgFm.h"

#include "DepositAcct.h"
#include "DicList.h"

using namespace acctguide;

TNewMoneyAcctDlgFm::TNewMoneyAcctDlgFm(QWidget *parent)
    : TAcctGuideMain(parent), Acct(std::make_unique<TMoneyAcct>()), Groups(std::make_unique<TDicList>())
{
    setObjectName(QStringLiteral("NewMoneyAcctDlgFm"));
    setWindowTitle(QStringLiteral("新建银行理财产品账户"));
    NoteBook = MakeNoteBook(this, 580, 430);

    QWidget *page = AddPage(NoteBook, QStringLiteral("Default"));
    QGroupBox *box = AddGroup(page, QString());
    TRows one(box, 14, 14, 150, 200);
    edtAcctName = one.Edit(QStringLiteral("银行理财产品名称："), QStringLiteral("edtAcctName"), 100);
    edtCurrType = one.DropDown(QStringLiteral("币种："), QStringLiteral("edtCurrType"));
    edtBank = one.DropDown(QStringLiteral("银行："), QStringLiteral("edtBank"), true);
    edtBeginDate = one.Date(QStringLiteral("购买日期："), QStringLiteral("edtBeginDate"));
    edtInitSum = one.Money(QStringLiteral("购买金额："), QStringLiteral("edtInitSum"));
    edtRate = one.Amount(QStringLiteral("预期年收益率(%)："), QStringLiteral("edtRate"));
    edtRate->DisplayFormat = QStringLiteral("0.######");
    edtRate->setText(QStringLiteral("0"));
    edtTerm = new QSpinBox;
    edtTerm->setObjectName(QStringLiteral("edtTerm"));
    edtTerm->setRange(0, 10000);
    edtTerm->setValue(1);
    cbTermType = new QComboBox(box);
    cbTermType->setObjectName(QStringLiteral("cbTermType"));
    cbTermType->addItems({QStringLiteral("年"), QStringLiteral("月")});
    // Index 1 is "月", so a new product starts with a term of one month. Months relies on this
    // index order. The handlers are connected further down, so no date is computed here.
    cbTermType->setCurrentIndex(1);
    cbTermType->setGeometry(one.FieldX + 136, one.Y, 64, 21);
    one.Place(QStringLiteral("委托期："), edtTerm, 130);
    edtEndDate = one.Date(QStringLiteral("到期日："), QStringLiteral("edtEndDate"));
    edtEndDate->setEnabled(false);
    edtOpenCapitalAcct = one.DropDown(QStringLiteral("资金来源账户："), QStringLiteral("edtOpenCapitalAcct"), true);
    ckbTaxDeduct = AddCheck(box, QStringLiteral("是否扣除利息税"), QStringLiteral("ckbTaxDeduct"), one.FieldX, one.Y);
    one.Skip(TRows::RowHeight);
    ckbIsRemind = AddCheck(box, QStringLiteral("到期提醒"), QStringLiteral("ckbIsRemind"), one.FieldX, one.Y, 90);
    edtInformDate = new QSpinBox(box);
    edtInformDate->setObjectName(QStringLiteral("edtInformDate"));
    edtInformDate->setRange(0, 10000);
    edtInformDate->setValue(3);
    edtInformDate->setEnabled(false);
    edtInformDate->setGeometry(one.FieldX + 96, one.Y, 70, 21);

    page = AddPage(NoteBook, QStringLiteral("Other"));
    box = AddGroup(page, QString());
    TRows two(box, 14, 14, 150, 200);
    edtDesc = two.Edit(QStringLiteral("说明："), QStringLiteral("edtDesc"), 100);
    edtOwner = two.DropDown(QStringLiteral("所有人："), QStringLiteral("edtOwner"), true);
    edtAcctGroup = two.DropDown(QStringLiteral("所属账户组："), QStringLiteral("edtAcctGroup"), true);

    edtBeginDate->OnChange = [this](QObject *) { ComputeEndDate(edtBeginDate); };
    // editingFinished comes on Enter or loss of focus, so a half-typed term does not raise the
    // message box.
    connect(edtTerm, &QSpinBox::editingFinished, this, [this] { ComputeEndDate(edtTerm); });
    connect(cbTermType, &QComboBox::currentIndexChanged, this, [this] { ComputeEndDate(cbTermType); });
    connect(ckbIsRemind, &QCheckBox::toggled, edtInformDate, &QWidget::setEnabled);
    edtCurrType->OnCloseUp = [this](QObject *) { FillMoneyAccts(edtOpenCapitalAcct, KeyOf(edtCurrType)); };
    edtOpenCapitalAcct->OnAddNew = [this](QObject *, int &NewId, bool &DisplayNewText) {
        if (!MainCtrl)
            return;
        NewId = MainCtrl->AddNewAccountOfGroup(edtOpenCapitalAcct, 1, false);
        DisplayNewText = NewId > 0;
    };
}

TNewMoneyAcctDlgFm::~TNewMoneyAcctDlgFm()
{
    // Members such as Groups are destroyed before the QWidget base deletes its child widgets, so
    // the list must let go of the query first.
    edtAcctGroup->Dataset = nullptr;
}

int TNewMoneyAcctDlgFm::Execute(int)
{
    NewAcctID = 0;
    NoteBook->setCurrentIndex(0);
    WizardCtrl()->SetNoteBook(NoteBook);
    FillCurrencies(edtCurrType, 0, false);
    edtCurrType->SetKey(0);
    FillBanks(edtBank, false);
    FillOwners(edtOwner, false);
    // If the groups cannot be opened, the list gets no dataset and the dialog opens without them.
    if (Groups->OpenAcctGroups(false)) {
        edtAcctGroup->SetDataset(Groups->Query);
        edtAcctGroup->KeyField = QStringLiteral("ID");
        edtAcctGroup->DispField = QStringLiteral("Name");
        edtAcctGroup->LoadFromDataset();
        edtAcctGroup->SetKey(0);
    }
    edtAcctName->setText(Acct->Name);
    edtBeginDate->SetDate(Acct->BeginDate);
    // Set after the begin date, so Acct's own end date replaces one that the begin date's handler
    // may have computed.
    edtEndDate->SetDate(Acct->EndDate);
    exec();
    return NewAcctID;
}

int TNewMoneyAcctDlgFm::Months() const
{
    // The term in months: 2 with "年" gives 24, 2 with "月" gives 2. Another index, such as -1 for
    // no selection, counts as zero.
    switch (cbTermType->currentIndex()) {
    case 0:
        return edtTerm->value() * 12;
    case 1:
        return edtTerm->value();
    default:
        return 0;
    }
}

void TNewMoneyAcctDlgFm::ComputeEndDate(QWidget *Left)
{
    const int months = Months();
    const QDate begin = jetdate::toDate(edtBeginDate->Date());
    // The latest begin date whose end still falls within the year 9999: a term of 10000 months
    // gives 9166-08-31.
    const QDate last = QDate(9999, 12, 31).addMonths(-months);
    if (begin.isValid() && begin > QDate(1900, 1, 1) && begin <= last) {
        // addMonths falls back to the month's last day: 2023-01-31 plus one month is 2023-02-28.
        edtEndDate->SetDate(jetdate::fromDate(begin.addMonths(months)));
        return;
    }
    ShowMsgBox(QStringLiteral("请重新输入起存日期！"), QString(), MB_OK);
    // The end date keeps its former value, and focus returns to the field that caused the call.
    Left->setFocus();
}

bool TNewMoneyAcctDlgFm::Validate()
{
    if (!CheckNewAcctName(this, edtAcctName, QStringLiteral("账户名称不能为空！"), true))
        return false;
    if (KeyOf(edtCurrType) <= 0)
        return Refuse(this, QStringLiteral("请选择币种！"), 0, edtCurrType, true);
    if (KeyOf(edtBank) == 0)
        return Refuse(this, QStringLiteral("请选择开户银行！"), 0, edtBank, true);
    return true;
}

bool TNewMoneyAcctDlgFm::Save()
{
    Acct->Name = edtAcctName->text().trimmed();
    Acct->CurrType = KeyOf(edtCurrType);
    Acct->Detail->InstitutionID = KeyOf(edtBank);
    Acct->BeginDate = edtBeginDate->Date();
    Acct->EndDate = edtEndDate->Date();
    Acct->SetRate(edtRate->Value() / 100.0); // a fraction: 3.5 % is 35000 millionths
    Acct->Term = Months();
    Acct->TaxDeduct = ckbTaxDeduct->isChecked();
    Acct->SetRemindFlag(ckbIsRemind->isChecked());
    Acct->InitSum = edtInitSum->Value();
    // The spin box keeps its number when the reminder is switched off, so 0 is stored explicitly.
    Acct->InformDate = ckbIsRemind->isChecked() ? edtInformDate->value() : 0;
    Acct->Description = edtDesc->text().trimmed();
    Acct->Owner = KeyOf(edtOwner);
    // Emptied first, so a second Save after a failed commit does not add the group twice.
    Acct->GroupIDs.clear();
    if (KeyOf(edtAcctGroup) > 0)
        Acct->GroupIDs << QString::number(KeyOf(edtAcctGroup));
    TGuideSaveUnit unit;
    unit.SaveAcct(*Acct);
    // Always a transfer: without a capital account its paying side names no account.
    if (!Currency::fromDouble(Acct->InitSum).isZero())
        unit.BookTransfer(*Acct, Acct->InitSum, Acct->BeginDate, Acct->Owner, KeyOf(edtOpenCapitalAcct));
    if (!unit.Commit())
        return false;
    // Not reached after a failed commit, so Execute then reports no new account.
    NewAcctID = Acct->ID;
    return true;
}
