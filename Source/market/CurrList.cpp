/*
 * A page with two tabs, one grid of currencies and one of exchange rates, from which rows are
 * added, edited and deleted and the base currency is chosen. Each grid shows the query of its own
 * TDicList, and delegates change only the text that is drawn. Commands go through actions to the
 * dialogs or straight to the stored objects; after a successful write the lists are reloaded and
 * the earlier row is looked up again. Three toolbar buttons serve both tabs by switching their
 * default action. UpdateActions must follow each change of row, data or base currency, since the
 * enabled states depend on all of them.
 */
#include "CurrList.h"
#include "RefusedWrite.h"

#include "BusinessUT.h"
#include "CurrDlg.h"

#include "LsBrowseGrid.h"
#include "LsGridModel.h"
#include "MainCtrl.h"
#include "PageTable.h"
#include "PrintGR.h"

#include "Book.h"
#include "BusiSetting.h"
#include "DicList.h"
#include "Price.h"
#include "TransObject.h"
#include "tvUtils.h"

#include "JetDate.h"
#include "UserMessages.h"
#include "WindowMessages.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace market {

namespace {

// The values are grid column positions, so both enums must keep the order of the SetColumns calls
// in the constructor. For example, colRate is 3 and RMBPRICE is the fourth column. A column moved
// in only one place would get the wrong format.
enum CurrencyColumn { colLocal, colName, colEnglish, colRate };
enum RateColumn { colName1, colBi, colName2, colAbbr, colQuant };

shell::TLsGridColumn column(const char *Field, const char *Caption, int Width,
                            Qt::Alignment Align = Qt::AlignLeft | Qt::AlignVCenter)
{
    shell::TLsGridColumn c;
    c.FieldName = QLatin1String(Field);
    c.Caption = QString::fromUtf8(Caption);
    c.Width = Width;
    c.Alignment = Align;
    return c;
}

// Without a settings object currency 1 counts as the base.
int baseCurrency() { return TheBusiSetting ? TheBusiSetting->GetBaseCurrency() : 1; }

class TCurrencyDelegate : public QStyledItemDelegate
{
public:
    TCurrencyDelegate(const TCurrListFm *Page, QObject *parent) : QStyledItemDelegate(parent), m_page(Page) {}

protected:
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override
    {
        // The base class fills the option from the model first; the page's text then replaces it.
        // In the other order the raw value would win.
        QStyledItemDelegate::initStyleOption(Option, Index);
        Option->text = m_page->CurrencyCellText(Index.row(), Index.column());
    }

private:
    // Not owned: the page creates this delegate as a child of its own currency grid.
    const TCurrListFm *m_page;
};

// The separator column is bound to the ID field, whose number is replaced by a slash when drawn. A
// rate of 7.1 is drawn as 7.1000, while an empty one stays blank instead of becoming 0.0000. The
// data underneath is not changed.
class TRateDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        if (Index.column() == colBi)
            Option->text = QStringLiteral(" / ");
        else if (Index.column() == colQuant && !Index.data().toString().isEmpty())
            Option->text = QString::number(Index.data().toDouble(), 'f', 4);
    }
};

// Gives 0 whenever there is no current record: no data set, a closed or empty one, or a position
// past the end. Callers treat anything below 1 as nothing selected, so they need no checks of
// their own. The field need not be a visible column.
int keyOf(shell::TLsBrowseGrid *Grid, const char16_t *Field)
{
    jet::DataSet *set = Grid->DataSet();
    if (!set || !set->Active() || set->IsEmpty() || set->Eof())
        return 0;
    return set->FieldByName(Field)->AsInteger();
}

} // namespace

// Hands out a reference to one function object shared by all pages, so another function can be
// assigned in place of the dialog. A caller writes CurrencyAdder()(): the first pair of brackets
// fetches the function, the second runs it. The replacement must return an id above 0 only when
// something was saved.
std::function<int()> &TCurrListFm::CurrencyAdder()
{
    static std::function<int()> f = [] { return AddCurrency(); };
    return f;
}

std::function<int(int)> &TCurrListFm::CurrencyEditor()
{
    static std::function<int(int)> f = [](int Id) { return EditCurrency(Id); };
    return f;
}

std::function<int()> &TCurrListFm::RateAdder()
{
    static std::function<int()> f = [] { return AddExchangeRate(); };
    return f;
}

// Takes the two currency ids of the pair, in the order of the stored row, and not the ID of the
// rate.
std::function<int(int, int)> &TCurrListFm::RateEditor()
{
    static std::function<int(int, int)> f = [](int A, int B) { return EditExchangeRate(A, B); };
    return f;
}

