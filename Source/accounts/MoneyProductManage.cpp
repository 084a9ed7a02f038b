/*
 * Shows the money products with their transactions, two totals and a panel in which the selected
 * product's attributes are edited. Reload is the centre: it reopens both queries, adds up the
 * totals, binds the grids and loads the selected product into the panel. Moving in the product
 * grid leads through LoadProduct to FillPanel; an edit in the panel goes through StoreAttributes
 * and, once saved, back to Reload. Two flags keep these paths from triggering each other:
 * m_reloading while the queries are reopened and m_filling while the panel is written by code.
 */
#include "MoneyProductManage.h"
#include "RefusedWrite.h"
#include "AccountFigure.h"
#include "EntryCheck.h"

#include "AccountList.h"
#include "BusinessUT.h"
#include "AcctListCommands.h"
#include "UAcctGuideMain.h"

#include "TransDlg.h"
#include "TransType.h"

#include "LsBrowseGrid.h"
#include "LsGridModel.h"
#include "MainCtrl.h"
#include "PrintGR.h"
#include "tvInspector.h"

#include "AcctDetail.h"
#include "AcctObjBalance.h"
#include "DepositAcct.h"
#include "DicList.h"
#include "DicTable.h"
#include "IniUnt.h"
#include "JetDate.h"
#include "PriceMemory.h"
#include "SettingUT.h"
#include "TranslList.h"
#include "tvUtils.h"

#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The values are column positions in grdProducts, so their order must match the SetColumns list in
// the constructor. Hidden columns count too: colName is 3 because the hidden ID column stands
// before it.
enum ProductColumn {
    colHide,
    colWriteOff,
    colId,
    colName,
    colCurrency,
    colAmount,
    colFinished,
    colBegin,
    colEnd,
    colTerm,
    colRate
};
// Column positions in grdTrans, bound in the same way to the order of its SetColumns list.
enum TransColumn { tcDate, tcProduct, tcKind, tcAmount, tcCapital, tcDescription };

const QString MoneyProductManageSecPage = QStringLiteral("TMoneyProductManagefm");
// Roles on a pick row's value cell that hold two parallel lists: the texts offered and, at the
// same index, the number behind each text.
constexpr int PickTexts = Qt::UserRole;
constexpr int PickObjects = Qt::UserRole + 1;

// The optional "无" entry carries ID 0, which is also what PickedObject returns for no match. If
// the query cannot be opened, the result holds that entry alone or nothing.
TMoneyProductManagefm::TPickItems persons(int Kind, bool WithNone)
{
    TMoneyProductManagefm::TPickItems items;
    if (WithNone)
        items.append({QStringLiteral("无"), 0});
    TDicList list;
    if (list.OpenPersons(KindSet({Kind})))
        for (list.Query->First(); !list.Query->Eof(); list.Query->Next())
            items.append({list.Query->FieldByName(u"Name")->AsString(), list.Query->FieldByName(u"ID")->AsInteger()});
    return items;
}

// The numbers equal int(true) and int(false), so FillPanel can pass a converted flag as the
// selected object.
const TMoneyProductManagefm::TPickItems &yesNo()
{
    static const TMoneyProductManagefm::TPickItems items{{QStringLiteral("是"), 1}, {QStringLiteral("否"), 0}};
    return items;
}

QString boolText(bool Value) { return Value ? QStringLiteral("是") : QStringLiteral("否"); }

} // namespace

