/*
 * Builds and runs the finance home page: accounts, reminders, assets against debts, and the
 * month's income and expense. The constructor creates the widgets and wires menus, tabs and labels
 * to a few choosing methods, which change what is shown, refill the figures and call ArrangePanels
 * where heights change. RefreshData refills the shown sections from the open book, with the charts
 * drawn through hooks. PanelFlags records which sections and parts the user wants, apart from the
 * widgets' own hidden state, and the ini file keeps the chart kind and the account view. PrintHome
 * prints the account part as text tables.
 */
#include "FinanceCenter.h"

#include "CenterData.h"
#include "CenterHooks.h"
#include "PlanningEntries.h"
#include "RemindListBase.h"
#include "tvScrollBox.h"

#include "ColorUnit.h"
#include "HtmlViewer.h"
#include "LsChart.h"
#include "MainCtrl.h"
#include "PageTable.h"
#include "PdfPrint.h"
#include "PrintGR.h"

#include "AccountFigure.h"
#include "DBAccess.h"
#include "DicList.h"
#include "IniUnt.h"
#include "SettingUT.h"
#include "tvUtils.h"
#include "WindowMessages.h"

#include <QDate>
#include <QFile>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

// Null while there is no Settings object. The callers then use their defaults when reading and
// skip the writing.
TLsIniFile *financeCenterIni() { return Settings ? Settings->IniFile() : nullptr; }

// Rounds to the nearest whole ten-thousandth, so the small binary error of a double is gone before
// anything is added up: 100.10 becomes 1001000.
qint64 toTenThousandths(double Value) { return qint64(std::llround(Value * 10000.0)); }

// The figure tables: red text when it begins with "-", a grey line under each cell.
class TFigureDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        // Without these two bits the style draws no highlight and no focus frame, so a cell looks
        // the same whatever the view's state.
        opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        if (opt.text.startsWith(QLatin1Char('-')))
            opt.palette.setColor(QPalette::Text, Qt::red);
        // The base class does the drawing and gets changed inputs. It reads the item's data once
        // more, so a foreground colour stored on the item would win over the red set above. The
        // line has to come after this call, or the cell's background could cover it.
        QStyledItemDelegate::paint(painter, opt, index);
        painter->save();
        painter->setPen(QColor(0xC6, 0xC3, 0xC6));
        painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
        painter->restore();
    }
};

// Column 0 takes the figure at 90 pixels and column 1 the explaining text, stretched over the
// remaining width. As both scroll bars are off, ArrangePanels has to make the table high enough
// for its rows; a row below the edge could not be scrolled to.
QTreeWidget *figureTable(QWidget *Parent, const QString &Name)
{
    auto *t = new QTreeWidget(Parent);
    t->setObjectName(Name);
    t->setColumnCount(2);
    t->setHeaderHidden(true);
    t->setRootIsDecorated(false);
    t->setFrameShape(QFrame::NoFrame);
    t->setFocusPolicy(Qt::NoFocus);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setColumnWidth(0, 90);
    t->header()->setStretchLastSection(true);
    t->setItemDelegate(new TFigureDelegate(t));
    t->setUniformRowHeights(true);
    return t;
}

QLabel *label(QWidget *Parent, const QString &Name, const QString &Text)
{
    auto *l = new QLabel(Text, Parent);
    l->setObjectName(Name);
    return l;
}

QTabBar *tabBar(QWidget *Parent, const QString &Name, const QStringList &Tabs)
{
    auto *t = new QTabBar(Parent);
    t->setObjectName(Name);
    for (const QString &s : Tabs)
        t->addTab(s);
    t->setCursor(Qt::PointingHandCursor);
    t->setDrawBase(false);
    // ArrangePanels sizes each bar to its size hint, so the tabs need neither scroll buttons nor
    // stretching to fill a given width.
    t->setUsesScrollButtons(false);
    t->setExpanding(false);
    return t;
}

// Gives the pitch at which ArrangePanels sets the labels beside a table. An empty table, or one
// whose first row has no height yet, gives the font's height plus 6, so the layout has a usable
// number before the first filling.
int rowHeightOf(QTreeWidget *Tree)
{
    if (Tree->topLevelItemCount() > 0) {
        const int h = Tree->visualItemRect(Tree->topLevelItem(0)).height();
        if (h > 0)
            return h;
    }
    return QFontMetrics(Tree->font()).height() + 6;
}

} // namespace

