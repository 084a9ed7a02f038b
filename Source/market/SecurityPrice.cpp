/*
 * Shows closing prices of securities and net values of funds on two tabs of the same build, and
 * lets the user add, edit, delete and print them. Each tab has two modes: every code on one date,
 * or every date of one code. Picking a code or a date switches the mode through a flag of that
 * tab, and ReloadGrid then opens the matching query and hands its data set to the grid. The
 * commands work on the current record of the active tab's list, which currentObject reads. The
 * availability of the edit commands is worked out again after each load and row change.
 */
#include "SecurityPrice.h"
#include "RefusedWrite.h"

#include "BusinessUT.h"
#include "CleanPrice.h"
#include "EditSecurityPrice.h"
#include "FundQuota.h"
#include "OnlineUpdate.h"
#include "PriceCells.h"
#include "SecurityPriceHistory.h"
#include "SecurityQuota.h"

#include "LsBrowseGrid.h"
#include "LsDropDownEdit.h"
#include "MainCtrl.h"
#include "PageTable.h"
#include "PrintGR.h"
#include "tvDatetimePicker.h"

#include "DicList.h"
#include "FillDropDown.h"
#include "IniUnt.h"
#include "JetDataSet.h"
#include "JetDate.h"
#include "JetField.h"
#include "SettingUT.h"
#include "TransObject.h"
#include "tvUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace market {

