/*
 * Runs a wizard that creates a card as an account group with several sub-accounts, its pages
 * driven by a TCardLayout. Page 0 holds the card's own fields, page i + 1 belongs to Subs[i], and
 * the last page shows a text summary. Leaving a page with Next checks that page alone, while
 * Validate repeats the checks over all of them before Save. Deposit pages also derive end date,
 * rate and end amount from their fields through TermChanged and Recalculate. Save writes the group
 * first and then each sub-account with its opening balance, all in one unit, and the base
 * sub-account's ID becomes the wizard's result.
 */
#include "UNewCardGroupAcct.h"

#include "AcctKinds.h"
#include "DepositAcct.h"
#include "FillDropDown.h"
#include "StdGroup.h"

using namespace acctguide;

namespace {

QString cardGroupAcctYesNo(bool Value) { return Value ? QStringLiteral("是") : QStringLiteral("否"); }

// Ignores outer spaces and letter case, so " Card-A " and "card-a" count as the same name.
bool sameName(const QString &A, const QString &B) { return A.trimmed().compare(B.trimmed(), Qt::CaseInsensitive) == 0; }

} // namespace

// The position in this list is the kind key: Execute adds each name under its index, the code
// below tests the numbers 0 to 5, and Save stores the key as the deposit's type. Reordering the
// names would therefore change what gets stored.
const QStringList &TNewCardGroupAcct::DepositKindNames()
{
    static const QStringList names{QStringLiteral("整存整取"), QStringLiteral("零存整取"), QStringLiteral("定活两便"),
                                   QStringLiteral("存本取息"), QStringLiteral("整存零取"), QStringLiteral("教育储蓄")};
    return names;
}

TNewCardGroupAcct::TSubLayout TNewCardGroupAcct::BaseCurrentSub()
{
    const QString empty = QStringLiteral("基本子账户名称不能为空！");
    const QString taken = QStringLiteral("基本子账户的名称已存在，清重新输入！");
    // The values are matched to the members of TSubLayout by position, so a change of the member
    // order there must be repeated in all three functions.
    return {QStringLiteral("BaseAcctInfo"), QStringLiteral(" 基本子账户信息 "), QStringLiteral("基本子账户信息"),
            TSubKind::Current, QStringLiteral("edtBaseChild"), true, true, QStringLiteral("-基本子账户"),
            empty, taken, empty, taken};
}

// N goes into the page name, the titles and the field prefix, which keeps several such pages apart
// in one wizard: N = 2 gives page CurrAcct2 and a name field edtCurrChild2Name.
TNewCardGroupAcct::TSubLayout TNewCardGroupAcct::CurrentSub(int N)
{
    const QString taken = QStringLiteral("活期子账户%1的名称已存在，清重新输入！").arg(N);
    return {QStringLiteral("CurrAcct%1").arg(N), QStringLiteral(" 活期子账户%1信息 ").arg(N),
            QStringLiteral("活期子账户%1信息").arg(N), TSubKind::Current, QStringLiteral("edtCurrChild%1").arg(N),
            false, false, QString(), QString(), taken, QString(), taken};
}

TNewCardGroupAcct::TSubLayout TNewCardGroupAcct::DepositSub(int N)
{
    const QString taken = QStringLiteral("定期子账户%1的名称已存在，清重新输入！").arg(N);
    return {QStringLiteral("DepositAcct%1").arg(N), QStringLiteral(" 定期子账户%1信息 ").arg(N),
            QStringLiteral("定期子账户%1信息").arg(N), TSubKind::Deposit, QStringLiteral("edtDepositChild%1").arg(N),
            false, false, QString(), QString(), taken, QString(), taken};
}