TCurrListFm::TCurrListFm(QWidget *parent)
    : TChildForm(parent), m_currencies(std::make_unique<TDicList>()), m_rates(std::make_unique<TDicList>())
{
    setObjectName(QStringLiteral("CurrListFm"));
    setWindowTitle(GetTitle());
    auto *lblName = new QLabel(GetTitle(), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    // Without a caption bar the label stays a child of the page itself.
    if (QWidget *caption = CaptionBar()) {
        lblName->setParent(caption);
        lblName->move(18, 8);
    }
    auto action = [this](const char *Name, const QString &Text) {
        auto *a = new QAction(Text, this);
        a->setObjectName(QLatin1String(Name));
        return a;
    };
    actAdd = action("actAdd", QStringLiteral("新添"));
    actEdit = action("actEdit", QStringLiteral("修改"));
    actDel = action("actDel", QStringLiteral("删除"));
    actLocalCurr = action("actLocalCurr", QStringLiteral("设置为本币"));
    ActPrice = action("ActPrice", QStringLiteral("牌价历史"));
    actOption = action("actOption", QStringLiteral("选项"));
    actOptionAll = action("actOptionAll", QStringLiteral("所有"));
    actOptionCash = action("actOptionCash", QStringLiteral("现钞"));
    actOptionBill = action("actOptionBill", QStringLiteral("现汇"));
    actRateAdd = action("actRateAdd", QStringLiteral("新添"));
    actRateEdit = action("actRateEdit", QStringLiteral("修改"));
    actRateDel = action("actRateDel", QStringLiteral("删除"));
    actHowTo = action("actHowTo", QStringLiteral("如何做"));
    // An action group is exclusive by default, so exactly one filter stays checked. LoadCurrencies
    // relies on this and reads only the "all" and "bill" actions.
    auto *filters = new QActionGroup(this);
    for (QAction *a : {actOptionAll, actOptionCash, actOptionBill}) {
        a->setCheckable(true);
        filters->addAction(a);
    }
    actOptionAll->setChecked(true);
    PmOption = new QMenu(this);
    PmOption->setObjectName(QStringLiteral("PmOption"));
    PmOption->addActions({actOptionAll, actOptionCash, actOptionBill});

    QWidget *bar = ToolBar();
    auto button = [bar](const char *Name, const QString &Text) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QLatin1String(Name));
        b->setText(Text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->layout()->addWidget(b);
        return b;
    };
    btnAdd = button("btnAdd", QStringLiteral("新添"));
    btnEdit = button("btnEdit", QStringLiteral("修改"));
    btnDel = button("btnDel", QStringLiteral("删除"));
    btnLocalCurr = button("btnLocalCurr", QStringLiteral("设置本币"));
    btnOption = button("btnOption", QStringLiteral("选项"));
    btnHowTo = button("btnHowTo", QStringLiteral("如何做"));
    btnPrice = button("btnPrice", QStringLiteral("牌价历史"));
    btnPrice->hide(); // the page offers no price history
    static_cast<QHBoxLayout *>(bar->layout())->addStretch(1);

    PageControl1 = new QTabWidget(ClientArea());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    ClientArea()->layout()->addWidget(PageControl1);
    // The order of the calls fixes the tab numbers: currencies 0, rates 1. UpdateButtons and
    // SetPage count on them.
    auto sheet = [this](const char *Name, const QString &Caption, QWidget *Grid) {
        auto *page = new QWidget;
        page->setObjectName(QLatin1String(Name));
        auto *fill = new QVBoxLayout(page);
        fill->setContentsMargins(2, 2, 2, 2);
        Grid->setParent(page);
        fill->addWidget(Grid);
        PageControl1->addTab(page, Caption);
    };
    DBGRID = new shell::TLsBrowseGrid;
    DBGRID->setObjectName(QStringLiteral("DBGRID"));
    DBGRID->KeyField = QStringLiteral("TransObjID");
    // The first column is bound to TransObjID so that CurrencyCellText can compare the id with the
    // base currency and draw a tick instead of the number.
    DBGRID->SetColumns({column("TransObjID", "本币", 50, Qt::AlignCenter), column("CHINESENAME", "货币名称", 140),
                        column("ENGLISHABBR", "英文缩写", 90),
                        column("RMBPRICE", "对人民币牌价", 110, Qt::AlignRight | Qt::AlignVCenter)});
    DBGRID->setItemDelegate(new TCurrencyDelegate(this, DBGRID));
    sheet("TabSheet3", QStringLiteral("货币"), DBGRID);
    RateGrid = new shell::TLsBrowseGrid;
    RateGrid->setObjectName(QStringLiteral("RateGrid"));
    RateGrid->KeyField = QStringLiteral("ID");
    RateGrid->SetColumns({column("Curr1name", "货币", 110), column("ID", "比", 40, Qt::AlignCenter),
                          column("Curr2name", "货币", 110), column("Abbr", "报价方式", 100),
                          column("MessureQuant", "牌价/汇率", 100, Qt::AlignRight | Qt::AlignVCenter)});
    RateGrid->setItemDelegate(new TRateDelegate(RateGrid));
    sheet("TabSheet4", QStringLiteral("外汇汇率"), RateGrid);

    pmMain = new QMenu(this);
    pmMain->setObjectName(QStringLiteral("pmMain"));
    // The first two entries are new actions with captions of their own that pass the click on.
    // actDel is added itself, so the menu shows its enabled state.
    pmMain->addAction(QStringLiteral("添加..."), actAdd, &QAction::trigger);
    pmMain->addAction(QStringLiteral("修改..."), actEdit, &QAction::trigger);
    pmMain->addAction(actDel);
    DBGRID->PopupMenu = pmMain;
    ApplyGridColors(DBGRID);
    ApplyGridColors(RateGrid);

    connect(actAdd, &QAction::triggered, this, &TCurrListFm::actAddExecute);
    connect(actEdit, &QAction::triggered, this, &TCurrListFm::actEditExecute);
    connect(actDel, &QAction::triggered, this, &TCurrListFm::actDelExecute);
    connect(actLocalCurr, &QAction::triggered, this, &TCurrListFm::actLocalCurrExecute);
    connect(actRateAdd, &QAction::triggered, this, &TCurrListFm::actRateAddExecute);
    connect(actRateEdit, &QAction::triggered, this, &TCurrListFm::actRateEditExecute);
    connect(actRateDel, &QAction::triggered, this, &TCurrListFm::actRateDelExecute);
    connect(actHowTo, &QAction::triggered, this, &TChildForm::ShowHelp);
    connect(btnHowTo, &QToolButton::clicked, this, &TChildForm::ShowHelp);
    // This button has no default action, so its click is wired by hand and UpdateActions has to
    // copy the enabled state to it.
    connect(btnLocalCurr, &QToolButton::clicked, actLocalCurr, &QAction::trigger);
    connect(btnOption, &QToolButton::clicked, this,
            [this] { PmOption->exec(btnOption->mapToGlobal(QPoint(0, btnOption->height()))); });
    for (QAction *a : {actOptionAll, actOptionCash, actOptionBill})
        connect(a, &QAction::triggered, this, [this] {
            LoadCurrencies();
            UpdateActions();
        });
    // The slot is called directly and not through the action, so the enabled state has to be
    // tested here; the rate grid below does the same.
    connect(DBGRID, &QAbstractItemView::doubleClicked, this, [this] {
        if (actEdit->isEnabled())
            actEditExecute();
    });
    connect(RateGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (actRateEdit->isEnabled())
            actRateEditExecute();
    });
    DBGRID->AfterScroll = [this](jet::DataSet *) { UpdateActions(); };
    RateGrid->AfterScroll = [this](jet::DataSet *) { UpdateActions(); };
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { UpdateButtons(); });
    // Comes last because it needs the grids, buttons and checked filter to exist. It also sets the
    // buttons for the first tab, whose currentChanged signal was emitted before the connection
    // above was made.
    RefreshData();
}