namespace {

// The settings section that holds the show-all choice of both tabs.
const QString Section = QStringLiteral("TSecurityPriceFm");

QToolButton *toolButton(QWidget *Bar, const char *Name, const QString &Text)
{
    auto *b = new QToolButton(Bar);
    b->setObjectName(QString::fromLatin1(Name));
    b->setText(Text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Bar->layout()->addWidget(b);
    return b;
}

// Without settings, or without a stored value, everything is shown.
bool showAll(const QString &Key)
{
    return !Settings || !Settings->IniFile() || Settings->IniFile()->ReadBool(Section, Key, true);
}

// Without settings the choice is not kept, and nothing is reported.
void storeShowAll(const QString &Key, bool Value)
{
    if (Settings && Settings->IniFile())
        Settings->IniFile()->WriteBool(Section, Key, Value);
}

} // namespace

// Returns a reference to a shared function object, so a caller can put another updater in place of
// the online dialog. It is created on the first call. An empty function is allowed, as
// sbUpdatePriceClick tests for it.
std::function<int(int, bool)> &TSecurityPriceFm::UpdateEntry()
{
    static std::function<int(int, bool)> entry = [](int Page, bool Only) { return ShowOnlineUpdate(Page, Only); };
    return entry;
}

TSecurityPriceFm::TSecurityPriceFm(QWidget *parent)
    : TChildForm(parent), m_secuList(std::make_unique<TDicList>()), m_fundList(std::make_unique<TDicList>())
{
    setObjectName(QStringLiteral("TSecurityPriceFm"));
    setWindowTitle(GetTitle());
    lblName = new QLabel(GetTitle(), CaptionBar());
    lblName->setObjectName(QStringLiteral("lblName"));

    QWidget *bar = ToolBar();
    // These buttons are not bound to the actions below; they are connected to the same methods
    // separately. Enabling or disabling a command therefore has to be done on both.
    sbAdd = toolButton(bar, "sbAdd", QStringLiteral("添加"));
    sbEdit = toolButton(bar, "sbEdit", QStringLiteral("修改"));
    sbDelete = toolButton(bar, "sbDelete", QStringLiteral("删除"));
    sbCleanPrice = toolButton(bar, "sbCleanPrice", QStringLiteral("价格整理"));
    sbUpdatePrice = toolButton(bar, "sbUpdatePrice", QStringLiteral("获取价格"));
    sbSecurityList = toolButton(bar, "sbSecurityList", QStringLiteral("代码维护"));
    if (auto *box = qobject_cast<QBoxLayout *>(bar->layout()))
        box->addStretch(1);

    actAddSecurityPrice = new QAction(QStringLiteral("添加"), this);
    actAddSecurityPrice->setObjectName(QStringLiteral("actAddSecurityPrice"));
    actEditSecurityPrice = new QAction(QStringLiteral("修改"), this);
    actEditSecurityPrice->setObjectName(QStringLiteral("actEditSecurityPrice"));
    actDeleteSecurityPrice = new QAction(QStringLiteral("删除"), this);
    actDeleteSecurityPrice->setObjectName(QStringLiteral("actDeleteSecurityPrice"));
    actPriceHistory = new QAction(QStringLiteral("价格历史"), this);
    actPriceHistory->setObjectName(QStringLiteral("actPriceHistory"));
    pmSecurityPrice = new QMenu(this);
    pmSecurityPrice->setObjectName(QStringLiteral("pmSecurityPrice"));
    pmSecurityPrice->addAction(actAddSecurityPrice);
    pmSecurityPrice->addAction(actEditSecurityPrice);
    pmSecurityPrice->addAction(actDeleteSecurityPrice);
    pmSecurityPrice->addSeparator();
    pmSecurityPrice->addAction(actPriceHistory);

    RzPageControl = new QTabWidget(ClientArea());
    RzPageControl->setObjectName(QStringLiteral("RzPageControl"));
    TabSheetSecurity = new QWidget;
    TabSheetSecurity->setObjectName(QStringLiteral("TabSheetSecurity"));
    TabSheetOpenFund = new QWidget;
    TabSheetOpenFund->setObjectName(QStringLiteral("TabSheetOpenFund"));
    RzPageControl->addTab(TabSheetSecurity, QStringLiteral("股票收盘价"));
    RzPageControl->addTab(TabSheetOpenFund, QStringLiteral("基金净值"));
    // buildTab assigns the date, check box, code, quote and grid members, so both calls must come
    // before the lines below that use them.
    buildTab(TabSheetSecurity, false);
    buildTab(TabSheetOpenFund, true);
    ClientArea()->layout()->addWidget(RzPageControl);

    // The dates and boxes get their starting values before their handlers are attached, so no load
    // starts here.
    RzDTEDate->SetDate(jetdate::today());
    RzDTEFundDate->SetDate(jetdate::today());
    // The setting says "show all" while the box says "only holdings", so the value is inverted
    // here and again when stored.
    RzCBOnlyHave->setChecked(!showAll(QStringLiteral("ShowAllSecurity")));
    RzCBFundOnlyHave->setChecked(!showAll(QStringLiteral("ShowAllOpenFund")));

    connect(sbAdd, &QToolButton::clicked, this, &TSecurityPriceFm::actAddSecurityPriceExecute);
    connect(sbEdit, &QToolButton::clicked, this, &TSecurityPriceFm::actEditSecurityPriceExecute);
    connect(sbDelete, &QToolButton::clicked, this, &TSecurityPriceFm::actDeleteSecurityPriceExecute);
    connect(sbCleanPrice, &QToolButton::clicked, this, &TSecurityPriceFm::sbCleanPriceClick);
    connect(sbUpdatePrice, &QToolButton::clicked, this, &TSecurityPriceFm::sbUpdatePriceClick);
    connect(sbSecurityList, &QToolButton::clicked, this, &TSecurityPriceFm::sbSecurityListClick);
    connect(actAddSecurityPrice, &QAction::triggered, this, &TSecurityPriceFm::actAddSecurityPriceExecute);
    connect(actEditSecurityPrice, &QAction::triggered, this, &TSecurityPriceFm::actEditSecurityPriceExecute);
    connect(actDeleteSecurityPrice, &QAction::triggered, this, &TSecurityPriceFm::actDeleteSecurityPriceExecute);
    connect(actPriceHistory, &QAction::triggered, this, &TSecurityPriceFm::actPriceHistoryExecute);
    connect(RzPageControl, &QTabWidget::currentChanged, this, &TSecurityPriceFm::RzPageControlChange);
    // The clicked signal comes from the user only, so setChecked in code neither reloads the grid
    // nor changes the stored choice.
    connect(RzCBOnlyHave, &QCheckBox::clicked, this, &TSecurityPriceFm::RzCBOnlyHaveClick);
    connect(RzCBFundOnlyHave, &QCheckBox::clicked, this, &TSecurityPriceFm::RzCBFundOnlyHaveClick);
    connect(sbSecurityQuota, &QPushButton::clicked, this, &TSecurityPriceFm::sbSecurityQuotaClick);
    connect(sbFundQuota, &QPushButton::clicked, this, &TSecurityPriceFm::sbFundQuotaClick);
    selCode->OnCloseUp = [this](QObject *) { selCodeCloseUp(); };
    selFundCode->OnCloseUp = [this](QObject *) { selFundCodeCloseUp(); };
    RzDTEDate->OnChange = [this](QObject *) { RzDTEDateChange(); };
    RzDTEFundDate->OnChange = [this](QObject *) { RzDTEFundDateChange(); };
    // Sets the captions for the first tab. Its unforced reload does nothing, because the page is
    // not visible yet.
    RzPageControlChange();
}

// Defined here, where DicList.h supplies the full type that unique_ptr needs to delete the lists.
TSecurityPriceFm::~TSecurityPriceFm() = default;

// Builds either tab from one layout. Fund selects the captions, object names and grid columns, and
// at the end the set of members that receive the widgets.
void TSecurityPriceFm::buildTab(QWidget *Tab, bool Fund)
{
    auto *layout = new QVBoxLayout(Tab);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *top = new QHBoxLayout;
    auto *dateLabel = new QLabel(Fund ? QStringLiteral("指定日期的基金净值") : QStringLiteral("指定日期的证券收盘价"), Tab);
    auto *date = new TLsDatetimePicker(Tab);
    date->setObjectName(Fund ? QStringLiteral("RzDTEFundDate") : QStringLiteral("RzDTEDate"));
    date->setFixedWidth(120);
    auto *only = new QCheckBox(Fund ? QStringLiteral("只显示持仓基金净值") : QStringLiteral("只显示持仓证券收盘价"), Tab);
    only->setObjectName(Fund ? QStringLiteral("RzCBFundOnlyHave") : QStringLiteral("RzCBOnlyHave"));
    auto *codeLabel = new QLabel(Fund ? QStringLiteral("指定基金代码，显示所有\n日期净值")
                                      : QStringLiteral("指定证券代码，显示所有\n日期收盘价"),
                                 Tab);
    auto *code = new shell::TLsDropDownList(Tab);
    code->setObjectName(Fund ? QStringLiteral("selFundCode") : QStringLiteral("selCode"));
    code->setFixedWidth(200);
    auto *quote = new QPushButton(Fund ? QStringLiteral("该基金行情") : QStringLiteral("该股行情"), Tab);
    quote->setObjectName(Fund ? QStringLiteral("sbFundQuota") : QStringLiteral("sbSecurityQuota"));
    top->addWidget(dateLabel);
    top->addWidget(date);
    top->addWidget(only);
    top->addSpacing(16);
    top->addWidget(codeLabel);
    top->addWidget(code);
    top->addWidget(quote);
    top->addStretch(1);
    layout->addLayout(top);

    auto *grid = new shell::TLsBrowseGrid(Tab);
    grid->setObjectName(Fund ? QStringLiteral("LsBGOpenFund") : QStringLiteral("LsBGSecurity"));
    grid->KeyField = QStringLiteral("TransObjID");
    // The two lists name their code and name fields differently, while PriceDate and MessureQuant
    // are common to both. Editing relies on the same name fields.
    if (Fund)
        grid->SetColumns({{QStringLiteral("Code"), QStringLiteral("基金代码"), 0, 90},
                          {QStringLiteral("ShortName"), QStringLiteral("基金名称"), 0, 160},
                          {QStringLiteral("PriceDate"), QStringLiteral("日期"), 0, 100},
                          {QStringLiteral("MessureQuant"), QStringLiteral("净值"), 0, 110}});
    else
        grid->SetColumns({{QStringLiteral("SecuCode"), QStringLiteral("证券代码"), 0, 90},
                          {QStringLiteral("SecuName"), QStringLiteral("证券名称"), 0, 160},
                          {QStringLiteral("PriceDate"), QStringLiteral("日期"), 0, 100},
                          {QStringLiteral("MessureQuant"), QStringLiteral("价格"), 0, 110}});
    // The numbers are column positions: 2 is the date and 3 the price or net value. Reordering the
    // columns above means changing them too.
    grid->setItemDelegate(new TPriceCellDelegate({2}, {3}, grid));
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint &At) { popupMenu(grid, At); });
    // Only a double click on a row opens the editor.
    connect(grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &Index) {
        m_rowHit = Index.isValid();
        if (m_rowHit)
            actEditSecurityPriceExecute();
    });
    layout->addWidget(grid, 1);

    // The widgets are held in locals until here, so the code above is the same for both tabs.
    if (Fund) {
        RzDTEFundDate = date;
        RzCBFundOnlyHave = only;
        selFundCode = code;
        sbFundQuota = quote;
        LsBGOpenFund = grid;
    } else {
        RzDTEDate = date;
        RzCBOnlyHave = only;
        selCode = code;
        sbSecurityQuota = quote;
        LsBGSecurity = grid;
    }
}

