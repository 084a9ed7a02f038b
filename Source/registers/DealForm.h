#pragma once
// The common base of the account registers (TDealFm): a page with three tabs (transactions,
// overview, holdings), the toolbar whose buttons show by tab, the date filter of the list kept in
// "DealOption.ini", the transaction grid typed into in place and posted through the register's own
// transaction classes, the running balance and footer, dialog edits, deletes, the transaction
// clipboard, printing, and the questions asked before the page is left with unsaved work. The
// overview tab shows the account's attributes, state and balance detail.
//
// The grid's rows are the list select's (read-only) with posted and appended rows held by the
// page's row set; only PostRow and a transaction's Delete write the book.
#include "ChildFormUnt.h"
#include "DealGrid.h"
#include "DealOptions.h"

#include "IterBalance.h"
#include "StdAcct.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QTableView;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QFrame;
class TLsQuery;
class TMoneyPanel;
class TPluginList;
class TTranslList;
class TtvInspector;

namespace shell {
class TLsTreeCloumDropDownList;
}

namespace registers {

class TDealFm : public TChildForm
{
    Q_OBJECT
public:
    explicit TDealFm(QWidget *parent = nullptr);
    ~TDealFm() override;

    // --- the page protocol -------------------------------------------------------------------
    bool GetCanPrint() override;
    int GetPage() override;
    void SetPage(int Value) override;
    void RefreshData() override;
    QString GetTitle() override;
    void ApplyTheme() override;

    // --- what a register supplies ------------------------------------------------------------
    virtual void ArrangeDetailPanel();
    virtual void ArrangePanels();
    // The detail panel of a holdings account, below the attribute and state panels across the page:
    // the tree with every row shown, then Pie (hidden: no room), the name column taking what the
    // figure columns (each 1/Divisor of the width) leave.
    void ArrangeHoldingsDetail(QWidget *Pie, int Divisor);
    // The footer of a holdings account: the base's figures relabelled market value ("持仓市值"), money
    // ("账户资金") and total ("总计"), the inflow figure hidden, and a read-only "冻结资金" figure
    // (named FrozenName) added and returned.
    QLineEdit *BuildHoldingsFooter(const QString &FrozenName);
    virtual void UpdateToolButtons() {}
    virtual void FillBalanceDetail();
    virtual void RefreshGrid();
    virtual void RefreshOverview();
    virtual void RefreshHoldings() {}
    virtual void UpdateTotals();
    // Names with the account IDs (as the items' data) of the accounts of the switch menu; -1 when none.
    virtual int GetAcctList(QStringList &Names, QList<int> &Ids) = 0;
    virtual void AcctMenuClick(QAction *Item);
    virtual void GetTransTypeText(int Row, QString &Text);
    virtual int PostRow() { return -1; }
    virtual bool CheckRow() { return false; }
    // Base: every person into SelPerson; a register refills its own drop-downs after it.
    virtual void PrepareLookups();
    virtual void FillCAcctList(const QVariant &CurrentCAcct) { Q_UNUSED(CurrentCAcct); }
    virtual void BeforePostRow() {}
    virtual void InitColumns();
    virtual bool RowChanged() { return false; }
    // RowChanged of most registers: a new row, or a stored row of a kind typed in the grid (Typed) or
    // of no kind yet.
    bool CurrentRowOfTypedKind(const std::function<bool(int)> &Typed);
    // A cell action of the kind column (menu or digit key): only on the row being typed into or on a
    // row the register lets be typed over (RowChanged); other rows are left as they are.
    void CellAction(QAction *Sender);
    virtual void ApplyCellAction(QAction *Sender) { Q_UNUSED(Sender); }
    virtual bool CheckAttr(QTreeWidgetItem *Row) { Q_UNUSED(Row); return true; }
    virtual bool SaveAttr(QTreeWidgetItem *Row) { Q_UNUSED(Row); return true; }
    virtual void AddRow() {}
    virtual bool HasOnlinePanel();
    // Whether the running balance is kept for the rows: base, when the "Bala" column is shown; a
    // register that shows the balance in columns of its own answers true.
    virtual bool UsesRunningBalance();
    // The balance the running balance starts from at the first shown day: base, the account's
    // capital balance before it.
    virtual Currency OpeningBalance();

