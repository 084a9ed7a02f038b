/*
 * Guides the user through opening a gold account on two pages, then stores the account together
 * with its opening entries. Execute fills the lists and runs the dialog, Validate reads the fields
 * back and turns to the page at fault, and Save writes everything through one TGuideSaveUnit, so
 * the account, its opening gold, a first price and an opening balance are committed as one.
 * NewAcctID carries the outcome: it is 0 until a commit has succeeded.
 */
#include "UNewGoldAcctDlgFm.h"

#include "AcctKinds.h"
#include "DecimalRound.h"
#include "Price.h"
#include "PriceMemory.h"
#include "StockInOut.h"

using namespace acctguide;

TNewGoldAcctDlgFm::TNewGoldAcctDlgFm(QWidget *parent) : TAcctGuideMain(parent), Acct(std::make_unique<TGoldAcct>())
{
    setObjectName(QStringLiteral("NewGoldAcctDlgFm"));
    setWindowTitle(QStringLiteral("新建黄金交易账户"));
    NoteBook = MakeNoteBook(this);

    QWidget *page = AddPage(NoteBook, QStringLiteral("Default"));
    QGroupBox *box = AddGroup(page, QString());
    AddNote(box,
            {QStringLiteral("    说明：黄金交易账户可用来记录实物黄金交易或纸黄金交易，在"), QString(),
             QStringLiteral("记账过程中，请注意交易单位都是人民币，计量单位是克。")},
            14, 14, box->width() - 28);
    TRows one(box, 96, 14, 170, 190);
    edtBank = one.DropDown(QStringLiteral("开户银行："), QStringLiteral("edtBank"), true);
    edtAcctName = one.Edit(QStringLiteral("黄金交易账户名称："), QStringLiteral("edtAcctName"), 100);
    edtQuality = one.Amount(QStringLiteral("现有黄金余量（克）："), QStringLiteral("edtQuality"));
    edtQuality->DisplayFormat = QStringLiteral("0.00");
    edtQuality->SetValue(0);
    edtCost = one.Money(QStringLiteral("所含成本（元）："), QStringLiteral("edtCost"));
    edtCost->DisplayFormat = QStringLiteral("0.00");
    edtCost->SetValue(0);

    page = AddPage(NoteBook, QStringLiteral("Capital"));
    box = AddGroup(page, QString());
    rbSelf = AddRadio(box, QStringLiteral("交易中使用黄金账户本身的资金进行买卖操作"), QStringLiteral("rbSelf"), 14, 20, 380);
    // The caption around the balance field, in two labels so that the field never covers it.
    auto *balaText = new QLabel(QStringLiteral("请输入资金余额"), box);
    balaText->setGeometry(36, 48, 90, 20);
    auto *balaUnit = new QLabel(QStringLiteral("元（人民币）"), box);
    balaUnit->setGeometry(228, 48, 120, 20);
    edtBala = new TLsCalcuEdit(box);
    edtBala->setObjectName(QStringLiteral("edtBala"));
    edtBala->DisplayFormat = QStringLiteral("0.######");
    edtBala->Cents = true;
    edtBala->FieldName = QStringLiteral("资金余额"); // the label before it is a prompt
    edtBala->SetValue(0);
    edtBala->setGeometry(126, 47, 96, 21);
    rbOther = AddRadio(box, QStringLiteral("交易中使用其它账户的资金进行买卖操作"), QStringLiteral("rbOther"), 14, 90, 380);
    TRows two(box, 118, 36, 170, 190);
    edtOpenCapitalAcct = two.DropDown(QStringLiteral("请选择对应资金账户"), QStringLiteral("edtOpenCapitalAcct"), true);
    // Checked before the signal below is connected, so RadioChanged does not run here; Execute
    // calls it to set the enabled states.
    rbSelf->setChecked(true);

    // One connection serves both radios: they exclude each other, so rbSelf toggles whichever way
    // the choice changes.
    connect(rbSelf, &QRadioButton::toggled, this, [this] { RadioChanged(); });
    edtOpenCapitalAcct->OnAddNew = [this](QObject *, int &NewId, bool &DisplayNewText) {
        if (!MainCtrl)
            return;
        NewId = MainCtrl->AddNewAccountOfGroup(edtOpenCapitalAcct, 1, false);
        DisplayNewText = NewId > 0;
    };
}