bool TSecurityPriceFm::fundTab() const { return RzPageControl->currentIndex() == 1; }

shell::TLsBrowseGrid *TSecurityPriceFm::activeGrid() const { return fundTab() ? LsBGOpenFund : LsBGSecurity; }

TDicList *TSecurityPriceFm::activeList() const { return fundTab() ? m_fundList.get() : m_secuList.get(); }

// Returns 0 when there is no usable row: no data set, a closed or empty one, or a cursor on no
// record. The commands take 0 as nothing selected and return without acting.
int TSecurityPriceFm::currentObject() const
{
    jet::DataSet *set = activeList()->Query->GetADOQuery();
    if (!set || !set->Active() || set->IsEmpty() || set->RecNo() <= 0)
        return 0;
    return set->FieldByName(u"TransObjID")->AsInteger();
}

bool TSecurityPriceFm::GetCanPrint()
{
    jet::DataSet *set = activeList()->Query->GetADOQuery();
    return set && set->Active() && !set->IsEmpty();
}

int TSecurityPriceFm::GetPage() { return RzPageControl->currentIndex(); }

// The base class gets every value, but the tab changes only for 0 and 1.
void TSecurityPriceFm::SetPage(int Value)
{
    TChildForm::SetPage(Value);
    if (Value == 0 || Value == 1)
        RzPageControl->setCurrentIndex(Value);
}