TNewCardGroupAcct::TNewCardGroupAcct(TCardLayout ALayout, QWidget *parent) : TAcctGuideMain(parent), Card(std::move(ALayout))
{
    setObjectName(Card.ObjectName);
    setWindowTitle(Card.Caption);
    NoteBook = MakeNoteBook(this, 580, 400);

    // The order in which pages are added is fixed by the index arithmetic in OnNextClick and
    // CheckSub: card page first, then one page for each entry of Subs, then the summary.
    QWidget *page = AddPage(NoteBook, QStringLiteral("OneCardInfo"));
    TRows one(AddGroup(page, Card.FirstTitle));
    edtBank = one.DropDown(QStringLiteral("开户银行："), QStringLiteral("edtBank"), true);
    edtName = one.Edit(QStringLiteral("名称："), QStringLiteral("edtName"), 50);
    edtCurrType = one.DropDown(QStringLiteral("币种："), QStringLiteral("edtCurrType"));
    edtOwner = one.DropDown(QStringLiteral("所有人："), QStringLiteral("edtOwner"), true);

    // Sized once, before any page is built. BuildSubPage and BuildDepositPage hand pointers to
    // these elements to their handlers, so growing or reallocating Subs later would leave the
    // handlers with dangling pointers.
    Subs.resize(Card.Subs.size());
    for (size_t i = 0; i < Subs.size(); ++i) {
        Subs[i].Layout = Card.Subs[i];
        BuildSubPage(Subs[i]);
    }
    edtResult = AddSummaryPage(NoteBook, QStringLiteral("End"));

    edtBank->OnCloseUp = [this](QObject *) { NameFromBank(); };
    // When no currency was added, the handler leaves NewId and DisplayNewText as they came.
    // Otherwise RefillCurrencies selects the new entry itself, in the list that asked for it.
    edtCurrType->OnAddNew = [this](QObject *, int &NewId, bool &DisplayNewText) {
        if (!MainCtrl || !MainCtrl->AddNewDictItem(QStringLiteral("Currency"), NewId, edtCurrType))
            return;
        DisplayNewText = false;
        RefillCurrencies(edtCurrType, NewId);
    };
    // The base sub-account follows the card's currency. Its own list is disabled in BuildSubPage,
    // so its source accounts and default rates are refreshed from here.
    edtCurrType->OnCloseUp = [this](QObject *) {
        for (TSubPage &sub : Subs)
            if (sub.Layout.Base) {
                sub.CurrType->SetKey(KeyOf(edtCurrType));
                FillCapital(sub.Capital, KeyOf(edtCurrType));
                if (sub.Kind) // the default rates are the new currency's
                    for (int tab = 0; tab < 2; ++tab)
                        TermChanged(sub, tab);
            }
    };
    // Setting AllowChange to false keeps the user on the page. With three sub-accounts, page 3
    // checks Subs[2] and, being the last of them, also builds the summary, so the text is made
    // anew after each pass through that page.
    WizardCtrl()->OnNextClick = [this](TWizardCtrl *Sender, bool &AllowChange) {
        const int index = Sender->PageIndex();
        if (index == 0)
            AllowChange = CheckCard(true);
        else if (index >= 1 && size_t(index) <= Subs.size()) {
            AllowChange = CheckSub(size_t(index - 1), true);
            if (AllowChange && size_t(index) == Subs.size())
                BuildSummary();
        }
    };
}

TNewCardGroupAcct::~TNewCardGroupAcct() = default;

