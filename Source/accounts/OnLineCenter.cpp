/*
 * Builds a page of three sections, for common market data, online-bank accounts and
 * social-insurance accounts, and installs it together with its menu and HTML commands. Each
 * section is a panel with a grid, a column of links, a footer button and a menu. The Fill methods
 * write the grids, keep ids and types in hidden columns and add one link per row; a click reads
 * those cells again to open a register or run a plugin. Successful runs end in afterRun, which
 * brings about a refresh. Filling has to come before ArrangePanels, because panel heights follow
 * from the row counts.
 */
#include "OnLineCenter.h"

#include "UNewOnlineBankAcct.h"

#include "ColorUnit.h"
#include "FeeSetUFM.h"
#include "HTMLNavigate.h"
#include "MainCtrl.h"
#include "MainUnit.h"
#include "OnlineUpdate.h"
#include "PageTable.h"
#include "SavingRate.h"
#include "tvScrollBox.h"

#include "AcctType.h"
#include "DicList.h"
#include "IniUnt.h"
#include "PluginList.h"
#include "SettingUT.h"
#include "UpdatePluginDlg.h"
#include "UserMessages.h"
#include "WindowMessages.h"
#include "tvUtils.h"
#include "MoneyText.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

namespace {

// One line of the common-data grid: name is the UTF-8 caption shown, key is the entry read from
// the OnlineUpdate section of the ini file. A row's position matters, since kind n is found at
// index n - 1.
struct TCommonRow
{
    const char *name;
    const char *key;
};

// Kinds 1 to 6 in row order.
const TCommonRow CommonRows[] = {{"股票收盘价", "SecuPrice"},          {"基金净值", "FundPrice"},
                                 {"外汇汇率", "ExchangeRate"},          {"人民币、外汇存款利率", "SavingRate"},
                                 {"股票交易费率", "TransFee"},          {"理财资讯月刊", "InfoMagazine"}};

// Columns of the online-bank grid.
enum BankCol { BName, BTypeName, BType, BDate, BAcctId, BBankId, BClientNo, BAcctNo, BRowKind, BCount };
// Columns of the social-insurance grid.
enum InsCol { IArea, IPluginId, ICode, IAcctId, IAcctName, IKind, IBalance, IDate, IType, IRowKind, ICount };

QLabel *label(QWidget *Parent, const QString &Name, const QString &Text)
{
    auto *l = new QLabel(Text, Parent);
    l->setObjectName(Name);
    return l;
}

// The item has no parent here; QTableWidget takes ownership of it in setItem.
QTableWidgetItem *cell(const QString &Text) { return new QTableWidgetItem(Text); }

// A cell that was never set reads as an empty string, and toInt on that gives 0. The link handlers
// rely on this: group rows leave most cells unset, and InsureLinkClick recognises a group row by
// its empty name.
QString text(const QTableWidget *Grid, int Row, int Col)
{
    const QTableWidgetItem *i = Grid->item(Row, Col);
    return i ? i->text() : QString();
}

// A plain QWidget does not paint its palette's window colour by itself, so autofill has to be
// switched on for the colour to show.
void setColor(QWidget *W, QPalette::ColorRole Role, TColor Color)
{
    QPalette pal = W->palette();
    pal.setColor(Role, ToQColor(Color));
    W->setPalette(pal);
    W->setAutoFillBackground(true);
}

} // namespace

