// The main window's two menu bars and what their items run: pages by class name through the
// controller, dialogs of later parts through the window's command hooks (an item without its command
// is disabled), and the commands with logic of their own (bookkeeping submenus, history lists,
// start page, calculator, help, feedback).
#include "MainUnit.h"
#include "CalculatorWindow.h"
#include "OpenOutside.h"
#include "ui_TMainForm.h"

#include "ChildFormUnt.h"
#include "MainCtrl.h"
#include "PageTable.h"
#include "ToolbarStrip.h"

#include "Book.h"
#include "BusiSetting.h"
#include "RefusedWrite.h"
#include "DicList.h"
#include "LsDropDownList.h"
#include "SettingUT.h"
#include "tvUtils.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <limits>

namespace {

// Builds the menu trees in code and turns each click into a page, a command or a method of the
// window. buildMenus makes both bars, the history menu and the overflow menu, and leaves
// placeholders for recent books. The bookkeeping submenus are filled later: each time one is about
// to show, RebuildAcctMenu replaces its generated items with the accounts of the open book and
// leaves in NewAccountKind what NewAccountClick should create. The history menu is likewise filled
// on demand by FillHistoryMenu. Settings, the open book and the current page are looked up when an
// item runs, so they may change after the menus are built.
const QString AutoMenu = QStringLiteral("_automenu_");
const QString NewAcctCaption = QStringLiteral("新建账户(&N) *");
// The maker's web site (the home page and the feedback page live there).
const QString MakerSite = QStringLiteral("https://www.tovrin.com.cn");

// One row of the tables that the pages lambda in buildMenus turns into items. Rows are filled by
// position, so the order of the fields matters to each table below.
struct PageItem
{
    const char *name;
    const char *caption;
    const char *page; // nullptr: a separator (name "-") or a command
    const char *shortcut = nullptr;
    // Passed with pageNo to showPage. The zeros suit rows that give just a name, a caption and a
    // page.
    int id = 0;
    int pageNo = 0;
};

// The bookkeeping submenus: the kinds of the grouped list, the kinds listed flat (with their register
// page) and what "新建账户(&N) *" creates.
struct AcctMenu
{
    const char *name;
    const char *caption;
    // Kinds whose grouped accounts appear under group headings. RebuildAcctMenu accepts 1 to 13
    // here and drops other numbers.
    QList<int> groupedKinds;
    // Kinds whose ungrouped accounts are listed, one block for each kind in this order. The number
    // is also used as a bit position in a TAcctTypeSet.
    QList<int> listedKinds;
    // A positive value is an account kind. A negative value is a group of kinds with its sign
    // turned, so -2 makes NewAccountClick ask for an account of group 2.
    int newAccountKind;
    bool onlyEnabled; // list a kind only while it is in use
};

// The static list is built on the first call and the same object is returned each time, so
// iterators taken from separate calls can be compared, as RebuildAcctMenu does with begin and end.
const QList<AcctMenu> &acctMenus()
{
    static const QList<AcctMenu> menus{
        {"mmiCashtrans", "现金", {1}, {1}, 1, false},
        {"mmiBankTrans", "银行存款", {2, 3, 5}, {2, 3, 5}, -2, false},
        {"mmiInvestTrans", "投资", {8, 9, 10, 12}, {8, 9, 10, 12, 14, 15}, -3, true},
        {"mmiAssetTrans", "重大资产", {7}, {7}, 7, false},
        {"mmiPracTrans", "家居物品", {11}, {11}, 11, false},
        {"mmiDebtsTrans", "借款与贷款", {6}, {6}, 6, false},
        {"mmiInsureTrans", "保险", {13}, {13}, 13, false},
    };
    return menus;
}

// Object names of the new-account items, matched to acctMenus by index. Both have seven entries,
// and a submenu added or moved in one has to be added or moved in the other.
const char *const NewAcctItems[] = {"mmiNewCashAcct",  "mmiNewBankAcct",  "mmiNewInvestAcct", "mmiNewAssetAcct",
                                    "mmiNewPracAcct",  "mmiNewDebtAcct",  "mmiNewInsureAcct"};

// Makes a named menu owned by Parent but does not insert it; the caller does that with addMenu.
// The menu's own action gets the name with "Item" added, so "mmiFile" is the menu and
// "mmiFileItem" its entry in the bar. RebuildAcctMenu relies on the menu's name to find it again.
QMenu *subMenu(QWidget *Parent, const QString &Name, const QString &Caption)
{
    auto *menu = new QMenu(Caption, Parent);
    menu->setObjectName(Name);
    menu->menuAction()->setObjectName(Name + QStringLiteral("Item"));
    return menu;
}

} // namespace