void TNewCardGroupAcct::BuildSubPage(TSubPage &Sub)
{
    Sub.Page = AddPage(NoteBook, Sub.Layout.PageName);
    QGroupBox *box = AddGroup(Sub.Page, Sub.Layout.GroupTitle);
    const QString &p = Sub.Layout.Prefix;
    // Tabs and Kind are created for deposit pages only, and Limitation for credit pages only.
    // Later code tests these pointers to tell the pages apart, so they must stay null elsewhere.
    if (Sub.Layout.Kind == TSubKind::Deposit) {
        BuildDepositPage(Sub, box);
    } else {
        TRows rows(box);
        Sub.Name = rows.Edit(QStringLiteral("账户名称："), p + QStringLiteral("Name"), 100);
        Sub.CurrType = rows.DropDown(QStringLiteral("币种："), p + QStringLiteral("CurrType"));
        Sub.OpenDate = rows.Date(QStringLiteral("开户日期："), p + QStringLiteral("OpenDate"));
        Sub.OpenBala = rows.Money(QStringLiteral("开户余额："), p + QStringLiteral("OpenBala"));
        Sub.Capital = rows.DropDown(QStringLiteral("资金来源账户："), p + QStringLiteral("Capital"), true);
        if (Sub.Layout.Kind == TSubKind::Credit)
            Sub.Limitation = rows.Money(QStringLiteral("透支限额："), p + QStringLiteral("Limitation"));
    }
    Sub.CurrType->setEnabled(!Sub.Layout.Base);
    TSubPage *sub = &Sub;
    Sub.CurrType->OnCloseUp = [this, sub](QObject *) {
        FillCapital(sub->Capital, KeyOf(sub->CurrType));
        if (sub->Kind)
            for (int tab = 0; tab < 2; ++tab)
                TermChanged(*sub, tab);
    };
    Sub.CurrType->OnAddNew = [this, sub](QObject *, int &NewId, bool &DisplayNewText) {
        if (!MainCtrl || !MainCtrl->AddNewDictItem(QStringLiteral("Currency"), NewId, sub->CurrType))
            return;
        DisplayNewText = false;
        RefillCurrencies(sub->CurrType, NewId);
    };
}