// Builds the whole page in code and loads it at the end. Reload has to come last, since it uses
// the option actions, both grids, the labels and the inspector rows.
TMoneyProductManagefm::TMoneyProductManagefm(QWidget *parent)
    : TChildForm(parent), Product(std::make_unique<TMoneyAcct>()), Products(std::make_unique<TDicList>()),
      Trans(std::make_unique<TTranslList>())
{
    setObjectName(QStringLiteral("MoneyProductManagefm"));
    setWindowTitle(GetTitle());
    auto action = [this](const char *Name, const QString &Text) {
        auto *a = new QAction(Text, this);
        a->setObjectName(QLatin1String(Name));
        return a;
    };
    actBuy = action("actBuy", QStringLiteral("购买产品"));
    actDelete = action("actDelete", QStringLiteral("删除"));
    actDisable = action("actDisable", QStringLiteral("注销账户"));
    actHide = action("actHide", QStringLiteral("隐藏账户"));
    actShowFinishAccount = action("actShowFinishAccount", QStringLiteral("显示到期账户"));
    actShowHiddenAccount = action("actShowHiddenAccount", QStringLiteral("显示隐藏账户"));
    actShowWriteOffAccount = action("actShowWriteOffAccount", QStringLiteral("显示注销账户"));
    // Pairs each option with the key it is read by. The destructor writes the three back in this
    // same order: finished, hidden, written off.
    const struct {
        QAction *action;
        int key;
    } options[] = {{actShowFinishAccount, 0},
                   {actShowHiddenAccount, 1},
                   {actShowWriteOffAccount, 2}};
    auto *showMenu = new QMenu(this);
    for (const auto &o : options) {
        o.action->setCheckable(true);
        o.action->setChecked(acctlist::ReadShowOption(MoneyProductManageSecPage, o.key));
        // The signal is triggered, not toggled, so setting the stored check marks does not cause a
        // reload; only the user's choice does.
        connect(o.action, &QAction::triggered, this, &TMoneyProductManagefm::ShowOptionClick);
        showMenu->addAction(o.action);
    }

    QWidget *bar = ToolBar();
    auto addButton = [bar](QAction *Action, const char *Name) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QLatin1String(Name));
        b->setDefaultAction(Action);
        bar->layout()->addWidget(b);
        return b;
    };
    addButton(actBuy, "btnBuy");
    addButton(actDelete, "btnDelete");
    addButton(actDisable, "btnDisable");
    addButton(actHide, "btnHide");
    QToolButton *btnShow = addButton(action("actShowOptions", QStringLiteral("显示选项")), "btnShowOptions");
    btnShow->setMenu(showMenu);
    btnShow->setPopupMode(QToolButton::InstantPopup);
    // The cast relies on the tool bar's layout being a QHBoxLayout. The stretch keeps the buttons
    // together on the left.
    static_cast<QHBoxLayout *>(bar->layout())->addStretch(1);

    auto *body = new QSplitter(Qt::Horizontal, ClientArea());
    auto *left = new QSplitter(Qt::Vertical, body);
    auto *top = new QWidget(left);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    grdProducts = new shell::TLsBrowseGrid(top);
    grdProducts->setObjectName(QStringLiteral("grdProducts"));
    grdProducts->KeyField = QStringLiteral("AcctID");
    grdProducts->SetColumns({acctlist::GridColumn(QStringLiteral("HideFlag"), QStringLiteral("隐藏"), 36, true),
                             acctlist::GridColumn(QStringLiteral("WriteOff"), QStringLiteral("注销"), 36, true),
                             acctlist::GridColumn(QStringLiteral("AcctID"), QString(), 30),
                             acctlist::GridColumn(QStringLiteral("Name"), QStringLiteral("产品（账户）名称"), 140),
                             acctlist::GridColumn(QStringLiteral("ChineseName"), QStringLiteral("币种"), 50),
                             acctlist::GridColumn(QStringLiteral("InitSum"), QStringLiteral("金额"), 90),
                             acctlist::GridColumn(QStringLiteral("Finished"), QStringLiteral("状态"), 40),
                             acctlist::GridColumn(QStringLiteral("Begindate"), QStringLiteral("购买日"), 80),
                             acctlist::GridColumn(QStringLiteral("Enddate"), QStringLiteral("到期日"), 80),
                             acctlist::GridColumn(QStringLiteral("Termstr"), QStringLiteral("委托期（月）"), 80),
                             acctlist::GridColumn(QStringLiteral("Yrate"), QStringLiteral("预期年利率(%)"), 90)});
    // The ID and the finished flag remain columns of the grid and are merely hidden, so the
    // positions in ProductColumn stay valid.
    grdProducts->setColumnHidden(colId, true);
    grdProducts->setColumnHidden(colFinished, true);
    using acctlist::Cell;
    grdProducts->setItemDelegate(new acctlist::TAcctCellDelegate(
        nullptr, colId,
        {{colHide, Cell::Flag}, {colWriteOff, Cell::Flag}, {colAmount, Cell::Amount}, {colBegin, Cell::Date},
         {colEnd, Cell::Date}, {colRate, Cell::RatePct}},
        grdProducts));
    topLayout->addWidget(grdProducts);
    auto *totals = new QHBoxLayout;
    const auto label = [top](const char *Name) {
        auto *l = new QLabel(top);
        l->setObjectName(QLatin1String(Name));
        return l;
    };
    lblHeldCaption = label("lblHeldCaption");
    lblHeld = label("lblHeld");
    lblIncomeCaption = label("lblIncomeCaption");
    lblIncome = label("lblIncome");
    for (QLabel *l : {lblHeldCaption, lblHeld})
        totals->addWidget(l);
    totals->addSpacing(24);
    for (QLabel *l : {lblIncomeCaption, lblIncome})
        totals->addWidget(l);
    totals->addStretch(1);
    btnRedeem = new QPushButton(QStringLiteral("提前赎回"), top);
    btnRedeem->setObjectName(QStringLiteral("btnRedeem"));
    btnMature = new QPushButton(QStringLiteral("到期"), top);
    btnMature->setObjectName(QStringLiteral("btnMature"));
    totals->addWidget(btnRedeem);
    totals->addWidget(btnMature);
    topLayout->addLayout(totals);
    grdTrans = new shell::TLsBrowseGrid(left);
    grdTrans->setObjectName(QStringLiteral("grdTrans"));
    grdTrans->KeyField = QStringLiteral("transId");
    grdTrans->SetColumns({acctlist::GridColumn(QStringLiteral("transdate"), QStringLiteral("日期"), 80),
                          acctlist::GridColumn(QStringLiteral("AcctName"), QStringLiteral("产品名称"), 130),
                          acctlist::GridColumn(QStringLiteral("TransName"), QStringLiteral("活动"), 90),
                          acctlist::GridColumn(QStringLiteral("TransSum"), QStringLiteral("金额（元）"), 90),
                          acctlist::GridColumn(QStringLiteral("CAcct"), QStringLiteral("资金账户"), 110),
                          acctlist::GridColumn(QStringLiteral("Description"), QStringLiteral("说明"), 160)});
    auto *transCells = new acctlist::TAcctCellDelegate(
        nullptr, tcCapital, {{tcDate, Cell::Date}, {tcAmount, Cell::Amount}, {tcCapital, Cell::Custom}}, grdTrans);
    // The cell holds the ID of the capital account and shows its name; an ID of 0 gives an empty
    // cell.
    transCells->CustomText = [](const QModelIndex &Index) {
        const int id = Index.data().toInt();
        return id > 0 ? TStdAcct::GetAcctName(id) : QString();
    };
    grdTrans->setItemDelegate(transCells);
    left->addWidget(top);
    left->addWidget(grdTrans);
    left->setStretchFactor(0, 3);
    left->setStretchFactor(1, 2);

    auto *panel = new QGroupBox(QStringLiteral("产品属性"), body);
    panel->setObjectName(QStringLiteral("gbAttributes"));
    auto *panelLayout = new QVBoxLayout(panel);
    Inspector = new TtvInspector(panel);
    Inspector->setObjectName(QStringLiteral("tvInspector"));
    Inspector->SetDividerPos(110);
    // Captions are matched to the rows by position, so a change to the Row enumeration needs the
    // same change here.
    static const char16_t *const captions[RowCount] = {
        u"理财产品名称", u"产品说明", u"账户所有人", u"购买日期", u"是否扣税",  u"预期年收益率(%)", u"合同号",
        u"客户号",       u"联系方式", u"发行银行",   u"联系电话", u"委托期(月)", u"密码",            u"备注",
        u"是否到期提醒", u"到期日期", u"通知期限(天)", u"卡号",   u"资金账户",   u"是否到期"};
    for (int r = 0; r < RowCount; ++r) {
        QTreeWidgetItem *row = Inspector->AddRow(QString::fromUtf16(captions[r]));
        // Rows from rEndDate on are hidden but still created, because FillPanel writes them and
        // StoreAttributes reads rCardNo whether or not its row is visible.
        row->setHidden(r >= rEndDate);
        m_rows << row;
    }
    // The password row is the inspector's mask row: typed blind, never shown, kept in its own role.
    TtvInspector::SetRowKind(m_rows[rPassword], TtvInspector::rkMask);
    panelLayout->addWidget(Inspector, 1);
    lblDeleteAcct = new QLabel(QStringLiteral("<a href=\"#\">删除本账户</a>"), panel);
    lblDeleteAcct->setObjectName(QStringLiteral("lblDeleteAcct"));
    connect(lblDeleteAcct, &QLabel::linkActivated, this, &TMoneyProductManagefm::DeleteClick);
    panelLayout->addWidget(lblDeleteAcct);
    body->addWidget(left);
    body->addWidget(panel);
    body->setStretchFactor(0, 1);
    body->setSizes({560, 260});
    static_cast<QBoxLayout *>(ClientArea()->layout())->addWidget(body, 1);
    for (auto *g : {grdProducts, grdTrans})
        InitGrid(g);

    connect(actBuy, &QAction::triggered, this, &TMoneyProductManagefm::BuyClick);
    connect(actDelete, &QAction::triggered, this, &TMoneyProductManagefm::DeleteClick);
    connect(actDisable, &QAction::triggered, this, &TMoneyProductManagefm::DisableClick);
    connect(actHide, &QAction::triggered, this, &TMoneyProductManagefm::HideClick);
    connect(btnRedeem, &QPushButton::clicked, this, &TMoneyProductManagefm::RedeemClick);
    connect(btnMature, &QPushButton::clicked, this, &TMoneyProductManagefm::MatureClick);
    connect(grdTrans, &QAbstractItemView::doubleClicked, this, [this] {
        jet::DataSet *set = grdTrans->DataSet();
        // With no open set or no rows the ID is 0, and the double click does nothing.
        const int id = set && set->Active() && !set->IsEmpty() ? set->FieldByName(u"transId")->AsInteger() : 0;
        if (id > 0 && TTransDlgFm::EditTransaction(id, 0) == 1)
            Reload();
    });
    // Runs when the product grid's current record moves. During a reload only the actions are
    // updated, because Reload loads the product itself once at the end. The comparison with the
    // loaded ID avoids reading the same product again and overwriting the panel.
    grdProducts->AfterScroll = [this](jet::DataSet *) {
        UpdateActions();
        const int id = SelectedAcctId();
        if (!m_reloading && id > 0 && id != LoadedAcctId())
            LoadProduct(id);
    };
    // Qt sends itemChanged for changes made by code as well, so without m_filling every row that
    // FillPanel sets would start a save. A choice in a combo box arrives here too, because its
    // handler writes the chosen text into the row.
    connect(Inspector, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *, int Column) {
        if (!m_filling && Column == TtvInspector::ColValue && StoreAttributes())
            RefreshData();
    });

    Reload();
}