// Returns a reference, so a handler is installed by assigning to the result. The function object
// is created on the first call, is empty until someone sets it, and is shared by all forms of this
// class.
std::function<void(const QString &)> &TFinanceCenterFm::HomeListLinkHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// The base constructor has to come first: ScrollContent, mpAccounts, PopupMenu, CustomMenu,
// PopupHelp and the expand and collapse items are used below without being created here. The
// section tabs are made as children of the canvas and not of their sections, so code that hides a
// section must hide its tab bar as well.
TFinanceCenterFm::TFinanceCenterFm(QWidget *parent) : TCenterFm(parent)
{
    setObjectName(QStringLiteral("TFinanceCenterFm"));
    QWidget *canvas = ScrollContent;
    mpAccounts->SetTitle(QString());

    // --- the account section --------------------------------------------------------------------
    TabAcct = tabBar(canvas, QStringLiteral("TabAcct"), {QStringLiteral("经典"), QStringLiteral("时尚")});
    PnlAcctByAsset = new QWidget(mpAccounts);
    PnlAcctByAsset->setObjectName(QStringLiteral("PnlAcctByAsset"));
    // Builds one half of the asset view, a tinted heading strip over an account tree, and hands
    // the widgets back through the reference parameters. It runs once for assets and once for
    // debts, so both halves have the same structure; afterwards the debt tree's column 2 is
    // narrowed from 90 to 66.
    auto makePart = [this](const QString &part, const QString &top, const QString &desc, const QString &descText,
                           const QString &lbl, const QString &total, const QString &tree, QWidget *&partOut,
                           QWidget *&topOut, QLabel *&descOut, QLabel *&lblOut, QLabel *&totalOut, QTreeWidget *&treeOut) {
        partOut = new QWidget(PnlAcctByAsset);
        partOut->setObjectName(part);
        topOut = new QWidget(partOut);
        topOut->setObjectName(top);
        // A plain child widget does not paint its Window colour unless this is on, so the palette
        // set below would have no effect.
        topOut->setAutoFillBackground(true);
        QPalette pal = topOut->palette();
        pal.setColor(QPalette::Window, QColor(0xF4, 0xF8, 0xF4));
        topOut->setPalette(pal);
        QFont bold = topOut->font();
        bold.setBold(true);
        topOut->setFont(bold);
        topOut->resize(100, 24);
        descOut = label(topOut, desc, descText);
        descOut->move(8, 4);
        lblOut = label(topOut, lbl, QStringLiteral("按%s总计："));
        totalOut = label(topOut, total, QStringLiteral("0.00"));
        treeOut = MakeAccountTree(partOut, tree);
        treeOut->setColumnWidth(2, 90);
        treeOut->setColumnWidth(3, 108);
    };
    makePart(QStringLiteral("PnlAsset"), QStringLiteral("PnlAssetTop"), QStringLiteral("LblAssetDesp"), QStringLiteral("总资产"),
             QStringLiteral("LblAsset"), QStringLiteral("LblAssetTotal"), QStringLiteral("AssetTree"), PnlAsset, PnlAssetTop,
             LblAssetDesp, LblAsset, LblAssetTotal, AssetTree);
    makePart(QStringLiteral("PnlDebt"), QStringLiteral("PnlDebtTop"), QStringLiteral("LblDebtDesp"), QStringLiteral("负债"),
             QStringLiteral("LblDebt"), QStringLiteral("LblDebtTotal"), QStringLiteral("DebtTree"), PnlDebt, PnlDebtTop,
             LblDebtDesp, LblDebt, LblDebtTotal, DebtTree);
    DebtTree->setColumnWidth(2, 66);
    LblAssetDebt = label(RzPanelFooter, QStringLiteral("LblAssetDebt"), QStringLiteral("净资产=总资产-负债"));
    QFont bold = RzPanelFooter->font();
    bold.setBold(true);
    RzPanelFooter->setFont(bold);
    // The account menu: no close item, and the group and view items.
    miCloseAcct->setVisible(false);
    for (QAction *a : PopupMenu->actions())
        if (a->objectName() == QLatin1String("N1") || a->objectName() == QLatin1String("N2"))
            a->setVisible(false);
    miNewGroup = PopupMenu->addAction(QStringLiteral("创建账户组"));
    miNewGroup->setObjectName(QStringLiteral("miNewGroup"));
    PopupMenu->addSeparator();
    miViewMode = PopupMenu->addAction(QStringLiteral("视图模式"));
    miViewMode->setObjectName(QStringLiteral("miViewMode"));
    connect(miNewGroup, &QAction::triggered, this, [] {
        if (MainCtrl)
            MainCtrl->NewAccountGroup();
    });
    connect(miViewMode, &QAction::triggered, this, [this] { SwitchViewMode(); });
    // The caption names the view a click would lead to, not the present one, so it is set each
    // time the menu opens: at AcctView 2, the asset view, it offers the account group view.
    connect(PopupMenu, &QMenu::aboutToShow, this, [this] {
        miViewMode->setText(AcctView == 2 ? QStringLiteral("切换到账户组视图") : QStringLiteral("切换到资产视图"));
    });
    // Drops the connections these items already have to this form. Otherwise a click would run the
    // earlier handler as well as the home version connected below.
    miExpand->disconnect(this);
    miCollapse->disconnect(this);
    connect(miExpand, &QAction::triggered, this, [this] { HomeExpandAll(); });
    connect(miCollapse, &QAction::triggered, this, [this] { HomeCollapseAll(); });
    for (QTreeWidget *tree : {AssetTree, DebtTree}) {
        disconnect(tree, &QTreeWidget::itemExpanded, this, nullptr);
        disconnect(tree, &QTreeWidget::itemCollapsed, this, nullptr);
        // Tells LayoutAssetPanel which tree was opened or closed: 1 for assets, 2 for debts.
        // ArrangePanels passes 0 when it lays out the whole page. The trees' earlier handlers on
        // this form are removed first, so one expansion causes one reaction here.
        const int which = tree == AssetTree ? 1 : 2;
        connect(tree, &QTreeWidget::itemExpanded, this, [this, which] { LayoutAssetPanel(which); });
        connect(tree, &QTreeWidget::itemCollapsed, this, [this, which] { LayoutAssetPanel(which); });
    }
    // Index 1 is the list view, the other tab the account panel. The content is refilled before
    // ArrangePanels, because the layout takes its heights from the list's document or the account
    // panel.
    connect(TabAcct, &QTabBar::currentChanged, this, [this](int index) {
        if (index == 1)
            BuildHomeList();
        else
            RefreshAccounts();
        RecolorTabs(TabAcct);
        ArrangePanels();
    });

    // --- reminders ------------------------------------------------------------------------------
    mpRemind = new QWidget(canvas);
    mpRemind->setObjectName(QStringLiteral("mpRemind"));
    RemindPage = MakeRemindList(mpRemind);
    RemindPage->HideFrame(true);
    (new QVBoxLayout(mpRemind))->addWidget(RemindPage);
    mpRemind->layout()->setContentsMargins(0, 0, 0, 0);
    // Both callbacks lead to ArrangePanels, since the sections below must move when the reminders
    // vanish or change height.
    RemindPage->OnSectionClose = [this] { RemindSectionClose(); };
    RemindPage->OnSectionResize = [this] { ArrangePanels(); };

    // --- "资产与负债" ------------------------------------------------------------------------------
    TabProperty = tabBar(canvas, QStringLiteral("TabProperty"), {QStringLiteral("资产"), QStringLiteral("债权"), QStringLiteral("债务")});
    mpProperty = new THeaderPanel(canvas);
    mpProperty->setObjectName(QStringLiteral("mpProperty"));
    mpProperty->SetTitle(QStringLiteral("资产与负债"));
    mpProperty->SetHideCloseBtn(true);
    RzPanelTreeList = new QWidget(mpProperty);
    RzPanelTreeList->setObjectName(QStringLiteral("RzPanelTreeList"));
    RzPanelLabel = new QWidget(RzPanelTreeList);
    RzPanelLabel->setObjectName(QStringLiteral("RzPanelLabel"));
    RzLabel1 = label(RzPanelLabel, QStringLiteral("RzLabel1"), QStringLiteral("资产："));
    RzLabel2 = label(RzPanelLabel, QStringLiteral("RzLabel2"), QStringLiteral("债权："));
    RzLabel3 = label(RzPanelLabel, QStringLiteral("RzLabel3"), QStringLiteral("债务："));
    RzLabel4 = label(RzPanelLabel, QStringLiteral("RzLabel4"), QStringLiteral("净资产"));
    dxTreeList = figureTable(RzPanelTreeList, QStringLiteral("dxTreeList"));
    ChartProperty = new TLsChart(mpProperty);
    ChartProperty->setObjectName(QStringLiteral("ChartProperty"));
    ChartProperty->resize(400, 260);
    pmProperty = new QMenu(this);
    pmProperty->setObjectName(QStringLiteral("pmProperty"));
    connect(pmProperty->addAction(QStringLiteral("关闭本区域显示")), &QAction::triggered, this, [this] { mpProperty->Close(); });
    miTable = pmProperty->addAction(QStringLiteral("显示表格"));
    miGraph = pmProperty->addAction(QStringLiteral("显示图形"));
    pmProperty->addSeparator();
    miAssetPie = pmProperty->addAction(QStringLiteral("资产饼图"));
    miCreditPie = pmProperty->addAction(QStringLiteral("债权饼图"));
    miDebtPie = pmProperty->addAction(QStringLiteral("债务饼图"));
    pmProperty->addSeparator();
    miBalanceSheet = pmProperty->addAction(QStringLiteral("查看资产负债表"));
    for (QAction *a : {miTable, miGraph, miAssetPie, miCreditPie, miDebtPie})
        a->setCheckable(true);
    miAssetPie->setChecked(true);
    // A click flips a checkable item by itself and the parts can also be hidden in other ways, so
    // the marks are set from the widgets each time the menu opens.
    connect(pmProperty, &QMenu::aboutToShow, this, [this] {
        miTable->setChecked(!RzPanelTreeList->isHidden());
        miGraph->setChecked(!ChartProperty->isHidden());
    });
    // The last argument is the wanted visibility: a hidden part asks to be shown, a shown one to
    // be hidden. The item's own mark is not consulted, as Qt has already flipped it when triggered
    // arrives.
    connect(miTable, &QAction::triggered, this, [this] { ShowSectionPart(0, 0, RzPanelTreeList->isHidden()); });
    connect(miGraph, &QAction::triggered, this, [this] { ShowSectionPart(0, 1, ChartProperty->isHidden()); });
    connect(miAssetPie, &QAction::triggered, this, [this] { ChoosePropertyPie(0, false); });
    connect(miCreditPie, &QAction::triggered, this, [this] { ChoosePropertyPie(1, false); });
    connect(miDebtPie, &QAction::triggered, this, [this] { ChoosePropertyPie(2, false); });
    connect(miBalanceSheet, &QAction::triggered, this, [] {
        if (MainCtrl)
            MainCtrl->ShowForm(QStringLiteral("TRptTotalAssetFm"), 0, false, 0);
    });
    for (QLabel *l : {RzLabel1, RzLabel2, RzLabel3}) {
        l->setCursor(Qt::PointingHandCursor);
        // A QLabel has no clicked signal, so the form watches the labels and eventFilter turns a
        // mouse release into a choice.
        l->installEventFilter(this);
    }
    // tabBarClicked is sent for mouse clicks and not for setCurrentIndex, so the call to
    // setCurrentIndex in ChoosePropertyPie does not lead back here. The index is -1 when the click
    // misses the tabs.
    connect(TabProperty, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            ChoosePropertyPie(index, true);
    });
    // popup places the menu's top left corner, so its width is taken off to bring the right edge
    // to the given point: x 900 and a width of 180 put the menu at 720.
    mpProperty->OnOperateClick = [this](THeaderPanel *, QPoint p) { pmProperty->popup(p - QPoint(pmProperty->sizeHint().width(), 0)); };
    mpProperty->OnCloseClick = [this](THeaderPanel *s) { closeSection(s); };

    // --- "本月收入支出" ----------------------------------------------------------------------------
    TabChart = tabBar(canvas, QStringLiteral("TabChart"),
                      {QStringLiteral("收支对比图"), QStringLiteral("收入构成图"), QStringLiteral("支出构成图")});
    PnlChart = new THeaderPanel(canvas);
    PnlChart->setObjectName(QStringLiteral("PnlChart"));
    PnlChart->SetTitle(QStringLiteral("本月收入支出"));
    PnlChart->SetHideCloseBtn(true);
    RzPanelTreeList2 = new QWidget(PnlChart);
    RzPanelTreeList2->setObjectName(QStringLiteral("RzPanelTreeList2"));
    RzPanelLabel2 = new QWidget(RzPanelTreeList2);
    RzPanelLabel2->setObjectName(QStringLiteral("RzPanelLabel2"));
    RzLabel21 = label(RzPanelLabel2, QStringLiteral("RzLabel21"), QStringLiteral("本月收入"));
    RzLabel22 = label(RzPanelLabel2, QStringLiteral("RzLabel22"), QStringLiteral("本月支出"));
    RzLabel23 = label(RzPanelLabel2, QStringLiteral("RzLabel23"), QStringLiteral("本月收支结余"));
    dxTreeList2 = figureTable(RzPanelTreeList2, QStringLiteral("dxTreeList2"));
    RzPanelChart = new QWidget(PnlChart);
    RzPanelChart->setObjectName(QStringLiteral("RzPanelChart"));
    RzPanelChart->resize(400, 260);
    // Two charts share one area. Chart1 serves kind 0, the comparison of income and expense, and
    // Chart2 serves kinds 1 and 2, the make-up of each; RefreshMonthPanel shows one and hides the
    // other.
    Chart1 = new TLsChart(RzPanelChart);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart2 = new TLsChart(RzPanelChart);
    Chart2->setObjectName(QStringLiteral("Chart2"));
    PopupChart = new QMenu(this);
    PopupChart->setObjectName(QStringLiteral("PopupChart"));
    connect(PopupChart->addAction(QStringLiteral("关闭本区域显示")), &QAction::triggered, this, [this] { PnlChart->Close(); });
    miTable2 = PopupChart->addAction(QStringLiteral("显示表格"));
    miGraph2 = PopupChart->addAction(QStringLiteral("显示图形"));
    miTable2->setCheckable(true);
    miGraph2->setCheckable(true);
    PopupChart->addSeparator();
    actReportDetail = PopupChart->addAction(QStringLiteral("查看图表详情"));
    actReportDetail->setObjectName(QStringLiteral("actReportDetail"));
    connect(PopupChart, &QMenu::aboutToShow, this, [this] {
        miTable2->setChecked(!RzPanelTreeList2->isHidden());
        miGraph2->setChecked(!RzPanelChart->isHidden());
    });
    connect(miTable2, &QAction::triggered, this, [this] { ShowSectionPart(1, 0, RzPanelTreeList2->isHidden()); });
    connect(miGraph2, &QAction::triggered, this, [this] { ShowSectionPart(1, 1, RzPanelChart->isHidden()); });
    connect(actReportDetail, &QAction::triggered, this, [] {
        if (MainCtrl)
            MainCtrl->ShowForm(QStringLiteral("TRptYearIncExpFm"), 0, false, 0);
    });
    actMonthIncExp = new QAction(QStringLiteral("本月收支对比图"), this);
    actMonthInc = new QAction(QStringLiteral("本月收入构成图"), this);
    actMonthExp = new QAction(QStringLiteral("本月支出构成图"), this);
    int kind = 0;
    for (QAction *a : {actMonthIncExp, actMonthInc, actMonthExp}) {
        a->setCheckable(true);
        // kind is captured by value, so each action keeps the number of its own round: 0 for the
        // comparison, 1 for income, 2 for expense. A capture by reference would refer to a local
        // variable that is gone when the click comes.
        connect(a, &QAction::triggered, this, [this, kind] { ChooseMonthChart(kind, false); });
        ++kind;
    }
    for (QLabel *l : {RzLabel21, RzLabel22, RzLabel23}) {
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }
    // Works as for the property tabs: the click signal does not fire for index changes made in
    // code, so ChooseMonthChart can set the tab without being called again.
    connect(TabChart, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            ChooseMonthChart(index, true);
    });
    PnlChart->OnOperateClick = [this](THeaderPanel *, QPoint p) { PopupChart->popup(p - QPoint(PopupChart->sizeHint().width(), 0)); };
    PnlChart->OnCloseClick = [this](THeaderPanel *s) { closeSection(s); };

    _lbl = label(canvas, QStringLiteral("_lbl"), QString());
    _lbl->resize(1, 1);

    // --- the right-click menu ----------------------------------------------------------------------
    auto menuItem = [this](const QString &name, const QString &caption) {
        QAction *a = CustomMenu->addAction(caption);
        a->setObjectName(name);
        a->setCheckable(true);
        return a;
    };
    miDesc_ = menuItem(QStringLiteral("miDesc_"), QStringLiteral("开始使用"));
    miAccounts_ = menuItem(QStringLiteral("miAccounts_"), QStringLiteral("账户"));
    miRemind_ = menuItem(QStringLiteral("miRemind_"), QStringLiteral("近期提醒"));
    miProperty_ = menuItem(QStringLiteral("miProperty_"), QStringLiteral("资产与负债"));
    miIncExp_ = menuItem(QStringLiteral("miIncExp_"), QStringLiteral("本月收入与支出"));
    miDesc_->setVisible(false);
    miAccounts_->setVisible(false);
    // Sections can also vanish through their own close items or in RefreshContent, so the marks
    // are read from the widgets at each opening instead of being kept up to date everywhere.
    connect(CustomMenu, &QMenu::aboutToShow, this, [this] {
        miDesc_->setChecked(!mpDesc->isHidden());
        miAccounts_->setChecked(!mpAccounts->isHidden());
        miRemind_->setChecked(!mpRemind->isHidden());
        miProperty_->setChecked(!mpProperty->isHidden());
        miIncExp_->setChecked(!PnlChart->isHidden());
    });
    connect(miRemind_, &QAction::triggered, this, [this] { ToggleSection(2); });
    connect(miProperty_, &QAction::triggered, this, [this] { ToggleSection(3); });
    connect(miIncExp_, &QAction::triggered, this, [this] { ToggleSection(4); });
    connect(miDesc_, &QAction::triggered, this, [this] { ToggleSection(0); });
    connect(miAccounts_, &QAction::triggered, this, [this] { ToggleSection(1); });

    // --- the help menu ------------------------------------------------------------------------------
    const QList<QPair<QString, QString>> help{
        {QStringLiteral("如何反馈使用意见给Tovrin？"), QStringLiteral("Web\\004.htm")},
        {QStringLiteral("如何定制首页和各中心界面？"), QStringLiteral("Web\\z30.htm")},
        {QStringLiteral("如何使用账簿？"), QStringLiteral("web\\z02.htm")},
        {QStringLiteral("在软件中如何记录不同性质的财务活动？"), QStringLiteral("web\\z03.htm")},
        {QStringLiteral("如何建立一卡通、定期一本通之类的账户？"), QStringLiteral("web\\z04.htm")},
        {QStringLiteral("我在国外，如何将系统本币设置为其它货币？"), QStringLiteral("web\\z05.htm")},
        {QStringLiteral("如何使用软件右侧的快捷标签？"), QStringLiteral("web\\z06.htm")},
        {QStringLiteral("如何删除无用的账户？"), QStringLiteral("web\\z07.htm")},
        {QStringLiteral("如何在记账页面调整记录的显示方式？"), QStringLiteral("web\\z08.htm")},
        {QStringLiteral("如何恢复备份账簿或是结算账簿？"), QStringLiteral("web\\z47.htm")}};
    for (int i = 0; i < help.size(); ++i) {
        QAction *a = PopupHelp->addAction(help[i].first);
        // The page's path travels in the action's status tip, the same property that SetHelpHint
        // sets on MoreHelpItem.
        a->setStatusTip(help[i].second);
        if (i == 0)
            a->setData(100);
    }
    mpDesc->hide();
    PnlChart->setMinimumWidth(0);
}

