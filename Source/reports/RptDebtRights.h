#pragma once
// TRptDebtRightsFm, the report of what the household owes and is owed: for every account in debt at
// the end of the period and every loan account with a claim, the opening balance, the change in the
// period and the closing balance, under "债权" and "债务", optionally by person (the counterpart of a
// loan) and by account. Its chart tab shows the composition of claims and of debts as two pies.
#include "ReportForm.h"

class QCheckBox;
class QLabel;
class TLsChart;

namespace reports {

// One account (or one account and person) of the report, amounts summed in memory.
struct TDebtLine
{
    int AcctKind = 1; // 1 claim, 2 debt: by the account's balance at the end date
    int AcctId = 0;
    QString AcctName;
    int AType = 0;
    int PersonId = 0;
    int LocalCurr = 0;
    double Change = 0; // in the account's currency, or in the base currency per person
    double End = 0;
    double BaseChange = 0;
    double BaseEnd = 0;
};

class TRptDebtRightsFm : public TReportFormFm
{
    Q_OBJECT
public:
    explicit TRptDebtRightsFm(QWidget *parent = nullptr);

    void SetDefaultOptions() override;
    void BuildReport() override;
    void BuildChart() override;
    void PrintChart() override;
    // The pie last right-clicked turns; before any, the claims pie.
    TLsChart *GetPieSeries() override { return m_rotating ? m_rotating : Chart; }
    TLsChart *GetSecondSeries() override { return ChartBorrow; }
    void RefreshData() override;
    void OptionsChanged() override;
    // The base's colours, then both pies take the scheme's chart colour and their title bars its
    // chart caption colour.
    void ApplyTheme() override;

    // The lines of the last build, in report order.
    QList<TDebtLine> Lines;

    QCheckBox *ckDetail = nullptr, *ckAcct = nullptr, *CkPer = nullptr, *CbDesp = nullptr;
    QWidget *pnlLend = nullptr, *pnlBorrow = nullptr;
    QLabel *pnlLendTitle = nullptr, *pnlBorrowTitle = nullptr;
    TLsChart *Chart = nullptr, *ChartBorrow = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TLsChart *m_rotating = nullptr;
};

} // namespace reports
