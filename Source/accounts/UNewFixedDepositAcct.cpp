/*
 * Runs the wizard that opens a fixed-term deposit account. Page 1 chooses one of six kinds, which
 * share three detail pages: lump sums, monthly amounts, and deposits without a term. Next settles
 * Kind, relabels the matching page and lets the wizard finish there. On pages with a term, leaving
 * a term field sets the maturity date and default rate, then recalculates the totals. Validation
 * and saving use only the chosen page; the save copies it into Acct first, then books the opening
 * deposit from those values.
 */
#include "UNewFixedDepositAcct.h"

#include "DepositAcct.h"
#include "DicList.h"
#include "EditAccountGroup.h"
#include "FillDropDown.h"
#include "Transfer.h"
#include "TypedFields.h"
#include "tvUtils.h"

#include <QTabWidget>

#include <cmath>

using namespace acctguide;

namespace {

// What a deposit kind changes on its detail page.
struct TKindLook
{
    // Also the index into rbKind and the value kept in Kind. The codes do not follow the table's
    // order, so a row must be found through lookOf, not by subscript.
    int code;
    const char16_t *radio;     // page 1's choice
    const char16_t *tab;       // the second tab's caption
    const char16_t *amount;    // the amount's label (monthly page)
    const char16_t *endAmount; // the maturity's label (monthly page)
};

// In the order of page 1's radio buttons.
const TKindLook kKinds[] = {
    {0, u"整存整取", u"整存整取存单", u"存款金额：", u"到期本息合计："},
    {3, u"存本取息", u"存本取息存单", u"存款金额：", u"到期本息合计："},
    {4, u"整存零取", u"整存零取存单", u"月取金额：", u"到期利息合计："},
    {1, u"零存整取", u"零存整取存单", u"月存金额：", u"到期本息合计："},
    {2, u"定活两便", u" 定活两便存单 ", u"存款金额：", u""},
    {5, u"教育储蓄", u"教育储蓄存单", u"月存金额：", u"到期本息合计："},
};

const TKindLook &lookOf(int Code)
{
    for (const TKindLook &k : kKinds)
        if (k.code == Code)
            return k;
    // An unknown code gets the first row, in line with PageOfKind, which sends such codes to the
    // lump page.
    return kKinds[0];
}

QString fixedDepositAcctText(const char16_t *Text) { return QString::fromUtf16(Text); }

// Rounds to four decimals, halves away from zero: 12.34567 becomes 123456.7, then 123457, then
// 12.3457.
double round4(double Value) { return std::round(Value * 10000.0) / 10000.0; }

} // namespace

TNewFixedDepositAcct::TNewFixedDepositAcct(QWidget *parent)
    : TAcctGuideMain(parent), Acct(std::make_unique<TFixedDepositAcct>()), m_groups(std::make_unique<TDicList>())
{
    setObjectName(QStringLiteral("NewFixedDepositAcct"));
    setWindowTitle(QStringLiteral("新建定期账户"));
    NoteBook = MakeNoteBook(this, 640, 440);
    BuildKindPage();
    // The pages are added in index order after the kind page, so LumpPage to DemandPage are also
    // their notebook indexes. ShowKindPage passes them straight to SetPageIndex.
    for (int page = LumpPage; page <= DemandPage; ++page)
        BuildDetailPage(page);

    // Page 1 leads to the kind's own page, which finishes; every detail page goes back to page 1.
    WizardCtrl()->OnNextClick = [this](TWizardCtrl *, bool &AllowChange) {
        // The wizard's own step is refused because the next page in the notebook is often the
        // wrong one: 零存整取 has to jump from page 0 to MonthlyPage. ShowKindPage makes the move
        // itself.
        AllowChange = false;
        if (NoteBook->currentIndex() == 0)
            ShowKindPage();
    };
    WizardCtrl()->OnBackClick = [this](TWizardCtrl *Sender, bool &AllowChange) {
        AllowChange = false;
        Sender->SetPageIndex(0);
    };
}

