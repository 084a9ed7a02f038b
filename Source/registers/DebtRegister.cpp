/*
 * Shows the movements of one loan account in a grid, with its totals, editable attributes and
 * repayment schedule. A refresh opens the list for the account and the period of Range. A typed
 * row lives in Rows: a change of principal or interest recomputes the amount, then the row is
 * prepared, checked and turned into a transaction that is saved. The overview is rebuilt from the
 * account object that Loan() returns, and an edit there is checked before it is written back to
 * that object. While the attribute lists are being filled, their "attached" property is false, so
 * that filling is not taken for typing.
 */
#include "DebtRegister.h"

#include "DebtPayAheadDlg.h"
#include "DebtRateChangeDlg.h"
#include "MainCtrl.h"
#include "MoneyPanel.h"
#include "PageTable.h"
#include "TransDlg.h"
#include "tvInspector.h"

#include "AcctObjBalance.h"
#include "DebtAcct.h"
#include "DebtTrans.h"
#include "DicTable.h"
#include "FillDropDown.h"
#include "LsDropDownEdit.h"
#include "LsDropDownList.h"
#include "TransType.h"
#include "TranslList.h"
#include "tvUtils.h"

#include "BusinessUT.h"
#include "MoneyText.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>

namespace registers {

namespace {

// The three roles sit on column 0 even though the value column is the one edited. Rows are found
// by this key and not by caption, because some captions change with the direction of the loan.
constexpr int KeyRole = Qt::UserRole + 10;   // the attribute row's key (column 0)
constexpr int NamesRole = Qt::UserRole + 11; // a pick row's names
constexpr int IdsRole = Qt::UserRole + 12;   // and their IDs

// A fixed locale keeps the decimal point of the rate the same whatever the system's own number
// format is.
const QLocale &cLocale()
{
    static const QLocale c(QLocale::English, QLocale::UnitedStates);
    return c;
}

// Case is ignored because field names are spelled both ways here, such as "charge" in the amount
// columns and "Charge" in the grid.
bool debtRegisterSameField(const QString &A, const char *B) { return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0; }

shell::TLsGridColumn column(const char *Field, const char *Caption, int Width, bool Right = false, bool Calculated = false)
{
    shell::TLsGridColumn c;
    c.FieldName = QLatin1String(Field);
    c.Caption = QString::fromUtf8(Caption);
    c.Width = Width;
    c.Calculated = Calculated;
    if (Right)
        c.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

// SaveAttr turns the chosen text back into a mode by its place in the list, so the three texts
// must stay different from each other.
QString payModeText(int Mode)
{
    switch (Mode) {
    case dpmEqualPayment: return QStringLiteral("等额本息");
    case dpmEqualPrincipal: return QStringLiteral("等额本金");
    default: return QStringLiteral("不定");
    }
}

// A typed whole number; Default when the text is none.
int typedInt(const QString &Text, int Default)
{
    // Surrounding blanks are allowed, so " 12 " gives 12, while an empty text, "1.5" or "1,200"
    // gives Default.
    bool ok = false;
    const int v = Text.trimmed().toInt(&ok);
    return ok ? v : Default;
}

// The normal colour is taken from the parent's palette and not from the edit's own, which may
// still be red from an earlier call. The edit therefore needs a parent widget.
void debtRegisterSetRed(QLineEdit *Edit, bool Red)
{
    QPalette p = Edit->palette();
    p.setColor(QPalette::Text, Red ? QColor(Qt::red) : Edit->parentWidget()->palette().color(QPalette::Text));
    Edit->setPalette(p);
}

// The value column of the attribute list: pick rows choose from their list, the others take text.
class TPickDelegate : public QStyledItemDelegate
{
public:
    // The tree becomes the delegate's parent and so deletes it. Typed is called when the user
    // chooses from a pick list, before the choice is written to the row.
    TPickDelegate(QTreeWidget *Tree, std::function<void()> Typed) : QStyledItemDelegate(Tree), m_typed(std::move(Typed)) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The focus flag is cleared on a copy, as the option is const. The one-pixel line comes
        // after the base painting, which would otherwise cover it.
        QStyleOptionViewItem plain = option;
        plain.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, plain, index);
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), QColor(0xD4, 0xD0, 0xC8));
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The names are read from column 0 of the same row. A row that has IDs but an empty name
        // list still gets a combo box, so free text cannot be typed into a pick row.
        const QStringList names = index.siblingAtColumn(0).data(NamesRole).toStringList();
        if (names.isEmpty() && !index.siblingAtColumn(0).data(IdsRole).isValid()) {
            QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
            if (auto *frame = qobject_cast<QFrame *>(editor))
                frame->setFrameShape(QFrame::NoFrame);
            return editor;
        }
        auto *box = new QComboBox(parent);
        box->addItems(names);
        // The activated signal comes from a choice by the user and not from setCurrentIndex, so
        // loading the editor commits nothing. Typed has to run first, because commitData writes
        // the item and that already sets off its change signal. The casts are needed because
        // createEditor is const and the two signals are not.
        QObject::connect(box, &QComboBox::activated, box, [this, box] {
            if (m_typed)
                m_typed();
            emit const_cast<TPickDelegate *>(this)->commitData(box);
            emit const_cast<TPickDelegate *>(this)->closeEditor(box);
        });
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // A text that is not in the list gives index -1, which leaves the box without a selection
        // instead of showing the first entry as if it had been chosen.
        if (auto *box = qobject_cast<QComboBox *>(editor))
            box->setCurrentIndex(box->findText(index.data().toString()));
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Only the name is written to the row. The ID that belongs to it is looked up later by
        // pickKey.
        if (auto *box = qobject_cast<QComboBox *>(editor))
            model->setData(index, box->currentText());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    std::function<void()> m_typed;
};

} // namespace

// The function is held in a static and returned by reference, so assigning to it replaces the
// dialog for every register page at once.
std::function<int(int)> &TDebtRegisterFm::PayAheadHook()
{
    static std::function<int(int)> hook = [](int AcctID) { return TDebtPayAheadDlgFm::PayAhead(AcctID); };
    return hook;
}

// Shared by all pages like PayAheadHook. It returns nothing, so RateClick learns from
// DataChangeCount whether the dialog changed the book.
std::function<void(int)> &TDebtRegisterFm::RateHook()
{
    static std::function<void(int)> hook = [](int AcctID) { TRateChangeDlg::Execute(AcctID); };
    return hook;
}