// Called here while the object is still a TFinanceCenterFm: virtual methods reached from
// FormDestroy find this class's overrides. From the base destructor they would not, and the
// members of this class would be gone.
TFinanceCenterFm::~TFinanceCenterFm() { FormDestroy(); }

void TFinanceCenterFm::SetHelpHint()
{
    if (MoreHelpItem)
        MoreHelpItem->setStatusTip(QStringLiteral("web\\k03.htm"));
}

// By default everything is shown. Slots 0 to 4 of PanelFlags stand for the introduction, accounts,
// reminders, assets and debts, and the month; 5 and 6 for the table and chart of assets and debts;
// 7 and 8 for those of the month. LoadPanelSettings and SavePanelSettings index up to 8 without a
// check, so the list must be sized before them.
void TFinanceCenterFm::InitPanels()
{
    TCenterFm::InitPanels();
    PanelFlags.assign(10, true);
    AssetCatFlags.assign(8, true);
}

void TFinanceCenterFm::LoadPanelSettings()
{
    TCenterFm::LoadPanelSettings();
    mpDesc->hide();
    mpAccounts->show();
    QWidget *parts[] = {mpRemind, mpProperty, PnlChart, RzPanelTreeList, ChartProperty, RzPanelTreeList2, RzPanelChart};
    // parts[0] belongs to slot 2 and parts[6] to slot 8, so the order of the array must follow the
    // slots of PanelFlags. For example, RzPanelTreeList is parts[3] and takes slot 5.
    for (int i = 0; i < 7; ++i)
        parts[i]->setVisible(PanelFlags[i + 2]);
    TLsIniFile *file = financeCenterIni();
    const QString s = iniSection();
    ChartKind = file ? file->ReadInteger(s, QStringLiteral("MonthReport"), ChartKind) : ChartKind;
    // The stored number can be anything, and ChartKind is used as a tab index and to choose a
    // chart, so a value outside 0 to 2 falls back to the comparison.
    if (ChartKind < 0 || ChartKind > 2)
        ChartKind = 0;
    {
        // Setting the tab would otherwise run the currentChanged handler, which fills the accounts
        // and arranges the page while the settings are still half read. TabChart below needs no
        // blocker, as this form listens to its click signal alone.
        const QSignalBlocker block(TabAcct);
        const int style = file ? file->ReadInteger(s, QStringLiteral("AcctDispStyle"), 1) : 1;
        // Only a stored 0 selects the classic tab; 1, a missing entry and other numbers select the
        // list.
        TabAcct->setCurrentIndex(style == 0 ? 0 : 1);
    }
    TabChart->setCurrentIndex(ChartKind);
    TabChart->setVisible(!PnlChart->isHidden());
    TabProperty->setVisible(!mpProperty->isHidden());
    actMonthIncExp->setChecked(ChartKind == 0);
    actMonthInc->setChecked(ChartKind == 1);
    actMonthExp->setChecked(ChartKind == 2);
    AcctView = file ? file->ReadInteger(s, QStringLiteral("AcctGroupWay"), 2) : 2;
    // 2 is the asset view and 3 the group view. Lower stored values are raised, so a 0 or 1 opens
    // the asset view.
    if (AcctView < 2)
        AcctView = 2;
    ExpandOnRefresh = file ? file->ReadBool(s, QStringLiteral("DefalutIsExpand"), false) : false;
}