// Hides the two inherited panels this page does not use, builds the three sections, wires their
// buttons and menus, and leaves the insurance section hidden. The grids stay empty here;
// RefreshData fills them.
TOnLineCenterFm::TOnLineCenterFm(QWidget *parent) : TCenterFm(parent), Plugins(TPluginList::Create())
{
    setObjectName(QStringLiteral("TOnLineCenterFm"));
    mpDesc->hide();
    mpAccounts->hide();

    Common = makeSection(QStringLiteral("pnlCommonDatas"), QStringLiteral("公共数据更新"),
                         QStringLiteral("  点击下面的按钮可进行公共数据更新。"),
                         {QStringLiteral("更新项目"), QStringLiteral("最后更新时间")}, QStringLiteral("CommonDataGrid"), 3,
                         QStringLiteral("一步更新"));
    Banks = makeSection(QStringLiteral("pnlOnlineBanks"), QStringLiteral("网银账户数据更新"),
                        QStringLiteral("请选择“操作|自动创建网银关联账户”菜单创建联网账户。"),
                        {QStringLiteral("网银登录号/账户"), QStringLiteral("账户类型"), QStringLiteral("最后更新时间")},
                        QStringLiteral("OnlineBankGrid"), BCount, QStringLiteral("创建网银账户"));
    Insure = makeSection(QStringLiteral("pnlOnlineSocialInsures"), QStringLiteral("社保账户信息更新"),
                         QStringLiteral("请选择“操作|自动创建联网社保关联账户”菜单创建联网账户。"),
                         {QStringLiteral("地区"), QStringLiteral("社保联网个人编码"), QStringLiteral("账户名称"),
                          QStringLiteral("保险类型"), QStringLiteral("最后更新时间")},
                         QStringLiteral("OnlineSocialInsureGrid"), ICount, QStringLiteral("创建社保账户"));
    Common.Hint->hide();
    // Column 2 holds the kind number, which CommonDataLinkClick reads back to decide what to open.
    for (int c : {2})
        CommonDataGrid->setColumnHidden(c, true);
    // ArrangeHeights pairs titles with visible columns by position, so the hidden set and the
    // title list must change together. Here BName, BTypeName and BDate stay visible for three
    // titles; in the insurance grid below, five columns stay visible for five titles.
    for (int c : {BType, BAcctId, BBankId, BClientNo, BAcctNo, BRowKind})
        OnlineBankGrid->setColumnHidden(c, true);
    for (int c : {IPluginId, IAcctId, IBalance, IType, IRowKind})
        OnlineSocialInsureGrid->setColumnHidden(c, true);

    // Page 0 is the one-step update and also what the button runs. The grid is refilled only for a
    // result above 0, so that the new update times appear.
    const auto oneStep = [this](int Page) {
        if (market::ShowOnlineUpdate(Page, Page != 0) > 0)
            FillCommonData();
    };
    connect(Common.Button, &QPushButton::clicked, this, [oneStep] { oneStep(0); });
    const QStringList updates{QStringLiteral("一步更新"), QStringLiteral("更新股票收盘价"), QStringLiteral("更新基金净值"),
                              QStringLiteral("更新其它理财信息")};
    // The index in the list is passed on as the page number, so reordering the captions would
    // change what each menu entry updates.
    for (int page = 0; page < updates.size(); ++page)
        connect(Common.Menu->addAction(updates[page]), &QAction::triggered, this, [oneStep, page] { oneStep(page); });

    const auto newBankAccts = [this] {
        if (TNewOnlineBankAcct::Execute(0, this))
            afterRun(true, false);
    };
    connect(Banks.Button, &QPushButton::clicked, this, newBankAccts);
    connect(Banks.Menu->addAction(QStringLiteral("自动创建网银关联账户")), &QAction::triggered, this, newBankAccts);
    connect(Banks.Menu->addAction(QStringLiteral("更新联网插件")), &QAction::triggered, this, [this] {
        if (ShowUpdatePluginDlg(false, 0, 1))
            afterRun(true, false);
    });

    const auto newInsureAccts = [this] {
        afterRun(Plugins->RunPlugin(SocialInsurePluginId, QString(), QString(), QString(), TPluginList::OptCreateAccounts),
                 false);
    };
    // Looks for the plugin before running it, so that a missing one leads to a message asking for
    // a plugin update and not to a run. The index comes from the list that FillOnlineBanks
    // rescans.
    connect(Insure.Button, &QPushButton::clicked, this, [this, newInsureAccts] {
        if (Plugins->IndexOfId(SocialInsurePluginId) < 0) {
            ShowMsgBox(Plugins->NoPluginText(QStringLiteral("无法找到您选择的联网机构插件，请进行插件更新！")));
            return;
        }
        newInsureAccts();
    });
    connect(Insure.Menu->addAction(QStringLiteral("自动创建联网社保关联账户")), &QAction::triggered, this, newInsureAccts);
    connect(Insure.Menu->addAction(QStringLiteral("更新联网插件")), &QAction::triggered, this, [this] {
        if (ShowUpdatePluginDlg(false, 0, 3))
            afterRun(true, false);
    });

    for (TSection *s : {&Common, &Banks, &Insure}) {
        s->Menu->addSeparator();
        THeaderPanel *panel = s->Panel;
        connect(s->Menu->addAction(QStringLiteral("关闭本区域显示")), &QAction::triggered, this,
                [panel] { panel->Close(); });
        // Hiding alone would leave a gap, so the remaining panels are moved up at once. The panel
        // flags are not touched here; SavePanelSettings derives them from the panels' state.
        panel->OnCloseClick = [this](THeaderPanel *p) {
            p->hide();
            ArrangePanels();
        };
    }

    // The customise menu: one checked item per visible section.
    const QList<QPair<QString, THeaderPanel *>> toggles{{QStringLiteral("公共数据更新"), Common.Panel},
                                                       {QStringLiteral("网银账户数据更新"), Banks.Panel},
                                                       {QStringLiteral("社保账户信息更新"), Insure.Panel}};
    QList<QAction *> items;
    for (const auto &t : toggles) {
        QAction *a = CustomMenu->addAction(t.first);
        a->setCheckable(true);
        THeaderPanel *panel = t.second;
        connect(a, &QAction::triggered, this, [this, panel] { ToggleSection(panel); });
        items << a;
    }
    // The check marks are worked out each time the menu opens, because sections can also be hidden
    // from their own menus. isHidden tells whether the panel itself was hidden; isVisible would
    // also be false while a parent is not shown.
    connect(CustomMenu, &QMenu::aboutToShow, this, [items, toggles] {
        for (int i = 0; i < items.size(); ++i)
            items[i]->setChecked(!toggles[i].second->isHidden());
    });
    Insure.Panel->hide();
    ApplyTheme();
}

