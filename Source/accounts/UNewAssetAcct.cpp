/*
 * Builds and runs a three-page wizard that records one major asset, its valuation and an optional
 * mortgage loan. The constructor lays out the pages, Execute fills the fields from Acct and shows
 * the dialog, and Validate and Save read the fields back. Save writes the account and its opening
 * valuation as one unit and sets NewAcctID, which Execute then uses both as its result and as the
 * condition for making a new loan. A LinkedDebtAcctID set before Execute takes precedence over the
 * choices on the loan page.
 */
#include "UNewAssetAcct.h"

#include "AcctKinds.h"
#include "AssetTrans.h"
#include "FillDropDown.h"

using namespace acctguide;

TNewAssetAcct::TNewAssetAcct(QWidget *parent)
    : TAcctGuideMain(parent), Acct(std::make_unique<TAssetAcct>()), CreatedDate(jetdate::today())
{
    setObjectName(QStringLiteral("NewAssetAcct"));
    setWindowTitle(QStringLiteral("新建重大资产账户"));
    NoteBook = MakeNoteBook(this);

    QWidget *page = AddPage(NoteBook, QStringLiteral("One"));
    QGroupBox *box = AddGroup(page, QStringLiteral(" 基本信息 "));
    TRows one(box);
    edtAcctName0 = one.Edit(QStringLiteral("账户名称："), QStringLiteral("edtAcctName0"), 100);
    edtDescription0 = one.Edit(QStringLiteral("说明："), QStringLiteral("edtDescription0"), 100);
    edtCurrType0 = one.DropDown(QStringLiteral("币种："), QStringLiteral("edtCurrType0"));
    edtOwner0 = one.DropDown(QStringLiteral("所有人："), QStringLiteral("edtOwner0"), true);
    AddHintImage(this, box, 14, one.Y + 20, QStringLiteral("Image1"));
    AddNote(box,
            {QStringLiteral("您的房地产投资、生意投资，均可建立重大资产账户管理其"), QStringLiteral("资产价值、投入产出。")},
            36, one.Y + 20, box->width() - 50);

    page = AddPage(NoteBook, QStringLiteral("Two"));
    box = AddGroup(page, QStringLiteral(" 重大资产信息 "));
    TRows two(box);
    edtAssetName0 = two.Edit(QStringLiteral("资产名称："), QStringLiteral("edtAssetName0"), 20);
    edtAssetValue0 = two.Money(QStringLiteral("估值金额："), QStringLiteral("edtAssetValue0"));
    AddHintImage(this, box, 14, two.Y + 20, QStringLiteral("Image2"));
    AddNote(box, {QStringLiteral("估值金额请填入该项资产的市值估计金额。")}, 36, two.Y + 20, box->width() - 50);

    page = AddPage(NoteBook, QStringLiteral("DebtInfo"));
    box = AddGroup(page, QStringLiteral(" 贷款信息 "));
    AddNote(box, {QStringLiteral("本项重大资产是否通过按揭贷款购买？")}, 14, 26, box->width() - 28);
    rbNoDebt = AddRadio(box, QStringLiteral("没有贷款，或者贷款已经付清。"), QStringLiteral("rbNoDebt"), 24, 54, 360);
    rbNewDebt = AddRadio(box, QStringLiteral("有贷款，请立即生成一个关联的按揭贷款账户。"), QStringLiteral("rbNewDebt"), 24,
                         80, 360);
    rbHasDebt = AddRadio(box, QStringLiteral("有贷款，且账簿中已经有对应的按揭贷款账户。"), QStringLiteral("rbHasDebt"), 24,
                         106, 360);
    rbNoDebt->setChecked(true);
    TRows debt(box, 136, 42, 180, 200);
    edtDebtAcct = debt.DropDown(QStringLiteral("对应按揭贷款账户："), QStringLiteral("edtDebtAcct"), true);

    // Picking a loan also selects rbHasDebt, because Validate and Save look at this list only
    // while that button is checked.
    edtDebtAcct->OnCloseUp = [this](QObject *) {
        if (KeyOf(edtDebtAcct) > 0)
            rbHasDebt->setChecked(true);
    };
}

TNewAssetAcct::~TNewAssetAcct() = default;

