#include "CashRegister.h"

#include "MainCtrl.h"
#include "PageTable.h"
#include "TransDlg.h"

#include "Category.h"
#include "DicTable.h"
#include "FillDropDown.h"
#include "IncExp.h"
#include "LsDropDownList.h"
#include "StdAcct.h"
#include "TransType.h"
#include "TranslList.h"
#include "tvUtils.h"

#include <QBoxLayout>
#include <numeric>
#include <algorithm>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPalette>
#include <QToolButton>

namespace registers {

namespace {

const QString RowWarning = QStringLiteral("请输入收支项目和正确的收支金额！");

// ",0.00": two decimals with thousands separators.
QString money2(double Value)
{
    static const QLocale c(QLocale::English, QLocale::UnitedStates);
    QString text = c.toString(Value, 'f', 2);
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    return text;
}

bool sameField(const QString &A, const char *B) { return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0; }

// The kind an income and expense row takes from its category: 1 for an income category, else 2.
int categoryKind(int CategoryId)
{
    TIncExp t;
    t.SetCategory(CategoryId);
    return t.Category.TransType == TTT_Inc ? TTT_Inc : TTT_Exp;
}

} // namespace

TCashRegisterFm::TCashRegisterFm(QWidget *parent) : TDealFm(parent)
{
    setObjectName(QStringLiteral("CashRegisterFm"));
    setWindowTitle(QStringLiteral("资金账目"));

    // "新添收支" opens the income and expense dialog; "其它活动" the dialogs of the other kinds.
    sbAppend->setText(QStringLiteral("新添收支"));
    sbAppend->setProperty("tag", 11);
    sbAppend->disconnect(this);
    connect(sbAppend, &QToolButton::clicked, this, [this] { NewTransOfKind(TTT_Inc, 0); });
    SBTrans = new QToolButton(sbAppend->parentWidget());
    SBTrans->setObjectName(QStringLiteral("SBTrans"));
    SBTrans->setText(QStringLiteral("其它活动"));
    SBTrans->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SBTrans->setAutoRaise(true);
    SBTrans->setProperty("tag", 11);
    if (auto *box = qobject_cast<QBoxLayout *>(sbAppend->parentWidget()->layout()))
        box->insertWidget(box->indexOf(sbAppend) + 1, SBTrans);
    pmNewTrans = new QMenu(this);
    pmNewTrans->setObjectName(QStringLiteral("pmNewTrans"));
    const struct {
        const char *caption;
        int kind;
    } others[] = {{"转账", 4}, {"对账", 7}, {"分拆收支", 3}, {"货币兑换", 6}};
    for (const auto &o : others) {
        QAction *a = pmNewTrans->addAction(QString::fromUtf8(o.caption));
        a->setData(o.kind);
        connect(a, &QAction::triggered, this, [this, kind = o.kind] { NewTransOfKind(kind, 0); });
    }
    connect(SBTrans, &QToolButton::clicked, this,
            [this] { pmNewTrans->popup(SBTrans->mapToGlobal(QPoint(0, SBTrans->height() + 2))); });

    // Footer: inflow and outflow captions, and the money frozen in unfinished subscriptions.
    for (QLabel *l : RzFooter->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (l->text() == QStringLiteral("收入合计"))
            l->setText(QStringLiteral("流入合计"));
        else if (l->text() == QStringLiteral("支出合计"))
            l->setText(QStringLiteral("流出合计"));
    }
    if (auto *foot = qobject_cast<QBoxLayout *>(RzFooter->layout())) {
        foot->addWidget(new QLabel(QStringLiteral("冻结资金"), RzFooter));
        EditFrozenCapital = new QLineEdit(QStringLiteral("0.00"), RzFooter);
        EditFrozenCapital->setObjectName(QStringLiteral("EditFrozenCapital"));
        EditFrozenCapital->setReadOnly(true);
        EditFrozenCapital->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        EditFrozenCapital->setFixedWidth(100);
        foot->addWidget(EditFrozenCapital);
    }

    // A new row is typed as a cash book row (kind -1 until a category is chosen).
    auto newRecord = Rows.OnNewRecord;
    Rows.OnNewRecord = [this, newRecord] {
        if (newRecord)
            newRecord();
        if (Rows.HasField(QStringLiteral("TransType")))
            Rows.SetValue(QStringLiteral("TransType"), -1);
    };
    auto fieldChange = Rows.OnFieldChange;
    Rows.OnFieldChange = [this, fieldChange](const QString &Field) {
        if (fieldChange)
            fieldChange(Field);
        amountTyped(Field);
    };
    // Only the date, the amounts and the description take typing; the category comes from its list.
    auto editable = DBGrid->RowModel()->CellEditable;
    DBGrid->RowModel()->CellEditable = [this, editable](int Row, int Column) {
        if (editable && !editable(Row, Column))
            return false;
        const QString field = DBGrid->RowModel()->Column(Column).FieldName;
        return sameField(field, "TransDate") || sameField(field, "Inc") || sameField(field, "Exp")
               || sameField(field, "Description");
    };
    buildKindMenu();
    connect(pmRightbtn, &QMenu::aboutToShow, this, [this] {
        miChangeKind->setEnabled(Rows.State() != TDealRowState::Insert && CurrentRowId() > 0);
    });
    auto key = DBGrid->OnKey;
    DBGrid->OnKey = [this, key](QKeyEvent *E) { return tabToAmount(E) || (key && key(E)); };
}

std::function<int(int, int, int, quint8)> &TCashRegisterFm::ChangeKindHook()
{
    static std::function<int(int, int, int, quint8)> hook = [](int Id, int Kind, int Acct, quint8 Mode) {
        return TTransDlgFm::EditAcctTransaction(Id, Kind, Acct, Mode);
    };
    return hook;
}

void TCashRegisterFm::buildKindMenu()
{
    miChangeKind = new QMenu(QStringLiteral("活动类型改为"), this);
    miChangeKind->setObjectName(QStringLiteral("miChangeKind"));
    struct Group
    {
        const char *caption;
        QList<int> kinds;
        QList<int> separators; // positions, each counting the separators put in before it
    };
    const Group groups[] = {
        {"资金", {0, 1, 2, 3, 4, 6, 7, 8, 9, 10}, {7}},
        {"证券", {13, 14, 16, 17, 18, 19, 22, 23, 24, 25, 26, 29, 30, 31, 32, 52}, {6, 12, 17}},
        {"其它", {33, 34, 35, 36, 37, 38, 39, 40, 42, 43, 46, 47, 48}, {6, 9, 12}},
    };
    TLsStrings kinds;
    FillTransTypeStrings(&kinds);
    // The kind table in ascending kind numbers.
    QList<int> order(kinds.Count());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&kinds](int A, int B) { return kinds.Objects(A) < kinds.Objects(B); });
    for (const Group &g : groups) {
        QMenu *sub = miChangeKind->addMenu(QString::fromUtf8(g.caption));
        for (int i : std::as_const(order)) {
            const int kind = kinds.Objects(i);
            if (!g.kinds.contains(kind))
                continue;
            QAction *a = sub->addAction(kinds.Strings(i));
            a->setData(kind);
            connect(a, &QAction::triggered, this, [this, kind] { ChangeRowKind(kind); });
        }
        for (int at : g.separators) {
            const QList<QAction *> items = sub->actions();
            if (at < items.size())
                sub->insertSeparator(items.at(at));
        }
    }
    pmRightbtn->addSeparator();
    pmRightbtn->addMenu(miChangeKind);
}