TNewFixedDepositAcct::~TNewFixedDepositAcct()
{
    // Members are destroyed before the child widgets, so without this the lists would still point
    // at the query of a deleted m_groups.
    for (TDetailPage &p : Pages)
        if (p.Group)
            p.Group->Dataset = nullptr; // the list query goes with the wizard
}

void TNewFixedDepositAcct::BuildKindPage()
{
    QWidget *page = AddPage(NoteBook, QStringLiteral("KindPage"));
    QGroupBox *box = AddGroup(page, QStringLiteral("定期类型 "));
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        const TKindLook &k = kKinds[i];
        // Stored by code but placed by row in two columns: i = 3 is code 1, so it goes into
        // rbKind[1] at column 1, row 1, which is x 224, y 58.
        rbKind[size_t(k.code)] = AddRadio(box, fixedDepositAcctText(k.radio), QStringLiteral("rbKind%1").arg(k.code),
                                          24 + int(i % 2) * 200, 30 + int(i / 2) * 28, 180);
    }
    rbKind[0]->setChecked(true);
    const int width = box->width() - 50;
    AddHintImage(this, box, 14, 128, QStringLiteral("Image1"));
    QLabel *one = AddNote(box, {QStringLiteral("在银行独立开立的定期存单。")}, 36, 128, width);
    QLabel *two = AddNote(box,
                          {QStringLiteral("如果定期账户是属于定期一本通或者一卡通中的子账户，"
                                          "可先开立定期一本通或一卡通账户组，然后在此建立定期"
                                          "子账户，并将其设置到该账户组下，即可方便地管理。")},
                          36, one->geometry().bottom() + 10, width);
    AddHintImage(this, box, 14, two->geometry().bottom() + 14, QStringLiteral("Image2"));
    AddNote(box,
            {QStringLiteral("定期存款到期软件将会自动提醒，无须设置。可在“我的"
                            "账务中心”“计划中心”“近期提醒”等处查看提醒详情。")},
            36, two->geometry().bottom() + 14, width);
}