// Refills both code lists, then reloads the active tab even if the page is not visible.
void TSecurityPriceFm::RefreshData()
{
    TChildForm::RefreshData();
    FillAllSecuritiesDropDown(selCode);
    FillAllFundDropDown(selFundCode);
    ReloadGrid(true);
}

// Opens one of four queries, chosen by tab and mode, and shows its result. Without Force it does
// nothing while the page is hidden, which keeps the constructor and hidden tab changes from
// loading data.
void TSecurityPriceFm::ReloadGrid(bool Force)
{
    if (!Force && !isVisible())
        return;
    const bool fund = fundTab();
    shell::TLsBrowseGrid *grid = activeGrid();
    TDicList *list = activeList();
    // Painting is held back until the new data set is in place, so the grid is not drawn while its
    // query is being reopened.
    grid->setUpdatesEnabled(false);
    // In history mode the code decides and the date and check box are ignored; otherwise the date
    // decides and the code is ignored. The queries expect "show all", so the box is inverted.
    if (!fund) {
        if (m_secuHistory)
            list->OpenSecuPriceHistory(selCode->Key());
        else
            list->OpenSecuPrices(!RzCBOnlyHave->isChecked(), RzDTEDate->Date());
    } else {
        if (m_fundHistory)
            list->OpenFundPriceHistory(selFundCode->Key());
        else
            list->OpenFundPrices(!RzCBFundOnlyHave->isChecked(), RzDTEFundDate->Date());
    }
    grid->SetDataSet(list->Query->GetADOQuery());
    grid->setUpdatesEnabled(true);
    // This runs on every reload, but the grid needs the connection once; the property on the grid
    // marks it as done. The null check is there because a view has no selection model until it has
    // a model.
    if (grid->selectionModel() && !grid->property("wired").toBool()) {
        grid->setProperty("wired", true);
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this] { DataSourceDataChange(); });
    }
    // Called directly as well, because a load need not change the current row, and an empty result
    // must still disable the commands.
    DataSourceDataChange();
    if (MainCtrl)
        MainCtrl->UpdateCanPrint();
}

// Editing, deleting and the history need a current record. Adding does not, so it stays enabled.
void TSecurityPriceFm::DataSourceDataChange()
{
    const bool onRow = currentObject() > 0;
    actEditSecurityPrice->setEnabled(onRow);
    actDeleteSecurityPrice->setEnabled(onRow);
    actPriceHistory->setEnabled(onRow);
    sbEdit->setEnabled(onRow);
    sbDelete->setEnabled(onRow);
}

