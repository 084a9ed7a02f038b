/*
 * Builds the page of a household-goods account on top of TDealFm. The constructor replaces the
 * typing buttons with ones that open dialogs and relabels the footer; RefreshGrid then loads the
 * account's rows for the date range, and CalcCell turns their stored ids and numbers into shown
 * text. UpdateTotals draws on two sources: a sum over TBTransaction for the cost, and the balance
 * cache with PriceMemory for the value. RefreshOverview fills OwnerNames and OwnerIds, which
 * SaveAttr needs later to turn the chosen owner's text back into an id.
 */
#include "PracRegister.h"

#include "PracDepDlg.h"

#include "MainCtrl.h"
#include "MoneyPanel.h"
#include "PageTable.h"
#include "tvInspector.h"

#include "AcctObjBalance.h"
#include "DicTable.h"
#include "FillDropDown.h"
#include "PriceMemory.h"
#include "TransType.h"
#include "TranslList.h"
#include "tvUtils.h"
#include "MoneyText.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

namespace registers {

namespace {

// A set with one bit per account kind: only bit 11 is on (value 2048), so GetAcctList asks for
// accounts of kind 11 alone.
constexpr TKindSet GoodsAcctKinds = TKindSet(1u << 11);

// The caption is decoded as UTF-8 because it holds Chinese text, while field names are plain
// Latin-1. Alignment keeps the column's default unless Right is set, which the number columns use.
shell::TLsGridColumn pracRegisterColumn(const char *Field, const char *Caption, int Width, bool Right = false)
{
    shell::TLsGridColumn c;
    c.FieldName = QLatin1String(Field);
    c.Caption = QString::fromUtf8(Caption);
    c.Width = Width;
    if (Right)
        c.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

// Ignores case, so a field name spelled "Amt" or "AMT" reaches the same branch of CalcCell.
bool pracRegisterSameField(const QString &A, const char *B) { return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0; }

// Looks a row up by its caption, so the captions passed here must equal those RefreshOverview
// adds. Returns null when there is no such row, as after a refresh without an account.
QTreeWidgetItem *attrRow(QTreeWidget *Tree, const QString &Caption)
{
    for (int i = 0; i < Tree->topLevelItemCount(); ++i)
        if (Tree->topLevelItem(i)->text(TtvInspector::ColCaption) == Caption)
            return Tree->topLevelItem(i);
    return nullptr;
}

// A missing row and a blank value both come back as an empty string, so CheckAttr refuses either
// one as a missing name.
QString attrText(QTreeWidget *Tree, const QString &Caption)
{
    QTreeWidgetItem *row = attrRow(Tree, Caption);
    return row ? row->text(TtvInspector::ColValue).trimmed() : QString();
}

} // namespace

TPracRegisterFm::TPracRegisterFm(QWidget *parent) : TDealFm(parent)
{
    setObjectName(QStringLiteral("PracRegisterFm"));
    setWindowTitle(QStringLiteral("家居物品"));
    KeyFieldName = QStringLiteral("Id");

    // New rows come only through the dialogs.
    sbAppend->setProperty("tag", 0);
    SbCancel->setProperty("tag", 0);
    sbAppend->hide();
    SbCancel->hide();
    auto *box = qobject_cast<QBoxLayout *>(sbAppend->parentWidget()->layout());
    // The position just behind the hidden append button, which the layout still knows. If that
    // button is at index 3, the five new ones take 4 to 8. Without a box layout the buttons are
    // created but not placed.
    int at = box ? box->indexOf(sbAppend) + 1 : 0;
    // Captures the position by reference, so each call moves it on by one and the buttons stand in
    // the order they are created.
    auto tool = [this, box, &at](const char *Name, const QString &Caption) {
        auto *b = new QToolButton(sbAppend->parentWidget());
        b->setObjectName(QLatin1String(Name));
        b->setText(Caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        b->setProperty("tag", 11);
        if (box)
            box->insertWidget(at++, b);
        return b;
    };
    sbBuy = tool("sbBuy", QStringLiteral("购买"));
    sbSell = tool("sbSell", QStringLiteral("卖出"));
    SbInOut = tool("SbInOut", QStringLiteral("物品清点"));
    sbDepreciation = tool("sbDepreciation", QStringLiteral("物品折旧"));
    RzBitBtn1 = tool("RzBitBtn1", QStringLiteral("物品现价表"));
    connect(sbBuy, &QToolButton::clicked, this, [this] { NewTransOfKind(TTT_PracAssetBuy, 0); });
    connect(sbSell, &QToolButton::clicked, this, [this] { NewTransOfKind(TTT_PracAssetSell, 0); });
    connect(SbInOut, &QToolButton::clicked, this, [this] { NewTransOfKind(TTT_PracInOut, 0); });
    connect(sbDepreciation, &QToolButton::clicked, this, &TPracRegisterFm::sbDepreciationClick);
    connect(RzBitBtn1, &QToolButton::clicked, this, &TPracRegisterFm::RzBitBtn1Click);
    if (miAdd) {
        // Removes the connections the action already has to this page; otherwise one click would
        // run the earlier handler as well as the purchase dialog.
        miAdd->disconnect(this);
        connect(miAdd, &QAction::triggered, this, [this] { NewTransOfKind(TTT_PracAssetBuy, 0); });
    }

    // Footer: the cost and the estimated value in place of the income and expense sums.
    for (QLabel *l : RzFooter->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        // The footer labels are recognised by their text, so these strings have to match the
        // captions the base page sets. The two relabelled ones also get new object names.
        if (l->text() == QStringLiteral("收入合计") || l->text() == QStringLiteral("支出合计")) {
            l->hide();
        } else if (l->text() == QStringLiteral("收支差额")) {
            l->setObjectName(QStringLiteral("Lbsum"));
            l->setText(QStringLiteral("物品总成本"));
        } else if (l->text() == QStringLiteral("账户余额")) {
            l->setObjectName(QStringLiteral("lbbala"));
            l->setText(QStringLiteral("物品总估值"));
        }
    }
    EditInc->hide();
    EditEXp->hide();

    // The overview's holdings panel is the goods list.
    mpAccountStat->hide();
    mpAccountDetail->SetTitle(QStringLiteral("物品清单"));
    dxTreeList->setHeaderLabels({QStringLiteral("物品名称"), QStringLiteral("数量")});
    if (pmAccountStat) {
        QAction *report = pmAccountStat->addAction(QStringLiteral("查看家居物品清单报表"));
        report->setObjectName(QStringLiteral("N1"));
        connect(report, &QAction::triggered, this, &TPracRegisterFm::N1Click);
    }
}

// Names and Ids are parallel: the same index means the same account. An empty result is reported
// as -1, not 0.
int TPracRegisterFm::GetAcctList(QStringList &Names, QList<int> &Ids)
{
    TLsStrings list;
    FillAcctStrings(GoodsAcctKinds, 0, &list, 3, QString(), AcctID());
    Names = list.Texts();
    Ids = list.Keys();
    return Ids.isEmpty() ? -1 : int(Ids.size());
}

// The menu item carries the account id in its data; the controller is asked for this same page
// class with that id.
void TPracRegisterFm::AcctMenuClick(QAction *Item)
{
    if (MainCtrl && Item)
        MainCtrl->ShowForm(QStringLiteral("TPracRegisterFm"), Item->data().toInt(), false, 0);
}

void TPracRegisterFm::RefreshGrid()
{
    TDealFm::RefreshGrid();
    // The columns are made only while the model has none, so later refreshes keep the existing
    // columns and their hidden state.
    if (DBGrid->RowModel()->columnCount() == 0) {
        SetGridColumns({pracRegisterColumn("Transdate", "交易日期", 88), pracRegisterColumn("TransType", "活 动", 150),
                        pracRegisterColumn("TransObjectID", "物品名称", 140), pracRegisterColumn("Price", "价 格", 80, true),
                        pracRegisterColumn("Quantity", "数量增减", 70, true), pracRegisterColumn("AMT", "金 额", 90, true),
                        pracRegisterColumn("Description", "说 明", 130), pracRegisterColumn("PersonId", "人 员", 70),
                        pracRegisterColumn("FIID", "FIID", 20), pracRegisterColumn("AcctID", "AcctID", 20)});
        for (const char *hidden : {"Description", "PersonId", "FIID", "AcctID"})
            DBGrid->setColumnHidden(DBGrid->ColumnOf(QLatin1String(hidden)), true);
    }
    // The grid never takes typing, whatever the grid-editing setting.
    DBGrid->SetIsEditGrid(false);
    DBGrid->RowModel()->CellEditable = [](int, int) { return false; };
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    TranslList()->OpenPracTransList(AcctID(), Range.BeginDate, Range.EndDate);
    AfterOpen();
    GoToEnd(); // also lets the grid paint again
    // An empty date range leaves nothing to modify, delete or search, so those controls are
    // switched off. The menu actions may be null and are tested first.
    const bool rows = Rows.StoredCount() > 0;
    for (QAction *a : {miModify, miDelete})
        if (a)
            a->setEnabled(rows);
    sbSearch->setEnabled(rows);
}

// Replaces only the displayed text of the item, price, amount and quantity columns. Other roles
// and fields fall through to the base page.
QVariant TPracRegisterFm::CalcCell(int Row, const QString &FieldName, int Role)
{
    if (Role == Qt::DisplayRole) {
        if (pracRegisterSameField(FieldName, "TransObjectID")) {
            // The row stores the item's id, not its name. An id of 0 or less, or dictionaries not
            // yet there, gives an empty cell.
            const int id = Rows.Value(Row, FieldName).toInt();
            return id > 0 && DicTables ? DicTables->GetTransObjectTable()->PracObjs->GetItemName(id) : QString();
        }
        if (pracRegisterSameField(FieldName, "Price") || pracRegisterSameField(FieldName, "AMT")) {
            // A null price or amount stays blank, which keeps it apart from a stored 0.
            const QVariant v = Rows.Value(Row, FieldName);
            return v.isNull() ? QString() : moneytext::Grouped(v.toDouble());
        }
        if (pracRegisterSameField(FieldName, "Quantity"))
            return moneytext::Grouped(Rows.Value(Row, FieldName).toDouble(), 0);
    }
    return TDealFm::CalcCell(Row, FieldName, Role);
}

void TPracRegisterFm::RefreshOverview()
{
    TDealFm::RefreshOverview();
    // Both owner lists are rebuilt from one source on every refresh, so an index in one always
    // fits the other. They must be filled before the owner row below looks up its name.
    TLsStrings owners;
    FillPersonStrings(PersonKindFamily, &owners);
    OwnerNames = owners.Texts();
    OwnerIds.clear();
    for (int key : owners.Keys())
        OwnerIds << key;
    // Painting is held back while the rows are cleared and added again. Without an account the
    // inspector simply stays empty.
    tvInspAttr->setUpdatesEnabled(false);
    tvInspAttr->clear();
    if (TStdAcct *acct = Acct()) {
        tvInspAttr->AddRow(QStringLiteral("账户名称"), acct->Name);
        tvInspAttr->AddRow(QStringLiteral("账户币种"), GetCurrencyName(acct->CurrType), nullptr, true);
        tvInspAttr->AddRow(QStringLiteral("账户说明"), acct->Description);
        tvInspAttr->AddRow(QStringLiteral("账户所有人"), FindStringByObject(OwnerNames, OwnerIds, acct->Owner));
    }
    tvInspAttr->setUpdatesEnabled(true);
}

void TPracRegisterFm::FillBalanceDetail()
{
    TDealFm::FillBalanceDetail();
    // Quantities only: the goods' value is in the footer.
    dxTreeList->setColumnHidden(2, true);
}

// Adds Sum2 over every transaction with the account on either side and turns the sign round, since
// money paid out counts as negative. Purchases of -500 and a sale of 200 sum to -300, giving a
// cost of 300.
double TPracRegisterFm::TotalCost() const
{
    TLsQuery query;
    QString sum;
    query.GetSQLValue(SqlFormat("SELECT Sum(Sum2) AS TheSum FROM TBTransaction WHERE AcctNo1=%d or AcctNo2=%d",
                                AcctID(), AcctID()),
                      QStringLiteral("TheSum"), sum);
    return -sum.toDouble();
}

double TPracRegisterFm::TotalValue() const
{
    if (!AcctObjBalance)
        return 0;
    // Values are wanted in the account's own currency; without an account, currency 1 is used.
    const int currType = Acct() ? Acct()->CurrType : 1;
    double total = 0;
    TAcctObjBalanceItemList items;
    AcctObjBalance->CopyItemsTo(items);
    for (const auto &[key, item] : items) {
        // The first ten characters of the cache key hold the account id, padded with blanks, hence
        // the trim before the conversion. Entries without a positive object id or with no quantity
        // left are not goods held.
        if (key.left(10).trimmed().toInt() != AcctID() || item->TransObjectID <= 0 || item->LastSum == 0)
            continue;
        QString name;
        item->GetObjName(name);
        if (name.isEmpty())
            continue;
        // Quantity times the item's current value: 3 pieces at 250 add 750. Without the price
        // memory the item adds nothing.
        total += item->LastSum * (PriceMemory ? PriceMemory->GetRate(item->TransObjectID, currType) : 0);
    }
    return total;
}

// The base version runs first, so the cost and value written afterwards are what the boxes keep.
// The cost is queried from the book on each call.
void TPracRegisterFm::UpdateTotals()
{
    TDealFm::UpdateTotals();
    editsum->setText(moneytext::Grouped(TotalCost()));
    editBaba->setText(moneytext::Grouped(TotalValue()));
    if (Acct())
        LbAcctType->setText(QStringLiteral("账户类型：(") + GetCurrencyName(Acct()->CurrType) + QStringLiteral(")")
                            + QStringLiteral("家居物品"));
}

// Checks the account name as it stands in the inspector, whichever row was edited. SaveAttr
// doesn't repeat these checks, so it depends on them having passed.
bool TPracRegisterFm::CheckAttr(QTreeWidgetItem *Row)
{
    Q_UNUSED(Row);
    const QString name = attrText(tvInspAttr, QStringLiteral("账户名称"));
    if (name.isEmpty()) {
        ShowMsgBox(QStringLiteral("账户名不能为空！"));
        return false;
    }
    if (Acct()) {
        if (Acct()->NameExists(name)) {
            ShowMsgBox(QStringLiteral("账户名称重名！"));
            return false;
        }
    }
    return true;
}

// Writes name, description and owner together, whichever row changed. The currency is shown in the
// inspector but not written back.
bool TPracRegisterFm::SaveAttr(QTreeWidgetItem *Row)
{
    Q_UNUSED(Row);
    TStdAcct *acct = Acct();
    if (!acct)
        return false;
    acct->Name = attrText(tvInspAttr, QStringLiteral("账户名称"));
    acct->Description = attrText(tvInspAttr, QStringLiteral("账户说明"));
    // The inspector holds only the owner's name; the parallel lists from the last RefreshOverview
    // turn it into the id to store.
    acct->Owner = int(FindObjectByString(OwnerNames, OwnerIds, attrText(tvInspAttr, QStringLiteral("账户所有人"))));
    return acct->Save();
}

void TPracRegisterFm::AddRow()
{
    TDealFm::AddRow();
    NewTransOfKind(TTT_PracAssetBuy, 0);
}

// On tab 0 the dialog gets the item of the current grid row, and nothing happens when there is
// none. On tab 1 no row applies, so -1 is passed in place of an item.
void TPracRegisterFm::sbDepreciationClick()
{
    const int tab = GetPage();
    if (tab == 0) {
        if (Rows.StoredCount() <= 0 || Rows.CurrentRow() < 0)
            return;
        PracDepDlgHook()(Rows.Value(Rows.CurrentRow(), QStringLiteral("TransObjectID")).toInt(), AcctID());
    } else if (tab == 1) {
        PracDepDlgHook()(-1, AcctID());
    }
}

void TPracRegisterFm::RzBitBtn1Click()
{
    if (MainCtrl)
        MainCtrl->ShowForm(QStringLiteral("TPracListFm"), 0, false, 0);
}

void TPracRegisterFm::N1Click()
{
    if (MainCtrl)
        MainCtrl->ShowForm(QStringLiteral("TRptCheckPracFm"), 0, false, 0);
}

// The name must equal the one AcctMenuClick passes to ShowForm. The lambda makes a new page each
// time it is called.
void RegisterPracRegisterPage()
{
    pagetable::RegisterPageClass(QStringLiteral("TPracRegisterFm"), [] { return new TPracRegisterFm; });
}

} // namespace registers