// The grids are child widgets and are deleted by the base class destructor, after the members
// m_currencies and m_rates are gone. Detaching them here keeps them from pointing at destroyed
// data sets in between.
TCurrListFm::~TCurrListFm()
{
    DBGRID->SetDataSet(static_cast<jet::DataSet *>(nullptr));
    RateGrid->SetDataSet(static_cast<jet::DataSet *>(nullptr));
}

// The lists are loaded before UpdateButtons, since the enabled states are read from the current
// records. The print state comes last because it depends on the number of currency rows.
void TCurrListFm::RefreshData()
{
    TChildForm::RefreshData();
    LoadCurrencies();
    LoadRates();
    UpdateButtons();
    if (MainCtrl)
        MainCtrl->UpdateCanPrint();
}

void TCurrListFm::ApplyTheme()
{
    TChildForm::ApplyTheme();
    ApplyGridColors(DBGRID);
    ApplyGridColors(RateGrid);
}

// Counts the rows of the currency grid, the one PrintPage prints, on either tab; rows hidden by
// the filter do not count.
bool TCurrListFm::GetCanPrint() { return DBGRID->GridModel()->rowCount() > 0; }

void TCurrListFm::PrintPage() { PrintGrid(DBGRID, GetTitle(), {DateToChineseText(jetdate::today())}); }