void TNewFixedDepositAcct::BuildDetailPage(int Index)
{
    static const char *const names[] = {"", "LumpPage", "MonthlyPage", "DemandPage"};
    // The handlers below capture this reference and run long after the method returns, so the
    // entries of Pages must stay in place as long as the wizard lives.
    TDetailPage &p = Pages[size_t(Index)];
    const QString n = QString::number(Index - 1); // field names end in 0, 1, 2
    p.Page = AddPage(NoteBook, QString::fromLatin1(names[Index]));
    TRows top(p.Page, 6, 4, 84, 200);
    p.Group = top.DropDown(QStringLiteral("所属账户组："), QStringLiteral("edtAcctGroup") + n);
    p.Group->KeyField = QStringLiteral("ID");
    p.Group->DispField = QStringLiteral("Name");
    p.Group->OnAddNew = [this, Index](QObject *, int &NewId, bool &DisplayNewText) {
        NewId = EditAcctGroup(-1);
        if (NewId <= 0)
            return;
        // FillGroups reloads the lists and selects the new group itself, so the drop-down is told
        // not to show the new text.
        DisplayNewText = false;
        FillGroups(Index, NewId);
    };
    p.Detail = AddButton(p.Page, QStringLiteral("详细资料"), QStringLiteral("btnDetail") + n, 300, 4);
    connect(p.Detail, &QPushButton::clicked, this,
            [this, &p] { ShowAcctDetail(*Acct, p.Name->text(), nullptr, nullptr); });

    p.Tabs = new QTabWidget(p.Page);
    p.Tabs->setObjectName(QStringLiteral("pcDeposit") + n);
    p.Tabs->setGeometry(2, 36, p.Page->width() - 4, p.Page->height() - 38);
    auto *basic = new QWidget;
    p.Tabs->addTab(basic, QStringLiteral("基本信息"));
    TRows rows(basic, 16, 14, 110, 240);
    p.Name = rows.Edit(QStringLiteral("账户名称："), QStringLiteral("edtAcctName") + n, 100);
    p.Description = rows.Edit(QStringLiteral("说明："), QStringLiteral("edtDescription") + n, 100);
    p.Owner = rows.DropDown(QStringLiteral("所有人："), QStringLiteral("edtOwner") + n, true);
    p.CurrType = rows.DropDown(QStringLiteral("币种："), QStringLiteral("edtCurrType") + n);

    // Each page opens with the caption of its first kind; Next from page 1 sets the chosen one's.
    static const int firstKinds[] = {0, 0, 1, 2};
    auto *terms = new QWidget;
    p.Tabs->addTab(terms, fixedDepositAcctText(lookOf(firstKinds[Index]).tab));
    if (Index == LumpPage)
        BuildLumpTab(p, terms);
    else if (Index == MonthlyPage)
        BuildMonthlyTab(p, terms);
    else
        BuildDemandTab(p, terms);

    // The lists shared by the three pages: a new entry is listed on all three.
    p.Owner->OnAddNew = [this, &p](QObject *, int &NewId, bool &DisplayNewText) {
        if (!MainCtrl || !MainCtrl->AddNewDictItem(QStringLiteral("Family"), NewId, p.Owner))
            return;
        DisplayNewText = false;
        // The new person becomes the owner on all three pages, whereas a new currency or capital
        // account is selected only on the page where it was added.
        for (int i = LumpPage; i <= DemandPage; ++i) {
            FillPersonDropDown(PersonKindFamily, Pages[size_t(i)].Owner);
            Pages[size_t(i)].Owner->SetKey(NewId);
        }
    };
    p.CurrType->OnAddNew = [this, &p](QObject *, int &NewId, bool &DisplayNewText) {
        if (!MainCtrl || !MainCtrl->AddNewDictItem(QStringLiteral("Currency"), NewId, p.CurrType))
            return;
        DisplayNewText = false;
        for (int i = LumpPage; i <= DemandPage; ++i) {
            shell::TLsDropDownList *list = Pages[size_t(i)].CurrType;
            // Read before the list is refilled, so that the other pages can return to the currency
            // they had.
            const int key = list->Key();
            FillCurrencyDropDown(list);
            list->SetKey(list == p.CurrType ? NewId : key);
        }
        // The capital accounts on offer depend on the page's currency. Only this page changed its
        // currency, so only its list is rebuilt.
        FillCapitals(p);
    };
    p.CurrType->OnCloseUp = [this, &p, Index](QObject *) {
        FillCapitals(p);
        // The default rate depends on the currency too. LeaveTerm fetches it again here and so
        // replaces a rate typed by hand.
        if (Index == LumpPage)
            LeaveTerm(Index, p.CurrType);
    };
    p.Capital->OnAddNew = [this, &p](QObject *, int &NewId, bool &DisplayNewText) {
        if (!MainCtrl)
            return;
        NewId = MainCtrl->AddNewAccountOfGroup(p.Capital, 0, false);
        if (NewId <= 0)
            return;
        DisplayNewText = false;
        for (int i = LumpPage; i <= DemandPage; ++i) {
            TDetailPage &other = Pages[size_t(i)];
            // FillCapitals lists accounts for that page's own currency and resets the choice to
            // none, so the old key must be read before the call and put back after it.
            const int key = other.Capital->Key();
            FillCapitals(other);
            other.Capital->SetKey(&other == &p ? NewId : key);
        }
    };
    // The demand page is wired for its amount as well, but Recalculate returns at once there
    // because the page shows no maturity amount.
    if (p.Amount)
        p.Amount->OnChange = [this, Index](QObject *) { Recalculate(Index); };
    if (p.Rate)
        p.Rate->OnChange = [this, Index](QObject *) { Recalculate(Index); };
    if (p.Term) {
        connect(p.Term, &QSpinBox::editingFinished, this, [this, &p, Index] { LeaveTerm(Index, p.Term); });
        connect(p.TermUnit, &QComboBox::activated, this, [this, &p, Index] { LeaveTerm(Index, p.TermUnit); });
        connect(p.BeginDate, &QLineEdit::editingFinished, this, [this, &p, Index] { LeaveTerm(Index, p.BeginDate); });
        connect(p.Tax, &QCheckBox::clicked, this, [this, Index] { Recalculate(Index); });
        // Automatic renewal is offered only together with the reminder: switching the reminder off
        // clears and disables it. StorePage applies the same rule again when saving.
        connect(p.Remind, &QCheckBox::toggled, this, [&p](bool On) {
            p.AutoRenew->setEnabled(On);
            if (!On)
                p.AutoRenew->setChecked(false);
        });
    }
}