// Page, Id and PageNo are copied into the handler, as it runs long after the caller's strings are
// gone. The action is returned so that the caller can add a shortcut or hide it.
QAction *TMainForm::addPageItem(QMenu *Menu, const QString &Name, const QString &Caption, const QString &Page, int Id,
                                int PageNo)
{
    QAction *item = Menu->addAction(Caption);
    item->setObjectName(Name);
    connect(item, &QAction::triggered, this, [this, Page, Id, PageNo] { showPage(Page, Id, PageNo); });
    return item;
}

// Name serves both as the object name and as the key of the command in the hooks. Whether the
// command exists is checked once, here, so commands have to be registered before the menus are
// built for their items to start enabled.
QAction *TMainForm::addCommandItem(QMenu *Menu, const QString &Name, const QString &Caption)
{
    QAction *item = Menu->addAction(Caption);
    item->setObjectName(Name);
    item->setEnabled(Hooks().Commands.contains(Name));
    connect(item, &QAction::triggered, this, [this, Name] { runCommand(Name); });
    return item;
}

// Creates the two bars side by side in the menu host and fills them, full bar first. The lambdas
// at the top hold the wiring that both bars share. It also creates m_pmHistory and m_pmMore, which
// the toolbar uses, so it has to run before buildToolbar.
void TMainForm::buildMenus()
{
    m_mainMenu = new QMenuBar(ui->MenuHost);
    m_mainMenu->setObjectName(QStringLiteral("MainMenu"));
    m_mainMenuDisable = new QMenuBar(ui->MenuHost);
    m_mainMenuDisable->setObjectName(QStringLiteral("MainMenuDisable"));
    ui->MenuHostLayout->addWidget(m_mainMenu);
    ui->MenuHostLayout->addWidget(m_mainMenuDisable);

    // Commands that need the current page to let go first.
    const auto whenPageLets = [this](const QString &Name) {
        return [this, Name] {
            // CanClose is asked before the command starts, and a refusal drops the click. Without
            // a current page there is nothing to ask.
            if (m_ctrl->CurrentPage && !m_ctrl->CurrentPage->CanClose())
                return;
            // Opening or creating a book is also refused while the controller is upgrading; the
            // other commands wired this way are not held back by that flag.
            if (Name == QLatin1String("mmiOpen_New") && m_ctrl->Upgrading)
                return;
            runCommand(Name);
        };
    };
    // Name is the item's object name and Command what it runs. They differ in the reduced bar,
    // where "MenuItem2" runs "mmiOpen_New", so the enabled state has to be looked up by Command.
    // With no Key the item has no shortcut.
    const auto fileCommand = [this, whenPageLets](QMenu *Menu, const QString &Name, const QString &Caption,
                                                   const QString &Command, const QKeySequence &Key = {}) {
        QAction *item = Menu->addAction(Caption);
        item->setObjectName(Name);
        item->setShortcut(Key);
        item->setEnabled(Hooks().Commands.contains(Command));
        connect(item, &QAction::triggered, this, whenPageLets(Command));
        return item;
    };
    // Adds five empty, hidden slots named Prefix1 to Prefix5. The path to open is expected in each
    // action's data, and enableRecentItems is called whenever the menu that holds the slots is
    // about to show.
    const auto recentItems = [this](QMenu *Menu, const QString &Prefix) {
        for (int n = 1; n <= 5; ++n) {
            QAction *item = Menu->addAction(QString());
            item->setObjectName(Prefix + QString::number(n));
            item->setCheckable(true);
            item->setVisible(false);
            connect(item, &QAction::triggered, this, [this, item] {
                // Qt toggles a checkable action when it is clicked, so the mark is taken off again
                // before the book is opened.
                item->setChecked(false);
                // The path is read from the action at the click, not captured when the slot is
                // made, so a slot can be given another book without being connected again.
                m_ctrl->OpenBook(item->data().toString(), false);
            });
            // Both bars append to the same list: positions 0 to 4 are the slots of the full bar
            // and 5 to 9 those of the reduced one, because the full bar is built first.
            m_recentItems.append(item);
        }
    };

    // --- the full menu bar ----------------------------------------------------------------------
    QMenu *file = subMenu(m_mainMenu, QStringLiteral("mmiFile"), QStringLiteral("账簿文件(&B)"));
    m_mainMenu->addMenu(file);
    connect(file, &QMenu::aboutToShow, this, &TMainForm::enableRecentItems);
    fileCommand(file, QStringLiteral("mmiOpen_New"), QStringLiteral("新建/打开账簿(&O)"), QStringLiteral("mmiOpen_New"),
                QKeySequence(Qt::CTRL | Qt::Key_O));
    fileCommand(file, QStringLiteral("mmiCompact"), QStringLiteral("账薄整理(&C)"), QStringLiteral("mmiCompact"));
    fileCommand(file, QStringLiteral("mmiRecalc"), QStringLiteral("账薄结算(&S)"), QStringLiteral("mmiRecalc"));
    file->addSeparator();
    fileCommand(file, QStringLiteral("mmiBackup"), QStringLiteral("账薄备份(&B)"), QStringLiteral("mmiBackup"),
                QKeySequence(Qt::CTRL | Qt::Key_B));
    fileCommand(file, QStringLiteral("mmiRestore"), QStringLiteral("账薄恢复(&R)"), QStringLiteral("mmiRestore"));
    QAction *password = file->addAction(QStringLiteral("设置账薄密码(&P)"));
    password->setObjectName(QStringLiteral("mmiSetBookPassword"));
    connect(password, &QAction::triggered, this, [this] {
        // Tested at the click, since a book can be opened or closed after the menu is built. With
        // no book open the user gets the message and the command does not run.
        if (!m_ctrl->Book()->IsOpen()) {
            ShowMsgBox(QStringLiteral("必须打开一个账薄才能修改密码！"));
            return;
        }
        runCommand(QStringLiteral("mmiSetBookPassword"));
    });
    file->addSeparator();
    addCommandItem(file, QStringLiteral("mmiImport"), QStringLiteral("数据导入(&I)"));
    addCommandItem(file, QStringLiteral("mmiExport"), QStringLiteral("数据导出(&E)"));
    addCommandItem(file, QStringLiteral("mmiImportOnlineData"), QStringLiteral("导入在线理财数据(&M)"));
    file->addSeparator();
    recentItems(file, QStringLiteral("mmiBookMRU"));
    file->addSeparator();
    QAction *exit = file->addAction(QStringLiteral("退出(&X)"));
    exit->setObjectName(QStringLiteral("mmiExit"));
    // Goes through QWidget::close, so the window's close event is delivered as with the title bar
    // button and can still refuse.
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu *books = subMenu(m_mainMenu, QStringLiteral("T2"), QStringLiteral("记账(&T)"));
    m_mainMenu->addMenu(books);
    addPageItem(books, QStringLiteral("mmiLSZ"), QStringLiteral("收支流水账(&Q)"), QStringLiteral("TWasteBookFm"));
    books->addSeparator();
    // An index is used because acctMenus and NewAcctItems are read in parallel. What is added in
    // this loop is the fixed part of each submenu; the accounts follow below it when the menu is
    // opened.
    for (int m = 0; m < acctMenus().size(); ++m) {
        const AcctMenu &entry = acctMenus().at(m);
        const QString name = QString::fromLatin1(entry.name);
        QMenu *menu = subMenu(books, name, QString::fromUtf8(entry.caption));
        books->addMenu(menu);
        // This item and its separator carry no AutoMenu mark, so they stay at the top of the bank
        // submenu through each rebuild.
        if (name == QLatin1String("mmiBankTrans")) {
            addPageItem(menu, QStringLiteral("miSavingAcctList"), QStringLiteral("定期存单(&U) *"),
                        QStringLiteral("TSavingAccountListFm"));
            menu->addSeparator();
        }
        QAction *newAcct = menu->addAction(NewAcctCaption);
        newAcct->setObjectName(QString::fromLatin1(NewAcctItems[m]));
        // The seven items share one slot with no argument; the slot tells them apart by
        // NewAccountKind, which the rebuild of the submenu being shown has just set.
        connect(newAcct, &QAction::triggered, this, &TMainForm::NewAccountClick);
        // Rebuilding at each showing keeps the list in step with accounts added, renamed or
        // regrouped since the last time. The name is captured by value because the table entry's
        // QString is local to the loop.
        connect(menu, &QMenu::aboutToShow, this, [this, name] { RebuildAcctMenu(name); });
    }
    addPageItem(books, QStringLiteral("mmiMoneyProduct"), QStringLiteral("理财产品"), QStringLiteral("TMoneyProductManagefm"));
    addPageItem(books, QStringLiteral("N7"), QStringLiteral("基金行情"), QStringLiteral("TFundQuotaListFM"));
    addPageItem(books, QStringLiteral("N8"), QStringLiteral("股票行情"), QStringLiteral("TSecurityQuotaListFM"));
    books->addSeparator();
    addPageItem(books, QStringLiteral("miHome"), QStringLiteral("财务首页"), QStringLiteral("TFinanceCenterFm"));
    addPageItem(books, QStringLiteral("mInvestCenter"), QStringLiteral("投资中心"), QStringLiteral("TInvestingCenterFm"));
    addPageItem(books, QStringLiteral("miPlan"), QStringLiteral("理财筹划"), QStringLiteral("TPlanningCenterFm"));
    addPageItem(books, QStringLiteral("N14"), QStringLiteral("统计分析"), QStringLiteral("TReportsCenterFm"));
    addPageItem(books, QStringLiteral("N15"), QStringLiteral("联网数据"), QStringLiteral("TOnlineCenterFm"));

    QMenu *data = subMenu(m_mainMenu, QStringLiteral("D1"), QStringLiteral("资料与设置(&D)"));
    m_mainMenu->addMenu(data);
    addPageItem(data, QStringLiteral("mmiAccounts"), QStringLiteral("账户列表(&A)"), QStringLiteral("TAccountManagerFm"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    data->addSeparator();
    addPageItem(data, QStringLiteral("mmiCategorys"), QStringLiteral("收支项目(&T)"), QStringLiteral("TCategoryListFm"));
    addCommandItem(data, QStringLiteral("mmiDescStore"), QStringLiteral("备选收支说明(&B)"));
    data->addSeparator();
    addPageItem(data, QStringLiteral("mmiPaperList"), QStringLiteral("证券代码(&C)"), QStringLiteral("TSecurityCodeFm"));
    addPageItem(data, QStringLiteral("mmiPaperPrice"), QStringLiteral("证券市价(&P)"), QStringLiteral("TSecurityPriceFm"));
    addCommandItem(data, QStringLiteral("mmiDealFee"), QStringLiteral("证券交易费率(&F)"));
    data->addSeparator();
    addPageItem(data, QStringLiteral("mmiCurrency"), QStringLiteral("货币与汇率(&U)"), QStringLiteral("TCurrListFm"));
    addCommandItem(data, QStringLiteral("mmiSaveRate"), QStringLiteral("存款利率(&R)"));
    addCommandItem(data, QStringLiteral("mmiUpdateRate"), QStringLiteral("获取相关利率/汇率/费率(&G)"));
    data->addSeparator();
    addPageItem(data, QStringLiteral("mmiPerson"), QStringLiteral("人员与机构(&S)"), QStringLiteral("TPersonListFm"));
    addPageItem(data, QStringLiteral("mmiPracPrice"), QStringLiteral("家居物品现价(&E)"), QStringLiteral("TPracListFm"));
    data->addSeparator();
    addCommandItem(data, QStringLiteral("mmiThemeManager"), QStringLiteral("主题管理器"));
    addCommandItem(data, QStringLiteral("mmiOptions"), QStringLiteral("系统设置(&T)"));
    // Opens the same page as "mmiBudget" in the plan menu, but is created hidden.
    addPageItem(data, QStringLiteral("mmiBudgetMoneyBook"), QStringLiteral("收支预算(&B)"), QStringLiteral("TBudgetFm"))
        ->setVisible(false);

    QMenu *plan = subMenu(m_mainMenu, QStringLiteral("P1"), QStringLiteral("计划(&P)"));
    m_mainMenu->addMenu(plan);
    addPageItem(plan, QStringLiteral("mmiBudget"), QStringLiteral("收支预算(&B)"), QStringLiteral("TBudgetFm"));
    addPageItem(plan, QStringLiteral("mmiFinancialPlaner"), QStringLiteral("财务计划(&F)"), QStringLiteral("TPlanListFm"));
    addPageItem(plan, QStringLiteral("mmiFinancialCalendar"), QStringLiteral("财务日历(&L)"), QStringLiteral("TFinancialCalendarFm"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    addPageItem(plan, QStringLiteral("mmiReminds"), QStringLiteral("财务提醒(&R)"), QStringLiteral("TRecentRemindsFm"));
    addCommandItem(plan, QStringLiteral("mmiGoal"), QStringLiteral("理财目标(&G)"));

    QMenu *report = subMenu(m_mainMenu, QStringLiteral("miReport"), QStringLiteral("报表(&R)"));
    m_mainMenu->addMenu(report);
    // Turns a table into items in the order of its rows. Names and page classes are plain ASCII,
    // while captions are UTF-8 and have to be decoded as such.
    const auto pages = [this](QMenu *Menu, std::initializer_list<PageItem> Items) {
        for (const PageItem &i : Items) {
            // The missing page is what makes a separator; the name "-" is not examined.
            if (!i.page)
                Menu->addSeparator();
            else
                addPageItem(Menu, QString::fromLatin1(i.name), QString::fromUtf8(i.caption), QString::fromLatin1(i.page),
                            i.id, i.pageNo);
        }
    };
    QMenu *incExp = subMenu(report, QStringLiteral("miRptIncExp"), QStringLiteral("收入支出"));
    report->addMenu(incExp);
    pages(incExp, {{"mmiYearIncExp", "年度收支统计表", "TRptYearIncExpFm"},
                   {"mmiRptIncExp", "日常收支表", "TRptIncExpFm"},
                   {"mmiRptAcctCapitalDetail", "资金流量表", "TRptAcctCapitalDetailFm"},
                   {"mmiBudgetRep", "预算收支对比表", "TRptBudgetFm"},
                   {"mmiRptCompareIncExp", "两段时间收支对比报表和图", "TRptCompareIncExpFm"},
                   {"mmiRptMonthIncExp", "月平均收支报表图", "TRptMonthIncExpfm"}});
    QMenu *invest = subMenu(report, QStringLiteral("miRptInvest"), QStringLiteral("证券投资"));
    report->addMenu(invest);
    pages(invest, {{"mmiRptBondInvest", "股票投资一览表", "TRptBondInvestFM"},
                   {"mmiRptBondInsureDetail", "股票交易明细表", "TRptBondInvestDetailFm"},
                   {"mmiRptHoldSecuInvest", "股票持仓及盈亏表", "TRptHoldSecuInvestFM"},
                   {"mmiRptStockTrend", "市值大势分析图", "TRptStockTrendFM"},
                   {"mmiRptSecuritcontrast", "成本与市值比较图 ", "TRptSecuritcontrastfm"},
                   {"-", "", nullptr},
                   {"mmiRptOpenFund", "基金一览表", "TRptOpenFundFM"},
                   {"mmiRptOpenFundDetail", "基金交易明细表", "TRptOpenFundDetailFm"},
                   {"-", "", nullptr},
                   {"mmiRPTNMarketBond", "国债投资一览表", "TRPTNMarketBondFM"},
                   {"mmiRPTNMarketBondDetail", "国债交易明细表", "TRPTNMarketBondDetailFm"}});
    QMenu *exchange = subMenu(report, QStringLiteral("miRptExchange"), QStringLiteral("外汇交易"));
    report->addMenu(exchange);
    pages(exchange, {{"mmiRptExchange", "外汇交易一览表", "TRptExchangeFm"},
                     {"mmiRptExchangeDetail", "外汇交易明细表", "TRptExchangeDetailFm"}});
    QMenu *debt = subMenu(report, QStringLiteral("miRptDebt"), QStringLiteral("资产与债务"));
    report->addMenu(debt);
    pages(debt, {{"mmiRptTotalAsset", "资产与负债表", "TRptTotalAssetFm"},
                 {"mmiRptFundUse", "可用资金表", "TRptFundUseFM"},
                 {"mmiRptDebtRights", "债务债权表", "TRptDebtRightsFm"},
                 {"mmiRptBignessAsset", "重大资产统计表", "TRptBignessAssetFm"},
                 {"mmiRptCheckPrac", "家居物品清单表", "TRptCheckPracFm"}});
    // Added after the four report submenus, so these entries stand below them in the report menu
    // itself.
    pages(report, {{"-", "", nullptr},
                   {"mmiRptinvestChart", "投资组合图", "TRptinvestChartFM"},
                   {"mmiIncExpTideChart", "月收支走势图", "TRptIncExpTideFm"},
                   {"mmiAssetTideChart", "月资产变化走势图", "TRptAssetTideFm"}});
    addPageItem(report, QStringLiteral("mmiBudgetRepMoneyBook"), QStringLiteral("预算收支对比表"), QStringLiteral("TRptBudgetFm"))
        ->setVisible(false);

    QMenu *tools = subMenu(m_mainMenu, QStringLiteral("A1"), QStringLiteral("理财百宝箱(&A)"));
    m_mainMenu->addMenu(tools);
    QAction *calculator = tools->addAction(QStringLiteral("计算器(&C)"));
    calculator->setObjectName(QStringLiteral("mmiCalculator"));
    connect(calculator, &QAction::triggered, this, &TMainForm::mmiCalculatorClick);
    QMenu *calculators = subMenu(tools, QStringLiteral("mmiFCalculator"), QStringLiteral("金融计算器"));
    tools->addMenu(calculators);
    addCommandItem(calculators, QStringLiteral("mmiTaxCalc"), QStringLiteral("个人所得税计算器(&T)"));
    addCommandItem(calculators, QStringLiteral("mmiSavingCalc"), QStringLiteral("整存整取计算器(&Z)"));
    addCommandItem(calculators, QStringLiteral("mmiMonthSaving"), QStringLiteral("零存整取计算器(&L)"));
    addCommandItem(calculators, QStringLiteral("mmiLoanCalc"), QStringLiteral("贷款计算器(&P)"));
    addCommandItem(calculators, QStringLiteral("mmiPriceCalc"), QStringLiteral("证券目标收益和价格计算器(&J)"));
    // Two of these rows open the same page class and differ in the numbers: "mmiRefBook" passes id
    // 0 and page number 1, "mmiHappyVisit" id 5 and page number 0. The nullptr before them fills
    // the shortcut field.
    pages(tools, {{"mmiRefBook", "理财宝典(&B)", "TNavigateFm", nullptr, 0, 1},
                  {"mmiKnowledge", "软件知识库(&K)", "TKnowLedgeBaseFm"},
                  {"mmiHappyVisit", "快乐理财游", "TNavigateFm", nullptr, 5, 0}});
    QAction *diagnose = tools->addAction(QStringLiteral("家庭财务诊断"));
    diagnose->setObjectName(QStringLiteral("mmiDiagnose"));
    connect(diagnose, &QAction::triggered, this, &TMainForm::mmiDiagnoseClick);
    QAction *cases = tools->addAction(QStringLiteral("经典理财案例"));
    cases->setObjectName(QStringLiteral("mmserch"));
    connect(cases, &QAction::triggered, this, &TMainForm::mmserchClick);

    // The help menu, in both bars.
    const auto helpMenu = [this](QMenuBar *Bar, const QString &Name, const QString &Suffix) {
        QMenu *help = subMenu(Bar, Name, QStringLiteral("帮助(&H)"));
        Bar->addMenu(help);
        QAction *contents = help->addAction(QStringLiteral("帮助目录(&H)"));
        contents->setObjectName(QStringLiteral("mmiHelp") + Suffix);
        // F1 is given to one of the twins, because Qt does not trigger an action by a key that two
        // active actions share.
        if (Suffix.isEmpty())
            contents->setShortcut(QKeySequence(Qt::Key_F1));
        connect(contents, &QAction::triggered, this, &TMainForm::HelpClick);
        QAction *investigate = help->addAction(QStringLiteral("用户调查(&Q)"));
        investigate->setObjectName(QStringLiteral("mmiInvestigate") + Suffix);
        connect(investigate, &QAction::triggered, this, [] {
            // Settings is tested at the click; without it there is no help path to build the
            // file's address from, and the click does nothing.
            if (Settings)
                OpenInBrowser(QUrl::fromLocalFile(Settings->GetHelpPath() + QStringLiteral("advice.htm")));
        });
        QAction *feedback = help->addAction(QStringLiteral("意见反馈(&F)"));
        feedback->setObjectName(QStringLiteral("mmiFeedback") + Suffix);
        connect(feedback, &QAction::triggered, this, [] { OpenInBrowser(QUrl(FeedbackUrl())); });
        help->addSeparator();
        addCommandItem(help, QStringLiteral("mmiCheckUpdates") + Suffix, QStringLiteral("在线升级(&U)"));
        addCommandItem(help, QStringLiteral("mmiOfflineUpgrade") + Suffix,
                       Suffix.isEmpty() ? QStringLiteral("离线升级(&L)") : QStringLiteral("离线升级(O)"));
        addCommandItem(help, QStringLiteral("mmiUpdatePlugins") + Suffix, QStringLiteral("联网更新插件(&P)"));
        help->addSeparator();
        addCommandItem(help, QStringLiteral("mmiAbout") + Suffix, QStringLiteral("关于(&A)"));
        // The twins of the reduced bar run the full bar's commands.
        if (!Suffix.isEmpty()) {
            for (QAction *item : help->actions()) {
                const QString base = item->objectName().chopped(Suffix.size());
                if (Hooks().Commands.contains(base)) {
                    item->setEnabled(true);
                    // addCommandItem has already connected the item to its suffixed name. Without
                    // this the click would run both that name and the base command. As an example,
                    // "mmiAboutDisable" ends up running "mmiAbout". An item whose base name is not
                    // in the hooks keeps the connection it was given above.
                    disconnect(item, &QAction::triggered, nullptr, nullptr);
                    connect(item, &QAction::triggered, this, [this, base] { runCommand(base); });
                }
            }
        }
    };
    helpMenu(m_mainMenu, QStringLiteral("H1"), QString());

    // --- the reduced menu bar -----------------------------------------------------------------------
    QMenu *fileDisable = subMenu(m_mainMenuDisable, QStringLiteral("mmiFileDisable"), QStringLiteral("账簿设置(&B)"));
    m_mainMenuDisable->addMenu(fileDisable);
    connect(fileDisable, &QMenu::aboutToShow, this, &TMainForm::enableRecentItems);
    fileCommand(fileDisable, QStringLiteral("MenuItem2"), QStringLiteral("新建/打开账簿(&O)"), QStringLiteral("mmiOpen_New"));
    // Runs the same command as "mmiOptions" in the full bar, but here the current page is first
    // asked to let go, which the full bar's item does not do.
    fileCommand(fileDisable, QStringLiteral("MenuItem54"), QStringLiteral("系统设置(&T)"), QStringLiteral("mmiOptions"));
    fileDisable->addSeparator();
    recentItems(fileDisable, QStringLiteral("mmiDisableBookMRU"));
    fileDisable->addSeparator();
    QAction *exitDisable = fileDisable->addAction(QStringLiteral("退出(&X)"));
    exitDisable->setObjectName(QStringLiteral("MenuItem19"));
    connect(exitDisable, &QAction::triggered, this, &QWidget::close);
    helpMenu(m_mainMenuDisable, QStringLiteral("MenuItem105"), QStringLiteral("Disable"));

    // The back and forward lists and the overflow menu.
    m_pmHistory = new QMenu(this);
    m_pmHistory->setObjectName(QStringLiteral("pmHistory"));
    // Stays empty until BuildMoreMenu fills it for the overflow button.
    m_pmMore = new QMenu(this);
    m_pmMore->setObjectName(QStringLiteral("pmMore"));
}

// ------------------------------------------------------------------------------------------------
// Bookkeeping submenus

void TMainForm::RebuildAcctMenu(const QString &Name)
{
    const auto entry = std::find_if(acctMenus().begin(), acctMenus().end(),
                                    [&](const AcctMenu &m) { return Name == QLatin1String(m.name); });
    QMenu *menu = findChild<QMenu *>(Name);
    if (entry == acctMenus().end() || !menu)
        return;
    // Holds back repainting of the bar while items come and go. There is no return between here
    // and the matching call at the end; one added in between would leave the bar without updates.
    m_mainMenu->setUpdatesEnabled(false);
    // 1. and 2.
    QStringList kinds;
    for (int kind : entry->groupedKinds)
        if (kind >= 1 && kind <= 13)
            kinds << QString::number(kind);
    // Keeps the list of kinds from being empty when no kind passes the range test. For the bank
    // submenu the text becomes "2,3,5,-1".
    kinds << QStringLiteral("-1");
    struct Member
    {
        int group;
        int acct;
        QString groupName;
        QString acctName;
    };
    QList<Member> grouped;
    if (m_ctrl->Book()->IsOpen()) {
        TDicList list;
        // If the list cannot be opened, grouped stays empty and the accounts of the listed kinds
        // appear in the flat part instead.
        if (list.OpenGroupedAcctsOfTypes(kinds.join(QLatin1Char(',')))) {
            while (!list.Query->Eof()) {
                grouped.append({list.Query->FieldByName("groupid")->AsInteger(), list.Query->FieldByName("acctid")->AsInteger(),
                                list.Query->FieldByName("groupname")->AsString(),
                                list.Query->FieldByName("acctname")->AsString()});
                list.Query->Next();
            }
            list.Query->Close();
        }
    }
    // 3.
    for (QAction *item : menu->actions()) {
        // The status tip is the mark that tells generated items from fixed ones. An item added
        // without it would survive the next rebuild and appear twice.
        if (item->statusTip() == AutoMenu) {
            // Removed at once, because deleteLater waits for the event loop and the old item would
            // otherwise still be in the menu when it shows.
            menu->removeAction(item);
            item->deleteLater();
        }
    }
    // Generated items, separators and headings have to go in through here, so that they carry the
    // mark and are cleared next time.
    const auto add = [&](QAction *item) {
        item->setStatusTip(AutoMenu);
        menu->addAction(item);
    };
    const auto separator = [&] {
        auto *item = new QAction(menu);
        item->setSeparator(true);
        add(item);
    };
    // 4.
    const TAcctTypeSet enabled = Settings ? Settings->UseAcctTypes() : TAcctTypeSet(0xFFFE);
    if (m_ctrl->Book()->IsOpen()) {
        for (int kind : entry->listedKinds) {
            // Kind 14 is tested at bit 14: 0xFFFE shifted right by 14 gives 3, whose lowest bit is
            // 1, so the kind is listed. Submenus with onlyEnabled false skip the test.
            if (entry->onlyEnabled && !((enabled >> kind) & 1u))
                continue;
            TLsStrings accounts;
            // Asks for one kind at a time through a mask with a single bit, 0x100 for kind 8, so
            // that each kind gets its own block and register page.
            m_ctrl->FillAccountList(&accounts, TAcctTypeSet(1u << kind));
            QList<QPair<QString, int>> flat;
            for (int i = 0; i < accounts.Count(); ++i) {
                const int id = accounts.Objects(i);
                // An account that belongs to a group is left to the grouped part below, so it does
                // not appear twice.
                if (std::none_of(grouped.begin(), grouped.end(), [&](const Member &m) { return m.acct == id; }))
                    flat.append({accounts.Strings(i), id});
            }
            // Checked before the separator is added, so a kind with no ungrouped accounts leaves
            // no stray line in the menu.
            if (flat.isEmpty())
                continue;
            separator();
            const QString page = pagetable::GetRegisterFormName(kind);
            const int pageNo = kind == 11 ? 1 : 0;
            for (const auto &[caption, id] : flat) {
                auto *item = new QAction(caption, menu);
                item->setData(id);
                connect(item, &QAction::triggered, this, [this, page, id, pageNo] { showPage(page, id, pageNo); });
                add(item);
            }
        }
    }
    // 5.
    int group = std::numeric_limits<int>::min();
    for (const Member &m : grouped) {
        // A heading is added whenever the group id changes from one row to the next. This relies
        // on the query giving the members of a group together; a group split in two would get two
        // headings.
        if (m.group != group) {
            group = m.group;
            separator();
            // The heading has no handler, so clicking it only closes the menu. The members are set
            // off from it by four leading spaces.
            add(new QAction(m.groupName, menu));
        }
        auto *item = new QAction(QStringLiteral("    ") + m.acctName, menu);
        item->setData(m.acct);
        // Copied because m refers to a list that is gone when this method returns, while the
        // handler runs later.
        const int id = m.acct;
        connect(item, &QAction::triggered, this, [this, id] { OpenAccountRegister(id); });
        add(item);
    }
    // 6.
    NewAccountKind = entry->newAccountKind;
    m_mainMenu->setUpdatesEnabled(true);
}

// Relies on RebuildAcctMenu having run for the submenu the click came from. With 7 it creates an
// account of kind 7; with -3 it passes group 3.
void TMainForm::NewAccountClick()
{
    if (NewAccountKind > 0)
        m_ctrl->NewAccount(NewAccountKind, 1, true);
    else
        m_ctrl->NewAccountOfGroup(-NewAccountKind, true);
}

// Used for grouped accounts, whose kind is not kept with the menu item. The kind is read from the
// database at the click and decides the register page. Nothing happens if no book is open or the
// id is not positive.
void TMainForm::OpenAccountRegister(int AcctId)
{
    if (!m_ctrl->Book()->IsOpen() || AcctId <= 0)
        return;
    TLsQuery q;
    QString kindText;
    q.GetSQLValue(QStringLiteral("select AcctType from TBStdAcct where ID=%1").arg(AcctId), QStringLiteral("AcctType"), kindText);
    bool isNumber = false;
    // An empty or non-numeric answer leaves isNumber false, and a kind of 0 or less fails the
    // second test, so an account without a usable kind opens no page.
    const int kind = kindText.toInt(&isNumber);
    if (isNumber && kind > 0)
        showPage(pagetable::GetRegisterFormName(kind), AcctId);
}

// ------------------------------------------------------------------------------------------------
// History lists, start page, help and tools

void TMainForm::FillHistoryMenu(bool Forward)
{
    m_pmHistory->clear();
    QStringList titles;
    QList<int> positions;
    if (Forward)
        m_ctrl->GetForwardList(titles, positions);
    else
        m_ctrl->GetBackList(titles, positions);
    for (int i = 0; i < titles.size(); ++i) {
        QAction *item = m_pmHistory->addAction(titles.at(i));
        // titles and positions run in parallel. The position is the controller's own index into
        // the history and is handed back to it unchanged, so it need not equal the row in the
        // menu.
        const int position = positions.value(i);
        item->setData(position);
        connect(item, &QAction::triggered, this, [this, position] { m_ctrl->GoToHistory(position); });
    }
}

// Asks, stores and confirms. The title is taken before the question and used again in the
// confirmation, while StoreStartPage looks up the current page for itself, so the page pointer is
// not used after the modal question.
void TMainForm::SetDefaultPageClick()
{
    TChildForm *page = m_ctrl->CurrentPage;
    if (!page || !TheBusiSetting)
        return;
    const QString title = page->GetTitle();
    if (!AskYesNo(QStringLiteral("您是否真的希望将当前页面\"") + title + QStringLiteral("\"设置为首页？"),
                  QStringLiteral("操作确认")))
        return;
    // Nothing is said here on failure, as StoreStartPage hands its own failure text to WriteOrSay.
    if (!StoreStartPage())
        return;
    ShowMsgBox(QStringLiteral("您已将 \"") + title + QStringLiteral("\" 设置为首页，下次进入软件时将直接进入该页面。"));
}

// Stores what is needed to come back to the page: its canonical class name, its id and its
// register page. Returns false without a page or without the book's settings, otherwise the result
// of the guarded write.
bool TMainForm::StoreStartPage()
{
    TChildForm *page = m_ctrl->CurrentPage;
    if (!page || !TheBusiSetting)
        return false;
    return WriteOrSay(QStringLiteral("保存失败！"), [&] {
        return TheBusiSetting->SetHomePage(pagetable::CanonicalName(m_ctrl->CurrentName()), page->PageId, page->RegisterPage);
    });
}

QString TMainForm::FeedbackUrl()
{
    return MakerSite + QStringLiteral("/infoweb/activity/FeedBack.aspx?PROID=1&VER=5.60");
}

// Looks for the programs on the executable search path and takes the first one found, so the order
// of the names is the order of preference. An empty string means that none is installed, and the
// caller passes it on as it is.
QString TMainForm::CalculatorProgram()
{
    for (const char *name : {"gnome-calculator", "kcalc", "galculator"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

void TMainForm::mmiCalculatorClick() { OpenCalculator(CalculatorProgram(), this); }

// Opens the page and nothing more. The toolbar's button for the same page also ends its own
// blinking.
void TMainForm::mmiDiagnoseClick() { showPage(QStringLiteral("TDiagnoseFm")); }

void TMainForm::mmserchClick() { showPage(QStringLiteral("TSerchDiagnoseFm")); }

// Help belongs to the page on show, which picks its own topic. With no page open the controller is
// asked with an empty topic.
void TMainForm::HelpClick()
{
    if (m_ctrl->CurrentPage)
        m_ctrl->CurrentPage->ShowHelp();
    else
        m_ctrl->ShowHelp(QString());
}