// The grids are child widgets and are deleted by the base class, after the members Products and
// Trans are gone. They must therefore let go of the queries here.
TMoneyProductManagefm::~TMoneyProductManagefm()
{
    acctlist::WriteShowOptions(MoneyProductManageSecPage, actShowFinishAccount->isChecked(), actShowHiddenAccount->isChecked(), actShowWriteOffAccount->isChecked());
    for (auto *g : {grdProducts, grdTrans})
        g->SetDataSet(static_cast<jet::DataSet *>(nullptr));
}

bool TMoneyProductManagefm::GetCanPrint() { return grdProducts->GridModel()->rowCount() > 0; }

void TMoneyProductManagefm::RefreshData()
{
    TChildForm::RefreshData();
    Reload();
}

// Returns 0 when the query is closed, empty or past its end; the callers take 0 as no selection.
int TMoneyProductManagefm::SelectedAcctId() const
{
    const TLsQuery *q = Products->Query;
    if (!q->GetActive() || q->RecordCount() <= 0 || q->Eof())
        return 0;
    return q->FieldByName(u"AcctID")->AsInteger();
}

// Returns false and leaves the panel as it is when the product is not in the list, for instance
// because a show option filters it out. If moving the cursor has already loaded the product
// through AfterScroll, the comparison below skips a second load.
bool TMoneyProductManagefm::SelectProduct(int AcctId)
{
    if (!Products->Query->GetActive() || !Products->Query->Locate(QStringLiteral("AcctID"), AcctId))
        return false;
    grdProducts->ShowCurrentRecord();
    UpdateActions();
    if (AcctId != LoadedAcctId())
        LoadProduct(AcctId);
    return true;
}