int TCurrListFm::GetPage() { return PageControl1->currentIndex(); }

void TCurrListFm::SetPage(int Value)
{
    if (Value >= 0 && Value <= 1)
        PageControl1->setCurrentIndex(Value);
    // Called explicitly because currentChanged is not emitted when the index stays the same or
    // Value is out of range.
    UpdateButtons();
}

int TCurrListFm::CurrentCurrency() const { return keyOf(DBGRID, u"TransObjID"); }

int TCurrListFm::CurrentRateId() const { return keyOf(RateGrid, u"ID"); }

QString TCurrListFm::CurrencyCellText(int Row, int Column) const
{
    const QString raw = DBGRID->model()->index(Row, Column).data().toString();
    if (Column == colLocal)
        return raw.toInt() == baseCurrency() ? QStringLiteral("√") : QString();
    if (Column == colRate)
        return raw.isEmpty() ? raw : QString::number(raw.toDouble(), 'f', 4);
    return raw;
}

void TCurrListFm::LoadCurrencies()
{
    // The current id must be read before the grid loses its data set, as keyOf would give 0
    // afterwards. The grid is detached while the query is reopened and filtered.
    const int keep = CurrentCurrency();
    DBGRID->SetDataSet(static_cast<jet::DataSet *>(nullptr));
    m_currencies->Query->SetFiltered(false);
    m_currencies->OpenTransObjects(1, 0, false);
    if (!actOptionAll->isChecked()) {
        // Remittance gives CashOrBill=1 and cash gives 0, the same values the currency dialog
        // stores.
        m_currencies->Query->SetFilter(QStringLiteral("CashOrBill=%1").arg(actOptionBill->isChecked() ? 1 : 0));
        m_currencies->Query->SetFiltered(true);
    }
    DBGRID->SetDataSet(m_currencies->Query);
    DBGRID->Refresh();
    // The earlier currency may be deleted or hidden by the new filter; Locate then fails and no
    // row is brought into view.
    if (keep > 0 && m_currencies->Query->GetActive() && m_currencies->Query->Locate(QStringLiteral("TransObjID"), keep))
        DBGRID->ShowCurrentRecord();
}

void TCurrListFm::LoadRates()
{
    // A rate is remembered by its two currencies and not by its row ID, so it is found again even
    // if saving gave the pair another row.
    const int keep1 = keyOf(RateGrid, u"ObjectID"), keep2 = keyOf(RateGrid, u"MessureObjectID");
    RateGrid->SetDataSet(static_cast<jet::DataSet *>(nullptr));
    m_rates->OpenExchangeRates();
    RateGrid->SetDataSet(m_rates->Query);
    RateGrid->Refresh();
    if (keep1 > 0 && m_rates->Query->GetActive()) {
        jet::DataSet *set = RateGrid->DataSet();
        for (set->First(); !set->Eof(); set->Next())
            if (set->FieldByName(u"ObjectID")->AsInteger() == keep1
                && set->FieldByName(u"MessureObjectID")->AsInteger() == keep2)
                break;
        // The loop ran through without a match, so the pair is gone; the position goes back to the
        // first row, as past the end keyOf would report no selection.
        if (set->Eof())
            set->First();
        RateGrid->ShowCurrentRecord();
    }
}

void TCurrListFm::UpdateButtons()
{
    const bool currencies = PageControl1->currentIndex() == 0;
    for (auto [button, onCurrencies, onRates] :
         {std::tuple{btnAdd, actAdd, actRateAdd}, std::tuple{btnEdit, actEdit, actRateEdit},
          std::tuple{btnDel, actDel, actRateDel}}) {
        // setDefaultAction adds the new action but leaves earlier ones on the button, so they
        // would pile up with each change of tab.
        for (QAction *old : button->actions())
            button->removeAction(old);
        button->setDefaultAction(currencies ? onCurrencies : onRates);
    }
    btnLocalCurr->setVisible(currencies);
    btnOption->setVisible(currencies);
    UpdateActions();
}

// With id 2 editing is enabled and deleting is not; with id 5 both are. With no current row id is
// 0 and everything that needs a currency is off. A base currency above 3 still enables deletion
// here, and actDelExecute then refuses it with a message.
void TCurrListFm::UpdateActions()
{
    const int id = CurrentCurrency();
    actEdit->setEnabled(id > 0);
    ActPrice->setEnabled(id > 0);
    actDel->setEnabled(id > 3);
    actLocalCurr->setEnabled(id > 0 && id != baseCurrency());
    btnLocalCurr->setEnabled(actLocalCurr->isEnabled());
    const bool rate = CurrentRateId() > 0;
    actRateEdit->setEnabled(rate);
    actRateDel->setEnabled(rate);
}

