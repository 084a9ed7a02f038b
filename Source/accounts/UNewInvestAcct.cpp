/*
 * Builds a three-page wizard whose fields and checks depend on Kind, and carries one account
 * through it. The constructor creates and wires the widgets, Run copies the account into them and
 * opens the dialog, and Save copies the widgets back and commits the account. The trading currency
 * decides which capital accounts are listed, so a change of type or currency in the stock wizard
 * refills that list and then selects the stored counter account again. NewAcctID carries the
 * outcome and stays 0 until a commit succeeds.
 */
#include "UNewInvestAcct.h"

#include "AcctKinds.h"
#include "FillDropDown.h"

using namespace acctguide;

// Kind decides which widgets exist: edtSecuType, lbCurr, edtCodea and edtCodeb are created for
// kind 8 only, edtAcctNo for the other kinds only. Code that touches one of them must test Kind or
// the pointer first.
TNewInvestAcct::TNewInvestAcct(std::unique_ptr<TStdAcct> AAcct, int AKind, QWidget *parent)
    : TAcctGuideMain(parent), Acct(std::move(AAcct)), Kind(AKind)
{
    NoteBook = MakeNoteBook(this);
    QWidget *page = AddPage(NoteBook, QStringLiteral("One"));
    TRows one(AddGroup(page, QStringLiteral(" 基本信息 ")));
    edtAcctName = one.Edit(QStringLiteral("账户名称："), QStringLiteral("edtAcctName"), 100);
    edtDescription = one.Edit(Kind == 8 ? QStringLiteral("账户说明：") : QStringLiteral("说明："),
                              QStringLiteral("edtDescription"), 100);
    edtOwner = one.DropDown(QStringLiteral("所有人："), QStringLiteral("edtOwner"), true);
    if (Kind == 8) {
        edtSecuType = one.DropDown(QStringLiteral("类型："), QStringLiteral("edtSecuType"));
        for (int type = 1; type <= 6; ++type)
            edtSecuType->AddItem(SecuTypeText(type), type);
    }
    edtCurrType = one.DropDown(QStringLiteral("币种："), QStringLiteral("edtCurrType"));
    lbCurrType = one.LastLabel;

    page = AddPage(NoteBook, QStringLiteral("Two"));
    QGroupBox *box = AddGroup(page, QStringLiteral(" 开户信息 "));
    int y = 24;
    if (Kind != 9) {
        AddHintImage(this, box, 14, y, QStringLiteral("Image1"));
        const QString what = Kind == 8 ? QStringLiteral("股票") : QStringLiteral("证券");
        AddNote(box,
                {QStringLiteral("您可选择其它账户作为您的资金来源账户。您在") + what + QStringLiteral("交易中的"),
                 QStringLiteral("往来金额将发生在该资金来源账户。")},
                36, y, box->width() - 50);
        y += 42;
    }
    auto *source = new QLabel(QStringLiteral("资金来源："), box);
    source->setGeometry(14, y + 2, 100, 18);
    rbSelf = AddRadio(box, QStringLiteral("自身"), QStringLiteral("rbSelf"), 124, y, 80);
    rbOther = AddRadio(box, QStringLiteral("其它账户"), QStringLiteral("rbOther"), 214, y, 120);
    // Checked before the toggled signal is connected, so CapitalSourceChanged does not run for it;
    // gbCapital is therefore hidden by hand below.
    rbSelf->setChecked(true);
    y += 26;
    gbAcctBala = new QGroupBox(box);
    gbAcctBala->setObjectName(QStringLiteral("gbAcctBala"));
    gbAcctBala->setGeometry(8, y, box->width() - 16, 64);
    TRows bala(gbAcctBala, 8, 6, 116, 200);
    edtOpenDate = bala.Date(QStringLiteral("开户日期："), QStringLiteral("edtOpenDate"));
    edtOpenBala = bala.Money(QStringLiteral("开户余额："), QStringLiteral("edtOpenBala"));
    if (Kind == 8) {
        lbCurr = new QLabel(gbAcctBala);
        lbCurr->setObjectName(QStringLiteral("lbCurr"));
        lbCurr->setGeometry(edtOpenBala->geometry().right() + 6, edtOpenBala->y() + 2, 70, 18);
    }
    gbCapital = new QGroupBox(box);
    gbCapital->setObjectName(QStringLiteral("gbCapital"));
    gbCapital->setGeometry(gbAcctBala->geometry());
    TRows capital(gbCapital, 8, 6, 116);
    edtCapitalAcct = capital.DropDown(QStringLiteral("资金账户："), QStringLiteral("edtCapitalAcct"), true);
    gbCapital->hide();
    // The two groups share one place 64 pixels high, so 72 leaves a gap of 8 below them. For kind
    // 9, which has no note, y is 24 + 26 = 50 here; otherwise it is 92.
    TRows two(box, y + 72);
    if (Kind == 8) {
        edtBank = two.DropDown(QStringLiteral("开户机构："), QStringLiteral("edtBank"), true);
        edtCodea = two.Edit(QStringLiteral("股东代码(深)："), QStringLiteral("edtCodea"));
        edtCodeb = two.Edit(QStringLiteral("股东代码(沪)："), QStringLiteral("edtCodeb"));
    } else {
        edtBank = two.DropDown(QStringLiteral("开户银行："), QStringLiteral("edtBank"), true);
        edtAcctNo = two.Edit(QStringLiteral("账号："), QStringLiteral("edtAcctNo"), 50);
    }
    btnDetail = AddButton(box, QStringLiteral("详细资料..."), QStringLiteral("btnDetail"), two.FieldX, two.Y);

    edtResult = AddSummaryPage(NoteBook, QStringLiteral("Last"));

    connect(rbSelf, &QRadioButton::toggled, this, [this] { CapitalSourceChanged(); });
    if (Kind == 8) {
        edtSecuType->OnCloseUp = [this](QObject *) { SecuTypeChanged(); };
        // The currency field is visible only for type 6, so this handler serves "其它". The refill
        // comes first because the key has to be selected in the new list.
        edtCurrType->OnCloseUp = [this](QObject *) {
            FillCapital(edtCapitalAcct, KeyOf(edtCurrType));
            edtCapitalAcct->SetKey(Acct->CAcct);
            lbCurr->setText(CurrencyName());
        };
    } else if (Kind == 10) {
        edtCurrType->OnCloseUp = [this](QObject *) { FillCapital(edtCapitalAcct, KeyOf(edtCurrType)); };
    }
    edtCapitalAcct->OnAddNew = [this](QObject *, int &NewId, bool &DisplayNewText) {
        if (!MainCtrl)
            return;
        NewId = MainCtrl->AddNewAccountOfGroup(edtCapitalAcct, 0, false);
        if (NewId > 0) {
            DisplayNewText = false; // the list is made again for the account's currency
            FillCapital(edtCapitalAcct, AcctCurrency());
            edtCapitalAcct->SetKey(NewId);
        }
    };
    connect(btnDetail, &QPushButton::clicked, this,
            [this] { RunDetailSheet(this, Acct.get(), edtBank, edtAcctNo, edtAcctName->text()); });
    // Index 1 is the page before the confirmation. Writing the summary on each Next from there
    // picks up edits made after going back.
    WizardCtrl()->OnNextClick = [this](TWizardCtrl *Sender, bool &) {
        if (Sender->PageIndex() == 1)
            BuildSummary();
    };
}