TDebtRegisterFm::TDebtRegisterFm(QWidget *parent) : TDealFm(parent)
{
    setObjectName(QStringLiteral("DebtRegisterFm"));
    setWindowTitle(QStringLiteral("借贷款账户"));

    // Toolbar: "借入", "借出" and the menu of the other kinds; the base's "新添" opens that menu too.
    auto *bar = qobject_cast<QBoxLayout *>(sbAppend->parentWidget()->layout());
    // Each button is inserted at the place of sbAppend, directly before it, so the buttons stand
    // in the order of the calls: borrow, lend, others.
    auto addButton = [this, bar](const char *Name, const QString &Caption) {
        auto *b = new QToolButton(sbAppend->parentWidget());
        b->setObjectName(QLatin1String(Name));
        b->setText(Caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        b->setProperty("tag", 11);
        if (bar)
            bar->insertWidget(bar->indexOf(sbAppend), b);
        return b;
    };
    sbBorrow = addButton("sbBorrow", QStringLiteral("借入"));
    sbLend = addButton("sbLend", QStringLiteral("借出"));
    SBTrans = addButton("SBTrans", QStringLiteral("其它活动"));
    connect(sbBorrow, &QToolButton::clicked, this, [this] { NewTransOfKind(TTT_DebtBorrow, 0); });
    connect(sbLend, &QToolButton::clicked, this, [this] { NewTransOfKind(TTT_DebtLend, 0); });
    connect(SBTrans, &QToolButton::clicked, this, [this] { popupOther(SBTrans); });
    sbAppend->setText(QStringLiteral("其它活动"));
    sbAppend->setProperty("tag", 0);
    sbAppend->hide();
    // This drops the connections from the button to this page, so that a click does not also run
    // an earlier handler. It must come before the connect below, which has the same receiver and
    // would be removed too.
    sbAppend->disconnect(this);
    connect(sbAppend, &QToolButton::clicked, this, [this] { popupOther(sbAppend); });

    PmOther = new QMenu(this);
    PmOther->setObjectName(QStringLiteral("PmOther"));
    const struct {
        const char *caption;
        int kind;
    } others[] = {{"收款", TTT_Debtwithdrawal}, {"付款", TTT_DebtPay}, {"分期付款", TTT_DebtStagePay},
                  {"分期收款", TTT_DebtStageWithdrawal}, {"坏账", TTT_DebtAdjust}};
    for (const auto &o : others) {
        QAction *a = PmOther->addAction(QString::fromUtf8(o.caption));
        a->setData(o.kind);
        // The kind is captured by value, because the array is local to the constructor and is gone
        // when the action is triggered.
        connect(a, &QAction::triggered, this, [this, kind = o.kind] { NewTransOfKind(kind, 0); });
    }
    const struct {
        const char *caption;
        int kind;
    } cells[] = {{"&0 借入", TTT_DebtBorrow}, {"&1 借出", TTT_DebtLend}, {"&2 收款", TTT_Debtwithdrawal}, {"&3 付款", TTT_DebtPay}};
    // ApplyCellAction reads the kind back from the action's data, so an entry added here needs a
    // kind in the range that method accepts.
    for (const auto &c : cells)
        pmCellAction->addAction(QString::fromUtf8(c.caption))->setData(c.kind);

    pmAccountAttr->addSeparator();
    miPayAhead = pmAccountAttr->addAction(QStringLiteral("提前还贷"));
    miPayAhead->setObjectName(QStringLiteral("miPayAhead"));
    connect(miPayAhead, &QAction::triggered, this, &TDebtRegisterFm::PayAheadClick);
    pmAccountStat->addSeparator();
    N3 = pmAccountStat->addAction(QStringLiteral("查看债权债务表"));
    N3->setObjectName(QStringLiteral("N3"));
    connect(N3, &QAction::triggered, this, &TDebtRegisterFm::DebtReportClick);

    // Footer: the outstanding principal, the interest and the principal of the period.
    for (QLabel *l : RzFooter->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        // The labels are recognised by the captions they carry at this moment. This has to happen
        // before UpdateTotals gives them new texts, and a changed caption would no longer be
        // found.
        if (l->text() == QStringLiteral("收入合计"))
            LbInterest = l;
        else if (l->text() == QStringLiteral("支出合计"))
            LbCorpus = l;
        else if (l->text() == QStringLiteral("账户余额"))
            LbBala = l;
        else if (l->text() == QStringLiteral("收支差额"))
            l->hide();
    }
    editsum->hide();

    // The schedule takes the place of the balance detail.
    mpStagePay = new TMoneyPanel(RzPanel);
    mpStagePay->setObjectName(QStringLiteral("mpStagePay"));
    mpStagePay->SetTitle(QStringLiteral("按揭还款表"));
    StagePayList = new QTreeWidget(mpStagePay);
    StagePayList->setObjectName(QStringLiteral("StagePayList"));
    StagePayList->setRootIsDecorated(false);
    StagePayList->setIndentation(0);
    StagePayList->setUniformRowHeights(true);
    StagePayList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list needs no scroll bars of its own: ArrangeDetailPanel makes it tall enough for all
    // its rows, and the surrounding scroll box does the scrolling.
    StagePayList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StagePayList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StagePayList->setColumnCount(7);
    StagePayList->setHeaderLabels({QStringLiteral("期次"), QStringLiteral("日期"), QStringLiteral("本期还款"),
                                   QStringLiteral("本金"), QStringLiteral("利息"), QStringLiteral("剩余本金"),
                                   QStringLiteral("SortType")});
    // The last column only carries the sort type as text. Columns 2 to 5 are the amounts, which
    // the loops over c align to the right and give equal widths.
    StagePayList->setColumnHidden(6, true);
    for (int c = 2; c < 6; ++c)
        StagePayList->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    StripPanel = new QWidget(mpStagePay);
    StripPanel->setObjectName(QStringLiteral("RzPanel1"));
    StripPanel->setAutoFillBackground(true);
    mpStagePay->hide();

    tvInspAttr->setItemDelegateForColumn(TtvInspector::ColValue, new TPickDelegate(tvInspAttr, [this] { AttrTyped(); }));
    // "剩余期次" of the state list is typed into as well.
    tvInspStat->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                | QAbstractItemView::EditKeyPressed);
    // The signal also comes when code fills the rows. The property lets through only changes made
    // after RefreshOverview has finished, which are then checked and saved.
    connect(tvInspStat, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *Row, int Column) {
        if (Column == TtvInspector::ColValue && tvInspStat->property("attached").toBool())
            statEdited(Row);
    });
    // "当前年利率(%)" and "借贷发生日" open their boxes on a double click.
    connect(tvInspAttr, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *Row, int) {
        // The rate row is read-only, since its figure is the rate in force today. A change goes
        // through the rate dialog instead of a cell editor.
        if (Row == AttrRow(QStringLiteral("Rate")))
            RateClick();
    });

    // A new row is typed as a loan movement (kind -1 until one is chosen).
    NewRowsWithoutKind();
    // Charge is not listened to, because it is the result of these two fields and not a source for
    // them.
    AddFieldChangeHandler([this](const QString &Field) {
        if (debtRegisterSameField(Field, "Corpus") || debtRegisterSameField(Field, "Interest"))
            updateCharge();
    });
    // The previous check is copied before it is replaced, so the new one can ask it first and
    // narrow its answer without calling itself. Charge is left out of the editable fields because
    // it is worked out from principal and interest.
    auto editable = DBGrid->RowModel()->CellEditable;
    DBGrid->RowModel()->CellEditable = [this, editable](int Row, int Column) {
        if (editable && !editable(Row, Column))
            return false;
        const QString field = DBGrid->RowModel()->Column(Column).FieldName;
        return debtRegisterSameField(field, "Transdate") || debtRegisterSameField(field, "Interest") || debtRegisterSameField(field, "Corpus")
               || debtRegisterSameField(field, "Description");
    };
}