void TNewFixedDepositAcct::AddTermRows(TDetailPage &P, TRows &Rows, const QString &Suffix)
{
    P.Term = new QSpinBox;
    P.Term->setObjectName(QStringLiteral("edtTerm") + Suffix);
    P.Term->setRange(0, 10000);
    Rows.Place(QStringLiteral("存期："), P.Term, 80);
    P.TermUnit = new QComboBox(Rows.Parent);
    P.TermUnit->setObjectName(QStringLiteral("cbTermUnit") + Suffix);
    // The order matters: TermMonthsOf reads index 0 as years and index 1 as months, and LoadPage
    // selects index 1.
    P.TermUnit->addItems({QStringLiteral("年"), QStringLiteral("月")});
    // Place has already moved Y on to the next row, so one row height is taken off to put the unit
    // beside its number.
    P.TermUnit->setGeometry(Rows.FieldX + 86, Rows.Y - TRows::RowHeight, 60, 21);
    P.BeginDate = Rows.Date(QStringLiteral("起存日期："), QStringLiteral("edtBeginDate") + Suffix);
}

void TNewFixedDepositAcct::BuildLumpTab(TDetailPage &P, QWidget *Tab)
{
    TRows rows(Tab, 12, 14, 124, 200);
    P.Capital = rows.DropDown(QStringLiteral("开户资金来源："), QStringLiteral("edtCapitalAcct0"), true);
    P.Amount = rows.Money(QStringLiteral("存款金额："), QStringLiteral("edtAmount0"));
    // LastLabel is the label of the row just added, so it must be taken before the next row
    // replaces it.
    P.AmountLabel = rows.LastLabel;
    AddTermRows(P, rows, QStringLiteral("0"));
    P.Rate = rows.Amount(QStringLiteral("年利率(%)："), QStringLiteral("edtRate0"));
    P.EndDate = rows.Date(QStringLiteral("到期日期："), QStringLiteral("edtEndDate0"));
    P.EndAmount = rows.Money(QStringLiteral("到期本息合计："), QStringLiteral("edtEndAmount0"));
    P.EndAmountLabel = rows.LastLabel;
    P.Tax = AddCheck(Tab, QStringLiteral("是否扣除利息税"), QStringLiteral("chkTax0"), 14, rows.Y + 4, 130);
    P.Remind = AddCheck(Tab, QStringLiteral("到期提醒"), QStringLiteral("chkRemind0"), 150, rows.Y + 4, 100);
    P.AutoRenew = AddCheck(Tab, QStringLiteral("到期自动续存"), QStringLiteral("chkAutoRenew0"), 260, rows.Y + 4, 130);
}