// Builds a base tab and two certificate tabs. The members that are arrays use index 0 for the
// lump-sum tab and 1 for the instalment tab, while in Tabs those two sit at positions 1 and 2.
void TNewCardGroupAcct::BuildDepositPage(TSubPage &Sub, QGroupBox *Box)
{
    const QString &p = Sub.Layout.Prefix;
    Sub.Tabs = new QTabWidget(Box);
    Sub.Tabs->setObjectName(p + QStringLiteral("Tabs"));
    Sub.Tabs->setGeometry(8, 20, Box->width() - 16, Box->height() - 28);
    Sub.BaseTab = new QWidget;
    Sub.LumpTab = new QWidget;
    Sub.InstalTab = new QWidget;
    Sub.Tabs->addTab(Sub.BaseTab, QStringLiteral("基本信息"));
    Sub.Tabs->addTab(Sub.LumpTab, QStringLiteral("整存整取存单"));
    Sub.Tabs->addTab(Sub.InstalTab, QStringLiteral("零存整取存单"));
    for (QWidget *tab : {Sub.BaseTab, Sub.LumpTab, Sub.InstalTab})
        tab->resize(Sub.Tabs->width() - 6, Sub.Tabs->height() - 30);

    TRows base(Sub.BaseTab, 8, 10, 110, 200);
    Sub.Name = base.Edit(QStringLiteral("账户名称："), p + QStringLiteral("Name"), 100);
    Sub.CurrType = base.DropDown(QStringLiteral("币种："), p + QStringLiteral("CurrType"));
    Sub.Kind = base.DropDown(QStringLiteral("种类："), p + QStringLiteral("Kind"));
    Sub.OpenDate = base.Date(QStringLiteral("开户日期："), p + QStringLiteral("OpenDate"));
    Sub.OpenBala = base.Money(QStringLiteral("开户余额："), p + QStringLiteral("OpenBala"));
    Sub.Capital = base.DropDown(QStringLiteral("资金来源账户："), p + QStringLiteral("Capital"), true);
    Sub.TaxDeduct = AddCheck(Sub.BaseTab, QStringLiteral("是否扣除利息税"), p + QStringLiteral("TaxDeduct"), base.FieldX,
                             base.Y);

    for (int tab = 0; tab < 2; ++tab) {
        QWidget *page = tab == 0 ? Sub.LumpTab : Sub.InstalTab;
        // The suffix keeps object names distinct between the two tabs, such as
        // edtDepositChild1Rate and edtDepositChild1Rate2.
        const QString n = tab == 0 ? QString() : QStringLiteral("2");
        TRows rows(page, 8, 10, 110, 200);
        if (tab == 1) {
            Sub.MonthSum = rows.Money(QStringLiteral("月存金额："), p + QStringLiteral("MonthSum"));
            Sub.MonthSumLabel = rows.LastLabel;
        }
        // A lambda because the term row stands before the rate on the first tab and after it on
        // the second. The unit box takes rows.Y before Place is called, so that it lands on the
        // same row as the number.
        auto placeTerm = [&] {
            Sub.Term[tab] = new QSpinBox;
            Sub.Term[tab]->setObjectName(p + QStringLiteral("Term") + n);
            Sub.Term[tab]->setRange(0, 10000);
            Sub.Term[tab]->setValue(1);
            Sub.TermType[tab] = new QComboBox(page);
            Sub.TermType[tab]->setObjectName(p + QStringLiteral("TermType") + n);
            Sub.TermType[tab]->addItems({QStringLiteral("年"), QStringLiteral("月")});
            Sub.TermType[tab]->setCurrentIndex(1);
            Sub.TermType[tab]->setGeometry(rows.FieldX + 136, rows.Y, 64, 21);
            rows.Place(QStringLiteral("存期："), Sub.Term[tab], 130);
        };
        if (tab == 0)
            placeTerm();
        Sub.Rate[tab] = rows.Amount(QStringLiteral("年利率(%)："), p + QStringLiteral("Rate") + n);
        Sub.Rate[tab]->DisplayFormat = QStringLiteral("0.######");
        Sub.Rate[tab]->Min = 0;
        Sub.Rate[tab]->Max = 100;
        if (tab == 1)
            placeTerm();
        Sub.EndDate[tab] = rows.Date(QStringLiteral("到期日期："), p + QStringLiteral("EndDate") + n);
        // Read-only because TermChanged derives it from the opening date and the term.
        Sub.EndDate[tab]->setReadOnly(true);
        Sub.EndAmount[tab] = rows.Money(QStringLiteral("到期本息合计："), p + QStringLiteral("EndAmount") + n);
        if (tab == 1)
            Sub.EndAmountLabel = rows.LastLabel;
        Sub.Remind[tab] = AddCheck(page, QStringLiteral("提醒"), p + QStringLiteral("Remind") + n, rows.FieldX, rows.Y, 70);
        Sub.AutoRenew[tab] = AddCheck(page, QStringLiteral("到期自动续存"), p + QStringLiteral("AutoRenew") + n,
                                      rows.FieldX + 80, rows.Y, 120);
    }

    TSubPage *sub = &Sub;
    Sub.Kind->OnCloseUp = [this, sub](QObject *) { DepositKindChanged(*sub); };
    // Connected after the starting values were set, so building the page does not run TermChanged
    // on lists that are still empty. Setting a value in code does not emit editingFinished either,
    // which is why Execute calls the calculations itself.
    for (int tab = 0; tab < 2; ++tab) {
        connect(Sub.Term[tab], &QSpinBox::editingFinished, this, [this, sub, tab] { TermChanged(*sub, tab); });
        connect(Sub.TermType[tab], &QComboBox::currentIndexChanged, this, [this, sub, tab] { TermChanged(*sub, tab); });
        connect(Sub.Rate[tab], &QLineEdit::editingFinished, this, [this, sub] { Recalculate(*sub); });
    }
    connect(Sub.OpenBala, &QLineEdit::editingFinished, this, [this, sub] { Recalculate(*sub); });
    connect(Sub.MonthSum, &QLineEdit::editingFinished, this, [this, sub] { Recalculate(*sub); });
    connect(Sub.TaxDeduct, &QCheckBox::clicked, this, [this, sub] { Recalculate(*sub); });
}

int TNewCardGroupAcct::TermMonths(const TSubPage &Sub, int Tab)
{
    // Index 0 of the unit box is years and 1 is months: 2 years give 24, and 18 months stay 18.
    return Sub.Term[Tab]->value() * (Sub.TermType[Tab]->currentIndex() == 0 ? 12 : 1);
}

