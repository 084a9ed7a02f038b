/*
 * Supplies the share-specific parts of the confirmation dialog: its captions, its operation object
 * and the securities offered in its two code boxes. The base class asks for the last two through
 * Operat() and FillObjects().
 */
#include "StockMarkBuyDlg.h"

#include "FillDropDown.h"
#include "LsDropDownEdit.h"
#include "Subscription.h"

TStockMarkBuyDlgFm::TStockMarkBuyDlgFm(QWidget *parent)
    : TMarkBuyDlgFm({QStringLiteral("股票中签确认"), QStringLiteral("证券账户"), QStringLiteral("申购证券"),
                     QStringLiteral("申购金"), QStringLiteral("证券代码"), QStringLiteral("申购费用"),
                     QStringLiteral("申购返款"), QStringLiteral("请选择证券代码"),
                     QStringLiteral("“购买金额”加“申购返款”必须等于“申购金”"), false},
                    parent),
      m_operat(std::make_unique<TStockMarkBuyOperat>())
{
    setObjectName(QStringLiteral("StockMarkBuyDlgFm"));
}

TStockMarkBuyDlgFm::~TStockMarkBuyDlgFm() { Quiet(); }

TFinanceMarkBuyOperat &TStockMarkBuyDlgFm::Operat() { return *m_operat; }

void TStockMarkBuyDlgFm::FillObjects()
{
    FillAllSecuritiesDropDown(SelOrderBuyCode);
    FillAllSecuritiesDropDown(selCode);
}

bool ShowStockMarkBuyDlg(int TransId)
{
    TStockMarkBuyDlgFm dialog;
    // Loading comes before exec(), so a failed load returns false without a window ever appearing.
    if (!dialog.LoadAllotment(TransId))
        return false;
    return dialog.exec() == QDialog::Accepted;
}