int TMoneyProductManagefm::LoadedAcctId() const { return Product->ID; }

QTreeWidgetItem *TMoneyProductManagefm::AttrRow(Row R) const { return m_rows.value(R); }

// Any number but 0 counts as true, so a flag stored as -1 works as well as 1. With no product
// selected the answer is false.
bool TMoneyProductManagefm::RowBool(const char *Field) const
{
    return SelectedAcctId() > 0 && Products->Query->FieldByName(QLatin1String(Field))->AsInteger() != 0;
}

QString TMoneyProductManagefm::RowName() const
{
    return SelectedAcctId() > 0 ? Products->Query->FieldByName(u"Name")->AsString() : QString();
}

void TMoneyProductManagefm::Reload()
{
    // Stays set while the queries are reopened, scanned and bound, since each of these can move
    // the cursor and so reach AfterScroll.
    m_reloading = true;
    setEnabled(false);
    Products->OpenMoneyProductAccts(QString(), actShowFinishAccount->isChecked(), actShowHiddenAccount->isChecked(),
                                    actShowWriteOffAccount->isChecked());
    Trans->OpenMoneyProductTransList(0, true, true, true);
    setEnabled(true);
    QString baseName;
    const int base = acctlist::BaseCurrency(baseName);
    lblHeldCaption->setText(QStringLiteral("持有理财产品总金额折合%1为：").arg(baseName));
    lblIncomeCaption->setText(QStringLiteral("理财产品总收益折合%1为：").arg(baseName));

    // Each product's and each income's figure as the balance sheet prints an account (to the cent in
    // its own currency, converted and taken to the cent), added.
    HeldTotal = acctlist::SumAccountFigures(*Products->Query, QStringLiteral("AcctID"), base);
    Currency income;
    TLsQuery *t = Trans->Query;
    if (t->GetActive()) {
        for (t->First(); !t->Eof(); t->Next()) {
            // Without a price memory the rate is 1.0, so the amounts are added unconverted.
            const double rate = PriceMemory ? PriceMemory->GetRate(t->FieldByName(u"TransObjectID")->AsInteger(), base) : 1.0;
            // Rounding each figure before adding matters: two incomes of 10.01 at a rate of 0.33
            // give 3.30 each, 6.60 together, while converting their sum of 20.02 would give 6.61.
            income += AccountFigure(Currency::fromDouble(t->FieldByName(u"Income")->AsFloat()), rate);
        }
        // The loop leaves the cursor past the last row, so it goes back to the first before the
        // grid is bound.
        t->First();
    }
    IncomeTotal = income.toDouble();
    lblHeld->setText(FormatAmount2n(HeldTotal));
    lblIncome->setText(FormatAmount2n(IncomeTotal));

    grdProducts->SetDataSet(Products->Query);
    grdProducts->Refresh();
    grdProducts->setColumnHidden(colWriteOff, !actShowWriteOffAccount->isChecked());
    grdTrans->SetDataSet(Trans->Query);
    grdTrans->Refresh();
    m_reloading = false;
    UpdateActions();
    // Loaded explicitly because AfterScroll was held back. With nothing selected this is
    // LoadProduct(0), which empties and disables the panel.
    LoadProduct(SelectedAcctId());
    if (MainCtrl)
        MainCtrl->UpdateCanPrint();
}