void TFinanceCenterFm::SavePanelSettings()
{
    // isHidden reports the widget's own setting. isVisible would also be false for a part whose
    // section or window is not on screen, and would store it as switched off.
    PanelFlags[0] = !mpDesc->isHidden();
    PanelFlags[1] = !mpAccounts->isHidden();
    // Slots 2 to 4 are left alone here: ToggleSection, closeSection and RemindSectionClose change
    // them when the user chooses. RefreshContent may hide those sections because there are no
    // accounts, and copying that state would lose the user's choice.
    PanelFlags[5] = !RzPanelTreeList->isHidden();
    PanelFlags[6] = !ChartProperty->isHidden();
    PanelFlags[7] = !RzPanelTreeList2->isHidden();
    PanelFlags[8] = !RzPanelChart->isHidden();
    if (TLsIniFile *file = financeCenterIni()) {
        const QString s = iniSection();
        file->WriteInteger(s, QStringLiteral("MonthReport"), ChartKind);
        file->WriteInteger(s, QStringLiteral("AcctDispStyle"), TabAcct->currentIndex());
        file->WriteInteger(s, QStringLiteral("AcctGroupWay"), AcctView);
        file->WriteBool(s, QStringLiteral("DefalutIsExpand"), ExpandOnRefresh);
    }
    // Runs last, when the slots above are up to date.
    TCenterFm::SavePanelSettings();
}