void TCashRegisterFm::ChangeRowKind(int Kind)
{
    if (Rows.State() == TDealRowState::Insert)
        return;
    const int id = CurrentRowId();
    if (id <= 0)
        return;
    DialogRowId = id;
    OpenedByDialog = true;
    ChangeKindHook()(id, Kind, AcctID(), 0);
}

QString TCashRegisterFm::AcctKindWord(int Kind)
{
    switch (Kind) {
    case 1: return QStringLiteral("现金");
    case 2: return QStringLiteral("活期");
    case 3: return QStringLiteral("信用卡");
    case 4: return QStringLiteral("支票");
    default: return {};
    }
}

int TCashRegisterFm::GetAcctList(QStringList &Names, QList<int> &Ids)
{
    TLsStrings list;
    FillAcctStrings(TKindSet((1u << 1) | (1u << 2) | (1u << 3) | (1u << 4)), 0, &list, 3, QString(), -1);
    Names = list.Texts();
    Ids = list.Keys();
    return Ids.isEmpty() ? -1 : int(Ids.size());
}

void TCashRegisterFm::InitColumns()
{
    TDealFm::InitColumns();
    AmountColumns << QStringLiteral("Inc") << QStringLiteral("Exp");
    AmountChanged.resize(AmountColumns.size());
}