TNewInvestAcct::~TNewInvestAcct() = default;

QString TNewInvestAcct::SecuTypeText(int Type)
{
    static const char *const texts[] = {"A股", "沪B股", "深B股", "H股", "NASDAQ", "其它"};
    // Types count from 1 and the array from 0: type 3 reads texts[2], "深B股". Anything outside 1 to
    // 6 gives an empty string.
    return Type >= 1 && Type <= 6 ? QString::fromUtf8(texts[Type - 1]) : QString();
}

int TNewInvestAcct::SecuTypeCurrency(int Type)
{
    // The numbers match FixedCurrencyName: types 2 and 5 give 2 (美元), types 3 and 4 give 3 (港币).
    // Type 6 and out-of-range types give 0, which AcctCurrency and the name methods take as no
    // fixed currency, so the currency list decides.
    static const int currencies[] = {1, 2, 3, 3, 2, 0};
    return Type >= 1 && Type <= 6 ? currencies[Type - 1] : 0;
}

QString TNewInvestAcct::FixedCurrencyName(int CurrID)
{
    static const char *const names[] = {"人民币", "美元", "港币"};
    return CurrID >= 1 && CurrID <= 3 ? QString::fromUtf8(names[CurrID - 1]) : QString();
}

int TNewInvestAcct::AcctCurrency() const
{
    if (Kind == 8) {
        const int fixed = SecuTypeCurrency(KeyOf(edtSecuType));
        if (fixed > 0)
            return fixed;
    }
    return KeyOf(edtCurrType);
}