TOnLineCenterFm::~TOnLineCenterFm() { FormDestroy(); }

// Creates the widgets of one section and returns them as a struct of pointers; Qt's parent chain
// owns the widgets, so copying the struct is harmless to them. Object names are built from Name,
// and the title labels are created in the order in which ArrangeHeights later matches them to
// columns. No geometry is set here.
TOnLineCenterFm::TSection TOnLineCenterFm::makeSection(const QString &Name, const QString &Title, const QString &Hint,
                                                       const QStringList &Titles, const QString &Grid, int Columns,
                                                       const QString &Button)
{
    TSection s;
    s.Panel = new THeaderPanel(ScrollContent);
    s.Panel->setObjectName(Name);
    s.Panel->SetTitle(Title);
    s.Panel->SetHideCloseBtn(true);
    s.TitleBar = new QWidget(s.Panel);
    s.TitleBar->setObjectName(Name + QStringLiteral("Titles"));
    for (int i = 0; i < Titles.size(); ++i)
        label(s.TitleBar, Name + QStringLiteral("Title%1").arg(i), Titles[i]);
    s.Hint = label(s.Panel, Name + QStringLiteral("Hint"), Hint);
    s.Grid = new QTableWidget(0, Columns, s.Panel);
    s.Grid->setObjectName(Grid);
    s.Grid->horizontalHeader()->hide();
    s.Grid->verticalHeader()->hide();
    s.Grid->verticalHeader()->setDefaultSectionSize(RowHeight);
    s.Grid->setShowGrid(false);
    s.Grid->setFrameShape(QFrame::NoFrame);
    s.Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With both scroll bars off, rows beyond the grid's height could not be reached;
    // ArrangeHeights therefore makes the grid tall enough for all its rows.
    s.Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s.Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s.Grid->setFocusPolicy(Qt::NoFocus);
    // The grids show; every action goes through the links, buttons and menus. A disabled grid keeps
    // the colours of an enabled one.
    s.Grid->setEnabled(false);
    QPalette pal = s.Grid->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::Base, QPalette::WindowText})
        pal.setColor(QPalette::Disabled, role, pal.color(QPalette::Active, role));
    s.Grid->setPalette(pal);
    s.Links = new QWidget(s.Panel);
    s.Links->setObjectName(Name + QStringLiteral("Links"));
    s.Footer = new QWidget(s.Panel);
    s.Footer->setObjectName(Name + QStringLiteral("Footer"));
    s.Button = new QPushButton(Button, s.Footer);
    s.Button->setObjectName(Name + QStringLiteral("Button"));
    s.Menu = new QMenu(this);
    s.Menu->setObjectName(Name + QStringLiteral("Menu"));
    // The lambda captures a copy of the menu pointer, because s is a local that ends with this
    // call. Subtracting the menu's width puts its right edge at the given point.
    QMenu *menu = s.Menu;
    s.Panel->OnOperateClick = [menu](THeaderPanel *, QPoint p) { menu->popup(p - QPoint(menu->sizeHint().width(), 0)); };
    return s;
}

