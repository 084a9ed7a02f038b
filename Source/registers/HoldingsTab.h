#pragma once
// What the holdings tabs of the investment registers share: a browse grid over the rows a page
// staged in a scratch table (read back sorted by name, the selected holding kept over a refill),
// the footer of six account totals with the money account's name, and find, print and export over
// the grid. Each page's tab adds its columns, its menu and how it fills the table.
#include <QWidget>

#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TLsQuery;

namespace shell {
class TLsBrowseGrid;
struct TLsGridColumn;
}

namespace registers {

class THoldingsTab : public QWidget
{
    Q_OBJECT
public:
    ~THoldingsTab() override;

    // The ObjID of the selected holding; -1 when the table is not open, 0 without a row.
    int SelectedObjID() const;
    // Whether the table has rows (printing, find and the history need one).
    bool CanPrint() const;
    bool HasRows() const { return CanPrint(); }
    // The find dialog over the table.
    void Search();
    // Exports the table into a workbook proposed as "<AcctName>_持仓_<yyyy-MM-dd>.xlsx".
    void SaveToXls(const QString &AcctName);
    // Where the grid keeps its column layout (the page class's name + "BrowseGridOptions").
    void SetLayoutSection(const QString &PageClassName);

    shell::TLsBrowseGrid *BrowseGrid = nullptr;
    QFrame *pnlFooter = nullptr;
    QLabel *lblInfo = nullptr;
    QLabel *lblDealtPrice = nullptr; // which holdings are valued at their latest deal (hidden: none)
    QLineEdit *edt1 = nullptr, *edt2 = nullptr, *edt3 = nullptr, *edt4 = nullptr, *edt5 = nullptr, *edt6 = nullptr;
    QPushButton *btnHistoryProfit = nullptr;

signals:
    void HistoryProfitRequested(int ObjID);
    // The table was filled again; HasRows tells whether find and the history apply.
    void HoldingsChanged(bool HasRows);

protected:
    THoldingsTab(const QString &Name, QWidget *parent);

    // A grid column of Field; numbers right-aligned.
    static shell::TLsGridColumn Column(const char *Field, const char *Caption, int Width, bool Right = true);
    // The grid's columns; Decimals[i] >= 0 shows column i as a fixed figure with that many decimals.
    void SetColumns(const QList<shell::TLsGridColumn> &Columns, const QList<int> &Decimals);
    // Lets go of the table's rows before the page fills the table again.
    void DetachRows();
    // Opens "select * from Table order by ObjName", selects SelectedObjID again when listed and shows
    // the rows.
    void ShowRows(const QString &Table, int Selected);
    // lblInfo: the account currency's name and the money account's (the account's own name when it
    // has none).
    void ShowCashAccount(int CurrType, int CashAcct, const QString &AcctName);
    // Says which holdings have no closing price and are valued at their latest deal's price
    // ("按最近成交价计：" and their names); hidden when there are none.
    void ShowDealtPrices(const QStringList &Names);
    // The six totals in footer order.
    void ShowTotals(std::initializer_list<double> Values);
    // After a fill: the history follows the rows (UpdateActions); HoldingsChanged tells the page.
    void FinishRefresh();
    // Enables what needs rows; a tab with more entries adds its own.
    virtual void UpdateActions();
    // Prints the grid under Title with today's date.
    void PrintUnder(const QString &Title);
    void historyProfitClick();

    std::unique_ptr<TLsQuery> m_query;
    int m_acctID = 0;
    QString m_acctName;
};

} // namespace registers