// Product is one object used again for each selection, so it is cleared first and nothing of the
// previous product remains. After a failed load the ID is set to 0 again, because ID 0 is how
// FillPanel and StoreAttributes recognise that no product is loaded.
bool TMoneyProductManagefm::LoadProduct(int AcctId)
{
    Product->Clear();
    Product->ID = 0;
    const bool loaded = AcctId > 0 && Product->Load(AcctId);
    if (!loaded)
        Product->ID = 0;
    FillPanel();
    return loaded;
}

// The row's text is the real value and the combo box only a means to change it. The text whose
// object equals Selected is shown; when none does, as with the -1 that FillPanel passes for no
// product, the row stays empty.
void TMoneyProductManagefm::FillPickRow(QTreeWidgetItem *Row, const TPickItems &Strings, int Selected)
{
    Row->setText(TtvInspector::ColValue, QString());
    QStringList texts;
    QVariantList objects;
    for (const auto &[text, object] : Strings) {
        texts << text;
        objects << object;
        if (object == Selected)
            Row->setText(TtvInspector::ColValue, text);
    }
    Row->setData(TtvInspector::ColValue, PickTexts, texts);
    Row->setData(TtvInspector::ColValue, PickObjects, objects);
    // The combo box is made and connected once per row; later calls find it again and only replace
    // its entries. Connecting on every fill would run the handler several times for one choice.
    auto *combo = qobject_cast<QComboBox *>(Inspector->itemWidget(Row, TtvInspector::ColValue));
    if (!combo) {
        combo = new QComboBox(Inspector);
        combo->setFrame(false);
        Inspector->setItemWidget(Row, TtvInspector::ColValue, combo);
        connect(combo, &QComboBox::activated, this, [Row, combo] { Row->setText(TtvInspector::ColValue, combo->currentText()); });
    }
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItems(texts);
    // An empty row text is not among the entries, so indexOf gives -1 and the combo box shows no
    // choice.
    combo->setCurrentIndex(int(texts.indexOf(Row->text(TtvInspector::ColValue))));
}