void TOnLineCenterFm::SetHelpHint()
{
    if (MoreHelpItem)
        MoreHelpItem->setStatusTip(QStringLiteral("web\\k08.htm"));
}

void TOnLineCenterFm::ApplyTheme()
{
    TCenterFm::ApplyTheme();
    for (TSection *s : {&Common, &Banks, &Insure}) {
        // TitleBar and Footer are created together with Panel in makeSection, so a section without
        // a panel has nothing to colour.
        if (!s->Panel)
            continue;
        setColor(s->TitleBar, QPalette::Window, CurrentScheme().ChildForm.PanelColor);
        setColor(s->Footer, QPalette::Window, CurrentScheme().ChildForm.PanelColor);
    }
}

void TOnLineCenterFm::InitPanels()
{
    TCenterFm::InitPanels();
    // Index 0 stands for mpDesc, 1 for the common data and 2 for the banks. The insurance section
    // has no flag, so its visibility is not kept.
    PanelFlags.assign(3, true);
}

// Reads flags 1 and 2 without checking the size, so PanelFlags must hold three entries by now.
// mpDesc is hidden whatever flag 0 says.
void TOnLineCenterFm::LoadPanelSettings()
{
    TCenterFm::LoadPanelSettings();
    mpDesc->hide();
    Common.Panel->setVisible(PanelFlags[1]);
    Banks.Panel->setVisible(PanelFlags[2]);
    // Shown only on the user's request, until the page loads its settings again.
    Insure.Panel->hide();
}

// The flags are taken from the panels before the base method runs, so that it works with the
// current state. The resize guarantees that the three indexes exist.
void TOnLineCenterFm::SavePanelSettings()
{
    PanelFlags.resize(3);
    PanelFlags[0] = !mpDesc->isHidden();
    PanelFlags[1] = !Common.Panel->isHidden();
    PanelFlags[2] = !Banks.Panel->isHidden();
    TCenterFm::SavePanelSettings();
}

void TOnLineCenterFm::RefreshData()
{
    TCenterFm::RefreshData();
    // Hidden again after the base refresh, so that it stays out of the layout whatever that
    // refresh did.
    mpAccounts->hide();
    FillCommonData();
    FillOnlineBanks();
    FillSocialInsure();
    ScrollBox->verticalScrollBar()->setValue(0);
    ArrangePanels();
}

// Gives an empty string for a kind outside 1 to 6, for missing settings or ini file, and for an
// entry that does not exist. Kind 1, for example, reads CommonRows[0], the key SecuPrice.
QString TOnLineCenterFm::GetLastUpdate(int Kind)
{
    if (Kind < 1 || Kind > 6 || !Settings || !Settings->IniFile())
        return QString();
    return Settings->IniFile()->ReadString(QStringLiteral("OnlineUpdate"), QString::fromLatin1(CommonRows[Kind - 1].key),
                                           QString());
}

// Deletes the links at once, recognising them by the two name prefixes. A new prefix passed to
// addLinks has to be added here too, or old links would pile up on every refill.
void TOnLineCenterFm::clearLinks(TSection &Section)
{
    const auto links = Section.Links->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    for (QLabel *l : links)
        if (l->objectName().startsWith(QLatin1String("CDLVIEW")) || l->objectName().startsWith(QLatin1String("OALVIEW")))
            delete l;
}