// Gives null when there is no account or when it is of another class, so callers test the result
// before using it.
TDebtAcct *TDebtRegisterFm::Loan() const { return dynamic_cast<TDebtAcct *>(Acct()); }

void TDebtRegisterFm::popupOther(QToolButton *Button)
{
    PmOther->popup(Button->mapToGlobal(QPoint(0, Button->height() + 2)));
}

void TDebtRegisterFm::ApplyTheme()
{
    TDealFm::ApplyTheme();
    if (StripPanel)
        StripPanel->setPalette(QPalette(ToolBar() ? ToolBar()->palette().color(QPalette::Window)
                                                  : palette().color(QPalette::Window)));
}

// Names and Ids run in parallel, one entry per account. An empty list is reported as -1 and not as
// 0.
int TDebtRegisterFm::GetAcctList(QStringList &Names, QList<int> &Ids)
{
    TLsStrings list;
    FillAcctStrings(KindSet({6}), 0, &list, 3, QString(), AcctID());
    Names = list.Texts();
    Ids = list.Keys();
    return Ids.isEmpty() ? -1 : int(Ids.size());
}

void TDebtRegisterFm::InitColumns()
{
    TDealFm::InitColumns();
    // CAcct and xx hold account IDs and are listed here so that they are read as numbers. They
    // stay out of CentColumns, as rounding to cents is meant for money.
    AmountColumns << QStringLiteral("charge") << QStringLiteral("interest") << QStringLiteral("corpus")
                  << QStringLiteral("CAcct") << QStringLiteral("xx");
    CentColumns << QStringLiteral("charge") << QStringLiteral("interest") << QStringLiteral("corpus");
    // There is one changed flag for each amount column, so the resize has to follow the additions
    // above.
    AmountChanged.resize(AmountColumns.size());
}

void TDebtRegisterFm::RefreshGrid()
{
    TDealFm::RefreshGrid();
    // The columns are set up on the first refresh only, so later refreshes keep the widths and the
    // hidden state they have by then.
    if (DBGrid->RowModel()->columnCount() == 0) {
        SetGridColumns({column("Transdate", "交易日期", 88), column("TransType", "活 动", 120, false, true),
                        column("Interest", "利 息", 77, true), column("Corpus", "本 金", 77, true),
                        column("Charge", "金 额", 77, true), column("CAcct", "资金账户", 100),
                        column("BalaIn", "待收本金", 88, true, true), column("BalaOut", "应偿本金", 88, true, true),
                        column("Description", "说 明", 120), column("PersonId", "人 员", 70), column("TransID", "TransID", 40),
                        column("FIID", "FIID", 40), column("AcctID", "AcctID", 40)});
        for (const char *hidden : {"Description", "TransID", "FIID", "AcctID"})
            DBGrid->setColumnHidden(DBGrid->ColumnOf(QLatin1String(hidden)), true);
    }
    // The list must be open for the account and period before AfterOpen takes it up, and going to
    // the end needs the rows to be there.
    TranslList()->OpenDebtTransList(AcctID(), Range.BeginDate, Range.EndDate);
    AfterOpen();
    GoToEnd();
}

Currency TDebtRegisterFm::OpeningBalance() { return Currency::fromDouble(DebtOpeningBalance(AcctID(), Range.BeginDate)); }

double TDebtRegisterFm::rowBalance(int Row)
{
    // A row being appended has the index StoredCount() and no balance yet. Like a row without an
    // ID or one that is not found in IterBalance, it gives 0, which CalcCell shows as a blank.
    if (!BalanceLoaded || Row >= Rows.StoredCount())
        return 0;
    const int id = Rows.Value(Row, KeyFieldName).toInt();
    if (id <= 0)
        return 0;
    // The key joins the ID with the date. The date comes from the edit buffer while the row is
    // being edited, so an unposted new date can miss the entry.
    const TSumIter *item = IterBalance.FindItem(FormatIterKey(id, Rows.Value(Row, QStringLiteral("Transdate")).toDouble()));
    return item ? item->Balance : 0;
}

QVariant TDebtRegisterFm::CalcCell(int Row, const QString &FieldName, int Role)
{
    const bool in = debtRegisterSameField(FieldName, "BalaIn");
    if (in || debtRegisterSameField(FieldName, "BalaOut")) {
        const double bala = rowBalance(Row);
        // One signed balance feeds two columns: 500 shows 500 under BalaIn and nothing under
        // BalaOut, while -300 shows nothing under BalaIn and 300 under BalaOut. Zero leaves both
        // blank.
        const double value = in ? (bala > 0 ? bala : 0) : (bala < 0 ? -bala : 0);
        if (Role == Qt::DisplayRole)
            return value != 0 ? moneytext::Grouped(value) : QString();
        return {};
    }
    if (Role != Qt::DisplayRole)
        return TDealFm::CalcCell(Row, FieldName, Role);
    if (debtRegisterSameField(FieldName, "Charge"))
        return moneytext::Grouped(Rows.Value(Row, FieldName).toDouble());
    if (debtRegisterSameField(FieldName, "Corpus")) {
        const double v = Rows.Value(Row, FieldName).toDouble();
        if (v != 0)
            return moneytext::Grouped(v);
        // A row with interest but no principal leaves this cell blank. When both are zero a zero
        // is shown, so that the row does not look as if it had no figures.
        return Rows.Value(Row, QStringLiteral("Interest")).toDouble() != 0 ? QString() : moneytext::Grouped(0);
    }
    if (debtRegisterSameField(FieldName, "Interest")) {
        const double v = Rows.Value(Row, FieldName).toDouble();
        return v != 0 ? moneytext::Grouped(v) : QString();
    }
    if (debtRegisterSameField(FieldName, "CAcct")) {
        const int id = Rows.Value(Row, FieldName).toInt();
        return id > 0 && DicTables ? DicTables->GetAcctTable()->GetItemName(id) : QString();
    }
    return TDealFm::CalcCell(Row, FieldName, Role);
}