int TNewAssetAcct::Execute(int)
{
    NewAcctID = 0;
    NoteBook->setCurrentIndex(0);
    WizardCtrl()->SetNoteBook(NoteBook);
    FillCurrencies(edtCurrType0, BaseCurrency());
    FillOwners(edtOwner0);
    // Offers accounts of kind 6, the kind whose wizard is opened below for a new loan.
    FillAcctDropDown(KindSet({6}), 0, edtDebtAcct, 3, QString(), -1);
    edtAcctName0->setText(Acct->Name);
    edtDescription0->setText(Acct->Description);
    edtOwner0->SetKey(Acct->Owner);
    edtAssetName0->setText(Acct->AssetName);
    edtAssetValue0->SetValue(Acct->AssetValue);
    edtDebtAcct->SetKey(LinkedDebtAcctID);
    exec();
    // A loan asked for on the last page is made now, tied to the new asset both ways.
    if (NewAcctID > 0 && LinkedDebtAcctID == 0 && rbNewDebt->isChecked()) {
        const std::unique_ptr<TAcctGuideMain> loan(CreateGuide(6));
        if (loan) {
            // The loan gets the asset's ID before its wizard runs. The asset can get the loan's ID
            // only afterwards, so Acct is saved a second time; a result of 0 leaves the asset
            // stored without a loan.
            loan->SetLinkedAcct(NewAcctID);
            const int loanID = loan->Execute(0);
            if (loanID > 0) {
                LinkedDebtAcctID = loanID;
                Acct->DebtAcctID = loanID;
                Acct->Save();
            }
        }
    }
    return NewAcctID;
}

bool TNewAssetAcct::Validate()
{
    if (!CheckNewAcctName(this, edtAcctName0, QStringLiteral("账户名称不能为空！")))
        return false;
    // The number passed to Refuse is the page to turn to, in the order the constructor added them:
    // 0 basics, 1 asset, 2 loan.
    if (KeyOf(edtCurrType0) <= 0)
        return Refuse(this, QStringLiteral("请选择本币币种！"), 0, nullptr);
    if (edtAssetName0->text().trimmed().isEmpty()) {
        Refuse(this, QStringLiteral("资产名称不能为空！"), 1, edtAssetName0);
        if (LinkedDebtAcctID > 0)
            WizardCtrl()->NextButton()->setText(WizardCtrl()->CaptionOfFinish());
        return false;
    }
    if (LinkedDebtAcctID <= 0 && rbHasDebt->isChecked() && KeyOf(edtDebtAcct) <= 0)
        return Refuse(this, QStringLiteral("请选择对应按揭贷款账户！"), 2, nullptr);
    return true;
}

bool TNewAssetAcct::Save()
{
    Acct->Name = edtAcctName0->text();
    Acct->Description = edtDescription0->text();
    Acct->CurrType = KeyOf(edtCurrType0);
    Acct->Owner = KeyOf(edtOwner0);
    Acct->AssetName = edtAssetName0->text();
    Acct->AssetValue = edtAssetValue0->Value();
    // A loan linked beforehand wins: 35 stays 35 whatever button is checked. Without one,
    // rbHasDebt with key 12 gives 12, and the other two buttons give 0; for rbNewDebt Execute
    // fills the ID in later.
    Acct->DebtAcctID = LinkedDebtAcctID >= 1 ? LinkedDebtAcctID : rbHasDebt->isChecked() ? KeyOf(edtDebtAcct) : 0;
    TGuideSaveUnit unit;
    unit.SaveAcct(*Acct);
    const Currency value = Currency::fromDouble(Acct->AssetValue);
    // The increment carries Acct->ID, so the account must be saved first. A zero valuation books
    // no increment.
    if (unit.Ok() && !value.isZero()) {
        TAssetIncrement increment;
        increment.SetAcct(Acct->ID);
        increment.SetQuantity(value);
        increment.SetTransDate(CreatedDate);
        increment.Description = QStringLiteral("资产账户开户");
        unit.SaveObject(increment);
    }
    // After a failed commit NewAcctID keeps the 0 from Execute, so no loan wizard opens for an
    // asset that was not stored.
    if (!unit.Commit())
        return false;
    NewAcctID = Acct->ID;
    return true;
}