// Adds one link per grid row, group rows included, so the grid must be complete first; Caption may
// read its cells. A link remembers only its row number, and the click handler looks up the data at
// that moment. Links and rows must therefore be rebuilt together.
void TOnLineCenterFm::addLinks(TSection &Section, const QString &Prefix, const std::function<QString(int)> &Caption,
                               const std::function<void(int)> &Click)
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    font.setUnderline(true);
    for (int row = 0; row < Section.Grid->rowCount(); ++row) {
        auto *l = new QLabel(QStringLiteral("<a href=\"#\" style=\"color:navy\">%1</a>").arg(Caption(row)), Section.Links);
        l->setObjectName(Prefix + QString::number(row));
        l->setFont(font);
        l->setProperty("tag", row);
        l->setCursor(Qt::PointingHandCursor);
        l->adjustSize();
        // Right-aligned, with the bottom edge 2 pixels above the end of the row: row 0 ends at
        // RowHeight, row 1 at twice that. ArrangeHeights later corrects x for the final width but
        // keeps this y.
        l->move(Section.Links->width() - l->width() - 2, RowHeight * (row + 1) - l->height() - 2);
        connect(l, &QLabel::linkActivated, this, [Click, row] { Click(row); });
        l->show();
    }
}

// Rows and links are cleared before the visibility test, so a hidden section keeps no stale ones.
// The loop bound, CommonRows, GetLastUpdate and OpenCommonDataItem all assume the same six kinds.
void TOnLineCenterFm::FillCommonData()
{
    QTableWidget *grid = CommonDataGrid;
    grid->setRowCount(0);
    clearLinks(Common);
    if (Common.Panel->isHidden())
        return;
    for (int kind = 1; kind <= 6; ++kind) {
        const int row = grid->rowCount();
        grid->insertRow(row);
        grid->setItem(row, 0, cell(QStringLiteral(" ") + QString::fromUtf8(CommonRows[kind - 1].name)));
        grid->setItem(row, 1, cell(GetLastUpdate(kind)));
        grid->setItem(row, 2, cell(QString::number(kind)));
    }
    addLinks(Common, QStringLiteral("CDLVIEW"), [](int) { return QStringLiteral("查看"); },
             [this](int row) { CommonDataLinkClick(row); });
}

// Lists the online accounts grouped by bank and client number, with a group row of kind 0 above
// its accounts of kind 1. Grouping compares neighbours only, so equal pairs must arrive together
// or a second group row appears. Records (5,A), (5,A), (7,A) give five rows: group, account,
// account, group, account. If the query does not open, the grid stays empty and the hint is shown.
void TOnLineCenterFm::FillOnlineBanks()
{
    QTableWidget *grid = OnlineBankGrid;
    grid->setRowCount(0);
    clearLinks(Banks);
    // Done before the visibility test, because the insurance section uses the same plugin list
    // even while the bank section is hidden.
    Plugins->ScanFolder();
    if (Banks.Panel->isHidden())
        return;
    TDicList list;
    if (list.OpenOnlineAccts()) {
        bool first = true;
        int lastBank = 0;
        QString lastClient;
        for (list.Query->First(); !list.Query->Eof(); list.Query->Next()) {
            const int bank = list.Query->FieldByName("BankID")->AsInteger();
            const QString client = list.Query->FieldByName("ClientNo")->AsString();
            // first forces a group row for the first record; without it, bank 0 with an empty
            // client number would equal the starting values and get none.
            if (first || bank != lastBank || client != lastClient) {
                const int row = grid->rowCount();
                grid->insertRow(row);
                grid->setItem(row, BName, cell(Plugins->NameOfId(bank) + QStringLiteral(" ") + client));
                grid->setItem(row, BBankId, cell(QString::number(bank)));
                grid->setItem(row, BClientNo, cell(client));
                grid->setItem(row, BRowKind, cell(QStringLiteral("0")));
            }
            first = false;
            lastBank = bank;
            lastClient = client;
            const int type = list.Query->FieldByName("AcctType")->AsInteger();
            const int row = grid->rowCount();
            grid->insertRow(row);
            grid->setItem(row, BName, cell(QStringLiteral("   ") + list.Query->FieldByName("Name")->AsString()));
            grid->setItem(row, BTypeName, cell(GetAcctTypeName(type)));
            grid->item(row, BTypeName)->setTextAlignment(Qt::AlignCenter);
            grid->setItem(row, BType, cell(QString::number(type)));
            grid->setItem(row, BDate, cell(DateToChineseText(list.Query->FieldByName("LastDownDate")->AsDateTime())));
            grid->setItem(row, BAcctId, cell(QString::number(list.Query->FieldByName("ID")->AsInteger())));
            grid->setItem(row, BBankId, cell(QString::number(bank)));
            grid->setItem(row, BClientNo, cell(client));
            grid->setItem(row, BAcctNo, cell(list.Query->FieldByName("AcctNo")->AsString()));
            grid->setItem(row, BRowKind, cell(QStringLiteral("1")));
        }
        list.Query->Close();
    }
    addLinks(Banks, QStringLiteral("OALVIEW"),
             [grid](int row) { return text(grid, row, BRowKind) == QLatin1String("0") ? QStringLiteral("更新") : QStringLiteral("查看"); },
             [this](int row) { BankLinkClick(row); });
}