void TDebtRegisterFm::GetTransTypeText(int Row, QString &Text)
{
    // With both parts known the text is the account name, a bar and the kind's name. With one of
    // them missing the other stands alone, without the bar.
    const int xx = Rows.Value(Row, QStringLiteral("XX")).toInt();
    const QString account = xx > 0 && DicTables ? DicTables->GetAcctTable()->GetItemName(xx) : QString();
    const QString name = Rows.Value(Row, QStringLiteral("TransName")).toString();
    if (!account.isEmpty() && !name.isEmpty())
        Text = account + QLatin1Char('|') + name;
    else
        Text = account.isEmpty() ? name : account;
}

void TDebtRegisterFm::updateCharge()
{
    // The flag stops a second run while Charge is being written, since that write raises a field
    // change as well.
    if (m_adjusting)
        return;
    m_adjusting = true;
    const double sum = Rows.FloatValue(QStringLiteral("Corpus")) + Rows.FloatValue(QStringLiteral("Interest"));
    // A principal of 1000 and an interest of 45.5 give a charge of 1045.5. With a negative sum,
    // such as -100 and 20, Charge keeps the value it had.
    if (sum >= 0) {
        Rows.SetValue(QStringLiteral("Charge"), sum);
        SetColumnChanged(QStringLiteral("charge"));
    }
    m_adjusting = false;
}

bool TDebtRegisterFm::RowChanged()
{
    // The range relies on the kinds being numbered without a gap from lending to collecting.
    // ApplyCellAction and CheckRow use the same bounds.
    return CurrentRowOfTypedKind([](int kind) { return kind >= TTT_DebtLend && kind <= TTT_Debtwithdrawal; });
}

void TDebtRegisterFm::ApplyCellAction(QAction *Sender)
{
    // Without a sender the kind is 0, which lies below the range and ends the call.
    const int kind = Sender ? Sender->data().toInt() : 0;
    if (kind < TTT_DebtLend || kind > TTT_Debtwithdrawal || !RowChanged() || Rows.CurrentRow() < 0)
        return;
    if (Rows.IntValue(QStringLiteral("TransType")) == kind)
        return;
    // A row that is already being edited or inserted keeps its buffer; only a browsed row has to
    // be put into editing first.
    if (Rows.State() == TDealRowState::Browse)
        Rows.Edit();
    Rows.SetValue(QStringLiteral("TransType"), kind);
    // The names are indexed by the distance from TTT_DebtLend, so their order must follow the
    // numbering of the kinds. The name is written along with the kind because GetTransTypeText
    // shows TransName and not the number.
    const char *names[] = {"借出", "借入", "付款", "收款"};
    Rows.SetValue(QStringLiteral("TransName"), QString::fromUtf8(names[kind - TTT_DebtLend]));
    DBGrid->viewport()->update();
}

void TDebtRegisterFm::FillCAcctList(const QVariant &CurrentCAcct)
{
    TLsStrings list;
    // A NULL, zero or negative account is passed on as -1, the same value the attribute list
    // passes when no account is set.
    FillAcctStrings(KindSet({1, 2, 3, 4, 8, 9, 10}), 0, &list, 1, QString(),
                    CurrentCAcct.isValid() && CurrentCAcct.toInt() > 0 ? CurrentCAcct.toInt() : -1);
    SelCAcct->ClearItems();
    for (int i = 0; i < list.Count(); ++i)
        SelCAcct->AddItem(list.Strings(i), list.Objects(i));
}

void TDebtRegisterFm::BeforePostRow()
{
    TDealFm::BeforePostRow();
    const int kind = Rows.IntValue(QStringLiteral("TransType"));
    if (kind == TTT_DebtLend || kind == TTT_DebtBorrow) {
        // Writing the interest also runs the field change handler, which works out Charge again.
        // With 1000 principal and 20 interest, Charge goes from 1020 back to 1000, and PostRow
        // books a lending or borrowing from Charge.
        Rows.SetValue(QStringLiteral("Interest"), 0);
        SetColumnChanged(QStringLiteral("interest"));
    }
}

bool TDebtRegisterFm::CheckRow()
{
    const int kind = Rows.IntValue(QStringLiteral("TransType"));
    const double interest = GetRowValue(QStringLiteral("interest")), charge = GetRowValue(QStringLiteral("charge")),
                 corpus = GetRowValue(QStringLiteral("corpus"));
    QString refusal;
    // A lending or borrowing posts its principal alone (its interest is cleared before the post):
    // an interest typed without a principal would be posted as 0.00.
    const bool lending = kind == TTT_DebtLend || kind == TTT_DebtBorrow;
    // The rules are tried in order and the first that applies gives the message. Lending and
    // borrowing need a positive amount and principal, whereas paying and collecting are refused
    // only for negative figures, so a row with interest alone can pass.
    if (kind <= 0)
        refusal = QStringLiteral("请选择交易活动！");
    else if (lending && (!(charge > 0) || !(corpus > 0)))
        refusal = QStringLiteral("金额不能为零或负数！");
    else if ((kind == TTT_DebtPay || kind == TTT_Debtwithdrawal) && (charge < 0 || interest < 0 || corpus < 0))
        refusal = QStringLiteral("金额或利息不能为零！");
    // Every row moves money between the loan and a money account: without one its lines would
    // name no account.
    else if (kind >= TTT_DebtLend && kind <= TTT_Debtwithdrawal && int(GetRowValue(QStringLiteral("CAcct"))) <= 0)
        refusal = QStringLiteral("请选择一个资金账户");
    if (refusal.isEmpty())
        return true;
    AppMessageBox(refusal, QString(), MB_OK | MB_ICONWARNING);
    return false;
}

