#pragma once
// The home page of an open book, "财务首页": the account section (trees or the HTML list, chosen by
// the tabs "经典" / "时尚"), the near-term reminders, "资产与负债" (today's assets, creditor rights,
// debts and net worth in the base currency, as a table and a pie) and "本月收入支出" (this month's
// income, expense and balance, as a table and a chart). The start section is never shown.
//
// Sections (PanelFlags, "CenterSettings"/"TFinanceCenterFm"): 0 mpDesc, 1 mpAccounts, 2 mpRemind,
// 3 mpProperty, 4 PnlChart, 5 RzPanelTreeList, 6 ChartProperty, 7 RzPanelTreeList2, 8 RzPanelChart,
// 9 unused (written back as read). Keys of section "TFinanceCenterFm": MonthReport, AcctDispStyle,
// AcctGroupWay, DefalutIsExpand.
#include "CenterForm.h"
#include "HomeList.h"

#include <functional>

class QTabBar;
class QTextBrowser;
class TLsChart;
class TtvHTMLViewer;
class TRemindListBase;

class TFinanceCenterFm : public TCenterFm
{
    Q_OBJECT
public:
    explicit TFinanceCenterFm(QWidget *parent = nullptr);
    ~TFinanceCenterFm() override;

    bool GetCanPrint() override { return true; }
    QString GetTitle() override { return QStringLiteral("财务首页"); }
    void RefreshData() override;
    void ApplyTheme() override;

    void InitPanels() override;
    void LoadPanelSettings() override;
    void SavePanelSettings() override;
    void ArrangePanels() override;
    void RefreshAccounts() override;
    void RefreshContent() override;
    void SetHelpHint() override;
    void TreeRowClicked(QTreeWidget *Tree, QTreeWidgetItem *Row) override;

    void RefreshMonthPanel();
    void RefreshPropertyPanel();
    void RecolorTabs(QTabBar *Tab);
    // 0 asset pie, 1 creditor-rights pie, 2 debt pie; FromTab redraws even when already chosen.
    void ChoosePropertyPie(int Which, bool FromTab);
    void ChooseMonthChart(int Kind, bool FromTab);
    // Shows or hides the table (Part 0) or the chart (1) of "资产与负债" (Section 0) or of
    // "本月收入支出" (1); with neither left the section closes.
    void ShowSectionPart(int Section, int Part, bool Visible);
    // The right-click menu's toggles: 2 reminders, 3 "资产与负债", 4 "本月收入支出".
    void ToggleSection(int Index);
    void RemindSectionClose();

    // The account section.
    void RefreshAssetView();
    void RefreshGroupView();
    void BuildHomeList();
    // The book's accounts with their balances, as the HTML list reads them.
    QList<THomeListAcct> HomeListAccts();
    void ShowTreeOrAssets(bool TreeMode);
    void LayoutAssetPanel(int Which);
    void HomeExpandAll();
    void HomeCollapseAll();
    void AddAssetCategories(QTreeWidget *Tree);
    void AddDebtCategories(QTreeWidget *Tree);
    void SwitchViewMode();
    // The HTML list on screen, in the light HTML view made on first use: the list is generated
    // tables and links without scripts, so showing it never starts the web engine.
    void ShowHomeListPage(const QString &FileName);
    TtvHTMLViewer *HomeWeb();
    // A "$" command of the HTML list; empty: the link dispatcher (THTMLNavigate) runs it.
    static std::function<void(const QString &Url)> &HomeListLinkHook();
    // Opens a web address of the HTML list in the user's browser (tests replace it).
    static std::function<void(const QUrl &Url)> &HomeListOpenHook();
    // A link clicked in the HTML list: a "$" command of the generated page runs, an http(s) address
    // opens outside, anything else is refused. False lets the view show a local page it links to.
    bool HomeListLinkClicked(const QString &Target);
    // The same for a link of the page at PageUrl (the document the view shows).
    bool HomeListLinkClicked(const QUrl &PageUrl, const QUrl &Target);

    // Figures of the last refill: ten-thousandths of the base currency.
    qint64 Assets = 0, Credits = 0, Debts = 0;
    qint64 MonthIncome = 0, MonthExpense = 0;

    int ChartKind = 0;
    int AcctView = 2;
    bool ExpandOnRefresh = false;
    std::vector<bool> AssetCatFlags;
    TRemindListBase *RemindPage;

    QTabBar *TabAcct;
    TtvHTMLViewer *Web = nullptr; // the HTML list, null until first shown
    QWidget *PnlAcctByAsset, *PnlAsset, *PnlAssetTop, *PnlDebt, *PnlDebtTop;
    QLabel *LblAssetDesp, *LblAsset, *LblAssetTotal, *LblDebtDesp, *LblDebt, *LblDebtTotal, *LblAssetDebt;
    QTreeWidget *AssetTree, *DebtTree;
    QAction *miNewGroup, *miViewMode;

    QWidget *mpRemind;
    QTabBar *TabProperty;
    THeaderPanel *mpProperty;
    QWidget *RzPanelTreeList, *RzPanelLabel;
    QLabel *RzLabel1 = nullptr, *RzLabel2 = nullptr, *RzLabel3 = nullptr, *RzLabel4 = nullptr;
    QTreeWidget *dxTreeList;
    TLsChart *ChartProperty;
    QTabBar *TabChart;
    THeaderPanel *PnlChart;
    QWidget *RzPanelTreeList2, *RzPanelLabel2, *RzPanelChart;
    QLabel *RzLabel21 = nullptr, *RzLabel22 = nullptr, *RzLabel23 = nullptr;
    QTreeWidget *dxTreeList2;
    TLsChart *Chart1, *Chart2;
    QLabel *_lbl;
    QMenu *pmProperty, *PopupChart;
    QAction *miTable, *miGraph, *miAssetPie, *miCreditPie, *miDebtPie, *miBalanceSheet;
    QAction *miTable2, *miGraph2, *actReportDetail;
    QAction *actMonthIncExp, *actMonthInc, *actMonthExp;
    QAction *miDesc_, *miAccounts_, *miRemind_, *miProperty_, *miIncExp_;

protected:
    bool HandleMessage(win::WindowMessageEvent &Message) override;
    void PrintPage() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The HTML list's file, the page its links belong to.
    QString m_homeListFile;
    // The account section as text: the trees shown, or for the HTML list the asset and debt trees
    // refilled; an hourglass meanwhile.
    void PrintHome();
    void fillFigureTable(QTreeWidget *Tree, const QList<double> &Values, const QStringList &Names);
    void closeSection(THeaderPanel *Section);
    QString iniSection() const { return QStringLiteral("TFinanceCenterFm"); }
    int m_unusedBit = 0;
    // ArrangePanels is running (it lays out the account section itself).
    bool m_arranging = false;
};

// Registers the home page under "TFinanceCenterFm".
void RegisterFinanceCenter();