// Works like FillOnlineBanks, grouping by city and personal code. A group row leaves IAcctName
// unset, and that empty cell selects both the link's caption and its action.
void TOnLineCenterFm::FillSocialInsure()
{
    QTableWidget *grid = OnlineSocialInsureGrid;
    grid->setRowCount(0);
    clearLinks(Insure);
    if (Insure.Panel->isHidden())
        return;
    TDicList list;
    if (list.OpenOnlineInsureAccts()) {
        bool first = true;
        QString lastArea, lastCode;
        for (list.Query->First(); !list.Query->Eof(); list.Query->Next()) {
            const QString area = list.Query->FieldByName("City")->AsString();
            const QString code = list.Query->FieldByName("PersonID")->AsString();
            if (first || area != lastArea || code != lastCode) {
                const int row = grid->rowCount();
                grid->insertRow(row);
                grid->setItem(row, IArea, cell(area));
                grid->setItem(row, IPluginId, cell(QString::number(SocialInsurePluginId)));
                grid->setItem(row, ICode, cell(code));
                grid->setItem(row, IRowKind, cell(QStringLiteral("0")));
            }
            first = false;
            lastArea = area;
            lastCode = code;
            const int row = grid->rowCount();
            grid->insertRow(row);
            grid->setItem(row, ICode, cell(code));
            grid->setItem(row, IAcctId, cell(QString::number(list.Query->FieldByName("ID")->AsInteger())));
            grid->setItem(row, IAcctName, cell(list.Query->FieldByName("Name")->AsString()));
            grid->setItem(row, IKind, cell(GetSocialInsureName(list.Query->FieldByName("InsureType")->AsInteger())));
            grid->setItem(row, IBalance, cell(moneytext::Plain(list.Query->FieldByName("Balance")->AsFloat())));
            grid->setItem(row, IDate, cell(DateToChineseText(list.Query->FieldByName("LastDownDate")->AsDateTime())));
            grid->setItem(row, IType, cell(QString::number(list.Query->FieldByName("AcctType")->AsInteger())));
            grid->setItem(row, IRowKind, cell(QStringLiteral("1")));
        }
        list.Query->Close();
    }
    addLinks(Insure, QStringLiteral("OALVIEW"),
             [grid](int row) { return text(grid, row, IAcctName).isEmpty() ? QStringLiteral("更新") : QStringLiteral("查看"); },
             [this](int row) { InsureLinkClick(row); });
}

// Opens the view for one kind of common data. Kinds 1 and 2 share a page and differ only in the
// tab. Pages need MainCtrl and are skipped without it, while kinds 4 and 5 do not depend on it.
// Any other number, such as the 0 read from an unset cell, does nothing.
void TOnLineCenterFm::OpenCommonDataItem(int Kind)
{
    const auto show = [](const QString &Page, int Tab) {
        if (MainCtrl)
            MainCtrl->ShowForm(Page, 0, false, Tab);
    };
    switch (Kind) {
    case 1:
        show(QStringLiteral("TSecurityPriceFm"), 0);
        break;
    case 2:
        show(QStringLiteral("TSecurityPriceFm"), 1);
        break;
    case 3:
        show(QStringLiteral("TCurrListFm"), 1);
        break;
    case 4:
        market::ShowSavingRateTable();
        break;
    case 5:
        TFeeSetFm::Execute(this);
        break;
    case 6:
        show(QStringLiteral("TNavigateFm"), 2);
        break;
    default:
        break;
    }
}

void TOnLineCenterFm::CommonDataLinkClick(int Row) { OpenCommonDataItem(text(CommonDataGrid, Row, 2).toInt()); }