void TNewFixedDepositAcct::BuildMonthlyTab(TDetailPage &P, QWidget *Tab)
{
    TRows rows(Tab, 8, 14, 124, 200);
    P.Capital = rows.DropDown(QStringLiteral("开户资金来源："), QStringLiteral("edtCapitalAcct1"), true);
    P.Amount = rows.Money(QStringLiteral("月存金额："), QStringLiteral("edtAmount1"));
    P.AmountLabel = rows.LastLabel;
    P.Rate = rows.Amount(QStringLiteral("年利率(%)："), QStringLiteral("edtRate1"));
    AddTermRows(P, rows, QStringLiteral("1"));
    P.EndDate = rows.Date(QStringLiteral("到期日期："), QStringLiteral("edtEndDate1"));
    P.EndAmount = rows.Money(QStringLiteral("到期本息合计："), QStringLiteral("edtEndAmount1"));
    P.EndAmountLabel = rows.LastLabel;
    // Only the monthly page has this field. Save tells a monthly deposit by it, so adding a
    // balance to another page would change what is booked there.
    P.Balance = rows.Money(QStringLiteral("当前余额："), QStringLiteral("edtBalance1"));
    P.Remind = AddCheck(Tab, QStringLiteral("到期提醒"), QStringLiteral("chkRemind1"), 14, rows.Y + 2, 100);
    P.AutoRenew = AddCheck(Tab, QStringLiteral("到期自动续存"), QStringLiteral("chkAutoRenew1"), 124, rows.Y + 2, 120);
    P.Tax = AddCheck(Tab, QStringLiteral("是否扣除利息税"), QStringLiteral("chkTax1"), 250, rows.Y + 2, 130);
    rows.Skip(26);
    P.PlanLabel = rows.Label(QStringLiteral("月存款提醒从"));
    P.PlanDate = new TLsDatetimePicker(Tab);
    P.PlanDate->setObjectName(QStringLiteral("edtPlanDate1"));
    P.PlanDate->setProperty(FieldNameProperty, QStringLiteral("月存款提醒起始日"));
    P.PlanDate->setGeometry(rows.FieldX, rows.Y, 120, 21);
    auto *start = new QLabel(QStringLiteral("开始"), Tab);
    start->setGeometry(rows.FieldX + 126, rows.Y + 2, 40, 18);
}

// Leaves the pointers for term, rate, maturity, reminder, balance and plan date null. LoadPage,
// LeaveTerm, Recalculate and StorePage test for that and skip the steps that need them.
void TNewFixedDepositAcct::BuildDemandTab(TDetailPage &P, QWidget *Tab)
{
    TRows rows(Tab, 12, 14, 124, 200);
    P.Capital = rows.DropDown(QStringLiteral("开户资金来源："), QStringLiteral("edtCapitalAcct2"), true);
    P.Amount = rows.Money(QStringLiteral("存款金额："), QStringLiteral("edtAmount2"));
    P.AmountLabel = rows.LastLabel;
    P.BeginDate = rows.Date(QStringLiteral("起存日期："), QStringLiteral("edtBeginDate2"));
    P.Tax = AddCheck(Tab, QStringLiteral("是否扣除利息税"), QStringLiteral("chkTax2"), 14, rows.Y + 4, 130);
}

int TNewFixedDepositAcct::PageOfKind(int Kind)
{
    switch (Kind) {
    case 1:
    case 4:
    case 5:
        return MonthlyPage;
    case 2:
        return DemandPage;
    // Kinds 0 and 3 end here, as does an unknown code.
    default:
        return LumpPage;
    }
}

// Two years give 24 and 18 months give 18; an index other than 0 or 1, such as -1 for no
// selection, gives 0.
int TNewFixedDepositAcct::TermMonthsOf(int Number, int Unit) { return Unit == 0 ? Number * 12 : Unit == 1 ? Number : 0; }

int TNewFixedDepositAcct::TermMonths(const TDetailPage &P) const
{
    return P.Term ? TermMonthsOf(P.Term->value(), P.TermUnit->currentIndex()) : 0;
}

double TNewFixedDepositAcct::CurrentBalance(int Kind, double Monthly, int TermMonths, TDateTime Begin, TDateTime Today)
{
    // Kind 4 starts with the whole principal and pays it out monthly, so the dates play no part:
    // 500 a month over 12 months is a balance of 6000.
    if (Kind == 4)
        return Monthly * TermMonths;
    const QDate begin = jetdate::toDate(Begin), today = jetdate::toDate(Today);
    if (!begin.isValid() || !today.isValid())
        return 0;
    // Each monthly due date falls on the begin date's day (the month's last day when shorter);
    // addMonths clamps the day that way. The first is the begin date itself.
    const int dues = std::max(TermMonths, 1);
    int paid = 0;
    // Counts from the begin date each time, so a short month does not shift later dues: 31
    // January, 28 February, 31 March. With 200 a month and today 15 March, two dues are reached
    // and the balance is 400. A begin date in the future gives 0.
    while (paid < dues && begin.addMonths(paid) <= today)
        ++paid;
    return Monthly * paid;
}

