#pragma once
// The income and expense journal (TWasteBookFm, "收支流水账"): every recorded transaction that
// moves money in or out of a visible account in the chosen period, across all accounts, with an
// inflow and an outflow per row and footer totals in the base currency. The page only reads the
// book: new and changed entries go through the transaction dialogs, and its delete through the
// transaction's own Delete. The search filters the loaded rows (a proxy) without reading again.
#include "ChildFormUnt.h"
#include "DealOptions.h"
#include "GridLayoutStore.h"
#include "WasteBookGroups.h"
#include "WasteBookRows.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QToolButton;
class QTreeView;
class TLsQuery;

namespace registers {

// The loaded rows of the journal as a read-only table (the columns of the page's grid).
class TWasteBookModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { colDate, colAcct, colCategory, colCurr, colInc, colExp, colSum, colPerson, colDesc, colCount };
    static constexpr int TransIdRole = Qt::UserRole + 1;
    static constexpr int SortRole = Qt::UserRole + 2;
    static constexpr int CurrTypeRole = Qt::UserRole + 3; // the row's currency (its account's)

    using QAbstractTableModel::QAbstractTableModel;
    void SetRows(QVector<TWasteBookRow> Rows);
    const QVector<TWasteBookRow> &Rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVector<TWasteBookRow> m_rows;
};

// The search over the loaded rows: off, every row passes.
class TWasteBookFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void SetSearch(const TWasteBookSearch *Search); // nullptr: no search
    bool Searching() const { return m_search.has_value(); }

protected:
    bool filterAcceptsRow(int SourceRow, const QModelIndex &SourceParent) const override;

private:
    std::optional<TWasteBookSearch> m_search;
};

class TWasteBookFm : public TChildForm
{
    Q_OBJECT
public:
    explicit TWasteBookFm(QWidget *parent = nullptr);
    ~TWasteBookFm() override;

    bool GetCanPrint() override;
    void RefreshData() override;
    QString GetTitle() override;
    void ApplyTheme() override;

    // Period selection: a preset from the menu ("ALL", "MONTH", "WEEK") written and reloaded; a
    // custom first or last day.
    void ChoosePeriod(const QString &Sect);
    void ChooseCustomBegin(TDateTime Day);
    void ChooseCustomEnd(TDateTime Day);
    void UpdateOptionMenu();

    // Reads the period's rows (Filtered: through the search panel's criteria), the totals, and puts
    // the cursor on the last row.
    void Reload(bool Filtered);
    void ShowSearchPanel(bool Visible);
    void ResetSearch();
    // The criteria as the search panel holds them.
    TWasteBookSearch SearchCriteria() const;
    void SetGrouping(bool Value);
    bool Grouping() const { return m_grouping; }
    void NewEntry(int Kind);
    void EditCurrent();
    void DeleteCurrent();
    void FindNext(const QString &Text);

    // Rows of the view (after the search) and the current row's transaction (0 when none).
    int ViewRowCount() const;
    int CurrentTransId() const;
    const TDealDateRange &Range() const { return m_range; }
    TWasteBookTotals Totals() const { return m_totals; }
    TWasteBookModel *Model() const { return m_model; }
    TWasteBookFilter *Filter() const { return m_filter; }
    TWasteBookGroupModel *Groups() const { return m_groups; }
    // Groups the rows by a column of the grid (-1: none), every group expanded.
    void GroupBy(int Column);

    // Controls by their component names.
    QLabel *lblName = nullptr, *Label1 = nullptr;
    QToolButton *btnAdd = nullptr, *btnTrans = nullptr, *btnExchange = nullptr, *btnLocate = nullptr, *btnOption = nullptr,
                *sbHowTo = nullptr, *btnFind = nullptr, *sbCloseSearchPanel = nullptr;
    QCheckBox *cbSearch = nullptr, *RzCheckBox1 = nullptr, *chkIncludeChild = nullptr;
    QTableView *Grid = nullptr;
    QLineEdit *EditInc = nullptr, *EditEXp = nullptr, *editsum = nullptr, *edtKeyword = nullptr, *edAmount1 = nullptr,
              *edAmount2 = nullptr;
    QComboBox *SelAcct = nullptr, *SelPerson = nullptr, *SelCategory = nullptr;
    QFrame *pnlSearch = nullptr;
    // The group panel (shown while grouping) with the column the rows are grouped by, and the
    // grouped view of the rows.
    QFrame *pnlGroup = nullptr;
    QComboBox *cbGroupColumn = nullptr;
    QTreeView *GroupGrid = nullptr;
    QMenu *pmOption = nullptr, *pmTrans = nullptr;
    QAction *NAll = nullptr, *NMonth = nullptr, *NWeek = nullptr, *NBeginDay = nullptr, *NEndDay = nullptr,
            *miAdd = nullptr, *miEdit = nullptr, *miDelete = nullptr;

protected:
    bool HandleMessage(win::WindowMessageEvent &Message) override;
    void PrintPage() override;
    void FormCreate() override;

private:
    void buildControls();
    void writeIni(const QString &Key, const QString &Value);
    void checkPeriodItems();
    void calcTotals();
    void moveToTransId(int TransId);
    void categoryChosen();

    TDealDateRange m_range;
    // Where the grid's column layout is kept (set when the page is created).
    shell::TGridLayoutStore m_layout;
    bool m_grouping = false;
    bool m_editPending = false;
    int m_editedTransId = 0;
    std::unique_ptr<TLsQuery> m_query;
    TWasteBookModel *m_model = nullptr;
    TWasteBookFilter *m_filter = nullptr;
    TWasteBookGroupModel *m_groups = nullptr;
    TWasteBookTotals m_totals;
};

// Makes the journal known to the page controller by its class name.
void RegisterWasteBookPage();

} // namespace registers