// Decides whether reminders, assets and debts, and the month may appear at all. Without accounts
// the three sections and their menu items are hidden but PanelFlags stays as it is, so the user's
// choice is still there once an account exists.
void TFinanceCenterFm::RefreshContent()
{
    TDicList list;
    bool any = false;
    // A query that does not open leaves any at false and is treated like an empty account list.
    if (list.OpenAcctList(QString(), 0, {}, QString(), true, nullptr, false, true, false))
        any = !list.Query->Eof();
    QWidget *sections[] = {mpRemind, mpProperty, PnlChart};
    QAction *items[] = {miRemind_, miProperty_, miIncExp_};
    if (!any) {
        for (QWidget *w : sections)
            w->hide();
        for (QAction *a : items)
            a->setVisible(false);
    } else {
        TLsIniFile *file = financeCenterIni();
        const int first = file ? file->ReadInteger(QStringLiteral("Larkspend"), QStringLiteral("FirstNewAcct"), 1) : 1;
        // The entry counts as 1 until it has been written, so the first pass that finds an account
        // shows all three sections whatever the slots say, sets slots 2 to 4 to match and stores
        // 0. Later passes follow the slots.
        if (first == 1) {
            for (QWidget *w : sections)
                w->show();
            PnlDescBottom->show();
            if (file)
                file->WriteInteger(QStringLiteral("Larkspend"), QStringLiteral("FirstNewAcct"), 0);
            for (int i = 2; i <= 4; ++i)
                PanelFlags[i] = true;
        } else {
            for (int i = 0; i < 3; ++i)
                sections[i]->setVisible(PanelFlags[i + 2]);
            PnlDescBottom->show();
        }
        for (QAction *a : items)
            a->setVisible(true);
    }
    // The tab bars are children of the canvas and do not disappear with their sections, so they
    // are matched to them after either branch.
    TabChart->setVisible(!PnlChart->isHidden());
    TabProperty->setVisible(!mpProperty->isHidden());
}

// Fills first and arranges afterwards, because ArrangePanels takes heights from row counts and
// from the list's text. Hidden sections are skipped to save their queries; ToggleSection refills
// one when it is shown again. Without an open book nothing is filled here, yet the layout still
// runs.
void TFinanceCenterFm::RefreshData()
{
    TCenterFm::RefreshData();
    if (CenterBookOpen()) {
        if (TabAcct->currentIndex() == 1)
            BuildHomeList();
        else
            RefreshAccounts();
        RefreshPropertyPanel();
        if (!mpRemind->isHidden())
            RemindPage->RefreshData();
        if (!PnlChart->isHidden())
            RefreshMonthPanel();
    }
    ArrangePanels();
    ShowTreeOrAssets(AcctView == 3);
}

void TFinanceCenterFm::ApplyTheme()
{
    TCenterFm::ApplyTheme();
    RemindPage->ApplyTheme();
    for (QTabBar *t : {TabProperty, TabChart, TabAcct})
        RecolorTabs(t);
}

// The colours are written into the style sheet as fixed values, so a change of theme does not
// reach the tabs until this runs again, as ApplyTheme does for all three bars.
void TFinanceCenterFm::RecolorTabs(QTabBar *Tab)
{
    const TChildFormTheme &theme = CurrentScheme().ChildForm;
    Tab->setStyleSheet(QStringLiteral("QTabBar::tab{background:%1;padding:3px 12px;border:1px solid gray;border-bottom:none}"
                                      "QTabBar::tab:selected{background:%2}")
                           .arg(ToQColor(theme.TabUnSelectedColor).name(), ToQColor(theme.TabSelectedColor).name()));
}

// clear deletes the rows of the previous filling, and each new row belongs to Tree through its
// constructor. Names may be shorter than Values: value(i) gives an empty string past the end.
void TFinanceCenterFm::fillFigureTable(QTreeWidget *Tree, const QList<double> &Values, const QStringList &Names)
{
    Tree->clear();
    for (int i = 0; i < Values.size(); ++i) {
        auto *row = new QTreeWidgetItem(Tree, {FormatMoney2n(Values[i]), Names.value(i)});
        row->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    }
}

// Splits the accounts into three sums and shows them with the net worth. Returns at once for a
// hidden section, so callers such as ToggleSection need not test for that.
void TFinanceCenterFm::RefreshPropertyPanel()
{
    if (mpProperty->isHidden())
        return;
    // Summed in exact ten-thousandths: 100.10 + 200.20 - 300.30 is 0, not a hair below it.
    qint64 a = 0, c = 0, d = 0;
    const int base = CenterBaseCurrency();
    TDicList list;
    if (list.OpenAcctList(QString(), 0, {}, QString(), true, nullptr, false, false, false)) {
        for (TLsQuery *q = list.Query; !q->Eof(); q->Next()) {
            const TAcctAmounts m = CenterAcctAmounts(q->FieldByName(u"ID")->AsInteger(), base);
            // The sign is tested before the type: a negative figure goes to the debts even for
            // type 6, and type 6 counts as credit when it is zero or above. The remaining accounts
            // are assets.
            if (m.V < 0)
                d += toTenThousandths(m.V);
            else if (q->FieldByName(u"AcctType")->AsInteger() == 6)
                c += toTenThousandths(m.V);
            else
                a += toTenThousandths(m.V);
        }
    }
    // The fields keep whole ten-thousandths, not currency units, and Debts is zero or negative.
    Assets = a;
    Credits = c;
    Debts = d;
    mpProperty->SetTitle(QStringLiteral("资产与负债 - %1 按%2折算")
                             .arg(QDate::currentDate().toString(QStringLiteral("yyyy年M月d日")), CenterBaseCurrencyName()));
    const auto units = [](qint64 Raw) { return double(Raw) / 10000.0; };
    // As debts are negative, the net worth is a plain sum: 5000.00, 300.00 and -1200.00 give
    // 4100.00. It is added up as integers and divided once. The four rows stand in the order of
    // RzLabel1 to RzLabel4, which ArrangePanels places beside them.
    fillFigureTable(dxTreeList, {units(a), units(c), units(d), units(a + c + d)},
                    {QStringLiteral("    所有资金、投资资产、重大资产、家居物品估值、保险现金价值。"),
                     QStringLiteral("    借贷账户中你出借给别人的本金余款总额。"),
                     QStringLiteral("    借贷账户中向外部借入的本金余款总额、信用卡欠款，以及余额为负的资金账户。"), QString()});
    // The menu marks hold the chosen pie, so a refresh draws the same one again; assets are taken
    // when neither of the other two is marked.
    const int which = miCreditPie->isChecked() ? 1 : miDebtPie->isChecked() ? 2 : 0;
    if (CenterChartHooks().FillAssetChart)
        CenterChartHooks().FillAssetChart(ChartProperty, which, which == 0);
    else {
        ChartProperty->Clear();
        ChartProperty->ShowNoData();
    }
}