TNewGoldAcctDlgFm::~TNewGoldAcctDlgFm() = default;

void TNewGoldAcctDlgFm::RadioChanged()
{
    edtBala->setEnabled(rbSelf->isChecked());
    edtOpenCapitalAcct->setEnabled(rbOther->isChecked());
}

int TNewGoldAcctDlgFm::Execute(int)
{
    NewAcctID = 0;
    NoteBook->setCurrentIndex(0);
    WizardCtrl()->SetNoteBook(NoteBook);
    FillBanks(edtBank, false);
    FillMoneyAccts(edtOpenCapitalAcct, 1);
    RadioChanged();
    edtAcctName->setText(Acct->Name);
    exec();
    return NewAcctID;
}

bool TNewGoldAcctDlgFm::Validate()
{
    if (!CheckNewAcctName(this, edtAcctName, QStringLiteral("账户名称不能为空！"), true))
        return false;
    if (KeyOf(edtBank) == 0)
        return Refuse(this, QStringLiteral("请选择开户银行！"), 0, edtBank, true);
    // An account to pay from is demanded only with the second radio; otherwise the disabled list
    // is not looked at.
    if (rbOther->isChecked() && KeyOf(edtOpenCapitalAcct) <= 0)
        return Refuse(this, QStringLiteral("对应资金账户不能为空！"), 1, edtOpenCapitalAcct, true);
    return true;
}

bool TNewGoldAcctDlgFm::Save()
{
    Acct->Name = edtAcctName->text().trimmed();
    Acct->Detail->InstitutionID = KeyOf(edtBank);
    if (rbOther->isChecked())
        Acct->CAcct = KeyOf(edtOpenCapitalAcct);
    const TDateTime today = jetdate::today();
    TGuideSaveUnit unit;
    unit.SaveAcct(*Acct);
    // The entries below need the ID the account receives when stored, so they are not tried after
    // a failed SaveAcct.
    if (unit.Ok()) {
        // The gold object may be made on first use: inside the unit, so a failure takes it back too.
        TGoldIn goldIn;
        goldIn.SetAcct(Acct->ID);
        goldIn.SetTransDate(today);
        goldIn.SetQuantity(Currency::fromDouble(edtQuality->Value()));
        goldIn.SetCost(Currency::fromDouble(edtCost->Value()));
        // With no gold there is no unit price to derive, and the test also keeps the division from
        // a zero quantity.
        if (goldIn.Quantity.raw > 0) {
            TGoldPrice price;
            price.PriceDate = today;
            // Price per gram, rounded half to even at four decimals and taken as raw steps of
            // 0.0001: a cost of 1000 for 3 grams gives 3333333 steps, a price of 333.3333.
            price.MessureQuant = Currency::fromRaw(
                qint64(decimalround::halfEvenSteps(goldIn.Cost.toDouble() / goldIn.Quantity.toDouble(), 4)));
            // The ID is copied into the callback because price no longer exists when the unit is
            // undone; PriceMemory then rereads the object.
            if (unit.SaveObject(price))
                unit.AtUndo([object = price.ObjectID] {
                    if (PriceMemory)
                        PriceMemory->ReloadObject(object);
                });
        }
        unit.SaveObject(goldIn);
    }
    // The balance is tested after conversion to Currency, so an amount that rounds to zero books
    // nothing. With the second radio, a figure left in the field is ignored.
    if (rbSelf->isChecked() && !Currency::fromDouble(edtBala->Value()).isZero())
        unit.BookTransfer(*Acct, edtBala->Value(), today, 0, 0);
    // The results of SaveObject for the gold and of BookTransfer are not read; the answer of
    // Commit decides.
    if (!unit.Commit())
        return false;
    NewAcctID = Acct->ID;
    return true;
}