QString TNewInvestAcct::CurrencyText() const
{
    // Kind is tested first because edtSecuType is null outside the stock wizard.
    if (Kind == 8 && SecuTypeCurrency(KeyOf(edtSecuType)) > 0)
        return FixedCurrencyName(SecuTypeCurrency(KeyOf(edtSecuType)));
    return Shown(edtCurrType);
}

QString TNewInvestAcct::CurrencyName() const
{
    // Reads edtSecuType without testing Kind, so it may be called only in the stock wizard, as its
    // callers here do.
    const int fixed = SecuTypeCurrency(KeyOf(edtSecuType));
    return fixed > 0 ? FixedCurrencyName(fixed) : GetCurrencyName(KeyOf(edtCurrType));
}

void TNewInvestAcct::SecuTypeChanged()
{
    const int type = KeyOf(edtSecuType);
    // Closing the list on the same type must not refill the capital list, which would drop the
    // account picked there.
    if (type == RememberedType)
        return;
    RememberedType = type;
    lbCurr->setText(CurrencyName());
    // "其它" starts from currency 1 until a currency is chosen.
    FillCapital(edtCapitalAcct, type == 6 ? 1 : SecuTypeCurrency(type));
    edtCapitalAcct->SetKey(Acct->CAcct);
    edtCurrType->setVisible(type == 6);
    lbCurrType->setVisible(type == 6);
}

void TNewInvestAcct::CapitalSourceChanged()
{
    const bool self = rbSelf->isChecked();
    gbCapital->setVisible(!self);
    gbAcctBala->setVisible(self);
    // Save stores the key of this list whichever button is checked, so an account picked under
    // "其它账户" has to be taken back here.
    if (self)
        edtCapitalAcct->SetKey(Acct->CAcct);
}

int TNewInvestAcct::Execute(int)
{
    if (Kind != 9)
        return Run();
    // The treasury-bond wizard ends with 0 on any error while it prepares or runs.
    try {
        return Run();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TNewNMarketDebtAcct.Execute"));
        NewAcctID = 0;
        return 0;
    }
}

int TNewInvestAcct::Run()
{
    NewAcctID = 0;
    NoteBook->setCurrentIndex(0);
    WizardCtrl()->SetNoteBook(NoteBook);
    FillOwners(edtOwner);
    FillCurrencies(edtCurrType, BaseCurrency(), Kind != 9);
    if (Kind == 8) {
        // The cast is unchecked: a wizard of kind 8 must have been constructed with a
        // TSecurityAcct.
        const auto *stock = static_cast<TSecurityAcct *>(Acct.get());
        edtSecuType->SetKey(stock->SecuAcctType);
        // Read back from the list, so that SecuTypeChanged compares with the type in fact
        // selected.
        RememberedType = KeyOf(edtSecuType);
        edtCurrType->setVisible(RememberedType == 6);
        lbCurrType->setVisible(RememberedType == 6);
        lbCurr->setText(CurrencyName());
        edtCodea->setText(stock->code1);
        edtCodeb->setText(stock->code2);
    }
    // Comes after the currency and type lists are set, because AcctCurrency reads both.
    FillCapital(edtCapitalAcct, AcctCurrency());
    edtCapitalAcct->SetKey(Acct->CAcct);
    FillBanks(edtBank);
    edtBank->SetKey(Acct->Detail->InstitutionID);
    edtAcctName->setText(Acct->Name);
    edtDescription->setText(Acct->Description);
    edtOwner->SetKey(Acct->Owner);
    if (edtAcctNo)
        edtAcctNo->setText(Acct->Detail->AcctNo);
    edtOpenDate->SetDate(jetdate::today());
    edtOpenBala->SetValue(0);
    // Returns when the dialog closes; by then Save has set NewAcctID, or it is still the 0 from
    // above.
    exec();
    return NewAcctID;
}