// Kinds 0 and 3 use the lump-sum tab, kinds 1, 4 and 5 the instalment tab, and kind 2 neither.
// Hiding a tab does not shift the positions of the others, so 1 and 2 remain valid here.
void TNewCardGroupAcct::DepositKindChanged(TSubPage &Sub)
{
    const int kind = KeyOf(Sub.Kind);
    const bool lump = kind == 0 || kind == 3;
    const bool instal = kind == 1 || kind == 4 || kind == 5;
    Sub.Tabs->setTabVisible(1, lump);
    Sub.Tabs->setTabVisible(2, instal);
    if (lump)
        Sub.Tabs->setTabText(1, DepositKindNames().value(kind) + QStringLiteral("存单"));
    if (instal) {
        Sub.Tabs->setTabText(2, DepositKindNames().value(kind) + QStringLiteral("存单"));
        // Kind 4 pays out monthly instead of paying in, so the same two fields get other labels.
        Sub.MonthSumLabel->setText(kind == 4 ? QStringLiteral("月取金额：") : QStringLiteral("月存金额："));
        Sub.EndAmountLabel->setText(kind == 4 ? QStringLiteral("到期利息合计：") : QStringLiteral("到期本息合计："));
        // Kind 5 has no interest tax: the box is cleared here and hidden below, and Recalculate
        // and Save then read it as unchecked.
        Sub.TaxDeduct->setChecked(kind != 5);
    }
    Sub.TaxDeduct->setVisible(kind != 5);
    Recalculate(Sub);
}

void TNewCardGroupAcct::TermChanged(TSubPage &Sub, int Tab)
{
    const int months = TermMonths(Sub, Tab);
    const QDate open = jetdate::toDate(Sub.OpenDate->Date());
    // addMonths falls back to the last day of a shorter month: 31 January 2023 plus 1 month gives
    // 28 February 2023.
    if (open.isValid())
        Sub.EndDate[Tab]->SetDate(jetdate::fromDate(open.addMonths(months)));
    // The default rate comes as a fraction and the field shows percent, so 0.0275 becomes 2.75. It
    // replaces whatever rate the field held, including a typed one.
    Sub.Rate[Tab]->SetValue(TFixedDepositAcct::GetDefaultRate(months, KeyOf(Sub.Kind), KeyOf(Sub.CurrType)) * 100);
    Recalculate(Sub);
}

// Fills the end amounts of both tabs, whichever is visible. The first takes the opening balance as
// its principal. The second works on the monthly sum and adds the opening balance on top: a
// calculated 1210 with an opening balance of 500 shows 1710.
void TNewCardGroupAcct::Recalculate(TSubPage &Sub)
{
    const quint8 kind = quint8(KeyOf(Sub.Kind));
    const bool tax = Sub.TaxDeduct->isChecked();
    const TDateTime begin = Sub.OpenDate->Date();
    Sub.EndAmount[0]->SetValue(TFixedDepositAcct::CalcEndAmount(kind, tax, Sub.Rate[0]->Value(), TermMonths(Sub, 0),
                                                                Sub.OpenBala->Value(), begin));
    Sub.EndAmount[1]->SetValue(TFixedDepositAcct::CalcEndAmount(kind, tax, Sub.Rate[1]->Value(), TermMonths(Sub, 1),
                                                                Sub.MonthSum->Value(), begin)
                               + Sub.OpenBala->Value());
}

void TNewCardGroupAcct::RefillCurrencies(shell::TLsDropDownList *Asking, int NewId)
{
    std::vector<shell::TLsDropDownList *> lists{edtCurrType};
    for (TSubPage &sub : Subs)
        lists.push_back(sub.CurrType);
    // Every selection is read before the first list is refilled and put back by position
    // afterwards. Only the list that asked moves to the new currency.
    std::vector<int> keys;
    for (shell::TLsDropDownList *list : lists)
        keys.push_back(list->Key());
    for (size_t i = 0; i < lists.size(); ++i) {
        FillCurrencyDropDown(lists[i]);
        lists[i]->SetKey(lists[i] == Asking ? NewId : keys[i]);
    }
}