// Which is 0 for assets, 1 for credits, 2 for debts. With FromTab false a hidden chart is shown
// and the page arranged anew to make room; a click on a tab leaves the visibility as it is.
void TFinanceCenterFm::ChoosePropertyPie(int Which, bool FromTab)
{
    QAction *items[] = {miAssetPie, miCreditPie, miDebtPie};
    if (!FromTab) {
        if (ChartProperty->isHidden()) {
            ChartProperty->show();
            ArrangePanels();
        } else if (items[Which]->isChecked()) {
            return;
        }
    }
    // Makes the three marks one exclusive choice, which RefreshPropertyPanel reads back.
    for (int i = 0; i < 3; ++i)
        items[i]->setChecked(i == Which);
    if (CenterChartHooks().FillAssetChart)
        CenterChartHooks().FillAssetChart(ChartProperty, Which, Which == 0);
    TabProperty->setCurrentIndex(Which);
    RecolorTabs(TabProperty);
}

void TFinanceCenterFm::RefreshMonthPanel()
{
    // A click on a checkable action flips its mark, possibly to off, so the marks are cleared here
    // and the one that fits ChartKind is set below.
    for (QAction *a : {actMonthIncExp, actMonthInc, actMonthExp})
        a->setChecked(false);
    TLsChart *chart = ChartKind == 0 ? Chart1 : Chart2;
    Chart1->setVisible(ChartKind == 0);
    Chart2->setVisible(ChartKind != 0);
    // One call of the hook draws the chart and delivers both sums, so the table needs no query of
    // its own. Without a hook they stay 0 and the table shows zeros beside an empty chart.
    qint64 income = 0, expense = 0;
    if (CenterChartHooks().FillMonthIncExpChart)
        CenterChartHooks().FillMonthIncExpChart(chart, ChartKind, income, expense);
    else {
        chart->Clear();
        chart->ShowNoData();
    }
    (ChartKind == 0 ? actMonthIncExp : ChartKind == 1 ? actMonthInc : actMonthExp)->setChecked(true);
    MonthIncome = income;
    MonthExpense = expense;
    // The balance is the income less the expense as the rows above it print them.
    const auto printed = [](qint64 Raw) { return CentsHalfAway(Currency::fromRaw(Raw)); };
    // Rounding comes before the subtraction so that the three printed rows add up: 10.006 less
    // 5.004 shows as 10.01 and 5.00, and the balance is 5.01, where the unrounded difference 5.002
    // would print as 5.00.
    const Currency balance = printed(income) - printed(expense);
    fillFigureTable(dxTreeList2, {income / 10000.0, expense / 10000.0, balance.toDouble()}, {QString(), QString(), QString()});
}

// ChartKind has to be set before RefreshMonthPanel, which takes the kind from it and not from a
// parameter. A label or an action opens a hidden chart; a click on a tab changes the kind and
// leaves the chart hidden.
void TFinanceCenterFm::ChooseMonthChart(int Kind, bool FromTab)
{
    ChartKind = Kind;
    RefreshMonthPanel();
    if (!FromTab && RzPanelChart->isHidden()) {
        RzPanelChart->show();
        ArrangePanels();
    }
    TabChart->setCurrentIndex(Kind);
    RecolorTabs(TabChart);
}

bool TFinanceCenterFm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == RzLabel1 || watched == RzLabel2 || watched == RzLabel3) {
            ChoosePropertyPie(watched == RzLabel1 ? 0 : watched == RzLabel2 ? 1 : 2, false);
            return true;
        }
        if (watched == RzLabel21 || watched == RzLabel22 || watched == RzLabel23) {
            // The labels do not run in the order of the kinds: income opens kind 1, expense kind
            // 2, and the balance kind 0, the comparison. Returning true ends the handling, so the
            // label itself does not receive the release.
            ChooseMonthChart(watched == RzLabel21 ? 1 : watched == RzLabel22 ? 2 : 0, false);
            return true;
        }
    }
    return TCenterFm::eventFilter(watched, event);
}

// Serves both header panels. The tab bar goes with its section, and the slot is cleared so that
// the next RefreshContent does not bring the section back.
void TFinanceCenterFm::closeSection(THeaderPanel *Section)
{
    Section->hide();
    if (Section == mpProperty) {
        TabProperty->hide();
        PanelFlags[3] = false;
    } else if (Section == PnlChart) {
        TabChart->hide();
        PanelFlags[4] = false;
    }
    ArrangePanels();
}

// Section is 0 for assets and debts and 1 for the month; Part is 0 for the table and 1 for the
// chart. When the last shown part is hidden the whole section is closed, as an empty frame would
// remain otherwise. ToggleSection shows both parts again when such a section is reopened.
void TFinanceCenterFm::ShowSectionPart(int Section, int Part, bool Visible)
{
    QWidget *table = Section == 0 ? RzPanelTreeList : RzPanelTreeList2;
    QWidget *chart = Section == 0 ? static_cast<QWidget *>(ChartProperty) : RzPanelChart;
    (Part == 0 ? table : chart)->setVisible(Visible);
    if (table->isHidden() && chart->isHidden())
        (Section == 0 ? mpProperty : PnlChart)->Close();
    else
        ArrangePanels();
}