// Reads the widgets, not Acct, which does not receive the entered values until Save.
void TNewInvestAcct::BuildSummary()
{
    const bool self = rbSelf->isChecked();
    QStringList lines{Kind == 8 ? QStringLiteral("股票账户信息")
                                : Kind == 9 ? QStringLiteral("国债账户信息") : QStringLiteral("基金账户信息"),
                      QStringLiteral("账户名称：") + edtAcctName->text(),
                      QStringLiteral("说    明：") + edtDescription->text(),
                      QStringLiteral("所 有 人：") + Shown(edtOwner)};
    if (Kind == 8)
        lines << QStringLiteral("类    型：") + Shown(edtSecuType);
    lines << QStringLiteral("币    种：") + CurrencyText();
    lines << QStringLiteral("资金来源：") + (self ? QStringLiteral("自身") : QStringLiteral("其它账户"));
    if (self)
        lines << QStringLiteral("开户日期：") + edtOpenDate->text() << QStringLiteral("开户余额：") + edtOpenBala->text();
    else
        lines << QStringLiteral("资金账户：") + Shown(edtCapitalAcct);
    if (Kind == 8)
        lines << QStringLiteral("开户机构：") + Shown(edtBank) << QStringLiteral("股东代码(深)：") + edtCodea->text()
              << QStringLiteral("股东代码(沪)：") + edtCodeb->text();
    else
        lines << QStringLiteral("开户银行：") + Shown(edtBank) << QStringLiteral("账    号：") + edtAcctNo->text();
    edtResult->setPlainText(lines.join(QLatin1Char('\n')));
}

bool TNewInvestAcct::Validate()
{
    if (!CheckNewAcctName(this, edtAcctName, QStringLiteral("账户名称不能为空！")))
        return false;
    if (Kind == 8 && rbOther->isChecked() && KeyOf(edtCapitalAcct) <= 0)
        return Refuse(this, QStringLiteral("请选择资金账户！"), 1, nullptr);
    return true;
}

bool TNewInvestAcct::Save()
{
    Acct->Name = edtAcctName->text();
    Acct->Description = edtDescription->text();
    Acct->Owner = KeyOf(edtOwner);
    // Stores the currency the type implies, not the hidden currency field: type 3 gives 3 even if
    // that field holds 1.
    Acct->CurrType = AcctCurrency();
    if (Kind == 8) {
        auto *stock = static_cast<TSecurityAcct *>(Acct.get());
        stock->SetSecuAcctType(quint8(KeyOf(edtSecuType)));
        stock->code1 = edtCodea->text();
        stock->code2 = edtCodeb->text();
    }
    Acct->CAcct = KeyOf(edtCapitalAcct);
    Acct->Detail->InstitutionID = KeyOf(edtBank);
    if (edtAcctNo)
        Acct->Detail->AcctNo = edtAcctNo->text();
    // The account and its opening balance are gathered in one unit and stored by a single Commit.
    // With "其它账户" no opening balance is booked, whatever its hidden field holds.
    TGuideSaveUnit unit;
    unit.SaveAcct(*Acct);
    if (rbSelf->isChecked())
        unit.BookOpeningBalance(*Acct, edtOpenBala->Value(), edtOpenDate->Date(), Acct->Owner, 0);
    if (!unit.Commit())
        return false;
    // Set only after Commit has succeeded, so a failed save leaves 0 for the caller.
    NewAcctID = Acct->ID;
    return true;
}