void TNewCardGroupAcct::NameFromBank()
{
    // Replaces only an empty name or one that contains the card's suffix, so a name typed without
    // it survives a change of bank.
    if (edtName->text().trimmed().isEmpty() || edtName->text().contains(Card.NameSuffix))
        edtName->setText(QStringLiteral("(") + StoredPersonName(edtBank) + Card.NameSuffix);
}

int TNewCardGroupAcct::Execute(int)
{
    NewAcctID = 0;
    NoteBook->setCurrentIndex(0);
    WizardCtrl()->SetNoteBook(NoteBook);
    FillOwners(edtOwner);
    FillBanks(edtBank);
    const int base = BaseCurrency();
    FillCurrencies(edtCurrType, base, false);
    edtName->clear();
    // Currency, date, balance and kind are set before the calls at the end of the loop, because
    // DepositKindChanged and TermChanged read them. Both tabs get their term worked out, so the
    // hidden one already has a rate and an end date when the kind changes.
    for (TSubPage &sub : Subs) {
        FillCurrencyDropDown(sub.CurrType);
        sub.CurrType->SetKey(base);
        FillCapital(sub.Capital, base);
        sub.Name->clear();
        sub.OpenDate->SetDate(jetdate::today());
        sub.OpenBala->SetValue(0);
        if (sub.Limitation)
            sub.Limitation->SetValue(0);
        if (sub.Kind) {
            sub.Kind->Clear();
            for (int kind = 0; kind < DepositKindNames().size(); ++kind)
                sub.Kind->AddItem(DepositKindNames()[kind], kind);
            sub.Kind->SetKey(0);
            sub.Tabs->setCurrentIndex(0);
            DepositKindChanged(sub);
            TermChanged(sub, 0);
            TermChanged(sub, 1);
        }
    }
    exec();
    return NewAcctID;
}

// OnNext tells a check of the current page from the final one. On Next the user is already on the
// page, so -1 asks for no page turn; on Finish page 0 is brought up.
bool TNewCardGroupAcct::CheckCard(bool OnNext)
{
    const QString name = edtName->text().trimmed();
    if (name.isEmpty())
        return Refuse(this, Card.EmptyName, OnNext ? -1 : 0, edtName);
    if (GroupNameTaken(name))
        return Refuse(this, Card.NameTaken, OnNext ? -1 : 0, edtName);
    // Runs only after the card's name has passed, and fills only empty names: a card named "A"
    // gives the base page "A-基本子账户". A name the user typed there is kept.
    if (OnNext)
        for (TSubPage &sub : Subs)
            if (!sub.Layout.AutoSuffix.isEmpty() && sub.Name->text().trimmed().isEmpty())
                sub.Name->setText(edtName->text() + sub.Layout.AutoSuffix);
    return true;
}

bool TNewCardGroupAcct::CheckSub(size_t Index, bool OnNext)
{
    TSubPage &sub = Subs[Index];
    const int page = OnNext ? -1 : int(Index) + 1;
    // The name and currency fields are on the first tab of a deposit page, so that tab is brought
    // forward before the message.
    auto refuse = [&](const QString &Text, QWidget *Focus) {
        if (sub.Tabs)
            sub.Tabs->setCurrentIndex(0);
        return Refuse(this, Text, page, Focus);
    };
    const QString name = sub.Name->text().trimmed();
    if (name.isEmpty()) {
        if (sub.Layout.Base || sub.Layout.Required)
            return refuse(OnNext ? sub.Layout.EmptyOnNext : sub.Layout.EmptyOnFinish, sub.Name);
        return true; // an unnamed sub-account is not made
    }
    // The name is compared with existing accounts, then with the pages before this one. Each pair
    // is thus compared once, at the later page, and unnamed pages cannot match because the name is
    // not empty here. Validate repeats this, so a duplicate made by going back to an earlier page
    // is still found.
    bool taken = AcctNameTaken(name);
    for (size_t i = 0; i < Index && !taken; ++i)
        taken = sameName(Subs[i].Name->text(), name);
    if (taken)
        return refuse(OnNext ? sub.Layout.TakenOnNext : sub.Layout.TakenOnFinish, sub.Name);
    // Applies only to layouts that supply a SameCurrency text. Subs[0] is the reference, so in
    // such a layout the base page must come first; a non-base page there would be compared with
    // itself.
    if (OnNext && !Card.SameCurrency.isEmpty() && !sub.Layout.Base && KeyOf(sub.CurrType) == KeyOf(Subs[0].CurrType))
        return refuse(Card.SameCurrency, nullptr);
    return true;
}

