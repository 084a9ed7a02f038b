/*
 * Creates a household-goods account from a single page. Execute loads the fields from the account
 * object and shows the dialog; Validate checks the input, Save copies it back and stores it, and
 * NewAcctID carries the new ID from Save to Execute's return value.
 */
#include "UNewPracAcct.h"

#include "AcctKinds.h"

using namespace acctguide;

TNewPracAcct::TNewPracAcct(QWidget *parent) : TAcctGuideMain(parent), Acct(std::make_unique<TPracAcct>())
{
    setObjectName(QStringLiteral("NewPracAcct"));
    setWindowTitle(QStringLiteral("新建家居物品账户"));
    NoteBook = MakeNoteBook(this);
    QWidget *page = AddPage(NoteBook, QStringLiteral("One"));
    AddHintImage(this, page, 6, 6, QStringLiteral("Image1"));
    QLabel *top = AddNote(page,
                          {QStringLiteral("家居物品的价值将计入资产，如果您认为某物品没有统计价值，"),
                           QStringLiteral("可在物品资料中将物品估价设置为0。")},
                          26, 6, page->width() - 30);
    QGroupBox *box = AddGroup(page, QStringLiteral(" 基本信息 "), top->geometry().bottom() + 6);
    TRows one(box);
    edtAcctName = one.Edit(QStringLiteral("账户名称："), QStringLiteral("edtAcctName"), 100);
    edtDescription = one.Edit(QStringLiteral("说明："), QStringLiteral("edtDescription"), 100);
    edtOwner = one.DropDown(QStringLiteral("所有人："), QStringLiteral("edtOwner"), true);
    edtCurrType = one.DropDown(QStringLiteral("估值币种："), QStringLiteral("edtCurrType"));
    edtOpenDate = one.Date(QStringLiteral("开户日期："), QStringLiteral("edtOpenDate"));
    AddNote(box,
            {QStringLiteral("家中的物品，可以从很多角度来管理，例如以物品存放的地点"),
             QStringLiteral("来建立账户，把每个地点所有的物品归放到一个账户下管理；"),
             QStringLiteral("再比如书籍以分类来建立账户，把所有的书分到相应的账户下"), QStringLiteral("进行管理。")},
            14, one.Y + 8, box->width() - 28);
}

TNewPracAcct::~TNewPracAcct() = default;

int TNewPracAcct::Execute(int)
{
    // Reset first, because it is the result: a cancelled dialog or a save that failed leaves 0,
    // whatever an earlier run had stored.
    NewAcctID = 0;
    NoteBook->setCurrentIndex(0);
    WizardCtrl()->SetNoteBook(NoteBook);
    FillOwners(edtOwner);
    FillCurrencies(edtCurrType, BaseCurrency());
    edtAcctName->setText(Acct->Name);
    edtDescription->setText(Acct->Description);
    edtOwner->SetKey(Acct->Owner);
    edtOpenDate->SetDate(jetdate::today());
    exec();
    return NewAcctID;
}

// The name is checked before the currency, so with both wrong the user hears of the name first. A
// key of 0 or less counts as no currency chosen; the owner is not checked.
bool TNewPracAcct::Validate()
{
    if (!CheckNewAcctName(this, edtAcctName, QStringLiteral("账户名称不能为空！")))
        return false;
    if (KeyOf(edtCurrType) <= 0)
        return Refuse(this, QStringLiteral("请选择估值币种！"), 0, nullptr);
    return true;
}

bool TNewPracAcct::Save()
{
    Acct->Name = edtAcctName->text();
    Acct->Description = edtDescription->text();
    Acct->CurrType = KeyOf(edtCurrType);
    Acct->Owner = KeyOf(edtOwner);
    TGuideSaveUnit unit;
    unit.SaveAcct(*Acct);
    // The ID is passed on only after the commit, so a failed save returns false and leaves
    // NewAcctID as it was.
    if (!unit.Commit())
        return false;
    NewAcctID = Acct->ID;
    return true;
}
