/*
 * Opens a credit-card account through three entry pages and a summary. The constructor builds the
 * pages and wires them, Execute fills them from the fresh account object, and leaving the third
 * page builds the summary. Validate and Save read the fields directly. Save puts the account, the
 * optional limit reminder and the opening balance into one TGuideSaveUnit, and NewAcctID is set
 * once that unit has been committed.
 */
#include "UNewCreditCardAcct.h"

#include "AcctKinds.h"
#include "Reminder.h"

using namespace acctguide;

TNewCreditCardAcct::TNewCreditCardAcct(QWidget *parent)
    : TAcctGuideMain(parent), Acct(std::make_unique<TCreditCardAcct>())
{
    setObjectName(QStringLiteral("NewCreditCardAcct"));
    setWindowTitle(QStringLiteral("新建信用卡账户"));
    NoteBook = MakeNoteBook(this);

    QWidget *page = AddPage(NoteBook, QStringLiteral("One"));
    TRows one(AddGroup(page, QStringLiteral(" 基本信息 ")));
    edtAcctName = one.Edit(QStringLiteral("账户名称："), QStringLiteral("edtAcctName"), 100);
    edtDescription = one.Edit(QStringLiteral("说明："), QStringLiteral("edtDescription"), 100);
    edtOwner = one.DropDown(QStringLiteral("所有人："), QStringLiteral("edtOwner"), true);
    edtCurrType = one.DropDown(QStringLiteral("币种："), QStringLiteral("edtCurrType"));

    page = AddPage(NoteBook, QStringLiteral("Two"));
    QGroupBox *box = AddGroup(page, QStringLiteral(" 开户信息 "));
    TRows two(box);
    edtBank = two.DropDown(QStringLiteral("开户银行："), QStringLiteral("edtBank"), true);
    edtAcctNo = two.Edit(QStringLiteral("账号："), QStringLiteral("edtAcctNo"), 50);
    edtOpenDate = two.Date(QStringLiteral("开户日期："), QStringLiteral("edtOpenDate"));
    edtOpenBalance = two.Money(QStringLiteral("开户余额："), QStringLiteral("edtOpenBalance"));
    edtCapitalAcct = two.DropDown(QStringLiteral("资金来源账户："), QStringLiteral("edtCapitalAcct"), true);
    btnDetail = AddButton(box, QStringLiteral("详细资料..."), QStringLiteral("btnDetail"), two.FieldX, two.Y);
    AddHintImage(this, box, 14, two.Y + 40, QStringLiteral("Image1"));
    AddNote(box,
            {QStringLiteral("此处的开户日期和余额并不一定等于您在银行实际开户的"),
             QStringLiteral("日期和余额，而是指您准备从哪一天开始对这个账户的收"),
             QStringLiteral("支账目进行管理，那一天的账户余额是多少。")},
            36, two.Y + 40, box->width() - 50);

    page = AddPage(NoteBook, QStringLiteral("Three"));
    box = AddGroup(page, QStringLiteral(" 透支限额 "));
    TRows three(box);
    edtLimitation = three.Money(QStringLiteral("透支限额："), QStringLiteral("edtLimitation"));
    ckbLimitRemind = AddCheck(box, QStringLiteral("透支限额提醒"), QStringLiteral("ckbLimitRemind"), three.FieldX, three.Y);
    three.Skip(TRows::RowHeight);
    edtLimitRemind = three.Money(QStringLiteral("透支限额提醒点："), QStringLiteral("edtLimitRemind"));
    // Starts disabled to match the unticked box: toggled is emitted on a change only, so the
    // connection below does not set the first state.
    edtLimitRemind->setEnabled(false);
    AddHintImage(this, box, 14, three.Y + 30, QStringLiteral("Image2"));
    AddNote(box,
            {QStringLiteral("请输入您的信用卡透支限额。如果您需要在透支时提醒您，"),
             QStringLiteral("请选择透支限额提醒，并在透支限额提醒点中设置超出提醒"), QStringLiteral("的金额。")},
            36, three.Y + 30, box->width() - 50);

    edtResult = AddSummaryPage(NoteBook, QStringLiteral("Last"));

    connect(ckbLimitRemind, &QCheckBox::toggled, edtLimitRemind, &QWidget::setEnabled);
    // The capital accounts depend on the currency, so the list is filled again whenever the
    // currency list closes; Execute makes the same call for the currency it starts with.
    edtCurrType->OnCloseUp = [this](QObject *) { FillCapital(edtCapitalAcct, KeyOf(edtCurrType)); };
    // The sheet gets the same account object that Save stores later, along with the bank and
    // number fields of this page.
    connect(btnDetail, &QPushButton::clicked, this,
            [this] { RunDetailSheet(this, Acct.get(), edtBank, edtAcctNo, edtAcctName->text()); });
    // On Next the index is still that of the page being left. Index 2 is the limit page, the last
    // one before the summary, so the text is built from the final entries each time the user
    // passes here.
    WizardCtrl()->OnNextClick = [this](TWizardCtrl *Sender, bool &) {
        if (Sender->PageIndex() == 2)
            BuildSummary();
    };
}

