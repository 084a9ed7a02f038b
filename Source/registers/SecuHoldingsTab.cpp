#include "SecuHoldingsTab.h"

#include "DealExport.h"
#include "DealForm.h"
#include "SecuAcctStat.h"

#include "AcctKinds.h"
#include "BusinessUT.h"
#include "FillDropDown.h"
#include "FindDlg.h"
#include "JetDataSet.h"
#include "JetDate.h"
#include "LsBrowseGrid.h"
#include "PrintGR.h"
#include "tvUtils.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <cmath>

namespace registers {

namespace {

// A cell of a money or price column shown with its format.
class TFixedDelegate : public QStyledItemDelegate
{
public:
    TFixedDelegate(int Decimals, QObject *Parent) : QStyledItemDelegate(Parent), m_decimals(Decimals) {}
    QString displayText(const QVariant &Value, const QLocale &Locale) const override
    {
        bool ok = false;
        const double v = Value.toDouble(&ok);
        return ok ? FormatHoldingFigure(v, m_decimals) : QStyledItemDelegate::displayText(Value, Locale);
    }

private:
    int m_decimals;
};

shell::TLsGridColumn column(const char *Field, const char *Caption, int Width, bool Right = true)
{
    shell::TLsGridColumn c;
    c.FieldName = QLatin1String(Field);
    c.Caption = QString::fromUtf8(Caption);
    c.Width = Width;
    c.Alignment = (Right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    return c;
}

} // namespace

TSecuHoldingsTab::TSecuHoldingsTab(QWidget *parent) : QWidget(parent), m_query(std::make_unique<TLsQuery>())
{
    setObjectName(QStringLiteral("SecuHoldingsTab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildGrid();
    buildFooter();
    layout->addWidget(BrowseGrid, 1);
    layout->addWidget(pnlFooter);
    updateActions();
}

TSecuHoldingsTab::~TSecuHoldingsTab()
{
    // The grid reads the query's rows: let go of them before the query goes.
    BrowseGrid->SetDataSet(static_cast<jet::DataSet *>(nullptr));
}

void TSecuHoldingsTab::buildGrid()
{
    BrowseGrid = new shell::TLsBrowseGrid(this);
    BrowseGrid->setObjectName(QStringLiteral("BrowseGrid"));
    BrowseGrid->KeyField = QStringLiteral("ObjID");
    BrowseGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    BrowseGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    BrowseGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BrowseGrid->SetColumns({column("ObjName", "证券代码名称", 130, false), column("Amount", "持仓数量", 80),
                            column("Cost", "持仓成本", 95), column("TheValue", "市值", 95), column("PAL", "浮动盈亏", 90),
                            column("PALWithFee", "交易盈亏", 90), column("Price", "均价", 80),
                            column("MarketPrice", "收盘价", 80), column("LowPrice", "保本价", 80),
                            column("ProfitRate", "浮动收益率%", 90)});
    auto *money = new TFixedDelegate(2, BrowseGrid);
    auto *price = new TFixedDelegate(4, BrowseGrid);
    for (int c : {2, 3, 4, 5, 9})
        BrowseGrid->setItemDelegateForColumn(c, money);
    for (int c : {6, 7, 8})
        BrowseGrid->setItemDelegateForColumn(c, price);
    for (int c = 0; c < BrowseGrid->GridModel()->columnCount(); ++c)
        BrowseGrid->setColumnWidth(c, BrowseGrid->GridModel()->Column(c).Width);
    SetLayoutSection(QStringLiteral("TSecurityRegisterFm"));

    pmHoldSecurity = new QMenu(this);
    pmHoldSecurity->setObjectName(QStringLiteral("pmHoldSecurity"));
    miSell = pmHoldSecurity->addAction(QStringLiteral("卖出证券"));
    miSell->setObjectName(QStringLiteral("miSell"));
    pmHoldSecurity->setDefaultAction(miSell);
    miCalcPrice = pmHoldSecurity->addAction(QStringLiteral("计算收益与价格"));
    miCalcPrice->setObjectName(QStringLiteral("miCalcPrice"));
    miHistoryProfit = pmHoldSecurity->addAction(QStringLiteral("历史盈亏"));
    miHistoryProfit->setObjectName(QStringLiteral("miHistoryProfit"));
    connect(miSell, &QAction::triggered, this, &TSecuHoldingsTab::sellClick);
    connect(miCalcPrice, &QAction::triggered, this, &TSecuHoldingsTab::calcPriceClick);
    connect(miHistoryProfit, &QAction::triggered, this, &TSecuHoldingsTab::historyProfitClick);
    connect(pmHoldSecurity, &QMenu::aboutToShow, this, &TSecuHoldingsTab::popupMenu);
    BrowseGrid->PopupMenu = pmHoldSecurity;
    connect(BrowseGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (BrowseGrid->ClickedOnRow())
            sellClick();
    });
}

void TSecuHoldingsTab::buildFooter()
{
    pnlFooter = new QFrame(this);
    pnlFooter->setObjectName(QStringLiteral("pnlFooter"));
    pnlFooter->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(pnlFooter);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    lblInfo = new QLabel(pnlFooter);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    grid->addWidget(lblInfo, 0, 0, 1, 6);
    btnHistoryProfit = new QPushButton(QStringLiteral("历史盈亏"), pnlFooter);
    btnHistoryProfit->setObjectName(QStringLiteral("btnHistoryProfit"));
    connect(btnHistoryProfit, &QPushButton::clicked, this, &TSecuHoldingsTab::historyProfitClick);
    grid->addWidget(btnHistoryProfit, 0, 6, 1, 2, Qt::AlignRight);
    const char *captions[] = {"市值", "资金", "总计", "总浮盈", "总实际盈亏", "总盈亏"};
    QLineEdit **edits[] = {&edt1, &edt2, &edt3, &edt4, &edt5, &edt6};
    for (int i = 0; i < 6; ++i) {
        auto *label = new QLabel(QString::fromUtf8(captions[i]), pnlFooter);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        auto *edit = new QLineEdit(QStringLiteral("0.00"), pnlFooter);
        edit->setObjectName(QStringLiteral("edt%1").arg(i + 1));
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setMinimumWidth(100);
        label->setBuddy(edit);
        *edits[i] = edit;
        const int row = 1 + i / 3, col = (i % 3) * 2;
        grid->addWidget(label, row, col, Qt::AlignRight);
        grid->addWidget(edit, row, col + 1);
    }
    grid->setColumnStretch(7, 1);
}

void TSecuHoldingsTab::SetLayoutSection(const QString &PageClassName)
{
    BrowseGrid->IniFileName = TDealFm::DealOptionFile();
    BrowseGrid->IniSectionName = PageClassName + QStringLiteral("BrowseGridOptions");
}

int TSecuHoldingsTab::SelectedObjID() const
{
    if (!m_query->GetActive())
        return -1;
    if (m_query->Eof() && m_query->Bof())
        return 0;
    jet::Field *f = m_query->FieldByName(u"ObjID");
    return f ? f->AsInteger() : 0;
}

bool TSecuHoldingsTab::CanPrint() const { return m_query->GetActive() && !(m_query->Bof() && m_query->Eof()); }

void TSecuHoldingsTab::Refresh(int AcctID)
{
    const int selected = AcctID == m_acctID ? SelectedObjID() : -1;
    m_acctID = AcctID;
    TSecurityAcct acct;
    const bool loaded = acct.Load(AcctID);
    m_acctName = loaded ? acct.Name : QString();
    const int currType = loaded ? acct.CurrType : 1;
    const double income = loaded ? std::round(acct.GetIncomeSum().toDouble() * 10000) / 10000 : 0;

    BrowseGrid->SetDataSet(static_cast<jet::DataSet *>(nullptr));
    m_query->Close();
    const TSecuAcctStatTotals totals = FillSecuAcctStat(AcctID, currType, TSecuStatKind::Securities);
    m_query->OpenSQL(QStringLiteral("select * from _SecuAcctStat order by ObjName"));
    if (selected > 0 && m_query->GetActive())
        m_query->Locate(QStringLiteral("ObjID"), selected);
    BrowseGrid->SetDataSet(m_query.get());
    BrowseGrid->ShowCurrentRecord();

    QString cashName = m_acctName;
    if (loaded && acct.CAcct > 0)
        if (auto cash = TStdAcct::CreateByID(acct.CAcct))
            cashName = cash->Name;
    lblInfo->setText(QStringLiteral("资金账户：(%1)%2").arg(GetCurrencyName(currType), cashName));

    const double cash = totals.Cash;
    edt1->setText(FormatHoldingFigure(totals.MarketTotal, 2));
    edt2->setText(FormatHoldingFigure(cash - GetPendingOrderBuySum(AcctID), 2));
    edt3->setText(FormatHoldingFigure(totals.MarketTotal + cash, 2));
    edt4->setText(FormatHoldingFigure(totals.PALTotal, 2));
    edt5->setText(FormatHoldingFigure(income, 2));
    edt6->setText(FormatHoldingFigure(totals.PALTotal + income, 2));
    updateActions();
    emit HoldingsChanged(CanPrint());
}

void TSecuHoldingsTab::updateActions()
{
    const bool rows = CanPrint();
    btnHistoryProfit->setEnabled(rows);
    miHistoryProfit->setEnabled(rows);
}

void TSecuHoldingsTab::popupMenu()
{
    const bool row = SelectedObjID() > 0;
    for (QAction *a : {miSell, miCalcPrice, miHistoryProfit})
        a->setVisible(row);
}

void TSecuHoldingsTab::sellClick()
{
    if (const int id = SelectedObjID(); id > 0)
        emit SellRequested(id);
}

void TSecuHoldingsTab::calcPriceClick()
{
    const int id = SelectedObjID();
    if (id <= 0)
        return;
    const qint64 amount = qint64(m_query->FieldByName(u"Amount")->AsFloat());
    emit CalcPriceRequested(id, amount, m_query->FieldByName(u"Cost")->AsFloat());
}

void TSecuHoldingsTab::historyProfitClick()
{
    if (const int id = SelectedObjID(); id > 0)
        emit HistoryProfitRequested(id);
}

void TSecuHoldingsTab::Print()
{
    if (!CanPrint())
        return;
    PrintGrid(BrowseGrid, m_acctName + QStringLiteral(" - 证券持仓"),
              {DateToChineseText(TDealFm::TodaySource()())});
}

void TSecuHoldingsTab::Search()
{
    if (CanPrint())
        ShowFindDlg(m_query->GetADOQuery(), BrowseGrid, 0);
}

void TSecuHoldingsTab::SaveToXls(const QString &AcctName)
{
    const QDate today = jetdate::toDate(TDealFm::TodaySource()());
    ::ExportToExcel(BrowseGrid, ProposedExportName(AcctName + QStringLiteral("_持仓"), today), AcctName);
}

} // namespace registers