int TDebtRegisterFm::PostRow()
{
    const int kind = Rows.IntValue(QStringLiteral("TransType"));
    // An ID of 0 stands for a new transaction. An existing row passes its own ID on, so that its
    // transaction is the one saved.
    const int id = Rows.State() == TDealRowState::Insert ? 0 : CurrentRowId();
    std::unique_ptr<TStdTransaction> trans;
    switch (kind) {
    case TTT_DebtLend: trans = std::make_unique<TDebtLend>(); break;
    case TTT_DebtBorrow: trans = std::make_unique<TDebtBorrow>(); break;
    case TTT_DebtPay: trans = std::make_unique<TDebtPay>(); break;
    case TTT_Debtwithdrawal: trans = std::make_unique<TDebtwithdrawal>(); break;
    // A kind without a transaction class here is not saved and gives -1, the same result as a
    // failed save.
    default: return -1;
    }
    // The fields are cleared before any of them is set, as a later Clear would wipe what the row
    // supplied.
    trans->Clear();
    trans->ID = id;
    // The floor drops the time of day: 45000.75 is saved as 45000.
    trans->SetTransDate(std::floor(Rows.FloatValue(QStringLiteral("Transdate"))));
    trans->PersonID = Rows.IntValue(QStringLiteral("PersonId"));
    trans->Description = Rows.Value(QStringLiteral("Description")).toString();
    const int money = int(GetRowValue(QStringLiteral("CAcct")));
    // This branch serves both lending and borrowing, and the one after it both paying and
    // collecting. The kind then decides the sign of PostAmount.
    if (auto *lend = dynamic_cast<TDebtLend *>(trans.get())) {
        const Currency amount = Currency::fromDouble(GetRowValue(QStringLiteral("charge")));
        lend->DebtAcct = AcctID();
        lend->CashAcct = qMax(0, money);
        lend->SetAmount(amount);
        // The sign is that of the loan balance, where a claim is positive: lending 1000 adds 1000
        // and borrowing 1000 takes away 1000.
        PostAmount = kind == TTT_DebtLend ? amount.toDouble() : -amount.toDouble();
    } else if (auto *pay = dynamic_cast<TDebtwithdrawal *>(trans.get())) {
        const Currency principal = Currency::fromDouble(GetRowValue(QStringLiteral("corpus")));
        pay->DebtAcct = AcctID();
        pay->CashAcct = qMax(0, money);
        pay->SetPrincipal(principal);
        pay->SetInterest(Currency::fromDouble(GetRowValue(QStringLiteral("interest"))));
        // Paying 500 of a debt moves the balance up by 500, for example from -2000 to -1500, and
        // collecting 500 moves a claim down. Interest is left out, as it does not change the
        // principal owed.
        PostAmount = kind == TTT_DebtPay ? principal.toDouble() : -principal.toDouble();
    }
    if (!trans->Save())
        return -1;
    return trans->ID;
}

void TDebtRegisterFm::UpdateTotals()
{
    TDealFm::UpdateTotals();
    // The list's rows as the book holds them (edited rows not yet posted do not count), summed by
    // the book: the grid reads only the rows it shows.
    double s = 0, j = 0;
    TLsQuery query;
    // Right after the list's open, the pass that counted its rows summed them already.
    if (!TranslList()->TakeDebtTotals(s, j)
        && query.OpenSQL(DebtTransTotalsSQL(AcctID(), Range.BeginDate, Range.EndDate), jet::FetchMode::ForwardOnly)) {
        // When the query gives no row, both sums stay at the 0 they were set to.
        if (!query.Eof()) {
            s = query.FieldByName(u"S")->AsFloat();
            j = query.FieldByName(u"J")->AsFloat();
        }
        query.Close();
    }
    const double b = AcctObjBalance ? AcctObjBalance->GetAcctBalance(AcctID(), false) : 0;
    // The caption carries the sign and the box the size: a balance of -1234.5 is captioned as
    // principal owed and shown without the minus. Zero takes the positive caption.
    auto show = [](QLabel *Label, QLineEdit *Edit, double Value, const char *Positive, const char *Negative) {
        if (Label)
            Label->setText(QString::fromUtf8(Value >= 0 ? Positive : Negative));
        Edit->setText(moneytext::Grouped(std::fabs(Value)));
        debtRegisterSetRed(Edit, false);
    };
    show(LbBala, editBaba, b, "待收本金余额", "应偿本金余额");
    show(LbInterest, EditInc, j, "本期利息总支出", "本期利息总收入");
    show(LbCorpus, EditEXp, s, "本期本金净支出", "本期本金净收入");
    if (TDebtAcct *loan = Loan()) {
        const QString currency = GetCurrencyName(loan->CurrType);
        if (loan->AssetAcctID < 1)
            LbAcctType->setText(QStringLiteral("账户类型：(") + currency + QStringLiteral(")借贷款"));
        else
            LbAcctType->setText(QStringLiteral("资产账户：(") + currency + QStringLiteral(")")
                                + TStdAcct::GetAcctName(loan->AssetAcctID));
    }
}

// A plain add starts a borrowing, with the same call as the "借入" button.
void TDebtRegisterFm::AddRow() { NewTransOfKind(TTT_DebtBorrow, 0); }

// --- overview -----------------------------------------------------------------------------------

QTreeWidgetItem *TDebtRegisterFm::addAttr(TtvInspector *Inspector, const QString &Key, const QString &Caption,
                                          const QString &Value, bool ReadOnly)
{
    QTreeWidgetItem *row = Inspector->AddRow(Caption, Value, nullptr, ReadOnly);
    row->setData(0, KeyRole, Key);
    return row;
}

QTreeWidgetItem *TDebtRegisterFm::AttrRow(const QString &Key) const
{
    // The row is searched for each time and no pointer is kept, because a refill clears the list
    // and deletes its rows. An unknown key gives null.
    for (int i = 0; i < tvInspAttr->topLevelItemCount(); ++i)
        if (tvInspAttr->topLevelItem(i)->data(0, KeyRole).toString() == Key)
            return tvInspAttr->topLevelItem(i);
    return nullptr;
}

QTreeWidgetItem *TDebtRegisterFm::StatRow(const QString &Key) const
{
    for (int i = 0; i < tvInspStat->topLevelItemCount(); ++i)
        if (tvInspStat->topLevelItem(i)->data(0, KeyRole).toString() == Key)
            return tvInspStat->topLevelItem(i);
    return nullptr;
}

void TDebtRegisterFm::setPick(QTreeWidgetItem *Row, const QStringList &Names, const QList<int> &Ids, int Value)
{
    // The names and IDs are stored side by side on the row, and only the name of Value is shown.
    // An ID that is not in the list leaves the text empty, which pickKey reads back as 0.
    QVariantList ids;
    QString text;
    for (int i = 0; i < Ids.size(); ++i) {
        ids << Ids.at(i);
        if (Ids.at(i) == Value)
            text = Names.value(i);
    }
    Row->setData(0, NamesRole, Names);
    Row->setData(0, IdsRole, ids);
    Row->setText(TtvInspector::ColValue, text);
}