void TNewFixedDepositAcct::LeaveTerm(int Page, QWidget *Field)
{
    TDetailPage &p = Pages[size_t(Page)];
    if (!p.Term)
        return;
    const int months = TermMonths(p);
    const QDate begin = jetdate::toDate(p.BeginDate->Date());
    // The last test keeps the maturity within the year 9999 by moving the limit back instead of
    // the begin date forward: with a term of 1200 months the latest begin date is 31 December
    // 9899.
    if (!begin.isValid() || begin <= QDate(1900, 1, 1) || begin > QDate(9999, 12, 31).addMonths(-months)) {
        RefuseAt(QStringLiteral("请重新输入起存日期！"), -1, Field);
        return;
    }
    p.EndDate->SetDate(jetdate::fromDate(begin.addMonths(months)));
    // The default comes as a fraction and the field shows percent, so 0.0275 is shown as 2.75. It
    // overwrites the rate on every call, and must be set before Recalculate reads it.
    p.Rate->SetValue(TFixedDepositAcct::GetDefaultRate(months, Kind, KeyOf(p.CurrType)) * 100.0);
    Recalculate(Page);
    // Puts the reminder start back on the begin date, which Validate accepts as the earliest day
    // allowed.
    if (p.PlanDate)
        p.PlanDate->SetDate(jetdate::fromDate(begin));
}

void TNewFixedDepositAcct::Recalculate(int Page)
{
    TDetailPage &p = Pages[size_t(Page)];
    if (!p.EndAmount)
        return;
    const double amount = round4(p.Amount->Value());
    const double rate = p.Rate->Value();
    const int months = TermMonths(p);
    const TDateTime begin = p.BeginDate->Date();
    const bool tax = p.Tax->isChecked();
    if (Page == LumpPage) {
        // Kinds 0 and 3 share this page and are both calculated as kind 0.
        p.EndAmount->SetValue(TFixedDepositAcct::CalcEndAmount(0, tax, rate, months, amount, begin));
        return;
    }
    p.Balance->SetValue(CurrentBalance(Kind, amount, months, begin, jetdate::today()));
    // For kind 4 the field is labelled as interest only, so the principal is taken off: 12 months
    // of 500 make 6000, and a total of 6100 leaves 100. Kinds 1 and 5 show the full total, both
    // calculated as kind 1.
    if (Kind == 4)
        p.EndAmount->SetValue(TFixedDepositAcct::CalcEndAmount(4, tax, rate, months, amount, begin) - months * amount);
    else
        p.EndAmount->SetValue(TFixedDepositAcct::CalcEndAmount(1, tax, rate, months, amount, begin));
}

void TNewFixedDepositAcct::FillGroups(int Asking, int NewId)
{
    if (!m_groups->OpenAcctGroups(true))
        return;
    for (int i = LumpPage; i <= DemandPage; ++i) {
        shell::TLsDropDownList *list = Pages[size_t(i)].Group;
        const int key = list->Key();
        list->SetDataset(m_groups->Query);
        list->LoadFromDataset();
        // The new group is selected only on the page that asked for it; the others keep their
        // choice. With Asking 0, as in Execute, all three pages take NewId.
        list->SetKey(i == Asking || Asking <= 0 ? NewId : key);
    }
}

void TNewFixedDepositAcct::FillCapitals(TDetailPage &P)
{
    FillCapitalAcctDropDown(P.Capital, KeyOf(P.CurrType));
    P.Capital->SetKey(0); // "<无>": the deposit may come from no account
}