// Index is the section's slot in PanelFlags, 0 to 4; other values just arrange the page. A section
// is refilled on being shown, because RefreshData passes over hidden ones and its figures may be
// out of date.
void TFinanceCenterFm::ToggleSection(int Index)
{
    switch (Index) {
    case 0:
        mpDesc->setVisible(mpDesc->isHidden());
        break;
    case 1:
        mpAccounts->setVisible(mpAccounts->isHidden());
        RefreshAccounts();
        break;
    case 2:
        mpRemind->setVisible(mpRemind->isHidden());
        PanelFlags[2] = !mpRemind->isHidden();
        if (PanelFlags[2])
            RemindPage->RefreshData();
        break;
    case 3: {
        // Read before setVisible, which changes what isHidden returns; the section, its tabs and
        // its slot all take this one value.
        const bool show = mpProperty->isHidden();
        mpProperty->setVisible(show);
        TabProperty->setVisible(show);
        PanelFlags[3] = show;
        if (show && RzPanelTreeList->isHidden() && ChartProperty->isHidden()) {
            RzPanelTreeList->show();
            ChartProperty->show();
        }
        // Needs no test of show, since the method returns at once when the section has just been
        // hidden. RefreshMonthPanel has no such check, so case 4 tests show itself.
        RefreshPropertyPanel();
        break;
    }
    case 4: {
        const bool show = PnlChart->isHidden();
        PnlChart->setVisible(show);
        TabChart->setVisible(show);
        PanelFlags[4] = show;
        if (show && RzPanelTreeList2->isHidden() && RzPanelChart->isHidden()) {
            RzPanelTreeList2->show();
            RzPanelChart->show();
        }
        if (show)
            RefreshMonthPanel();
        break;
    }
    default:
        break;
    }
    ArrangePanels();
}

// mpRemind is a plain widget and cannot go through closeSection, so the same steps are done here:
// hide it, clear its slot, arrange the rest.
void TFinanceCenterFm::RemindSectionClose()
{
    bool closed = true;
    PanelBeforeClose(nullptr, closed);
    mpRemind->hide();
    PanelFlags[2] = false;
    ArrangePanels();
}

// Places the sections from top to bottom, each one starting from the bottom edge of the one
// before, so the order of the blocks matters. It must run after anything that shows, hides or
// refills a section.
void TFinanceCenterFm::ArrangePanels()
{
    // Restores the former value on leaving, also after an exception. A nested call therefore
    // leaves the flag set until the outer one has ended.
    const QScopedValueRollback<bool> arranging(m_arranging, true);
    // Leaves 8 pixels on each side and does not go below 478: a viewport of 800 gives 784, one of
    // 400 gives 478.
    const int W = std::max(ScrollBox->viewport()->width() - 16, 478);
    // The account section with its tabs.
    TabAcct->move(8, 6);
    TabAcct->resize(TabAcct->sizeHint());
    // The section begins one pixel above the lower edge of its tabs, so the two overlap there
    // without a gap.
    const int top = TabAcct->y() + VisibleHeight(TabAcct) - 1;
    int y = 0;
    if (TabAcct->currentIndex() == 1) {
        // The list as high as its text at this width: the sections below follow it.
        TtvHTMLViewer *web = HomeWeb();
        web->setGeometry(8, top, W, web->height());
        // The text's height depends on its width, so it is measured at the width inside the frame
        // and the frame is added again: with W 784 and a frame of 1, a text 500 high at width 782
        // gives 502. An empty list still gets 40.
        web->resize(W, std::max(web->DocumentHeight(W - 2 * web->frameWidth()) + 2 * web->frameWidth(), 40));
        web->show();
        mpAccounts->hide();
        y = web->y() + web->height() + 8;
    } else {
        if (Web)
            Web->move(-2000, top);
        mpAccounts->move(8, top);
        mpAccounts->SetClientWidth(W - 2 * (mpAccounts->OuterBorderWidth() + mpAccounts->InnerBorderWidth()));
        mpAccounts->show();
        // Runs once the width is set and before the panel's height is read for y, so a height
        // changed by it counts for the sections below.
        LayoutAssetPanel(0);
        y = mpAccounts->y() + mpAccounts->height() + 8;
    }
    mpRemind->setGeometry(8, y, W, RemindPage->SectionHeight());
    // Measured on mpProperty and also used for PnlChart below, so the two panels have to keep the
    // same border widths.
    const int inner = 2 * (mpProperty->OuterBorderWidth() + mpProperty->InnerBorderWidth());
    // "资产与负债"
    const int rowH = rowHeightOf(dxTreeList);
    // At least four rows, one for each label, so the strip has its full height before the table is
    // filled: rows of 20 pixels give 80.
    RzPanelTreeList->resize(W - inner, std::max(dxTreeList->topLevelItemCount(), 4) * rowH);
    RzPanelLabel->setGeometry(0, 0, 70, RzPanelTreeList->height());
    dxTreeList->setGeometry(70, 0, RzPanelTreeList->width() - 70, RzPanelTreeList->height());
    QLabel *labels[] = {RzLabel1, RzLabel2, RzLabel3, RzLabel4};
    for (int i = 0; i < 4; ++i)
        labels[i]->move(6, i * rowH + (rowH - labels[i]->sizeHint().height()) / 2 + 1);
    TabProperty->resize(TabProperty->sizeHint());
    TabProperty->move(8, mpRemind->y() + VisibleHeight(mpRemind) + 10);
    // Puts the tabs behind the section, whose frame then covers the pixel they share.
    TabProperty->lower();
    mpProperty->move(8, TabProperty->y() + VisibleHeight(TabProperty) - 1);
    mpProperty->SetClientWidth(W - inner);
    // Adds up the parts that are shown. With the table hidden the chart moves to the top; a table
    // of 80 and the chart's 260 give a client height of 340.
    int h = 0;
    const QRect pc = mpProperty->ClientRect();
    if (!RzPanelTreeList->isHidden()) {
        RzPanelTreeList->move(pc.left(), pc.top());
        h += RzPanelTreeList->height();
    }
    if (!ChartProperty->isHidden()) {
        ChartProperty->setGeometry(pc.left(), pc.top() + h, W - inner, 260);
        h += ChartProperty->height();
    }
    mpProperty->SetClientHeight(h);
    // "本月收入支出"
    const int rowH2 = rowHeightOf(dxTreeList2);
    // The same scheme as above, with at least three rows and a wider strip for the labels, 90
    // pixels instead of 70.
    RzPanelTreeList2->resize(W - inner, std::max(dxTreeList2->topLevelItemCount(), 3) * rowH2);
    RzPanelLabel2->setGeometry(0, 0, 90, RzPanelTreeList2->height());
    dxTreeList2->setGeometry(90, 0, RzPanelTreeList2->width() - 90, RzPanelTreeList2->height());
    QLabel *labels2[] = {RzLabel21, RzLabel22, RzLabel23};
    for (int i = 0; i < 3; ++i)
        labels2[i]->move(6, i * rowH2 + (rowH2 - labels2[i]->sizeHint().height()) / 2 + 1);
    TabChart->resize(TabChart->sizeHint());
    TabChart->move(8, mpProperty->y() + VisibleHeight(mpProperty) + 10);
    TabChart->lower();
    PnlChart->move(8, TabChart->y() + VisibleHeight(TabChart) - 1);
    PnlChart->SetClientWidth(W - inner);
    h = 0;
    const QRect cc = PnlChart->ClientRect();
    if (!RzPanelTreeList2->isHidden()) {
        RzPanelTreeList2->move(cc.left(), cc.top());
        h += RzPanelTreeList2->height();
    }
    if (!RzPanelChart->isHidden()) {
        RzPanelChart->setGeometry(cc.left(), cc.top() + h, W - inner, 260);
        // Both charts get the full area though one of them is hidden, so a change of kind needs no
        // new layout.
        Chart1->setGeometry(RzPanelChart->rect());
        Chart2->setGeometry(RzPanelChart->rect());
        h += RzPanelChart->height();
    }
    PnlChart->SetClientHeight(h);
    // Finds the lowest edge of what can be seen. Web may be null before the list has been made,
    // and a list parked at x -2000 would otherwise stretch the page by its height.
    int bottom = 0;
    for (QWidget *w : {static_cast<QWidget *>(mpAccounts), static_cast<QWidget *>(Web), mpRemind,
                       static_cast<QWidget *>(mpProperty), static_cast<QWidget *>(PnlChart)})
        if (w && !w->isHidden() && w->x() >= 0)
            bottom = std::max(bottom, w->y() + w->height());
    _lbl->move(0, bottom + 8);
    ScrollContent->resize(ScrollBox->viewport()->width(), bottom + 16);
}