void TCashRegisterFm::RefreshGrid()
{
    TDealFm::RefreshGrid();
    if (DBGrid->RowModel()->columnCount() == 0) {
        SetGridColumns({GridColumn("TransDate", "交易日期", 88), GridColumn("CategoryID", "收支项目", 143),
                        GridColumn("Inc", "收 入", 77, true), GridColumn("Exp", "支 出", 75, true),
                        GridColumn("Description", "说 明", 133), GridColumn("PersonID", "人 员", 80),
                        GridColumn("Bala", "余 额", 73, true)});
        DBGrid->setColumnHidden(DBGrid->ColumnOf(QStringLiteral("PersonID")), true);
    }
    TranslList()->OpenCashTransList(AcctID(), Acct() ? Acct()->CurrType : 1, Range.BeginDate, Range.EndDate);
    AfterOpen();
    GoToEnd();
}

bool TCashRegisterFm::RowChanged()
{
    if (Rows.State() == TDealRowState::Insert)
        return true;
    const int row = Rows.CurrentRow();
    if (row < 0)
        return false;
    const int kind = RowTransType(row);
    return kind == TTT_Inc || kind == TTT_Exp || kind == -1;
}

void TCashRegisterFm::ChooseCategory(int CategoryId)
{
    if (CategoryId <= 0 || !RowChanged() || Rows.Value(QStringLiteral("CategoryID")).toInt() == CategoryId)
        return;
    Rows.SetValue(QStringLiteral("CategoryID"), CategoryId);
    Rows.SetValue(QStringLiteral("TransType"), categoryKind(CategoryId));
}

void TCashRegisterFm::amountTyped(const QString &Field)
{
    if (m_adjusting)
        return;
    const bool inc = sameField(Field, "Inc");
    if (!inc && !sameField(Field, "Exp"))
        return;
    const QString self = inc ? QStringLiteral("Inc") : QStringLiteral("Exp");
    const QString other = inc ? QStringLiteral("Exp") : QStringLiteral("Inc");
    m_adjusting = true;
    const double value = Rows.FloatValue(self);
    if (value < 0) {
        // A negative amount is the other direction.
        Rows.SetValue(other, -value);
        Rows.SetValue(self, 0);
        SetColumnChanged(other);
    } else if (GetRowValue(other) != 0) {
        Rows.SetValue(other, 0);
        SetColumnChanged(other);
    }
    m_adjusting = false;
}

bool TCashRegisterFm::tabToAmount(QKeyEvent *Event)
{
    if (Event->key() != Qt::Key_Tab || (Event->modifiers() & Qt::ShiftModifier) || !DBGrid->IsEditGrid() || !RowChanged())
        return false;
    const QModelIndex at = DBGrid->currentIndex();
    const int inc = DBGrid->ColumnOf(QStringLiteral("Inc")), exp = DBGrid->ColumnOf(QStringLiteral("Exp"));
    if (!at.isValid() || at.column() != DBGrid->ColumnOf(QStringLiteral("CategoryID")) || at.column() > inc
        || at.column() > exp)
        return false;
    const int kind = RowTransType(at.row());
    if (kind != TTT_Inc && kind != TTT_Exp)
        return false;
    const QModelIndex target = DBGrid->model()->index(at.row(), kind == TTT_Inc ? inc : exp);
    DBGrid->setCurrentIndex(target);
    DBGrid->edit(target);
    return true;
}