void TNewFixedDepositAcct::LoadPage(TDetailPage &P)
{
    FillOwners(P.Owner, false);
    FillCurrencyDropDown(P.CurrType);
    // Must come before FillCapitals, which reads the currency from this list.
    P.CurrType->SetKey(BaseCurrency());
    FillCapitals(P);
    P.Name->setText(Acct->Name);
    P.Description->setText(Acct->Description);
    P.Owner->SetKey(Acct->Owner);
    P.Amount->SetValue(Acct->InitSum);
    P.Tax->setChecked(Acct->TaxDeduct);
    // ShowKindPage may have hidden the box for kind 5 in an earlier run.
    P.Tax->setVisible(true);
    P.Tabs->setCurrentIndex(0);
    if (!P.Term) {
        P.BeginDate->SetDate(jetdate::today());
        return;
    }
    P.Term->setValue(Acct->Term);
    // Acct keeps its term in months, so the unit has to be months as well, or the number would be
    // read as years.
    P.TermUnit->setCurrentIndex(1);
    P.Rate->DisplayFormat = QStringLiteral("0.######;-0.######");
    P.Rate->Min = 0;
    P.Rate->Max = 100;
    P.Rate->SetValue(Acct->GetRate());
    P.BeginDate->SetDate(Acct->BeginDate);
    P.EndDate->SetDate(Acct->EndDate);
    // The maturity date is derived from the begin date and the term in LeaveTerm, so it is not
    // open to typing.
    P.EndDate->setEnabled(false);
    P.EndAmount->SetValue(Acct->EndAmount);
    P.Remind->setChecked(Acct->GetRemindFlag());
    P.AutoRenew->setChecked(Acct->GetAutoRenew());
    // Set directly because toggled fires only when the check state changes; a reminder box that
    // already had this value would leave the renewal box as it was.
    P.AutoRenew->setEnabled(P.Remind->isChecked());
    if (P.PlanDate)
        P.PlanDate->SetDate(Acct->BeginDate);
    if (P.Balance)
        P.Balance->SetValue(0);
}

int TNewFixedDepositAcct::Execute(int)
{
    // Stays 0 unless a save sets it, so a cancelled dialog does not return the account of an
    // earlier run.
    NewAcctID = 0;
    Kind = 0;
    rbKind[0]->setChecked(true);
    NoteBook->setCurrentIndex(0);
    WizardCtrl()->SetNoteBook(NoteBook);
    for (int i = LumpPage; i <= DemandPage; ++i)
        LoadPage(Pages[size_t(i)]);
    FillGroups(0, 0);
    exec();
    return NewAcctID;
}

void TNewFixedDepositAcct::ShowKindPage()
{
    for (const TKindLook &k : kKinds)
        if (rbKind[size_t(k.code)]->isChecked())
            Kind = k.code;
    const TKindLook &look = lookOf(Kind);
    const int page = PageOfKind(Kind);
    TDetailPage &p = Pages[size_t(page)];
    p.Tabs->setTabText(1, fixedDepositAcctText(look.tab));
    if (page == MonthlyPage) {
        p.AmountLabel->setText(fixedDepositAcctText(look.amount));
        p.EndAmountLabel->setText(fixedDepositAcctText(look.endAmount));
        p.PlanLabel->setText(Kind == 4 ? QStringLiteral("月取款提醒从") : QStringLiteral("月存款提醒从"));
        // The label is the head of a sentence ("… 从 [day] 开始"); the messages name the day.
        p.PlanDate->setProperty(FieldNameProperty, Kind == 4 ? QStringLiteral("月取款提醒起始日") : QStringLiteral("月存款提醒起始日"));
        // Kind 5 is stored without the tax deduction and hides the box. The other monthly kinds
        // start again from the account's setting at each visit. This has to precede Recalculate,
        // which reads the box.
        p.Tax->setChecked(Kind != 5 && Acct->TaxDeduct);
        p.Tax->setVisible(Kind != 5);
        Recalculate(page);
    }
    WizardCtrl()->SetPageIndex(page);
    // Other pages may follow this one in the notebook, so the wizard has to be told that the
    // chosen page is the last step.
    WizardCtrl()->SetFinished(true);
}