int TDebtRegisterFm::pickKey(QTreeWidgetItem *Row) const
{
    if (!Row)
        return 0;
    const QStringList names = Row->data(0, NamesRole).toStringList();
    const QVariantList ids = Row->data(0, IdsRole).toList();
    // The name is the only link back to the ID, so names within one list have to differ. An empty
    // or unknown text gives 0, which means nothing is chosen.
    const int at = names.indexOf(Row->text(TtvInspector::ColValue));
    return at >= 0 && at < ids.size() ? ids.at(at).toInt() : 0;
}

void TDebtRegisterFm::fillAttrRows()
{
    TDebtAcct *loan = Loan();
    tvInspAttr->clear();
    if (!loan)
        return;
    // The sign of the remaining principal decides the wording of the rows below, and a loan paid
    // down to zero counts as lent out.
    const bool claim = loan->RemainSum >= 0;
    TLsStrings family, persons, assets, money;
    FillPersonStrings(PersonKindFamily, &family);
    FillPersonStrings(0, &persons);
    FillAcctStrings(KindSet({7}), 0, &assets, 3, QString(), loan->AssetAcctID > 0 ? loan->AssetAcctID : -1);
    FillAcctStrings(KindSet({1, 2, 3, 4}), 0, &money, 3, QString(), loan->CAcct > 0 ? loan->CAcct : -1);

    addAttr(tvInspAttr, QStringLiteral("Name"), QStringLiteral("账户名称"), loan->Name);
    addAttr(tvInspAttr, QStringLiteral("Description"), QStringLiteral("账户说明"), loan->Description);
    setPick(addAttr(tvInspAttr, QStringLiteral("Creditor"), claim ? QStringLiteral("借给") : QStringLiteral("借自"), {}),
            persons.Texts(), persons.Keys(), loan->Creditor);
    setPick(addAttr(tvInspAttr, QStringLiteral("Cautionern"), QStringLiteral("担保人"), {}), persons.Texts(),
            persons.Keys(), loan->Cautionern);
    setPick(addAttr(tvInspAttr, QStringLiteral("Owner"), QStringLiteral("账户所有人"), {}), family.Texts(),
            family.Keys(), loan->Owner);
    // The principal is shown without sign and without commas, so a debt of -120000 can be edited
    // as a plain number. SaveAttr puts the sign back.
    addAttr(tvInspAttr, QStringLiteral("CorpusSum"), QStringLiteral("初始本金"), moneytext::Grouped(std::fabs(loan->CorpusSum)).remove(QLatin1Char(',')));
    addAttr(tvInspAttr, QStringLiteral("Times"), QStringLiteral("借贷期数"), QString::number(loan->Times));
    addAttr(tvInspAttr, QStringLiteral("Direction"), QStringLiteral("借入借出"),
            claim ? QStringLiteral("借出") : QStringLiteral("借入"), true);
    addAttr(tvInspAttr, QStringLiteral("Currency"), QStringLiteral("账户币种"), GetCurrencyName(loan->CurrType), true);
    setPick(addAttr(tvInspAttr, QStringLiteral("PayFreq"), QStringLiteral("还款频率(月)"), {}),
            {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("12")}, {1, 3, 12}, loan->PayFreq);
    // The list positions equal the mode numbers, and SaveAttr stores the position, so the order
    // here must not change.
    setPick(addAttr(tvInspAttr, QStringLiteral("PayMode"), QStringLiteral("还款方式"), {}),
            {payModeText(0), payModeText(1), payModeText(2)}, {0, 1, 2}, loan->PayMode);
    addAttr(tvInspAttr, QStringLiteral("BeginDate"), QStringLiteral("借贷发生日"),
            jetdate::toDate(loan->BeginDate).toString(QStringLiteral("yyyy-MM-dd")));
    setPick(addAttr(tvInspAttr, QStringLiteral("AssetAcct"), QStringLiteral("资产账户"), {}), assets.Texts(),
            assets.Keys(), loan->AssetAcctID);
    // The rate is held as a fraction: 0.049 is shown as 4.9000.
    addAttr(tvInspAttr, QStringLiteral("Rate"), QStringLiteral("当前年利率(%)"),
            cLocale().toString(loan->GetRateAt(jetdate::today()) * 100, 'f', 4), true);
    setPick(addAttr(tvInspAttr, QStringLiteral("CAcct"), claim ? QStringLiteral("收款资金账户") : QStringLiteral("还款资金账户"), {}),
            money.Texts(), money.Keys(), loan->CAcct);
    const bool asset = loan->AssetAcctID >= 1;
    QTreeWidgetItem *value = addAttr(tvInspAttr, QStringLiteral("AssetValue"), QStringLiteral("资产估值"),
                                     asset && AcctObjBalance ? moneytext::Grouped(AcctObjBalance->GetAcctBalance(loan->AssetAcctID, false))
                                                             : QStringLiteral("0.00"),
                                     true);
    value->setHidden(!asset);
    addAttr(tvInspAttr, QStringLiteral("AheadDays"), QStringLiteral("提前提醒天数"), QString::number(loan->AheadDays));
    // The rows are hidden and not left out. SaveAttr reads the money account from its row even for
    // a loan without a plan, and a missing row would be saved as account 0.
    const bool plan = loan->PayMode != dpmNone;
    for (const char *key : {"Times", "PayFreq", "CAcct", "AheadDays"})
        AttrRow(QLatin1String(key))->setHidden(!plan);
}

void TDebtRegisterFm::fillStatRows()
{
    TDebtAcct *loan = Loan();
    tvInspStat->clear();
    if (!loan)
        return;
    addAttr(tvInspStat, QStringLiteral("RemainTimes"), QStringLiteral("剩余期次"), QString::number(loan->PaidTimes));
    addAttr(tvInspStat, QStringLiteral("RemainSum"), QStringLiteral("账户本金"), moneytext::Grouped(loan->RemainSum), true);
    // This is a placeholder. FillPaySchedule writes the real figure once the schedule has been
    // built, so it has to run after this method.
    addAttr(tvInspStat, QStringLiteral("RemainInterest"), QStringLiteral("剩余利息"), QStringLiteral("0.00"), true);
    addAttr(tvInspStat, QStringLiteral("PaidCount"), QStringLiteral("已付期次"), QString::number(loan->GetPaidCount()), true);
    addAttr(tvInspStat, QStringLiteral("InterestSum"), QStringLiteral("已付利息"), moneytext::Grouped(loan->GetInterestSum()), true);
    const bool plan = loan->PayMode != dpmNone;
    for (const char *key : {"RemainTimes", "RemainInterest", "PaidCount", "InterestSum"})
        StatRow(QLatin1String(key))->setHidden(!plan);
}