// Goes back from the shown text to its number: with the yes/no list "是" gives 1 and "否" gives 0. A
// text that is not in the list also gives 0.
int TMoneyProductManagefm::PickedObject(QTreeWidgetItem *Row) const
{
    const QStringList texts = Row->data(TtvInspector::ColValue, PickTexts).toStringList();
    const QVariantList objects = Row->data(TtvInspector::ColValue, PickObjects).toList();
    const int at = int(texts.indexOf(Row->text(TtvInspector::ColValue)));
    return at >= 0 && at < objects.size() ? objects.at(at).toInt() : 0;
}

// Writes each row from Product, or blanks them all when its ID is 0. The rate is stored as a
// fraction and shown in percent, so 0.045 appears as 4.5; StoreAttributes divides by 100 again. A
// new row has to be set between the two m_filling lines, or setting it would start a save.
void TMoneyProductManagefm::FillPanel()
{
    m_filling = true;
    const TMoneyAcct &p = *Product;
    const bool any = p.ID > 0;
    const auto set = [this, any](Row R, const QString &Text) { m_rows[R]->setText(TtvInspector::ColValue, any ? Text : QString()); };
    const auto date = [](TDateTime D) { return jetdate::toDate(D).toString(QStringLiteral("yyyy-MM-dd")); };
    set(rName, p.Name);
    set(rDescription, p.Description);
    FillPickRow(m_rows[rOwner], persons(0, true), any ? p.Owner : -1);
    set(rBeginDate, date(p.BeginDate));
    FillPickRow(m_rows[rTaxDeduct], yesNo(), any ? int(p.TaxDeduct) : -1);
    set(rRate, QString::number(p.GetRate() * 100.0, 'g', 10));
    set(rAcctNo, p.Detail->AcctNo);
    set(rClientNo, p.Detail->ClientNo);
    set(rContact, p.Detail->Contact);
    FillPickRow(m_rows[rBank], persons(2, false), any ? p.Detail->InstitutionID : -1);
    set(rTele, p.Detail->Tele);
    set(rTerm, QString::number(p.Term));
    // The password itself never reaches the screen: a mask tells that one is kept.
    TtvInspector::SetMaskKept(m_rows[rPassword], any && !p.Detail->Password.isEmpty());
    set(rNote, p.Detail->Note);
    FillPickRow(m_rows[rRemind], yesNo(), any ? int(p.GetRemindFlag()) : -1);
    set(rEndDate, date(p.EndDate));
    set(rInformDays, QString::number(p.InformDate));
    set(rCardNo, p.Detail->CardNo);
    set(rCapitalAcct, p.CAcct > 0 ? TStdAcct::GetAcctName(p.CAcct) : QString());
    set(rFinished, boolText(p.Finished));
    Inspector->setEnabled(any);
    m_filling = false;
}