// The account type in the hidden column chooses the register form, and the id column tells it
// which account to show.
void TOnLineCenterFm::showRegister(QTableWidget *Grid, int Row, int IdColumn, int TypeColumn)
{
    if (MainCtrl)
        MainCtrl->ShowForm(pagetable::GetRegisterFormName(text(Grid, Row, TypeColumn).toInt(), QString()),
                           text(Grid, Row, IdColumn).toInt(), false, 0);
}

// An account row opens its register; a group row runs the bank's plugin for that client number,
// both taken from the row's hidden cells.
void TOnLineCenterFm::BankLinkClick(int Row)
{
    if (text(OnlineBankGrid, Row, BRowKind) != QLatin1String("0")) {
        showRegister(OnlineBankGrid, Row, BAcctId, BType);
        return;
    }
    afterRun(Plugins->RunPlugin(text(OnlineBankGrid, Row, BBankId).toInt(), text(OnlineBankGrid, Row, BClientNo), QString(),
                                QString(), TPluginList::OptUpdateAccount),
             true);
}

void TOnLineCenterFm::InsureLinkClick(int Row)
{
    if (!text(OnlineSocialInsureGrid, Row, IAcctName).isEmpty()) {
        showRegister(OnlineSocialInsureGrid, Row, IAcctId, IType);
        return;
    }
    afterRun(Plugins->RunPlugin(SocialInsurePluginId, text(OnlineSocialInsureGrid, Row, ICode), QString(), QString(),
                                TPluginList::OptUpdateAccount),
             true);
}

// Does nothing after a failed or cancelled run. The link handlers ask for the posted message,
// since a direct RefreshData deletes the link labels, including the one whose click is still being
// handled. Buttons and menus survive a refill and refresh directly.
void TOnLineCenterFm::afterRun(bool Ok, bool PostChange)
{
    if (!Ok)
        return;
    if (PostChange) {
        // The message goes to the current page if there is one, otherwise to this page. The cast
        // gives both branches of the conditional a common type.
        QObject *page = MainCtrl && MainCtrl->CurrentPage ? static_cast<QObject *>(MainCtrl->CurrentPage) : this;
        win::PostMessageToWindow(page, UM_DATACHANGED);
    } else if (MainCtrl) {
        MainCtrl->RefreshCurrentPage();
    } else {
        RefreshData();
    }
}

void TOnLineCenterFm::ToggleSection(THeaderPanel *Section)
{
    // The visibility has to change first: the Fill methods add no rows to a hidden panel, so
    // filling earlier would show an empty section.
    Section->setVisible(Section->isHidden());
    if (Section == Common.Panel)
        FillCommonData();
    else if (Section == Banks.Panel)
        FillOnlineBanks();
    else
        FillSocialInsure();
    ArrangePanels();
}

// Widths come before heights, because ArrangeHeights places the inner widgets by the client width
// set in ArrangeWidths.
void TOnLineCenterFm::ArrangePanels()
{
    TCenterFm::ArrangePanels();
    mpAccounts->hide();
    ArrangeWidths();
    ArrangeHeights();
}

void TOnLineCenterFm::ArrangeWidths()
{
    const int client = ScrollBox->viewport()->width();
    // In a narrow viewport the panels keep their present width and x. Above the limit, a client
    // width of 900 with mpDesc taking 200 gives panels with a client width of 676 at x 216.
    if (client <= 480)
        return;
    const int w = VisibleWidth(mpDesc);
    Banks.Panel->SetClientWidth(client - w - 24);
    Banks.Panel->move(w + 16, Banks.Panel->y());
    for (TSection *s : {&Common, &Insure}) {
        s->Panel->SetClientWidth(Banks.Panel->ClientRect().width());
        s->Panel->move(Banks.Panel->x(), s->Panel->y());
    }
}

