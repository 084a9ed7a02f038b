#pragma once
// "存款利率表": the deposit rates kept in the shared table HbRate, RMB by deposit kind and term and
// the foreign currency savings rates; read only, printable.
#include "DialogFormUnt.h"

class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace market {

class TSavingRateFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TSavingRateFm(QWidget *parent = nullptr);

    // Reads HbRate and the book's currencies into the two tables.
    void FillRates();
    void btnPrintClick();

    // The text of a rate cell: "-" for none, else ARate / 10000 in its shortest form.
    static QString RateText(int ARate);

    QTabWidget *RzPageControl = nullptr;
    QTreeWidget *dxTreeList1 = nullptr;
    QTreeWidget *dxTreeList2 = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnOk = nullptr;
};

void ShowSavingRateTable();

} // namespace market
