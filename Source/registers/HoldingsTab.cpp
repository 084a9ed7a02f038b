/*
 * Carries a browse grid over a query on a table the page has filled, with a footer of totals below
 * it. A refill has a fixed order: take SelectedObjID, call DetachRows, fill the table, call
 * ShowRows with the kept id, set the footer texts and end with FinishRefresh. The grid reads its
 * rows straight from m_query, so the two are always parted before the query is closed or
 * destroyed. CanPrint decides whether printing, finding and the history button apply.
 */
#include "HoldingsTab.h"

#include "DealExport.h"
#include "DealForm.h"
#include "InvestRegisterKit.h"
#include "SecuAcctStat.h"

#include "BusinessUT.h"
#include "FillDropDown.h"
#include "FindDlg.h"
#include "JetDataSet.h"
#include "JetDate.h"
#include "LsBrowseGrid.h"
#include "PrintGR.h"
#include "StdAcct.h"
#include "tvUtils.h"
#include "MoneyText.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace registers {

namespace {

// A cell of a money or price column shown with its format.
class TFixedDelegate : public QStyledItemDelegate
{
public:
    TFixedDelegate(int Decimals, QObject *Parent) : QStyledItemDelegate(Parent), m_decimals(Decimals) {}
    // A value that does not convert to a number keeps the default text instead of turning into 0.
    QString displayText(const QVariant &Value, const QLocale &Locale) const override
    {
        bool ok = false;
        const double v = Value.toDouble(&ok);
        return ok ? moneytext::Grouped(v, m_decimals) : QStyledItemDelegate::displayText(Value, Locale);
    }

private:
    int m_decimals;
};

} // namespace

THoldingsTab::THoldingsTab(const QString &Name, QWidget *parent) : QWidget(parent), m_query(std::make_unique<TLsQuery>())
{
    setObjectName(Name);
    BrowseGrid = new shell::TLsBrowseGrid(this);
    BrowseGrid->setObjectName(QStringLiteral("BrowseGrid"));
    // The same field is used by SelectedObjID and by the search in ShowRows, so a page's table
    // must have an ObjID column.
    BrowseGrid->KeyField = QStringLiteral("ObjID");
    BrowseGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    BrowseGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    BrowseGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);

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
    connect(btnHistoryProfit, &QPushButton::clicked, this, &THoldingsTab::historyProfitClick);
    grid->addWidget(btnHistoryProfit, 0, 6, 1, 2, Qt::AlignRight);
    const char *captions[] = {"市值", "资金", "总计", "总浮盈", "总实际盈亏", "总盈亏"};
    // Addresses of the members, so the loop can fill edt1 to edt6. Their order matches the
    // captions here and the values handed to ShowTotals.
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
        // Three pairs of label and field to a row, below the info line: i = 4 gives row 2 and
        // column 2, with the field in column 3.
        const int row = 1 + i / 3, col = (i % 3) * 2;
        grid->addWidget(label, row, col, Qt::AlignRight);
        grid->addWidget(edit, row, col + 1);
    }
    lblDealtPrice = new QLabel(pnlFooter);
    lblDealtPrice->setObjectName(QStringLiteral("lblDealtPrice"));
    lblDealtPrice->setWordWrap(true);
    lblDealtPrice->hide();
    grid->addWidget(lblDealtPrice, 3, 0, 1, 8);
    // The last column takes the spare width, so the fields do not drift apart on a wide tab.
    grid->setColumnStretch(7, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(BrowseGrid, 1);
    layout->addWidget(pnlFooter);
}

// Members are destroyed before the QWidget base deletes its children, so the grid outlives
// m_query.
THoldingsTab::~THoldingsTab()
{
    // The grid reads the query's rows: let go of them before the query goes.
    BrowseGrid->SetDataSet(static_cast<jet::DataSet *>(nullptr));
}