// Reads the whole panel, not just the changed row. All checks run before the first assignment, so
// a rejected entry leaves Product untouched. True means that the product was saved, and the caller
// then refreshes the page.
bool TMoneyProductManagefm::StoreAttributes()
{
    if (Product->ID <= 0)
        return false;
    const auto text = [this](Row R) { return m_rows[R]->text(TtvInspector::ColValue); };
    // The format must be the one FillPanel writes, such as 2024-03-05, since an unedited date is
    // read back from its row as well.
    const QDate begin = QDate::fromString(text(rBeginDate).trimmed(), QStringLiteral("yyyy-MM-dd"));
    bool termOk = false, rateOk = false;
    const int term = text(rTerm).trimmed().toInt(&termOk);
    double percent = 0;
    rateOk = entrycheck::ReadNumber(text(rRate), percent);
    // A term of 0 is accepted, a negative one is not.
    if (!begin.isValid() || !termOk || term < 0 || !rateOk)
        return false;
    if (text(rName).trimmed().isEmpty()) {
        AppMessageBox(QStringLiteral("账户名称不能为空！"), QString(), MB_OK | MB_ICONWARNING);
        return false;
    }
    // End date, notice days, capital account and finished flag are shown in rows too but are not
    // written back from them.
    TMoneyAcct &p = *Product;
    p.Name = text(rName);
    p.Owner = PickedObject(m_rows[rOwner]);
    p.Detail->InstitutionID = PickedObject(m_rows[rBank]);
    p.Description = text(rDescription);
    p.Detail->SetAcctNo(text(rAcctNo));
    p.Detail->SetCardNo(text(rCardNo));
    p.Detail->SetClientNo(text(rClientNo));
    p.Detail->SetContact(text(rContact));
    p.Detail->SetTele(text(rTele));
    // Only an edit of the password row replaces the kept password; emptied, it is forgotten.
    if (QString typed; TtvInspector::MaskEdited(m_rows[rPassword], &typed))
        p.Detail->SetPassword(typed);
    p.Detail->SetNote(text(rNote));
    p.BeginDate = jetdate::fromDate(begin);
    p.Term = term;
    p.TaxDeduct = PickedObject(m_rows[rTaxDeduct]) == 1;
    p.SetRemindFlag(PickedObject(m_rows[rRemind]) == 1);
    p.SetRate(percent / 100.0); // the row is in percent, as the wizard's
    // An empty result means that the save went through; otherwise it holds the message to show. By
    // then Product already carries the refused values, which is why it is loaded again.
    // LoadProduct takes the ID by value, so clearing Product does not lose it.
    const auto why = RefusedWrite(QStringLiteral("保存失败！"), [&] { return p.Save(); });
    if (!why)
        return true;
    // The panel shows what the book holds again, and the box says why the typed value is not there.
    LoadProduct(p.ID);
    AppMessageBox(*why, QString(), MB_OK | MB_ICONWARNING);
    return false;
}