TNewCreditCardAcct::~TNewCreditCardAcct() = default;

int TNewCreditCardAcct::Execute(int)
{
    NewAcctID = 0;
    NoteBook->setCurrentIndex(0);
    WizardCtrl()->SetNoteBook(NoteBook);
    FillOwners(edtOwner);
    FillCurrencies(edtCurrType, BaseCurrency());
    FillBanks(edtBank);
    // Has to follow FillCurrencies, because it reads the currency selected there.
    FillCapital(edtCapitalAcct, KeyOf(edtCurrType));
    edtAcctName->setText(Acct->Name);
    edtDescription->setText(Acct->Description);
    edtOwner->SetKey(Acct->Owner);
    edtAcctNo->setText(Acct->Detail->AcctNo);
    edtBank->SetKey(Acct->Detail->InstitutionID);
    edtOpenDate->SetDate(jetdate::today());
    edtOpenBalance->SetValue(0);
    edtLimitation->SetValue(Acct->Limited);
    exec();
    return NewAcctID;
}

void TNewCreditCardAcct::BuildSummary()
{
    QStringList lines{QStringLiteral("信用卡账户信息"),
                      QStringLiteral("账户名称：") + edtAcctName->text(),
                      QStringLiteral("说    明：") + edtDescription->text(),
                      QStringLiteral("所 有 人：") + Shown(edtOwner),
                      QStringLiteral("币    种：") + Shown(edtCurrType),
                      QStringLiteral("联网账户：否"),
                      QStringLiteral("开户银行：") + Shown(edtBank),
                      QStringLiteral("账    号：") + edtAcctNo->text(),
                      QStringLiteral("开户日期：") + edtOpenDate->text(),
                      QStringLiteral("开户余额：") + edtOpenBalance->text(),
                      QStringLiteral("资金账户：") + Shown(edtCapitalAcct),
                      QStringLiteral("透支限额：") + edtLimitation->text(),
                      QStringLiteral("透支限额提醒：") + (ckbLimitRemind->isChecked() ? QStringLiteral("是") : QStringLiteral("否"))};
    // The reminder amount is listed only if the reminder is on; otherwise its field is disabled
    // and its value unused.
    if (ckbLimitRemind->isChecked())
        lines << QStringLiteral("透支限额提醒点：") + edtLimitRemind->text();
    edtResult->setPlainText(lines.join(QLatin1Char('\n')));
}

// The first failing check ends the validation. The number given to Refuse is the index of the page
// that holds the field: 0 for the basic data, 2 for the limit.
bool TNewCreditCardAcct::Validate()
{
    if (!CheckNewAcctName(this, edtAcctName, QStringLiteral("账户名称不能为空 ")))
        return false;
    if (KeyOf(edtCurrType) <= 0)
        return Refuse(this, QStringLiteral("请选择币种！"), 0, edtCurrType);
    if (edtLimitation->Value() < 0)
        return Refuse(this, QStringLiteral("信用卡限额不能小于0"), 2, edtLimitation);
    // Both ends are allowed: with a limit of 5000 a reminder at 0 or 5000 passes and one at 5001
    // is refused. With the box unticked the amount is not looked at.
    if (ckbLimitRemind->isChecked()
        && (edtLimitRemind->Value() < 0 || edtLimitRemind->Value() > edtLimitation->Value()))
        return Refuse(this, QStringLiteral("信用卡限额提醒点不能小于0或大于信用卡限额"), 2, edtLimitRemind);
    return true;
}

// Copies the fields into Acct and then saves in a fixed order, the account first, because the
// reminder is filed under its ID. A false result leaves NewAcctID at 0.
bool TNewCreditCardAcct::Save()
{
    Acct->Name = edtAcctName->text();
    Acct->Description = edtDescription->text();
    Acct->CurrType = KeyOf(edtCurrType);
    Acct->Owner = KeyOf(edtOwner);
    Acct->Detail->AcctNo = edtAcctNo->text();
    Acct->Detail->InstitutionID = KeyOf(edtBank);
    Acct->Limited = edtLimitation->Value();
    TGuideSaveUnit unit;
    unit.SaveAcct(*Acct);
    // Skipped if the account could not be saved, as there would be no account to tie the reminder
    // to.
    if (unit.Ok() && ckbLimitRemind->isChecked()) {
        TReminder reminder;
        unit.Step(reminder.SetCreditLimitRemind(Acct->ID, Currency::fromDouble(edtLimitRemind->Value())));
        unit.Step(reminder.SetKindOn(2, true));
    }
    // The last argument is the account the opening balance comes from, as chosen on the second
    // page.
    unit.BookOpeningBalance(*Acct, edtOpenBalance->Value(), edtOpenDate->Date(), Acct->Owner, KeyOf(edtCapitalAcct));
    if (!unit.Commit())
        return false;
    NewAcctID = Acct->ID;
    return true;
}