// Changes the captions to the wording of the tab in front, then loads its grid if the page is
// visible.
void TSecurityPriceFm::RzPageControlChange()
{
    const bool fund = fundTab();
    actPriceHistory->setText(fund ? QStringLiteral("净值历史") : QStringLiteral("价格历史"));
    sbUpdatePrice->setText(fund ? QStringLiteral("获取净值") : QStringLiteral("获取价格"));
    const QString word = fund ? QStringLiteral("基金净值") : QStringLiteral("股票价格");
    actAddSecurityPrice->setText(QStringLiteral("添加") + word);
    actEditSecurityPrice->setText(QStringLiteral("修改") + word);
    actDeleteSecurityPrice->setText(QStringLiteral("删除") + word);
    ReloadGrid(false);
}

// Over empty space the row commands are disabled even if some row is current, so the menu cannot
// act on a row the user did not point at. The tool buttons keep their state.
void TSecurityPriceFm::popupMenu(shell::TLsBrowseGrid *Grid, const QPoint &At)
{
    m_rowHit = Grid->indexAt(At).isValid();
    const bool onRow = m_rowHit && currentObject() > 0;
    actEditSecurityPrice->setEnabled(onRow);
    actDeleteSecurityPrice->setEnabled(onRow);
    actPriceHistory->setEnabled(onRow);
    pmSecurityPrice->popup(Grid->viewport()->mapToGlobal(At));
}

void TSecurityPriceFm::sbUpdatePriceClick()
{
    // The updater takes 2 for funds and 1 for securities, the same numbers as the edit and history
    // dialogs. A result above zero reloads the code lists and the grid.
    if (UpdateEntry() && UpdateEntry()(fundTab() ? 2 : 1, true) > 0)
        RefreshData();
}

// Id 0 and an empty name open the editor without a security chosen. The day is the one in the
// tab's date field, or today when that field holds no date.
void TSecurityPriceFm::actAddSecurityPriceExecute()
{
    const bool fund = fundTab();
    const TDateTime day = fund ? RzDTEFundDate->Date() : RzDTEDate->Date();
    if (EditSecuPrice(0, false, QString(), day > 0 ? day : jetdate::today(),
                      fund ? QStringLiteral("净值") : QStringLiteral("价格"), fund ? 2 : 1)
        > 0)
        ReloadGrid(true);
}

// Takes the name and day from the current record, not from the date field, because in history mode
// the rows have different dates.
void TSecurityPriceFm::actEditSecurityPriceExecute()
{
    const int id = currentObject();
    if (id <= 0)
        return;
    const bool fund = fundTab();
    jet::DataSet *set = activeList()->Query->GetADOQuery();
    const QString name = set->FieldByName(fund ? u"ShortName" : u"SecuName")->AsString();
    const TDateTime day = set->FieldByName(u"PriceDate")->AsDateTime();
    if (EditSecuPrice(id, true, name, day, fund ? QStringLiteral("净值") : QStringLiteral("价格"), fund ? 2 : 1) > 0)
        ReloadGrid(true);
}

// Deletes the price of one day, after asking; the security or fund itself stays.
void TSecurityPriceFm::actDeleteSecurityPriceExecute()
{
    const int id = currentObject();
    if (id <= 0)
        return;
    const bool fund = fundTab();
    if (!AskYesNo(fund ? QStringLiteral("您是否真的要删除此基金净值？") : QStringLiteral("您是否真的要删除此证券价格？")))
        return;
    // Read before the write, while the record is still the current one.
    const TDateTime day = activeList()->Query->GetADOQuery()->FieldByName(u"PriceDate")->AsDateTime();
    // The write counts as done only if the object loads and the price is then deleted; a failed
    // Load skips the deletion. The first argument is the text for a failure.
    WriteOrSay(fund ? QStringLiteral("删除基金净值失败！") : QStringLiteral("删除证券价格失败！"), [&] {
        if (fund) {
            TOpenFundObj f;
            return f.Load(id) && f.DeletePrice(day);
        }
        TSecuritiesObj s;
        return s.Load(id) && s.DeletePrice(day);
    });
    // Reloads whatever the outcome, so the grid shows what is stored.
    ReloadGrid(true);
}