// After the reload the cursor is moved to the new currency. If the active filter hides it, Locate
// fails and the view stays where the reload left it. The move changes the current row, hence the
// last update of the actions.
void TCurrListFm::actAddExecute()
{
    const int id = CurrencyAdder()();
    if (id > 0) {
        RefreshData();
        if (m_currencies->Query->Locate(QStringLiteral("TransObjID"), id))
            DBGRID->ShowCurrentRecord();
        UpdateActions();
    }
}

void TCurrListFm::actEditExecute()
{
    const int id = CurrentCurrency();
    // The editor gives -1 when the dialog was left without a save, and the lists are then not
    // reloaded.
    if (id > 0 && CurrencyEditor()(id) > 0)
        RefreshData();
}

void TCurrListFm::actDelExecute()
{
    const int id = CurrentCurrency();
    if (id <= 0)
        return;
    // Tested before the preset ids, so a base currency among ids 1 to 3 gets the message, while
    // other presets are passed over silently.
    if (id == baseCurrency()) {
        ShowMsgBox(QStringLiteral("你不能删除本币！"));
        return;
    }
    if (id <= 3) // the preset currencies stay
        return;
    TCurrencyObj currency;
    // Loading is wrapped as well, so a failed read is reported and ends the deletion before the
    // use check. The question to the user comes only once nothing else stands against deleting.
    if (!WriteOrSay(QStringLiteral("删除失败！"), [&] { return currency.Load(id); }))
        return;
    if (currency.IsUsed()) {
        ShowMsgBox(QStringLiteral("该货币已经使用，不能删除！"));
        return;
    }
    if (!AskYesNo(QStringLiteral("你是否确定要删除该货币？")))
        return;
    if (!WriteOrSay(QStringLiteral("删除失败！"), [&] { return currency.Delete(); }))
        return;
    // Both lists are read again, since the rate rows show currency names too.
    LoadCurrencies();
    LoadRates();
    UpdateActions();
}

void TCurrListFm::actLocalCurrExecute()
{
    const int id = CurrentCurrency();
    if (id <= 0 || id == baseCurrency() || !TheBusiSetting)
        return;
    // A refused write keeps the old base currency, in the book and on the page.
    if (!WriteOrSay(QStringLiteral("保存失败！"), [&] { return TheBusiSetting->SetBaseCurrency(id); }))
        return;
    LoadCurrencies();
    UpdateActions();
    // The tick is worked out while drawing, from the base currency setting and not from the row,
    // so the visible cells are repainted.
    DBGRID->viewport()->update();
}

void TCurrListFm::actRateAddExecute()
{
    if (RateAdder()() > 0)
        RefreshData();
}

void TCurrListFm::actRateEditExecute()
{
    // The pair is read before the dialog opens, so a reload meanwhile cannot change which rate is
    // edited.
    const int a = keyOf(RateGrid, u"ObjectID"), b = keyOf(RateGrid, u"MessureObjectID");
    if (CurrentRateId() > 0 && RateEditor()(a, b) > 0)
        RefreshData();
}

void TCurrListFm::actRateDelExecute()
{
    const int a = keyOf(RateGrid, u"ObjectID"), b = keyOf(RateGrid, u"MessureObjectID");
    if (a < 1)
        return;
    TCurrencyPrice rate;
    // The rate is loaded first because Delete works on the loaded object; a row that can no longer
    // be read ends here, before the user is asked.
    if (!rate.LoadRate(a, b)) {
        ShowMsgBox(QStringLiteral("加载失败！"));
        return;
    }
    if (!AskYesNo(QStringLiteral("你是否确定要删除该外汇汇率？")))
        return;
    if (!WriteOrSay(QStringLiteral("删除失败！"), [&] { return rate.Delete(); }))
        return;
    LoadRates();
    UpdateActions();
}

bool TCurrListFm::HandleMessage(win::WindowMessageEvent &Message)
{
    // Answered here without asking the base class: entries are typed in the dialogs, so the page
    // itself holds nothing unsaved. Other messages go on to TChildForm.
    if (Message.msg() == UM_CANLEAVE) {
        Message.setResult(1);
        return true;
    }
    return TChildForm::HandleMessage(Message);
}

// Must run before the page can be created by its class name. The factory makes a new page without
// a parent on each call, so whoever calls it has to take charge of the page.
void RegisterCurrListPage()
{
    pagetable::RegisterPageClass(QStringLiteral("TCurrListFm"), [] { return new TCurrListFm; });
}

} // namespace market
