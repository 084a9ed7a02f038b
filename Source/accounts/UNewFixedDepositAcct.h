#pragma once
// "新建定期账户": a fixed deposit (kind 5) of one of six deposit kinds. Page 1 chooses the kind; one
// of three detail pages (lump sum, monthly, demand-like) takes the terms. The account, its maturity
// reminder and monthly plan, and the opening deposit from a source account are stored as one unit.
#include "AcctGuideKit.h"

#include <array>

class QTabWidget;
class TDicList;
class TFixedDepositAcct;

class TNewFixedDepositAcct : public TAcctGuideMain
{
    Q_OBJECT
public:
    // One detail page; the monthly page alone has the balance and the plan date, the demand-like
    // page has neither term, rate nor maturity.
    struct TDetailPage
    {
        QWidget *Page = nullptr;
        acctguide::TLsDropDownList *Group = nullptr;
        QPushButton *Detail = nullptr;
        QTabWidget *Tabs = nullptr;
        QLineEdit *Name = nullptr, *Description = nullptr;
        acctguide::TLsDropDownList *Owner = nullptr, *CurrType = nullptr, *Capital = nullptr;
        QLabel *AmountLabel = nullptr, *EndAmountLabel = nullptr, *PlanLabel = nullptr;
        TLsCalcuEdit *Amount = nullptr, *Rate = nullptr, *EndAmount = nullptr, *Balance = nullptr;
        QSpinBox *Term = nullptr;
        QComboBox *TermUnit = nullptr;
        TLsDatetimePicker *BeginDate = nullptr, *EndDate = nullptr, *PlanDate = nullptr;
        QCheckBox *Tax = nullptr, *Remind = nullptr, *AutoRenew = nullptr;
    };
    enum { LumpPage = 1, MonthlyPage = 2, DemandPage = 3 };

    explicit TNewFixedDepositAcct(QWidget *parent = nullptr);
    ~TNewFixedDepositAcct() override;

    int Execute(int Mode) override;
    bool Validate() override;
    bool Save() override;

    // The detail page (LumpPage, MonthlyPage, DemandPage) of a deposit kind code.
    static int PageOfKind(int Kind);
    // Months of a term: N years (unit 0) or N months (unit 1); 0 for any other unit.
    static int TermMonthsOf(int Number, int Unit);
    // The sum deposited so far (kinds 1, 5) or to be withdrawn (kind 4) of a monthly deposit: for
    // kinds 1 and 5 one Monthly for every monthly due date (the begin date's day, clamped to the
    // month's length) from Begin up to Today, at most TermMonths (at least the first one).
    static double CurrentBalance(int Kind, double Monthly, int TermMonths, TDateTime Begin, TDateTime Today);

    // The term fields of a term page were left (Field: the one left): the begin date checked, the
    // end date, the rate from the rate table and the amounts recomputed.
    void LeaveTerm(int Page, QWidget *Field);
    // The maturity amount (and on the monthly page the current balance first) from the fields.
    void Recalculate(int Page);

    int Kind = 0; // the chosen deposit kind code
    std::unique_ptr<TFixedDepositAcct> Acct;
    QStackedWidget *NoteBook;
    std::array<QRadioButton *, 6> rbKind{}; // by kind code
    std::array<TDetailPage, 4> Pages;        // 1 to 3 used

private:
    void BuildKindPage();
    void BuildDetailPage(int Index);
    void BuildLumpTab(TDetailPage &P, QWidget *Tab);
    void BuildMonthlyTab(TDetailPage &P, QWidget *Tab);
    void BuildDemandTab(TDetailPage &P, QWidget *Tab);
    void AddTermRows(TDetailPage &P, acctguide::TRows &Rows, const QString &Suffix);
    void ShowKindPage();
    void LoadPage(TDetailPage &P);
    void FillGroups(int Asking, int NewId);
    void FillCapitals(TDetailPage &P);
    int TermMonths(const TDetailPage &P) const;
    TDetailPage *Chosen() { return &Pages[size_t(PageOfKind(Kind))]; }
    void StorePage(const TDetailPage &P);

    std::unique_ptr<TDicList> m_groups;
};