void TSecurityPriceFm::actPriceHistoryExecute()
{
    const int id = currentObject();
    if (id <= 0)
        return;
    const bool fund = fundTab();
    ShowPriceHistory(id, fund ? 2 : 1, fund ? QStringLiteral("净值") : QStringLiteral("价格"));
}

// A result above zero reloads the page, since the prices on show may have changed.
void TSecurityPriceFm::sbCleanPriceClick()
{
    if (ShowCleanPrice() > 0)
        RefreshData();
}

void TSecurityPriceFm::sbSecurityListClick()
{
    // Opens the code page with 1 from the fund tab and 0 otherwise, which are the positions of the
    // funds and securities tabs there.
    if (MainCtrl)
        MainCtrl->ShowForm(QStringLiteral("TSecurityCodeFm"), 0, false, fundTab() ? 1 : 0);
}

// Switches to the history of the chosen code. The holdings box has no effect in this mode, so it
// is cleared and disabled; the stored choice is untouched, because only a click stores it.
void TSecurityPriceFm::selCodeCloseUp()
{
    m_secuHistory = true;
    const QSignalBlocker quiet(RzCBOnlyHave);
    RzCBOnlyHave->setChecked(false);
    RzCBOnlyHave->setEnabled(false);
    ReloadGrid(true);
}

// The fund tab has its own flag, so it can show a history while the other tab shows a single day.
void TSecurityPriceFm::selFundCodeCloseUp()
{
    m_fundHistory = true;
    const QSignalBlocker quiet(RzCBFundOnlyHave);
    RzCBFundOnlyHave->setChecked(false);
    RzCBFundOnlyHave->setEnabled(false);
    ReloadGrid(true);
}

// Picking a date leaves history mode and makes the holdings box usable again. The box stays
// unchecked if a history had cleared it, so everything on that day is shown until the user clicks
// it.
void TSecurityPriceFm::RzDTEDateChange()
{
    RzCBOnlyHave->setEnabled(true);
    m_secuHistory = false;
    ReloadGrid(true);
}

// The same return to the single day for the fund tab.
void TSecurityPriceFm::RzDTEFundDateChange()
{
    RzCBFundOnlyHave->setEnabled(true);
    m_fundHistory = false;
    ReloadGrid(true);
}

// Stores the inverse of the box, as the constructor reads it.
void TSecurityPriceFm::RzCBOnlyHaveClick()
{
    ReloadGrid(true);
    storeShowAll(QStringLiteral("ShowAllSecurity"), !RzCBOnlyHave->isChecked());
}

void TSecurityPriceFm::RzCBFundOnlyHaveClick()
{
    ReloadGrid(true);
    storeShowAll(QStringLiteral("ShowAllOpenFund"), !RzCBFundOnlyHave->isChecked());
}

// Works from the code chosen in the drop-down, not from the grid's current row, and asks for a
// choice when there is none.
void TSecurityPriceFm::sbSecurityQuotaClick()
{
    if (selCode->Key() <= 0) {
        ShowMsgBox(QStringLiteral("请选择您要查看的股票！"));
        selCode->setFocus();
        return;
    }
    ShowSecurityQuote(selCode->Key());
}

// Likewise uses the fund drop-down, whatever row is current.
void TSecurityPriceFm::sbFundQuotaClick()
{
    if (selFundCode->Key() <= 0) {
        ShowMsgBox(QStringLiteral("请选择您要查看的基金！"));
        selFundCode->setFocus();
        return;
    }
    ShowFundQuote(selFundCode->Key());
}

// Prints the grid in front under its tab's caption, with today's date rather than the date chosen
// on the tab.
void TSecurityPriceFm::PrintPage()
{
    PrintGrid(activeGrid(), RzPageControl->tabText(RzPageControl->currentIndex()),
              {DateToChineseText(jetdate::today())});
}

void TSecurityPriceFm::ApplyTheme()
{
    TChildForm::ApplyTheme();
    // The grids exist only once buildTab has run, so both are tested before they are styled.
    if (LsBGSecurity)
        InitGrid(LsBGSecurity);
    if (LsBGOpenFund)
        InitGrid(LsBGOpenFund);
}

// The name must match the one the code page passes to ShowForm to open this page.
void RegisterSecurityPricePage()
{
    pagetable::RegisterPageClass(QStringLiteral("TSecurityPriceFm"), [] { return new TSecurityPriceFm; });
}

} // namespace market