// For a real printer the job is posted and runs when the message reaches HandleMessage, after this
// method has returned.
void TFinanceCenterFm::PrintPage()
{
    // Into a PDF file the trees print at once: the file is written when this returns.
    if (PrinterIntoFile())
        PrintHome();
    else
        win::PostMessageToWindow(this, UM_PRINTHOME);
}

bool TFinanceCenterFm::HandleMessage(win::WindowMessageEvent &Message)
{
    if (Message.msg() == UM_PRINTHOME) {
        PrintHome();
        return true;
    }
    return TCenterFm::HandleMessage(Message);
}

namespace {

// For its life a tree that was never laid out has a name column of its own width, as it prints.
class TPrintWidths
{
public:
    explicit TPrintWidths(QTreeWidget *Tree)
        : m_tree(Tree), m_mode(Tree->header()->sectionResizeMode(1)), m_width(Tree->columnWidth(1)), m_size(Tree->size())
    {
        // A stretched section ignores a set width, so the mode has to change before the width. The
        // tree is then made as wide as columns 1 to 3 together.
        Tree->header()->setSectionResizeMode(1, QHeaderView::Interactive);
        Tree->setColumnWidth(1, 220);
        Tree->resize(220 + Tree->columnWidth(2) + Tree->columnWidth(3), Tree->height());
    }
    ~TPrintWidths()
    {
        // Restored in this order because the width can still be set while the mode is interactive;
        // a stretched column would refuse it.
        m_tree->setColumnWidth(1, m_width);
        m_tree->header()->setSectionResizeMode(1, m_mode);
        m_tree->resize(m_size);
    }
    // A copy would write the saved state back a second time, perhaps over later changes.
    TPrintWidths(const TPrintWidths &) = delete;
    TPrintWidths &operator=(const TPrintWidths &) = delete;

private:
    QTreeWidget *m_tree;
    QHeaderView::ResizeMode m_mode;
    int m_width;
    QSize m_size;
};

} // namespace

// Prints what the account section shows, from one of three sources: the list tab, the group view,
// or the asset and debt trees.
void TFinanceCenterFm::PrintHome()
{
    // Printed as text, the tables as every list prints them: a picture of the page would also
    // carry its links ("点击此处建账。", "更多账户…") and take seconds.
    const TPrintWaitCursor busy;
    // The day above the table; the page's totals under it, in two lines (the paper has room for that
    // many under the page number).
    const QStringList head{FormatChineseDate(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))};
    try {
        if (TabAcct->currentIndex() == 1) {
            // The list's own categories (家居物品 apart from 重大资产), its accounts and its totals, as
            // text in two trees made for the print.
            QList<THomeListGroup> assets, debts;
            HomeListGroups(HomeListAccts(), assets, debts);
            // The trees have no parent, so the smart pointers are their sole owners and free them
            // even when printing throws.
            const std::unique_ptr<QTreeWidget> assetList(MakeAccountTree(nullptr, QStringLiteral("AssetList")));
            const std::unique_ptr<QTreeWidget> debtList(MakeAccountTree(nullptr, QStringLiteral("DebtList")));
            double assetTotal = 0, debtTotal = 0;
            // Adds a row for each group with its accounts beneath, and sums the groups in whole
            // ten-thousandths, divided once at the end so that no rounding error builds up.
            const auto fill = [](QTreeWidget *Tree, const QList<THomeListGroup> &Groups, double &Total) {
                qint64 raw = 0;
                for (const THomeListGroup &g : Groups) {
                    QTreeWidgetItem *row = AddRow(Tree, nullptr, 0, QLatin1Char(' ') + g.Caption, QString(), FormatMoney2n(g.total()), 0);
                    for (const THomeListAcct &a : g.Accts)
                        AddRow(Tree, row, a.Id, QStringLiteral("  ") + a.Name, a.Curr, FormatMoney2n(a.B), a.Kind);
                    raw += g.Raw;
                }
                Total = double(raw) / 10000.0;
            };
            fill(assetList.get(), assets, assetTotal);
            fill(debtList.get(), debts, debtTotal);
            const QString caption = QStringLiteral("按%1合计：").arg(CenterBaseCurrencyName());
            // The debt total is negative, so the net worth is an addition: 8000.00 and -3000.00
            // print 5000.00.
            const QStringList totals{QStringLiteral("总资产 ") + caption + FormatMoney2n(assetTotal) + QStringLiteral("    负债 ")
                                         + caption + FormatMoney2n(debtTotal),
                                     QStringLiteral("净资产=总资产-负债 ") + caption + FormatMoney2n(assetTotal + debtTotal)};
            // Declared after the two trees and so destroyed before them, while there is still a
            // tree whose widths can be restored.
            const TPrintWidths asset(assetList.get()), debt(debtList.get());
            PrintGridEx(assetList.get(), debtList.get(), QStringLiteral("资产统计"), head, totals);
        } else if (AcctView == 3) {
            // What is shown: the group view leaves the asset and debt trees empty.
            PrintGridEx(TreeAcct, nullptr, QStringLiteral("资产统计"), head, {RzLabelAll->text() + RzLabelAllSum->text()});
        } else {
            // The totals are taken from the labels on the page, so the paper repeats the figures
            // on the screen instead of computing them anew.
            PrintGridEx(AssetTree, DebtTree, QStringLiteral("资产统计"), head,
                        {LblAssetDesp->text() + QStringLiteral(" ") + LblAsset->text() + LblAssetTotal->text() + QStringLiteral("    ")
                             + LblDebtDesp->text() + QStringLiteral(" ") + LblDebt->text() + LblDebtTotal->text(),
                         LblAssetDebt->text() + QStringLiteral(" ") + RzLabelAll->text() + RzLabelAllSum->text()});
        }
    } catch (...) {
        // Printing failures are not reported.
    }
}

void RegisterFinanceCenter()
{
    // Ties the class name to a function that makes the form on request. The form is created
    // without a parent, so whoever asks for it has to take charge of it.
    pagetable::RegisterPageClass(QStringLiteral("TFinanceCenterFm"), [] { return new TFinanceCenterFm(); });
}