    // --- operations registers call -------------------------------------------------------------
    void NewTransOfKind(int TransType, int ObjectId);
    void ModifyCurrentRow();
    void DeleteCurrentRow();
    void CopyRecord();
    void PasteRecord();
    // The value of an amount column of the current row: the live value when it changed in this
    // edit or the row has no remembered values, else the value remembered at the row's last post.
    double GetRowValue(const QString &ColumnName);
    // Marks an amount column as changed in the current edit (a register calls it on typing).
    void SetColumnChanged(const QString &ColumnName);
    void SizeAttrPanel();
    void SizeStatPanel();
    void UpdateRowButtons();
    static bool IsNumberText(const QString &Text);
    // A grid column of a register: field, caption, width, right-aligned for figures.
    static shell::TLsGridColumn GridColumn(const char *Field, const char *Caption, int Width, bool Right = false);
    // The selection boxes of the button columns, each opened under the current cell; a choice
    // that differs is written into the row (putting it into editing).
    void PickRowDate();
    void PickRowPerson();
    void PickRowCAcct();
    void PopupCellActions();
    // Whether the page may be left now (asks about unsaved work).
    bool CanLeave();
    void CancelClick();
    void AppendClick();
    void ShowToolButtons();
    void UpdateTitleLabel();
    // Date filter.
    void LoadDateFilter();
    void ChooseDatePreset(const QString &Sect); // from the menu: writes and reloads
    void ChooseCustomBegin(TDateTime Day);
    void ChooseCustomEnd(TDateTime Day);
    void SetBeginDate(TDateTime Date);
    void SetEndDate(TDateTime Date);
    void UpdateOptionMenu();
    // Header sort of a grid column.
    void SortColumn(int Column);
    void BuildAcctMenu();
    void RzTabControlChange(int Index);
    // Entry points of the subscription allotment dialogs: true when the dialog saved.
    virtual bool ShowFundMarkBuyDlg(int TransId);
    virtual bool ShowStockMarkBuyDlg(int TransId);
    // "导出记录": the transaction grid into a workbook. "下载交易信息": the account's online download.
    virtual void SbSaveToXlsClick();
    // The find button on a page of a register's own (true: handled there).
    virtual bool PageSearch() { return false; }
    virtual void RzOnLineClick();
    // Exports a grid of the page; an empty FileName proposes one. The file written, empty when none.
    QString ExportToExcel(QTableView *Grid, const QString &FileName);
    // Attribute editing of the overview.
    void AttrEdited(QTreeWidgetItem *Row);
    void AttrTyped();

    // The file of the page settings: the user's own "DealOption.ini" (TSettings::UserIniFile, in the
    // user's configuration folder); tests point it elsewhere.
    static QString DealOptionFile();
    static QString &DealOptionFileOverride();
    // Today for the date filter (tests set another day).
    static std::function<TDateTime()> &TodaySource();
    // The dialog openers (tests put their own in): the modal result of the entry dialogs.
    static std::function<int(int TransType, int AcctId, int ObjectId, quint8 Mode)> &NewTransactionHook();
    static std::function<int(int TransId, quint8 Mode)> &EditTransactionHook();

    // --- state ---------------------------------------------------------------------------------
    int AcctID() const { return PageId; }
    int CurrentRowId() const; // the key of the current row; 0 for a new row
    TStdAcct *Acct() const { return m_acct.get(); }
    TDealRowSet Rows;
    TDealDateRange Range;
    TDateTime NewRowDate = 0;
    QString KeyFieldName = QStringLiteral("ID");
    QStringList AmountColumns;
    // The grid's money columns (set with AmountColumns): what is written there is kept to the cent.
    QStringList CentColumns;
    QVector<bool> AmountChanged;
    QHash<QString, QVector<double>> RowMemory;
    TIterBalance IterBalance;
    bool BalanceLoaded = false;
    QString EditRowKey; // the running-balance key of the row before the edit
    double PostAmount = 0; // signed amount of the row being posted (units), set by PostRow
    int DialogRowId = 0;
    bool OpenedByDialog = false;
    bool AttrPending = false;
    bool FirstRefresh = true;
    TPluginList *PluginList = nullptr; // the page's plug-in list, made with the page