bool TNewFixedDepositAcct::Validate()
{
    TDetailPage &p = *Chosen();
    // The name field is on the first tab, so that tab is brought forward before the message puts
    // the focus there.
    const auto refuseOnFirstTab = [this, &p](const QString &Text, QWidget *Focus) {
        p.Tabs->setCurrentIndex(0);
        return RefuseAt(Text, -1, Focus);
    };
    const QString name = p.Name->text().trimmed();
    if (name.isEmpty())
        return refuseOnFirstTab(QStringLiteral("账户名称不能为空！"), p.Name);
    // The trimmed name is the one stored, so it is the one that must be free.
    if (AcctNameTaken(name))
        return refuseOnFirstTab(QStringLiteral("已有相同名称账户！"), p.Name);
    if (p.CurrType->Key() <= 0)
        return RefuseAt(QStringLiteral("请选择本币类型！"), -1, nullptr);
    // Whole days are compared, so a time of day in either value does not matter and the same day
    // passes. Only the monthly page has a plan date.
    if (p.PlanDate && std::trunc(p.BeginDate->Date()) > std::trunc(p.PlanDate->Date()))
        return refuseOnFirstTab(QStringLiteral("月存取款提醒起始日不能早于起存日期！"), p.Name);
    return true;
}

void TNewFixedDepositAcct::StorePage(const TDetailPage &P)
{
    Acct->type = quint8(PageOfKind(Kind) == DemandPage ? 2 : Kind);
    Acct->Name = P.Name->text().trimmed();
    Acct->Description = P.Description->text();
    Acct->Owner = KeyOf(P.Owner);
    Acct->CurrType = KeyOf(P.CurrType);
    Acct->InitSum = P.Amount->Value();
    Acct->TaxDeduct = P.Tax->isChecked();
    Acct->BeginDate = std::trunc(P.BeginDate->Date());
    if (P.Term) {
        Acct->SetRate(P.Rate->Value());
        // Stored in months whichever unit was chosen: 2 years become 24.
        Acct->Term = TermMonths(P);
        Acct->EndDate = std::trunc(P.EndDate->Date());
        Acct->EndAmount = P.EndAmount->Value();
        Acct->SetRemindFlag(P.Remind->isChecked());
        Acct->SetAutoRenew(P.Remind->isChecked() && P.AutoRenew->isChecked());
        if (P.PlanDate)
            Acct->PlanDate = std::trunc(P.PlanDate->Date());
    } else {
        // Without a term there is no maturity to be reminded of or to renew at.
        Acct->SetRemindFlag(false);
        Acct->SetAutoRenew(false);
    }
    // Emptied first, so that saving again after a failed attempt does not add the group twice.
    Acct->GroupIDs.clear();
    if (P.Group->Key() > 0)
        Acct->GroupIDs << QString::number(P.Group->Key());
}

bool TNewFixedDepositAcct::Save()
{
    const TDetailPage &p = *Chosen();
    // Must run before the lines below, since the date and the transfer take their values from
    // Acct.
    StorePage(p);
    // The monthly page pays in what is due by today; the others their amount on the begin date.
    const bool monthly = p.Balance != nullptr;
    // Payments already due go in as one sum: 200 a month with three dues reached becomes a single
    // deposit of 600 dated today. The field's present value is used, including a change made by
    // hand.
    const double amount = monthly ? p.Balance->Value() : p.Amount->Value();
    const TDateTime date = monthly ? jetdate::today() : Acct->BeginDate;
    const int source = KeyOf(p.Capital);
    return SaveAccountUnit(*Acct, [this, amount, date, source] {
        const Currency sum = Currency::fromDouble(amount);
        // An opening amount of zero, such as a monthly deposit that starts next month, saves the
        // account without a transfer and counts as success.
        if (sum.isZero())
            return true;
        TFixedLZDeposit deposit;
        // A source of 0 means that the money comes from no recorded account.
        deposit.SetFromAcct(source);
        deposit.SetToAcct(Acct->ID);
        deposit.SetObject(Acct->CurrType);
        deposit.SetAmount(sum);
        deposit.SetTransDate(date);
        deposit.PersonID = Acct->Owner;
        deposit.Description = QStringLiteral("新开户[") + Acct->Name + QStringLiteral("]");
        // The result goes back to SaveAccountUnit, so a transfer that fails to save is reported to
        // the same call that stores the account.
        return deposit.Save();
    });
}