bool TNewCardGroupAcct::Validate()
{
    if (!CheckCard(false))
        return false;
    for (size_t i = 0; i < Subs.size(); ++i)
        if (!CheckSub(i, false))
            return false;
    return true;
}

QStringList TNewCardGroupAcct::SubLines(const TSubPage &Sub) const
{
    QStringList lines{Sub.Layout.Section, QStringLiteral("账户名称：") + Sub.Name->text(),
                      QStringLiteral("币种    ：") + Shown(Sub.CurrType), QStringLiteral("开户日期：") + Sub.OpenDate->text()};
    // Left empty when no source account is chosen, and the line is then omitted from the summary.
    const QString capital = KeyOf(Sub.Capital) > 0 ? QStringLiteral("资金来源：") + Shown(Sub.Capital) : QString();
    if (Sub.Layout.Kind != TSubKind::Deposit) {
        lines << QStringLiteral("开户余额：") + Sub.OpenBala->text();
        if (!capital.isEmpty())
            lines << capital;
        if (Sub.Limitation)
            lines << QStringLiteral("透支限额：") + Sub.Limitation->text();
        return lines;
    }
    const int kind = KeyOf(Sub.Kind);
    lines << QStringLiteral("定期种类：") + Shown(Sub.Kind) << QStringLiteral("开户余额：") + Sub.OpenBala->text();
    if (!capital.isEmpty())
        lines << capital;
    // Appends the term details of one certificate tab. Kind 2 uses neither tab and goes straight
    // to the tax line.
    auto detail = [&](int Tab) {
        lines << QStringLiteral("年利率  ：") + Sub.Rate[Tab]->text() + QStringLiteral("%")
              << QStringLiteral("存期    ：") + QString::number(Sub.Term[Tab]->value()) + Sub.TermType[Tab]->currentText()
              << QStringLiteral("到期日期：") + Sub.EndDate[Tab]->text()
              << QStringLiteral("到期本息合计：") + Sub.EndAmount[Tab]->text()
              << QStringLiteral("到期提醒：") + cardGroupAcctYesNo(Sub.Remind[Tab]->isChecked())
              << QStringLiteral("到期自动续存：") + cardGroupAcctYesNo(Sub.AutoRenew[Tab]->isChecked());
    };
    if (kind == 0 || kind == 3) {
        detail(0);
    } else if (kind == 1 || kind == 4 || kind == 5) {
        lines << (kind == 4 ? QStringLiteral("月取金额") : QStringLiteral("月存金额")) + QStringLiteral("：")
                     + Sub.MonthSum->text();
        detail(1);
    }
    lines << QStringLiteral("是否扣除利息税：") + cardGroupAcctYesNo(Sub.TaxDeduct->isChecked());
    return lines;
}