QVariant TCashRegisterFm::CalcCell(int Row, const QString &FieldName, int Role)
{
    if (Role != Qt::DisplayRole)
        return TDealFm::CalcCell(Row, FieldName, Role);
    if (sameField(FieldName, "CategoryID")) {
        const int kind = RowTransType(Row);
        if (kind == TTT_Inc || kind == TTT_Exp || kind == -1) {
            const int id = Rows.Value(Row, FieldName).toInt();
            return id > 0 && DicTables ? DicTables->GetCategoryTable()->GetItemName(id).section(QLatin1Char('|'), 0, 0)
                                       : QString();
        }
        QString text;
        GetTransTypeText(Row, text);
        return text;
    }
    const bool inc = sameField(FieldName, "Inc");
    if (inc || sameField(FieldName, "Exp")) {
        const double value = Rows.Value(Row, FieldName).toDouble();
        if (value != 0)
            return money2(value);
        const double other = Rows.Value(Row, inc ? QStringLiteral("Exp") : QStringLiteral("Inc")).toDouble();
        if (other != 0)
            return QString();
        // Both 0: the 0 shows in the row's own direction only.
        return RowTransType(Row) == (inc ? TTT_Inc : TTT_Exp) ? money2(0) : QString();
    }
    return TDealFm::CalcCell(Row, FieldName, Role);
}

bool TCashRegisterFm::CheckRow()
{
    const double inc = GetRowValue(QStringLiteral("Inc")), exp = GetRowValue(QStringLiteral("Exp"));
    if (Rows.IntValue(QStringLiteral("CategoryID")) <= 0 || (inc > 0 && exp > 0)) {
        AppMessageBox(RowWarning, QString(), MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

int TCashRegisterFm::PostRow()
{
    TIncExp t;
    const int id = Rows.State() == TDealRowState::Insert ? 0 : CurrentRowId();
    if (id > 0 && !t.Load(id))
        return -1;
    t.SetTransDate(Rows.FloatValue(QStringLiteral("TransDate")));
    t.SetAcctID(AcctID());
    const int category = Rows.IntValue(QStringLiteral("CategoryID"));
    t.SetCategory(category);
    t.PersonID = Rows.IntValue(QStringLiteral("PersonID"));
    t.Description = Rows.Value(QStringLiteral("Description")).toString();
    // The setter stores an income's amount as given and an expense's negated: money into the
    // account stays an inflow, money out an outflow, whatever the category's type.
    const double inc = GetRowValue(QStringLiteral("Inc")), exp = GetRowValue(QStringLiteral("Exp"));
    const bool income = t.Category.TransType == TTT_Inc;
    if (inc > 0) {
        t.SetSum(Currency::fromDouble(income ? inc : -inc));
        PostAmount = inc;
    } else {
        t.SetSum(Currency::fromDouble(t.Category.TransType == TTT_Exp ? exp : -exp));
        PostAmount = -exp;
    }
    if (!t.Save())
        return -1;
    TCategory cat;
    cat.IncFreq(category, true);
    // The row shows the kind the book gave it.
    Rows.SetValue(QStringLiteral("TransType"), int(t.Category.TransType));
    return t.ID;
}

void TCashRegisterFm::UpdateTotals()
{
    TDealFm::UpdateTotals();
    const double frozen = GetPendingOrderBuySum(AcctID());
    EditFrozenCapital->setText(money2(frozen));
    QPalette p = EditFrozenCapital->palette();
    p.setColor(QPalette::Text, frozen < 0 ? QColor(Qt::red) : palette().color(QPalette::Text));
    EditFrozenCapital->setPalette(p);
    if (BalanceLoaded) {
        const double in = IterBalance.InSum().toDouble(), out = IterBalance.OutSum().toDouble();
        EditInc->setText(money2(in));
        EditEXp->setText(money2(out));
        editsum->setText(money2(in - out));
        editBaba->setText(money2(IterBalance.EndBalance.toDouble() - frozen));
    }
    if (LbAcctType->text().isEmpty() && Acct())
        LbAcctType->setText(QStringLiteral("账户类型：(") + GetCurrencyName(Acct()->CurrType) + QStringLiteral(")")
                            + AcctKindWord(Acct()->GetAcctType()));
}

void TCashRegisterFm::AddRow() { NewTransOfKind(TTT_Inc, 0); }

void TCashRegisterFm::AcctMenuClick(QAction *Item)
{
    // The page is known to the controller by its bare class name.
    if (MainCtrl && Item)
        MainCtrl->ShowForm(QStringLiteral("TCashRegisterFm"), Item->data().toInt(), false, 0);
}

void RegisterCashRegisterPage()
{
    pagetable::RegisterPageClass(QStringLiteral("TCashRegisterFm"), [] { return new TCashRegisterFm; });
}

} // namespace registers
