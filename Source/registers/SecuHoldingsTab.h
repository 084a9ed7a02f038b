#pragma once
// The holdings table of a securities account ("持 仓"): one row per security held with its
// quantity, cost, market value, floating and trading gain, average, latest and break-even price and
// yield, staged in the book's scratch table _SecuAcctStat and read back sorted by name; below it
// the account's totals (market value, cash less the money tied up in unfinished applications,
// total, floating gain, realised income, overall gain). The register page places it in its
// holdings tab and answers its requests (sell, price calculator, realised-profit history).
#include <QWidget>

#include <memory>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TLsQuery;

namespace shell {
class TLsBrowseGrid;
}

namespace registers {

class TSecuHoldingsTab : public QWidget
{
    Q_OBJECT
public:
    explicit TSecuHoldingsTab(QWidget *parent = nullptr);
    ~TSecuHoldingsTab() override;

    // Fills the scratch table for AcctID and shows it; the selected security stays selected.
    void Refresh(int AcctID);
    // The ObjID of the selected holding; -1 when the table is not open, 0 without a row.
    int SelectedObjID() const;
    // Whether the table has rows (printing, find and the history need one).
    bool CanPrint() const;
    bool HasRows() const { return CanPrint(); }
    // Prints the table under the account's name + " - 证券持仓" with today's date.
    void Print();
    // The find dialog over the table.
    void Search();
    // Exports the table into a workbook proposed as "<AcctName>_持仓_<yyyy-MM-dd>.xlsx".
    void SaveToXls(const QString &AcctName);

    // Where the grid keeps its column layout (the page class's name + "BrowseGridOptions").
    void SetLayoutSection(const QString &PageClassName);

    shell::TLsBrowseGrid *BrowseGrid = nullptr;
    QFrame *pnlFooter = nullptr;
    QLabel *lblInfo = nullptr;
    QLineEdit *edt1 = nullptr, *edt2 = nullptr, *edt3 = nullptr, *edt4 = nullptr, *edt5 = nullptr, *edt6 = nullptr;
    QPushButton *btnHistoryProfit = nullptr;
    QMenu *pmHoldSecurity = nullptr;
    QAction *miSell = nullptr, *miCalcPrice = nullptr, *miHistoryProfit = nullptr;

signals:
    void SellRequested(int ObjID);
    void CalcPriceRequested(int ObjID, qint64 Amount, double Cost);
    void HistoryProfitRequested(int ObjID);
    // The table was filled again; HasRows tells whether find and the history apply.
    void HoldingsChanged(bool HasRows);

private:
    void buildGrid();
    void buildFooter();
    void updateActions();
    void popupMenu();
    void sellClick();
    void calcPriceClick();
    void historyProfitClick();

    std::unique_ptr<TLsQuery> m_query;
    int m_acctID = 0;
    QString m_acctName;
};

} // namespace registers