// The write-off and hide actions work both ways, so their texts follow the flags of the current
// row.
void TMoneyProductManagefm::UpdateActions()
{
    const int id = SelectedAcctId();
    actDisable->setText(RowBool("WriteOff") ? QStringLiteral("取消注销") : QStringLiteral("注销账户"));
    actHide->setText(RowBool("HideFlag") ? QStringLiteral("取消隐藏") : QStringLiteral("隐藏账户"));
    for (QAction *a : {actDelete, actDisable, actHide})
        a->setEnabled(id > 0);
}

void TMoneyProductManagefm::BuyClick()
{
    std::unique_ptr<TAcctGuideMain> guide(TAcctGuideMain::CreateGuide(15));
    if (guide)
        guide->Execute(0);
}

// Serves both the tool bar action and the link below the panel, and acts on the product selected
// in the grid. The name for the question is read while the row still exists.
void TMoneyProductManagefm::DeleteClick()
{
    const int id = SelectedAcctId();
    if (id > 0 && acctlist::DeleteAccount(id, acctlist::DeleteQuestion(RowName(), false), false))
        Reload();
}

void TMoneyProductManagefm::DisableClick()
{
    // The current flag tells the helper which way to go: a product that is written off is
    // reopened, another one is written off.
    if (acctlist::WriteOffOrReopen(SelectedAcctId(), RowBool("WriteOff"), RowName(), false))
        Reload();
}

void TMoneyProductManagefm::HideClick()
{
    QString name;
    bool nowHidden = false;
    const bool saved = acctlist::ToggleHidden(SelectedAcctId(), name, nowHidden);
    // An empty name means that there was no account to toggle. Otherwise the page is reloaded even
    // after a failed save, and the notice follows only when the product was saved as hidden.
    if (name.isEmpty())
        return;
    Reload();
    if (saved && nowHidden)
        acctlist::ShowHiddenNotice(name);
}

void TMoneyProductManagefm::RedeemClick()
{
    // The list and the totals are read again only when the dialog returns 1, the same test as
    // after editing a transaction.
    if (TTransDlgFm::NewTransaction(TTT_Moneywithdraw, SelectedAcctId(), 0, 0) == 1)
        Reload();
}

void TMoneyProductManagefm::MatureClick()
{
    if (TTransDlgFm::NewTransaction(TTT_MoneyMature, SelectedAcctId(), 0, 0) == 1)
        Reload();
}

// Reload reads the check marks straight from the actions, so nothing is passed on here; they are
// stored only when the page is destroyed.
void TMoneyProductManagefm::ShowOptionClick()
{
    grdProducts->setColumnHidden(colWriteOff, !actShowWriteOffAccount->isChecked());
    Reload();
}

void TMoneyProductManagefm::PrintPage()
{
    PrintGrid(grdProducts, GetTitle(), {FormatChineseDate(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))});
}