// Stacks the panels in the order banks, insurance, common data, and lays out the inside of each. A
// hidden panel is laid out too but adds nothing to top, so the next one takes its place.
void TOnLineCenterFm::ArrangeHeights()
{
    int top = 8;
    for (TSection *s : {&Banks, &Insure, &Common}) {
        THeaderPanel *p = s->Panel;
        const int rows = s->Grid->rowCount();
        // An empty section gets 40 pixels, the height of the hint. Otherwise the 8 extra pixels
        // become margins of 4 above and below the grid, which leaves exactly RowHeight per row.
        const int content = rows == 0 ? 40 : RowHeight * rows + 8;
        p->SetClientHeight(TitleBarHeight + content + FooterHeight);
        p->move(p->x(), top);
        top += p->isHidden() ? 0 : p->height() + 8;

        const QRect r = p->ClientRect();
        s->TitleBar->setGeometry(r.left(), r.top(), r.width(), TitleBarHeight);
        const int gridWidth = r.width() - LinkWidth - 8;
        s->Grid->setGeometry(r.left() + 4, r.top() + TitleBarHeight + 4, gridWidth, std::max(content - 8, 1));
        // Same top and height as the grid, so that each link stays level with its row.
        s->Links->setGeometry(r.left() + 4 + gridWidth, s->Grid->y(), LinkWidth, s->Grid->height());
        for (QLabel *l : s->Links->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            l->move(s->Links->width() - l->width() - 2, l->y());
        s->Hint->setGeometry(r.left() + 8, r.top() + TitleBarHeight, r.width() - 16, 40);
        s->Footer->setGeometry(r.left(), r.top() + TitleBarHeight + content, r.width(), FooterHeight);
        s->Button->adjustSize();
        s->Button->move(s->Footer->width() - s->Button->width() - 8, (FooterHeight - s->Button->height()) / 2);
        s->Grid->setVisible(rows > 0);
        s->Links->setVisible(rows > 0);
        s->Hint->setVisible(rows == 0);

        // Column widths and the titles over them.
        QTableWidget *g = s->Grid;
        const auto titles = s->TitleBar->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
        QList<int> visible;
        for (int c = 0; c < g->columnCount(); ++c)
            if (!g->isColumnHidden(c))
                visible << c;
        const int fixed = 110;
        // Every visible column but the first is 110 wide and the first takes the rest, at least
        // 60. With a grid width of 500, three columns give 280, 110 and 110.
        const int first = std::max(gridWidth - fixed * int(visible.size() - 1), 60);
        for (int i = 0; i < visible.size(); ++i)
            g->setColumnWidth(visible[i], i == 0 ? first : fixed);
        // Runs after the widths are set, since the column positions depend on them. The 4 in x is
        // the grid's left offset within the panel. The first title is left-aligned, middle ones
        // are centred, and the last ends 20 pixels before the column's right edge but never starts
        // left of it: in a 110 column a 60 wide title starts at x + 30, a 100 wide one at x.
        for (int i = 0; i < titles.size() && i < visible.size(); ++i) {
            QLabel *t = titles[i];
            t->adjustSize();
            const int x = 4 + g->columnViewportPosition(visible[i]);
            const bool last = i == visible.size() - 1;
            if (i == 0)
                t->move(x + 4, (TitleBarHeight - t->height()) / 2);
            else if (last)
                t->move(std::max(x, x + g->columnWidth(visible[i]) - t->width() - 20), (TitleBarHeight - t->height()) / 2);
            else
                t->move(x + (g->columnWidth(visible[i]) - t->width()) / 2, (TitleBarHeight - t->height()) / 2);
        }
    }
    // The content ends below the last visible panel, which gives the scroll box its vertical
    // range.
    ScrollContent->resize(ScrollBox->viewport()->width(), top);
}

// Registers the page's factory under its class name, one command for HTML pages and two menu
// commands that share a handler. MainCtrl is tested when a command runs, not here, and the current
// page is refreshed only after the dialog reports success.
void InstallOnlineCenter()
{
    pagetable::RegisterPageClass(QStringLiteral("TOnLineCenterFm"), [] { return new TOnLineCenterFm(); });
    THTMLNavigate::RegisterCommand(QStringLiteral("_NewOnlineBankAcct"), [] {
        if (TNewOnlineBankAcct::Execute(0) && MainCtrl)
            MainCtrl->RefreshCurrentPage();
    });
    const auto update = [] {
        if (ShowUpdatePluginDlg(false, 0, -1) && MainCtrl)
            MainCtrl->RefreshCurrentPage();
    };
    TMainForm::Hooks().Commands.insert(QStringLiteral("mmiUpdatePlugins"), update);
    TMainForm::Hooks().Commands.insert(QStringLiteral("mmiUpdatePluginsDisable"), update);
}