void TNewCardGroupAcct::BuildSummary()
{
    QStringList lines{Card.FirstSection, QStringLiteral("名称    ：") + edtName->text()};
    if (KeyOf(edtBank) > 0)
        lines << QStringLiteral("开户银行：") + Shown(edtBank);
    lines << QStringLiteral("币种    ：") + Shown(edtCurrType) << QStringLiteral("所有人  ：") + Shown(edtOwner);
    // Lists the base page and the named ones, the same choice that Save makes, so the summary
    // shows the sub-accounts that will be created.
    for (const TSubPage &sub : Subs)
        if (sub.Layout.Base || !sub.Name->text().trimmed().isEmpty())
            lines << QString() << SubLines(sub);
    edtResult->setPlainText(lines.join(QLatin1Char('\n')));
}

bool TNewCardGroupAcct::Save()
{
    TStdGroup group;
    group.Name = edtName->text();
    group.Detail->InstitutionID = KeyOf(edtBank);
    const int owner = KeyOf(edtOwner);
    std::vector<std::unique_ptr<TStdAcct>> accounts; // alive until the unit is done
    int baseID = 0;
    // Declared after group and accounts, so it is destroyed before them and the objects handed to
    // it outlive it. The group is saved first because each account stores group.ID in GroupIDs.
    TGuideSaveUnit unit;
    unit.SaveGroup(group);
    for (TSubPage &sub : Subs) {
        // After a failed step no further accounts are prepared, and Commit below reports the
        // failure.
        if (!unit.Ok())
            break;
        if (!sub.Layout.Base && sub.Name->text().trimmed().isEmpty())
            continue;
        std::unique_ptr<TStdAcct> acct;
        if (sub.Layout.Kind == TSubKind::Deposit) {
            auto deposit = std::make_unique<TFixedDepositAcct>();
            deposit->BeginDate = sub.OpenDate->Date();
            deposit->TaxDeduct = sub.TaxDeduct->isChecked();
            const int kind = KeyOf(sub.Kind);
            deposit->type = quint8(kind);
            // The same split as in DepositKindChanged. Kind 2 also gets 1 here, but its branch
            // does not use the value.
            const int tab = kind == 0 || kind == 3 ? 0 : 1;
            if (kind == 2) {
                deposit->SetRemindFlag(false);
            } else {
                // For an instalment deposit InitSum is the monthly sum; the opening balance is
                // still booked separately below, as for the other kinds.
                deposit->InitSum = tab == 0 ? sub.OpenBala->Value() : sub.MonthSum->Value();
                // The rate is passed on in percent as shown, 2.75 and not 0.0275, the same scale
                // that Recalculate uses.
                deposit->SetRate(sub.Rate[tab]->Value());
                deposit->Term = TermMonths(sub, tab);
                deposit->EndDate = sub.EndDate[tab]->Date();
                deposit->EndAmount = sub.EndAmount[tab]->Value();
                deposit->SetRemindFlag(sub.Remind[tab]->isChecked());
                deposit->SetAutoRenew(sub.AutoRenew[tab]->isChecked());
            }
            acct = std::move(deposit);
        } else if (sub.Layout.Kind == TSubKind::Credit) {
            auto card = std::make_unique<TCreditCardAcct>();
            card->Limited = sub.Limitation->Value();
            acct = std::move(card);
        } else {
            acct = std::make_unique<TCurrentAcct>();
        }
        acct->Name = sub.Name->text();
        acct->CurrType = sub.Layout.Base ? KeyOf(edtCurrType) : KeyOf(sub.CurrType);
        acct->Owner = owner;
        acct->Detail->InstitutionID = KeyOf(edtBank);
        acct->GroupIDs = QStringList{QString::number(group.ID)};
        // Only the base account's ID is kept, and only once it was saved, since that is what the
        // wizard returns.
        if (unit.SaveAcct(*acct) && sub.Layout.Base)
            baseID = acct->ID;
        unit.BookOpeningBalance(*acct, sub.OpenBala->Value(), sub.OpenDate->Date(), owner, KeyOf(sub.Capital));
        accounts.push_back(std::move(acct));
    }
    // On failure NewAcctID stays at the 0 set by Execute, so the caller sees that no card was
    // made.
    if (!unit.Commit())
        return false;
    NewAcctID = baseID;
    return true;
}