void TDebtRegisterFm::RefreshOverview()
{
    TDealFm::RefreshOverview();
    // The order matters here: the lists are detached before they are filled and attached again at
    // the end, or each row written to the state list would be handled as an edit and saved.
    tvInspAttr->setProperty("attached", false);
    tvInspStat->setProperty("attached", false);
    tvInspAttr->setUpdatesEnabled(false);
    tvInspStat->setUpdatesEnabled(false);
    TDebtAcct *loan = Loan();
    const bool plan = loan && loan->PayMode != dpmNone;
    miPayAhead->setVisible(plan);
    fillAttrRows();
    fillStatRows();
    mpStagePay->setVisible(plan);
    if (plan)
        FillPaySchedule();
    else
        StagePayList->clear();
    tvInspAttr->setUpdatesEnabled(true);
    tvInspStat->setUpdatesEnabled(true);
    tvInspAttr->setProperty("attached", true);
    tvInspStat->setProperty("attached", true);
    // The heights depend on the number of schedule rows and on whether the panel is shown, so the
    // layout comes last.
    ArrangeDetailPanel();
}

void TDebtRegisterFm::FillPaySchedule()
{
    StagePayList->setUpdatesEnabled(false);
    StagePayList->clear();
    TDebtAcct *loan = Loan();
    if (!loan) {
        // Updates have to be switched on again on this way out too, or the list would stay frozen.
        StagePayList->setUpdatesEnabled(true);
        return;
    }
    Schedule = BuildPaySchedule(*loan, Range.BeginDate, Range.EndDate);
    const QColor posted(249, 239, 206);
    int number = 0;
    QList<QTreeWidgetItem *> items;
    items.reserve(int(Schedule.Rows.size()));
    for (const TPayScheduleData &r : Schedule.Rows) {
        // Only instalments and rows of kind -1 take a number; the others pass 0 and do not advance
        // the count. An instalment, another movement and a second instalment thus get 1, 0 and 2.
        const bool counted = r.TransType == TTT_DebtStagePay || r.TransType == TTT_DebtStageWithdrawal || r.TransType == -1;
        QStringList texts = PayScheduleTexts(r, counted ? ++number : 0);
        texts << QString::number(r.SortType);
        auto *item = new QTreeWidgetItem(texts);
        for (int c = 2; c < 6; ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        if (texts.at(2).startsWith(QLatin1Char('-')))
            item->setForeground(2, Qt::red);
        if (r.SortType == 0)
            for (int c = 0; c < 6; ++c)
                item->setBackground(c, posted);
        items << item;
    }
    // The rows are added in one go, and the tree owns them from here on.
    StagePayList->addTopLevelItems(items);
    // This write raises a change signal as well. RefreshOverview calls this method while the state
    // list is still detached, so the figure is not taken for a typed one.
    if (QTreeWidgetItem *row = StatRow(QStringLiteral("RemainInterest")))
        row->setText(TtvInspector::ColValue, moneytext::Grouped(Schedule.RemainInterest));
    StagePayList->setUpdatesEnabled(true);
}

void TDebtRegisterFm::ArrangePanels()
{
    TDealFm::ArrangePanels();
    const int w = ScrollBox->viewport()->width();
    // A viewport 1000 wide gives 439 for the attribute panel and 488 for the state panel, with a
    // gap of 16 between them. At a width of 123 or less nothing is left, and the panels keep their
    // sizes.
    const int attr = (w - 72) / 2 - 25;
    if (attr <= 0)
        return;
    mpAccountAttr->resize(attr, mpAccountAttr->height());
    mpAccountStat->resize(attr + 49, mpAccountStat->height());
    mpAccountStat->move(mpAccountAttr->x() + attr + 16, mpAccountAttr->y());
    mpStagePay->resize(mpAccountStat->width(), mpStagePay->height());
    StagePayList->setColumnWidth(0, 36);
    StagePayList->setColumnWidth(1, 80);
    // The schedule is placed below the state panel and takes its width, so this has to follow the
    // moves above.
    ArrangeDetailPanel();
}

void TDebtRegisterFm::ArrangeDetailPanel()
{
    TDealFm::ArrangeDetailPanel();
    // The detail panel is hidden after the base has arranged it, since the schedule stands in its
    // place.
    mpAccountDetail->hide();
    _BlankLabel->hide();
    // All rows have the same height, so the first one is enough to measure. An empty list falls
    // back to the font height.
    const int rowHeight = StagePayList->topLevelItemCount() > 0 ? qMax(1, StagePayList->sizeHintForRow(0))
                                                                : StagePayList->fontMetrics().height() + 6;
    const int header = StagePayList->header()->sizeHint().height();
    // With a header of 24 and 12 rows of 20, the list is 24 + 240 + 2 = 266 high, enough to show
    // every row without scrolling.
    const int list = header + StagePayList->topLevelItemCount() * rowHeight + 2;
    const int strip = 12;
    mpStagePay->resize(mpAccountStat->width(), mpStagePay->HeaderHeight() + list + strip);
    mpStagePay->move(mpAccountStat->x(), mpAccountStat->y() + mpAccountStat->height() + 8);
    // The client area is read after the resize, because it follows the panel's new size.
    const QRect body = mpStagePay->ClientRect();
    StagePayList->setGeometry(body.x(), body.y(), body.width(), list);
    StripPanel->setGeometry(body.x(), body.y() + list, body.width(), strip);
    // The four amount columns share what the number and date columns leave: 488 - 36 - 80 = 372
    // gives 93 each. They do not go below 40.
    const int remaining = body.width() - StagePayList->columnWidth(0) - StagePayList->columnWidth(1);
    for (int c = 2; c < 6; ++c)
        StagePayList->setColumnWidth(c, qMax(40, remaining / 4));
    // The content must reach below the lower of the two panel columns, and it is never made
    // smaller than the viewport.
    int bottom = mpAccountAttr->y() + mpAccountAttr->height() + 8;
    if (mpStagePay->isVisible())
        bottom = qMax(bottom, mpStagePay->y() + mpStagePay->height() + 8);
    else
        bottom = qMax(bottom, mpAccountStat->y() + mpAccountStat->height() + 8);
    RzPanel->resize(qMax(RzPanel->width(), ScrollBox->viewport()->width()), qMax(bottom, ScrollBox->viewport()->height()));
}

// --- attributes ---------------------------------------------------------------------------------

bool TDebtRegisterFm::CheckAttr(QTreeWidgetItem *Row)
{
    TDebtAcct *loan = Loan();
    if (!Row || !loan)
        return false;
    const QString key = Row->data(0, KeyRole).toString();
    const QString text = Row->text(TtvInspector::ColValue);
    auto refuse = [](const char *Message) {
        AppMessageBox(QString::fromUtf8(Message), QString(), MB_OK | MB_ICONWARNING);
        return false;
    };
    if (key == QLatin1String("Name")) {
        if (text.trimmed().isEmpty())
            return refuse("账户名不能为空！");
        // The name is looked up only when it has changed, so that an account keeping its name is
        // not compared with itself.
        if (text.trimmed() != loan->Name && loan->NameExists(text.trimmed()))
            return refuse("账户名称重名！");
    }
    // The rules below concern instalment plans, so for a loan without one any other attribute
    // passes here.
    if (loan->PayMode != dpmEqualPayment && loan->PayMode != dpmEqualPrincipal)
        return true;
    if (key == QLatin1String("CorpusSum")) {
        Currency typed;
        Currency::parse(text, typed);
        // Both sides without their sign: a debt's principal is negative.
        if (!loan->CheckCorpusSum(typed.toDouble()))
            return refuse("账户初始本金小于已付本金！");
    } else if (key == QLatin1String("Times")) {
        // With 5 terms paid, 4 is refused and 5 accepted. A text that is no number counts as 0.
        if (typedInt(text, 0) < loan->GetPaidCount())
            return refuse("借贷期数不能小于已付期次！");
    } else if (key == QLatin1String("AheadDays")) {
        // The default has to be the same as in SaveAttr, or the value checked would not be the
        // value saved. Here an unreadable text counts as 3 days in both places.
        if (typedInt(text, 3) < 0)
            return refuse("提前提醒天数不能小于0！");
    } else if (key == QLatin1String("RemainTimes")) {
        if (typedInt(text, 0) < 0)
            return refuse("剩余期次不能小于0！");
    }
    return true;
}

bool TDebtRegisterFm::SaveAttr(QTreeWidgetItem *Row)
{
    TDebtAcct *loan = Loan();
    if (!Row || !loan)
        return false;
    // An exception from the account object is turned into false, so callers deal with one kind of
    // failure.
    try {
        const QString key = Row->data(0, KeyRole).toString();
        const QString text = Row->text(TtvInspector::ColValue);
        bool ok = true;
        if (key == QLatin1String("CorpusSum")) {
            Currency typed;
            Currency::parse(text, typed);
            // The typed sign is dropped and that of the stored principal used: typing 60000 on a
            // debt of -50000 saves -60000.
            const double value = std::fabs(typed.toDouble());
            ok = loan->SetCorpusSum(loan->CorpusSum < 0 ? -value : value);
        } else if (key == QLatin1String("Times")) {
            // The total and the remaining terms are set together so that they agree with the paid
            // ones: a total of 24 with 5 paid leaves 19.
            const int n = typedInt(text, 0);
            ok = loan->SetTimesAndRemain(n, n - loan->GetPaidCount());
        } else if (key == QLatin1String("AheadDays")) {
            ok = loan->SetAheadDays(typedInt(text, 3));
        } else if (key == QLatin1String("RemainTimes")) {
            // The reverse of the case above: 10 remaining terms with 5 paid make a total of 15.
            const int m = typedInt(text, 0);
            ok = loan->SetTimesAndRemain(m + loan->GetPaidCount(), m);
        } else if (key == QLatin1String("PayFreq")) {
            // The names in this pick list are the numbers themselves, so the text is read directly
            // and no ID is looked up.
            ok = loan->SetPayFreq(typedInt(text, loan->PayFreq));
        } else {
            // The plain attributes are written together from their rows, whichever of them was
            // edited. These rows must therefore exist in the list even when they are hidden.
            loan->Name = AttrRow(QStringLiteral("Name"))->text(TtvInspector::ColValue).trimmed();
            loan->Description = AttrRow(QStringLiteral("Description"))->text(TtvInspector::ColValue);
            loan->Owner = pickKey(AttrRow(QStringLiteral("Owner")));
            loan->Creditor = pickKey(AttrRow(QStringLiteral("Creditor")));
            loan->Cautionern = pickKey(AttrRow(QStringLiteral("Cautionern")));
            loan->AssetAcctID = pickKey(AttrRow(QStringLiteral("AssetAcct")));
            loan->CAcct = pickKey(AttrRow(QStringLiteral("CAcct")));
            if (key == QLatin1String("PayMode")) {
                // The position in the list is the mode. A text that is not in the list gives -1
                // and is not saved.
                const int mode = Row->data(0, NamesRole).toStringList().indexOf(text);
                ok = mode >= 0 && loan->SetPayMode(mode);
            } else if (key == QLatin1String("BeginDate")) {
                TDateTime day = 0;
                ok = jetdate::parseDate(text, day) && loan->SetBeginDate(std::floor(day));
                // The end follows from the new start: 24 terms of 3 months from 2024-03-15 are 72
                // months and end on 2030-03-15.
                if (ok)
                    loan->EndDate = jetdate::fromDate(jetdate::toDate(loan->BeginDate).addMonths(loan->Times * loan->PayFreq));
            }
        }
        return ok && loan->Save();
    } catch (const std::exception &) {
        return false;
    }
}

void TDebtRegisterFm::statEdited(QTreeWidgetItem *Row)
{
    AttrPending = false;
    if (!CheckAttr(Row) || !SaveAttr(Row))
        return;
    if (MainCtrl && Acct())
        MainCtrl->RenameAccountRegister(AcctID(), Acct()->AcctType, Acct()->Name);
    // The refresh is queued because it clears the list whose change signal is still being handled,
    // and would delete Row during that call.
    QMetaObject::invokeMethod(this, &TDealFm::RefreshData, Qt::QueuedConnection);
}

// --- dialogs ------------------------------------------------------------------------------------

void TDebtRegisterFm::PayAheadClick() { PayAheadHook()(AcctID()); }

void TDebtRegisterFm::RateClick()
{
    // The counter is compared before and after the dialog, so closing it without a change costs no
    // refresh.
    const int stamp = DataChangeCount;
    RateHook()(AcctID());
    if (DataChangeCount != stamp)
        RefreshData();
}

void TDebtRegisterFm::DebtReportClick()
{
    // The debts and claims report of this account alone.
    if (MainCtrl)
        MainCtrl->ShowForm(QStringLiteral("TRptDebtRightsFm"), AcctID(), false, 0);
}

void RegisterDebtRegisterPage()
{
    // The page is created by its class name. The factory makes a new page without a parent on each
    // call, so the caller has to take ownership.
    pagetable::RegisterPageClass(QStringLiteral("TDebtRegisterFm"), [] { return new TDebtRegisterFm; });
}

} // namespace registers