    // --- controls (object names as the page's components) ----------------------------------------
    QLabel *lblAccount = nullptr;
    QToolButton *imgAccount = nullptr;
    QTabBar *RzTabControl = nullptr;
    QStackedWidget *PageControl = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr;
    QToolButton *sbAppend = nullptr, *SbCancel = nullptr, *sbDelete = nullptr, *sbHowTo = nullptr,
                *SBModify = nullptr, *SbSaveToXls = nullptr, *sbSearch = nullptr, *sbOption = nullptr;
    QFrame *PnNet = nullptr;
    QLabel *lbBankName = nullptr, *LbDownHis = nullptr;
    QToolButton *RzOnLine = nullptr;
    TDealGrid *DBGrid = nullptr;
    QFrame *RzFooter = nullptr;
    QLabel *LbAcctType = nullptr;
    QLineEdit *EditInc = nullptr, *EditEXp = nullptr, *editsum = nullptr, *editBaba = nullptr;
    QMenu *PmOption = nullptr, *pmRightbtn = nullptr, *pmCellAction = nullptr, *PopupHelp = nullptr,
          *pmAccount = nullptr, *pmAccountAttr = nullptr, *pmAccountStat = nullptr;
    QAction *miAll = nullptr, *miMonth = nullptr, *miWeek = nullptr, *miCustomBegin = nullptr, *miCustomEnd = nullptr;
    QAction *miAdd = nullptr, *miModify = nullptr, *miDelete = nullptr, *miCancel = nullptr, *miCopy = nullptr,
            *miPaste = nullptr, *miCopyRecord = nullptr, *miPasteRecord = nullptr, *miOverview = nullptr;
    QScrollArea *ScrollBox = nullptr;
    QWidget *RzPanel = nullptr;
    TMoneyPanel *mpAccountAttr = nullptr, *mpAccountStat = nullptr, *mpAccountDetail = nullptr;
    QWidget *RzPFillColor = nullptr;
    TtvInspector *tvInspAttr = nullptr, *tvInspStat = nullptr;
    QFrame *RzPanelHeader = nullptr, *RzPanelB = nullptr, *RzPanelFooter = nullptr;
    QLabel *RzPanelHeaderCaption = nullptr, *RzLabelBalance = nullptr, *RzLabelCost = nullptr,
           *RzPanelBCaption = nullptr, *RzLabelAll = nullptr, *RzLabelAllSum = nullptr, *_BlankLabel = nullptr;
    QTreeWidget *dxTreeList = nullptr;
    // The cells' lookup drop-downs: the counter account and the person.
    shell::TLsTreeCloumDropDownList *SelCAcct = nullptr, *SelPerson = nullptr;

protected:
    bool HandleMessage(win::WindowMessageEvent &Message) override;
    void PrintPage() override;
    void FormCreate() override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The grid's columns (a register calls it from RefreshGrid before opening its rows).
    void SetGridColumns(const QList<shell::TLsGridColumn> &Columns);
    // Opens the rows of the cash list on the page's query (a register's RefreshGrid).
    TTranslList *TranslList() const { return m_transl.get(); }
    TLsQuery *GridQuery() const { return m_gridQuery.get(); }
    // Attaches the opened rows to the grid and runs the after-open steps.
    void AfterOpen();
    // Leaves an empty row to type into (editable grid) or goes to the last row.
    void GoToEnd();
    // The kind of a row (0 when the rows have no TransType).
    int RowTransType(int Row) const;
    // Computed cells of the grid.
    virtual QVariant CalcCell(int Row, const QString &FieldName, int Role);
    // A new row starts without a kind (TransType -1) until the user gives it one.
    void NewRowsWithoutKind();
    // Handler runs after the base's steps whenever a value of the current row is written.
    void AddFieldChangeHandler(std::function<void(const QString &Field)> Handler);

private:
    void buildPage();
    void buildOverview();
    void buildMenus();
    // Gives the columns of the date, person, counter account and kind their selection boxes.
    void bindButtonColumns(QList<shell::TLsGridColumn> &Columns);
    // The current cell's rectangle in the grid's viewport; empty without a current cell.
    QRect currentCellRect() const;
    // Whether the current row is the one being typed into or one the register lets be typed over.
    bool rowTakesTyping();
    QToolButton *addToolButton(const QString &Name, const QString &Caption, int Tag);
    void applyGridEditMode();
    void loadRunningBalance();
    void updateRunningBalance(int Id);
    void rememberRow(int Id);
    void beforePost(bool &Abort);
    // A row the post refused stays in editing, its cell editor open again.
    void keepRefusedRow(bool &Abort);
    void afterPost();
    // A typed text its field refused: a date cell says so and stays in editing.
    void badCellText(int Row, const QString &Field);
    void beforeDelete(bool &Abort);
    void afterDelete();
    void updateEditButtons();
    void afterScroll();
    void rightMenuPopup();
    int pendingEditKind();
    // Esc in the grid: true when it ended an edit there (the page stays).
    bool escapeInGrid();
    // Esc gives up the row being typed (see escapeInGrid).
    void dropTypedRow();
    bool askAttrSave();
    void writeIni(const QString &Key, const QString &Value);
    void chooseCustomDay(bool First, TDateTime Day);
    // The class name the controller and "DealOption.ini" know the page by: without the C++ namespace.
    QString PageClassName() const { return ClassName().section(QStringLiteral("::"), -1); }
    QString iniSection() const { return PageClassName(); }

    std::unique_ptr<TStdAcct> m_acct;
    std::unique_ptr<jet::DataSet> m_gridSet;
    std::unique_ptr<TLsQuery> m_gridQuery;
    std::unique_ptr<TTranslList> m_transl;
    std::unique_ptr<TLsQuery> m_balaQuery;
    std::unique_ptr<TLsQuery> m_balaTail; // the balance flow newest first, for a grid read so
    std::unique_ptr<TPluginList> m_plugins;
    bool m_pageEnabled = false;
    bool m_silentPost = false;   // CanLeave posts a new row it asked about already
    bool m_rowRefused = false;   // the row being edited had a text or its post refused
    bool m_inPost = false;
    int m_lastTab = 0;
    bool m_tabChanging = false;
    QPointer<QWidget> m_attrEditor; // the open editor of an attribute row
};

} // namespace registers