shell::TLsGridColumn THoldingsTab::Column(const char *Field, const char *Caption, int Width, bool Right)
{
    shell::TLsGridColumn c;
    c.FieldName = QLatin1String(Field);
    c.Caption = QString::fromUtf8(Caption);
    c.Width = Width;
    c.Alignment = (Right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    return c;
}

// Columns with the same number of decimals share one delegate: {-1, 2, 2, 3} creates two. The grid
// is their parent and frees them, since setItemDelegateForColumn takes no ownership. Columns past
// the end of Decimals get no delegate here.
void THoldingsTab::SetColumns(const QList<shell::TLsGridColumn> &Columns, const QList<int> &Decimals)
{
    BrowseGrid->SetColumns(Columns);
    QHash<int, TFixedDelegate *> delegates;
    for (int c = 0; c < Decimals.size() && c < Columns.size(); ++c) {
        const int d = Decimals[c];
        if (d < 0)
            continue;
        if (!delegates.contains(d))
            delegates.insert(d, new TFixedDelegate(d, BrowseGrid));
        BrowseGrid->setItemDelegateForColumn(c, delegates.value(d));
    }
    for (int c = 0; c < Columns.size(); ++c)
        BrowseGrid->setColumnWidth(c, Columns[c].Width);
}

// The layouts share one options file; the page's class name keeps their sections apart.
void THoldingsTab::SetLayoutSection(const QString &PageClassName)
{
    BrowseGrid->IniFileName = TDealFm::DealOptionFile();
    BrowseGrid->IniSectionName = PageClassName + QStringLiteral("BrowseGridOptions");
}

// Bof and Eof together mean an open table without rows. Callers test for an id above 0, which
// covers -1, 0 and a missing field alike.
int THoldingsTab::SelectedObjID() const
{
    if (!m_query->GetActive())
        return -1;
    if (m_query->Eof() && m_query->Bof())
        return 0;
    jet::Field *f = m_query->FieldByName(u"ObjID");
    return f ? f->AsInteger() : 0;
}

bool THoldingsTab::CanPrint() const { return m_query->GetActive() && !(m_query->Bof() && m_query->Eof()); }

// The grid lets go first, because closing the query takes away the rows it reads. SelectedObjID
// returns -1 from here on, so the selection has to be read before this call.
void THoldingsTab::DetachRows()
{
    BrowseGrid->SetDataSet(static_cast<jet::DataSet *>(nullptr));
    m_query->Close();
}

// Table goes into the statement as it is, so it must be a plain table name. The query is placed on
// the kept holding before the grid is attached, and ShowCurrentRecord then brings the grid to that
// row. A Selected of 0 or -1 skips the search.
void THoldingsTab::ShowRows(const QString &Table, int Selected)
{
    m_query->OpenSQL(QStringLiteral("select * from %1 order by ObjName").arg(Table));
    if (Selected > 0 && m_query->GetActive())
        m_query->Locate(QStringLiteral("ObjID"), Selected);
    BrowseGrid->SetDataSet(m_query.get());
    BrowseGrid->ShowCurrentRecord();
}

// The account's own name also stands in when CashAcct is set but no account can be created for it.
void THoldingsTab::ShowCashAccount(int CurrType, int CashAcct, const QString &AcctName)
{
    QString cashName = AcctName;
    if (CashAcct > 0)
        if (auto cash = TStdAcct::CreateByID(CashAcct))
            cashName = cash->Name;
    lblInfo->setText(QStringLiteral("资金账户：(%1)%2").arg(GetCurrencyName(CurrType), cashName));
}

// The text is emptied as well as hidden, because PrintUnder goes by the text when it decides
// whether to print this line.
void THoldingsTab::ShowDealtPrices(const QStringList &Names)
{
    lblDealtPrice->setText(Names.isEmpty() ? QString() : QStringLiteral("按最近成交价计：") + Names.join(QStringLiteral("、")));
    lblDealtPrice->setHidden(Names.isEmpty());
}

// Values past the sixth are ignored; with fewer than six, the remaining fields keep what they
// showed.
void THoldingsTab::ShowTotals(std::initializer_list<double> Values)
{
    QLineEdit *edits[] = {edt1, edt2, edt3, edt4, edt5, edt6};
    int i = 0;
    for (double v : Values)
        if (i < 6)
            investkit::ShowMoney(edits[i++], v);
}

// Comes after ShowRows, since both the buttons and the signal depend on the rows now in the query.
void THoldingsTab::FinishRefresh()
{
    UpdateActions();
    emit HoldingsChanged(CanPrint());
}

void THoldingsTab::UpdateActions() { btnHistoryProfit->setEnabled(CanPrint()); }

// Opens nothing itself: the page that receives the signal does, and without a selected holding
// none is sent.
void THoldingsTab::historyProfitClick()
{
    if (const int id = SelectedObjID(); id > 0)
        emit HistoryProfitRequested(id);
}

// Does nothing without rows. The note on latest deal prices is printed only when ShowDealtPrices
// has set one.
void THoldingsTab::PrintUnder(const QString &Title)
{
    if (CanPrint())
        PrintGrid(BrowseGrid, Title, {DateToChineseText(TDealFm::TodaySource()())},
                  lblDealtPrice->text().isEmpty() ? QStringList() : QStringList{lblDealtPrice->text()});
}

void THoldingsTab::Search()
{
    if (CanPrint())
        ShowFindDlg(m_query->GetADOQuery(), BrowseGrid, 0);
}

void THoldingsTab::SaveToXls(const QString &AcctName)
{
    // The day comes from TodaySource, as in PrintUnder, so export and print carry the same date.
    const QDate today = jetdate::toDate(TDealFm::TodaySource()());
    ::ExportToExcel(BrowseGrid, ProposedExportName(AcctName + QStringLiteral("_持仓"), today), AcctName);
}

} // namespace registers
