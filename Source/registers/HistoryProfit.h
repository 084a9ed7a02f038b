#pragma once
// "历史盈亏" (THistoryProfitFm): the recorded transactions that realised a result on one holding
// (one security or fund in one account): sales, interest and dividends, reinvested dividends, each
// with its realised profit or loss, newest first, and their total under the list.
#include "DialogFormUnt.h"

class QLabel;
class QPushButton;
class QTreeWidget;

class THistoryProfitFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit THistoryProfitFm(QWidget *parent = nullptr);
    ~THistoryProfitFm() override;

    void ApplyTheme() override;
    // The holding's title and its rows; a failing query leaves the list empty.
    void LoadHistory(int AcctID, int ObjectID);
    void btnOkClick();
    void btnPrintClick() {}
    // Only the result column has a footer cell.
    static bool tlHistoryIsExistFooterCell(int Column) { return Column == 5; }
    QString tlHistoryGetFooterCellText() const;

    double ProfitTotal = 0;
    bool IsFund = true;
    QLabel *lblBand = nullptr; // the band over the columns: the holding's title
    QTreeWidget *tlHistory = nullptr;
    QLabel *lblFooter = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnPrint = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeFooter();
    QWidget *m_listPanel = nullptr;
};

void ShowHistoryProfit(int AcctID, int ObjectID);
