/*
 * Shows the income and expense journal through a chain of models: Reload queries the period's rows
 * into TWasteBookModel, TWasteBookFilter narrows them to the search, and the grid, the footer
 * totals and the grouping tree read from that filter. Row numbers in the page are therefore view
 * rows, which calcTotals maps back to the source. The constructor builds the controls; FormCreate
 * then restores the period and column layout and creates the query that Reload needs. Period
 * changes are written to the ini file and end in RefreshData. New and changed entries are handed
 * to dialogs through hooks.
 */
#include "WasteBook.h"
#include "RefusedWrite.h"
#include "EntryCheck.h"

#include "DealForm.h"

#include "BusinessUT.h"
#include "CenterData.h"
#include "BusiSetting.h"
#include "Book.h"
#include "DBAccess.h"
#include "IniUnt.h"
#include "MainCtrl.h"
#include "MonthDay.h"
#include "PageTable.h"
#include "PrintGR.h"
#include "SettingUT.h"
#include "StdTransaction.h"
#include "tvUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTreeView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace registers {

namespace {

// Ini section of the period keys. With "GridOptions" appended it also names the section of the
// column layout, so changing it cuts the page off from both stored settings.
const QString Section = QStringLiteral("TWasteBookFm");

// Turns an amount box into ten-thousandths of a unit for the search limits: "1,234.5" loses its
// comma, reads as 1234.5 and becomes 12345000. Empty, unreadable or too large text gives nullopt
// rather than 0, because 0 is itself a possible limit.
std::optional<qint64> amountOf(const QLineEdit *Edit)
{
    const QString t = Edit->text().trimmed().remove(QLatin1Char(','));
    double v = 0;
    // The bound is on the absolute value, so a large negative number is refused as well, and this
    // happens before the scaling to an integer below.
    const bool ok = entrycheck::ReadNumber(t, v) && std::fabs(v) <= entrycheck::MaxAmount().toDouble();
    if (t.isEmpty() || !ok)
        return std::nullopt;
    return std::llround(v * 10000);
}

} // namespace

// --- model ----------------------------------------------------------------------------------------

void TWasteBookModel::SetRows(QVector<TWasteBookRow> Rows)
{
    // A full reset invalidates the indexes and the current row of the attached views, which is why
    // Reload sets the cursor again afterwards. Pointers taken from Rows() must not be kept across
    // this call.
    beginResetModel();
    m_rows = std::move(Rows);
    endResetModel();
}

// A flat table has no child rows, so a valid parent gives 0 here and in columnCount, as Qt expects
// of table models.
int TWasteBookModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int TWasteBookModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : colCount; }

QVariant TWasteBookModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TWasteBookRow &r = m_rows.at(index.row());
    if (role == TransIdRole)
        return r.TransId;
    if (role == CurrTypeRole)
        return r.CurrType;
    if (role == Qt::TextAlignmentRole)
        return index.column() == colInc || index.column() == colExp ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    // Dates and amounts sort by their stored values, since as text "10.00" would come before
    // "9.00". A missing amount sorts as 0 although its cell is blank; the other columns sort by
    // the text they display.
    if (role == SortRole) {
        switch (index.column()) {
        case colDate: return r.TransDate;
        case colInc: return r.Inc ? QVariant(*r.Inc) : QVariant(qint64(0));
        case colExp: return r.Exp ? QVariant(*r.Exp) : QVariant(qint64(0));
        default: break;
        }
        return data(index, Qt::DisplayRole);
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case colDate: return jetdate::formatDate(r.TransDate);
    case colAcct: return r.Name;
    case colCategory: return r.CategoryName;
    case colCurr: return r.CurrName;
    case colInc: return r.Inc ? WasteBookMoneyText(*r.Inc) : QString();
    case colExp: return r.Exp ? WasteBookMoneyText(*r.Exp) : QString();
    case colSum: return QString(); // never filled
    case colPerson: return r.Person;
    case colDesc: return r.Description;
    default: return {};
    }
}

QVariant TWasteBookModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The captions follow the order of the Column enum, so a new column needs its caption at the
    // same position and its own case in data(). The array takes its size from colCount, so a
    // forgotten caption leaves a null entry instead of a compile error.
    static const char *const captions[colCount] = {"交易日期", "账户", "收支项目", "币种", "资金流入", "资金流出", "金额", "人员", "说明"};
    return section >= 0 && section < colCount ? QString::fromUtf8(captions[section]) : QVariant();
}

void TWasteBookFilter::SetSearch(const TWasteBookSearch *Search)
{
    // The criteria are copied, so the caller may pass the address of a local variable, as Reload
    // does.
    if (Search)
        m_search = *Search;
    else
        m_search.reset();
    invalidateFilter();
}

bool TWasteBookFilter::filterAcceptsRow(int SourceRow, const QModelIndex &SourceParent) const
{
    Q_UNUSED(SourceParent);
    if (!m_search)
        return true;
    // The unchecked cast relies on the constructor having set a TWasteBookModel as the source.
    // SourceRow counts the loaded rows, so it can index Rows() directly.
    const auto *model = static_cast<const TWasteBookModel *>(sourceModel());
    return WasteBookRowPasses(model->Rows().at(SourceRow), *m_search);
}

// --- page -----------------------------------------------------------------------------------------

TWasteBookFm::TWasteBookFm(QWidget *parent) : TChildForm(parent)
{
    // The models come first because buildControls gives m_filter to the grid and reads the
    // captions from m_model. They are children of the page, which deletes them.
    m_model = new TWasteBookModel(this);
    m_filter = new TWasteBookFilter(this);
    m_filter->setSourceModel(m_model);
    m_filter->setSortRole(TWasteBookModel::SortRole);
    buildControls();
}

TWasteBookFm::~TWasteBookFm()
{
    SetGrouping(false); // no grouping outlives the page, nor goes into the kept layout
    // The grid's object name is the key here and in FormCreate, so both calls must use the same
    // one for the layout to be found again.
    m_layout.Save(Grid->horizontalHeader(), Grid->objectName());
}

void TWasteBookFm::buildControls()
{
    QWidget *bar = ToolBar();
    // A layout already on the tool bar has to be a box layout, because the cast is not checked.
    auto *barLayout = bar->layout() ? static_cast<QBoxLayout *>(bar->layout()) : new QHBoxLayout(bar);
    auto button = [bar, barLayout](const char *Name, const char *Caption) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QLatin1String(Name));
        b->setText(QString::fromUtf8(Caption));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        barLayout->addWidget(b);
        return b;
    };
    lblName = new QLabel(bar);
    lblName->setObjectName(QStringLiteral("lblName"));
    barLayout->addWidget(lblName);
    btnAdd = button("btnAdd", "新添收支");
    btnTrans = button("btnTrans", "转账");
    btnExchange = button("btnExchange", "货币兑换");
    btnLocate = button("btnLocate", "查找");
    btnOption = button("btnOption", "选项");
    cbSearch = new QCheckBox(QStringLiteral("筛选统计"), bar);
    cbSearch->setObjectName(QStringLiteral("cbSearch"));
    barLayout->addWidget(cbSearch);
    RzCheckBox1 = new QCheckBox(QStringLiteral("分组统计"), bar);
    RzCheckBox1->setObjectName(QStringLiteral("RzCheckBox1"));
    barLayout->addWidget(RzCheckBox1);
    sbHowTo = button("sbHowTo", "如何做");
    barLayout->addStretch(1);

    QWidget *client = ClientArea();
    // The client area must bring its own box layout: the stretch factors and the insertWidget
    // calls further down depend on it.
    auto *layout = static_cast<QBoxLayout *>(client->layout());

    // Search panel.
    pnlSearch = new QFrame(client);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    pnlSearch->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(pnlSearch);
    grid->setContentsMargins(8, 4, 8, 4);
    auto label = [this](const char *Text) { return new QLabel(QString::fromUtf8(Text), pnlSearch); };
    edtKeyword = new QLineEdit(pnlSearch);
    edtKeyword->setObjectName(QStringLiteral("edtKeyword"));
    edtKeyword->setMaxLength(255);
    SelAcct = new QComboBox(pnlSearch);
    SelAcct->setObjectName(QStringLiteral("SelAcct"));
    SelPerson = new QComboBox(pnlSearch);
    SelPerson->setObjectName(QStringLiteral("SelPerson"));
    SelCategory = new QComboBox(pnlSearch);
    SelCategory->setObjectName(QStringLiteral("SelCategory"));
    chkIncludeChild = new QCheckBox(QStringLiteral("包含二级收支"), pnlSearch);
    chkIncludeChild->setObjectName(QStringLiteral("chkIncludeChild"));
    // Checked although hidden, because SearchCriteria reads the mark whether or not the box is
    // visible. categoryChosen shows the box when a top-level category is selected.
    chkIncludeChild->setChecked(true);
    chkIncludeChild->setVisible(false);
    // edAmount2 holds the lower limit and edAmount1 the upper one, contrary to what the numbers
    // suggest; the captions beside them and SearchCriteria follow this pairing.
    edAmount2 = new QLineEdit(pnlSearch);
    edAmount2->setObjectName(QStringLiteral("edAmount2"));
    edAmount2->setPlaceholderText(QStringLiteral("0.00"));
    edAmount1 = new QLineEdit(pnlSearch);
    edAmount1->setObjectName(QStringLiteral("edAmount1"));
    edAmount1->setPlaceholderText(QStringLiteral("0.00"));
    btnFind = new QToolButton(pnlSearch);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setText(QStringLiteral("开始查找"));
    sbCloseSearchPanel = new QToolButton(pnlSearch);
    sbCloseSearchPanel->setObjectName(QStringLiteral("sbCloseSearchPanel"));
    sbCloseSearchPanel->setText(QStringLiteral("×"));
    sbCloseSearchPanel->setToolTip(QStringLiteral("关闭查找面板"));
    // Captions and their boxes in pairs of columns, one pair above the other; the close button at
    // the top right, the search button under it.
    auto *categoryBox = new QHBoxLayout;
    categoryBox->setContentsMargins(0, 0, 0, 0);
    categoryBox->addWidget(SelCategory, 1);
    categoryBox->addWidget(chkIncludeChild);
    grid->addWidget(label("关键字(对任意字段匹配)"), 0, 0);
    grid->addWidget(edtKeyword, 0, 1);
    grid->addWidget(label("账户"), 0, 2);
    grid->addWidget(SelAcct, 0, 3);
    grid->addWidget(label("人员/机构"), 0, 4);
    grid->addWidget(SelPerson, 0, 5);
    grid->addWidget(sbCloseSearchPanel, 0, 7, Qt::AlignRight);
    grid->addWidget(label("收支项目"), 1, 0);
    grid->addLayout(categoryBox, 1, 1);
    grid->addWidget(label("金额大于等于"), 1, 2);
    grid->addWidget(edAmount2, 1, 3);
    grid->addWidget(label("金额小于等于"), 1, 4);
    grid->addWidget(edAmount1, 1, 5);
    grid->addWidget(btnFind, 1, 7);
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);
    grid->setColumnStretch(6, 1);
    pnlSearch->setVisible(false);
    layout->addWidget(pnlSearch);

    Grid = new QTableView(client);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(m_filter);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers); // the journal never writes through its cells
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setSortingEnabled(true);
    Grid->horizontalHeader()->setSortIndicatorShown(true);
    Grid->horizontalHeader()->setSectionsMovable(true);
    // Column -1 means unsorted. Enabling sorting above has already sorted by the header's current
    // indicator, so this brings back the order in which the rows were loaded.
    Grid->sortByColumn(-1, Qt::AscendingOrder);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 6);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setAlternatingRowColors(true);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(Grid, 1);

    // Grouping: the panel names the column the rows are grouped by; the grouped rows show in a tree
    // over the same view of the rows, every group expanded, its current row kept with the grid's.
    pnlGroup = new QFrame(client);
    pnlGroup->setObjectName(QStringLiteral("pnlGroup"));
    pnlGroup->setAutoFillBackground(true);
    auto *groupBar = new QHBoxLayout(pnlGroup);
    groupBar->setContentsMargins(6, 3, 6, 3);
    groupBar->addWidget(new QLabel(QStringLiteral("分组依据"), pnlGroup));
    cbGroupColumn = new QComboBox(pnlGroup);
    cbGroupColumn->setObjectName(QStringLiteral("cbGroupColumn"));
    // The item data -1 stands for no grouping. GroupBy finds entries by this data and falls back
    // to index 0, so this entry must stay first.
    cbGroupColumn->addItem(QStringLiteral("（不分组）"), -1);
    // The amount columns are not offered. The item data keeps the model's column number, because
    // list positions differ after the gap: colPerson is column 7 but sits at index 5.
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (c != TWasteBookModel::colInc && c != TWasteBookModel::colExp && c != TWasteBookModel::colSum)
            cbGroupColumn->addItem(m_model->headerData(c, Qt::Horizontal).toString(), c);
    groupBar->addWidget(cbGroupColumn);
    groupBar->addStretch(1);
    pnlGroup->setVisible(false);
    // The position is looked up from the grid, so the grid has to be in the layout already. The
    // panel goes directly above it and the tree, further down, directly below.
    layout->insertWidget(layout->indexOf(Grid), pnlGroup);
    m_groups = new TWasteBookGroupModel(this);
    // The groups read the filter and not the model, so the tree holds just the rows that pass the
    // search, and a "source row" of m_groups is a view row of the grid. The lambda asks
    // BookRateSource() at each lookup instead of keeping the source that is set now.
    m_groups->SetSource(m_filter, TWasteBookModel::colInc, TWasteBookModel::colExp, TWasteBookModel::SortRole,
                        TWasteBookModel::CurrTypeRole, [](int CurrType) { return BookRateSource()(CurrType); });
    GroupGrid = new QTreeView(client);
    GroupGrid->setObjectName(QStringLiteral("GroupGrid"));
    GroupGrid->setModel(m_groups);
    GroupGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GroupGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    GroupGrid->setUniformRowHeights(true);
    GroupGrid->header()->setDefaultAlignment(Qt::AlignCenter); // as the grid's headings
    GroupGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    GroupGrid->setVisible(false);
    layout->insertWidget(layout->indexOf(Grid) + 1, GroupGrid, 1);
    // A model reset makes the tree forget its expanded groups, spanned rows and current index, so
    // all three are restored after each one. The current row is taken from the grid, which may
    // have none; an invalid index then leaves the tree without one.
    connect(m_groups, &QAbstractItemModel::modelReset, this, [this] {
        GroupGrid->expandAll();
        for (int g = 0; g < m_groups->GroupCount(); ++g)
            GroupGrid->setFirstColumnSpanned(g, {}, true); // the group's text across the row
        const QModelIndex at = m_groups->FromSourceRow(Grid->currentIndex().row());
        if (at.isValid())
            GroupGrid->setCurrentIndex(at);
    });
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // GroupBy can set the box itself without being called again.
    connect(cbGroupColumn, &QComboBox::activated, this, [this] { GroupBy(cbGroupColumn->currentData().toInt()); });

    auto *footer = new QFrame(client);
    footer->setObjectName(QStringLiteral("RzFooter"));
    auto *foot = new QHBoxLayout(footer);
    Label1 = new QLabel(footer);
    Label1->setObjectName(QStringLiteral("Label1"));
    foot->addWidget(Label1);
    auto total = [footer, foot](const char *Name, const char *Caption) {
        foot->addWidget(new QLabel(QString::fromUtf8(Caption), footer));
        auto *e = new QLineEdit(QStringLiteral("0.00"), footer);
        e->setObjectName(QLatin1String(Name));
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        foot->addWidget(e);
        return e;
    };
    foot->addStretch(1);
    EditInc = total("EditInc", "流入");
    EditEXp = total("EditEXp", "流出");
    editsum = total("editsum", "差额");
    layout->addWidget(footer);

    pmOption = new QMenu(this);
    pmOption->setObjectName(QStringLiteral("pmOption"));
    auto item = [this](const char *Name, const char *Caption, bool Checkable) {
        QAction *a = pmOption->addAction(QString::fromUtf8(Caption));
        a->setObjectName(QLatin1String(Name));
        a->setCheckable(Checkable);
        return a;
    };
    NAll = item("NAll", "显示所有记录", true);
    NMonth = item("NMonth", "显示本月记录", true);
    NWeek = item("NWeek", "显示本周记录", true);
    pmOption->addSeparator();
    NBeginDay = item("NBeginDay", "自定义开始日期", false);
    NEndDay = item("NEndDay", "自定义结束日期", false);
    connect(NAll, &QAction::triggered, this, [this] { ChoosePeriod(QStringLiteral("ALL")); });
    connect(NMonth, &QAction::triggered, this, [this] { ChoosePeriod(QStringLiteral("MONTH")); });
    connect(NWeek, &QAction::triggered, this, [this] { ChoosePeriod(QStringLiteral("WEEK")); });
    connect(NBeginDay, &QAction::triggered, this, [this] {
        // The picker opens on the custom day already chosen, or on today while CustomBegin still
        // lies at the open bound. Only a result of 1 applies the day; any other leaves the period
        // alone.
        TDateTime day = m_range.CustomBegin > DealNoBegin() ? m_range.CustomBegin : TDealFm::TodaySource()();
        const QPoint at = btnOption->mapToGlobal(QPoint(0, btnOption->height()));
        if (PickDateAt(at.x(), at.y(), day) == 1)
            ChooseCustomBegin(day);
    });
    connect(NEndDay, &QAction::triggered, this, [this] {
        TDateTime day = m_range.CustomEnd < DealNoEnd() ? m_range.CustomEnd : TDealFm::TodaySource()();
        const QPoint at = btnOption->mapToGlobal(QPoint(0, btnOption->height()));
        if (PickDateAt(at.x(), at.y(), day) == 1)
            ChooseCustomEnd(day);
    });
    connect(pmOption, &QMenu::aboutToShow, this, &TWasteBookFm::UpdateOptionMenu);
    connect(btnOption, &QToolButton::clicked, this,
            [this] { pmOption->popup(btnOption->mapToGlobal(QPoint(0, btnOption->height()))); });

    pmTrans = new QMenu(this);
    pmTrans->setObjectName(QStringLiteral("pmTrans"));
    miAdd = pmTrans->addAction(QStringLiteral("添加"));
    miEdit = pmTrans->addAction(QStringLiteral("修改"));
    miDelete = pmTrans->addAction(QStringLiteral("删除"));
    // The test counts view rows, so a search that finds nothing disables both items even though
    // rows are loaded.
    connect(pmTrans, &QMenu::aboutToShow, this, [this] {
        miEdit->setEnabled(ViewRowCount() > 0);
        miDelete->setEnabled(ViewRowCount() > 0);
    });
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &At) { pmTrans->popup(Grid->viewport()->mapToGlobal(At)); });
    connect(miAdd, &QAction::triggered, this, [this] { NewEntry(1); });
    connect(miEdit, &QAction::triggered, this, &TWasteBookFm::EditCurrent);
    connect(miDelete, &QAction::triggered, this, &TWasteBookFm::DeleteCurrent);
    connect(Grid, &QAbstractItemView::doubleClicked, this, &TWasteBookFm::EditCurrent);
    connect(GroupGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &At) { pmTrans->popup(GroupGrid->viewport()->mapToGlobal(At)); });
    // A group heading has no source row, so double-clicking it opens nothing. For a data row the
    // first click has already moved the grid's cursor through the handler below, and EditCurrent
    // works from that cursor.
    connect(GroupGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &At) {
        if (m_groups->SourceRow(At) >= 0)
            EditCurrent();
    });
    // The grid's cursor decides which transaction is edited or deleted, even while the grid is
    // hidden, so a choice in the tree is passed on to it. The grid's column is kept, and qMax
    // turns the -1 of a missing current cell into 0. The connection must follow setModel, which
    // installs a new selection model.
    connect(GroupGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &At) {
        const int row = m_groups->SourceRow(At);
        if (row >= 0)
            Grid->setCurrentIndex(m_filter->index(row, qMax(0, Grid->currentIndex().column())));
    });
    // The opposite direction, from grid to tree. Comparing the source rows first keeps the two
    // handlers from answering each other without end.
    connect(Grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &At) {
        const QModelIndex shown = m_groups->FromSourceRow(At.row());
        if (shown.isValid() && m_groups->SourceRow(GroupGrid->currentIndex()) != At.row())
            GroupGrid->setCurrentIndex(shown);
    });

    connect(btnAdd, &QToolButton::clicked, this, [this] { NewEntry(1); });
    connect(btnTrans, &QToolButton::clicked, this, [this] { NewEntry(4); });
    connect(btnExchange, &QToolButton::clicked, this, [this] { NewEntry(6); });
    connect(btnLocate, &QToolButton::clicked, this, [this] {
        bool ok = false;
        const QString text = QInputDialog::getText(this, QStringLiteral("查找"), QStringLiteral("查找内容"), QLineEdit::Normal, {}, &ok);
        if (ok)
            FindNext(text);
    });
    connect(sbHowTo, &QToolButton::clicked, this, &TChildForm::ShowHelp);
    connect(cbSearch, &QCheckBox::toggled, this, &TWasteBookFm::ShowSearchPanel);
    // Unchecking the box emits toggled when it was checked, so ShowSearchPanel(false) may run
    // twice; the second run changes nothing.
    connect(sbCloseSearchPanel, &QToolButton::clicked, this, [this] {
        ShowSearchPanel(false);
        cbSearch->setChecked(false);
    });
    connect(btnFind, &QToolButton::clicked, this, [this] { Reload(true); });
    connect(SelCategory, &QComboBox::currentIndexChanged, this, &TWasteBookFm::categoryChosen);
    connect(RzCheckBox1, &QCheckBox::toggled, this, &TWasteBookFm::SetGrouping);
    // The colour is chosen from the text, so the red depends on negative amounts being written
    // with a leading minus sign.
    connect(editsum, &QLineEdit::textChanged, this, [this](const QString &Text) {
        QPalette p = editsum->palette();
        p.setColor(QPalette::Text, Text.startsWith(QLatin1Char('-')) ? QColor(Qt::red) : palette().color(QPalette::WindowText));
        editsum->setPalette(p);
    });
}

void TWasteBookFm::FormCreate()
{
    TChildForm::FormCreate();
    lblName->setText(GetTitle());
    m_range = LoadDealDateRange(TDealFm::DealOptionFile(), Section, TDealFm::TodaySource()());
    // Needs m_range loaded, since the ticks are derived from its DateSect.
    checkPeriodItems();
    SetGrouping(false);
    // The grid's column order and widths as the page last left them; the rows keep their own order.
    m_layout.IniFileName = TDealFm::DealOptionFile();
    m_layout.IniSectionName = Section + QStringLiteral("GridOptions");
    // The file and section names must be set before restoring. A restored header may bring a sort
    // column with it, so sorting is cleared again.
    if (m_layout.Restore(Grid->horizontalHeader(), Grid->objectName()))
        Grid->sortByColumn(-1, Qt::AscendingOrder);
    // Kept for the life of the page and reused by each Reload. While it is null, Reload shows an
    // empty list instead of failing.
    m_query = std::make_unique<TLsQuery>();
    m_query->SetConnection(CurrentConnection);
}

QString TWasteBookFm::GetTitle() { return QStringLiteral("收支流水账"); }

// Counts the loaded rows and not the visible ones, so printing stays possible while a search hides
// every row.
bool TWasteBookFm::GetCanPrint() { return m_model->rowCount() > 0; }

void TWasteBookFm::ApplyTheme()
{
    TChildForm::ApplyTheme();
    ApplyGridColors(Grid);
}

void TWasteBookFm::RefreshData()
{
    ensurePolished();
    TChildForm::RefreshData();
    Label1->setText(QStringLiteral("按%1合计").arg(CenterBaseCurrencyName()));
    // The name is handed over before Reload, so the groups rebuilt there already carry the current
    // base currency.
    m_groups->SetBaseCurrencyName(CenterBaseCurrencyName());
    // Reloading without the criteria drops an active search, even if the search panel is still
    // open.
    Reload(false);
    // Hidden after every refresh because its cells are always blank. FindNext and the grouped view
    // follow the grid's hidden columns.
    Grid->setColumnHidden(TWasteBookModel::colSum, true);
}

void TWasteBookFm::PrintPage()
{
    // Prints the flat grid even while the grouped tree is the one on screen.
    PrintGrid(Grid, lblName->text(), {DateToChineseText(TDealFm::TodaySource()())});
}

bool TWasteBookFm::HandleMessage(win::WindowMessageEvent &Message)
{
    // The base class goes first, so the cursor is placed after whatever it does with the message.
    // Any UM_DATACHANGED clears the pending flag, so one edit moves the cursor at most once.
    const bool handled = TChildForm::HandleMessage(Message);
    if (Message.msg() == UM_DATACHANGED) {
        if (m_editPending && m_editedTransId > 0)
            moveToTransId(m_editedTransId);
        m_editPending = false;
    }
    return handled;
}

// --- period ---------------------------------------------------------------------------------------

void TWasteBookFm::writeIni(const QString &Key, const QString &Value)
{
    TLsIniFile ini;
    ini.FileName = TDealFm::DealOptionFile();
    ini.WriteString(Section, Key, Value);
}

void TWasteBookFm::checkPeriodItems()
{
    // "CUSTOM" matches none of the three names and so leaves every preset unticked.
    NAll->setChecked(m_range.DateSect == QLatin1String("ALL"));
    NMonth->setChecked(m_range.DateSect == QLatin1String("MONTH"));
    NWeek->setChecked(m_range.DateSect == QLatin1String("WEEK"));
}

void TWasteBookFm::ChoosePeriod(const QString &Sect)
{
    // The whole range is replaced, but only the name of the preset is stored: its dates depend on
    // the current day and would soon be out of date.
    m_range = DealPresetRange(Sect, TDealFm::TodaySource()());
    checkPeriodItems();
    writeIni(QStringLiteral("DateSect"), m_range.DateSect);
    RefreshData();
}

void TWasteBookFm::ChooseCustomBegin(TDateTime Day)
{
    m_range.DateSect = QStringLiteral("CUSTOM");
    // The fraction of a TDateTime is the time of day, so 45000.75 becomes 45000. Saving and
    // reloading are left to ChooseCustomEnd, which receives the present end day for that reason.
    m_range.CustomBegin = std::floor(Day);
    ChooseCustomEnd(m_range.CustomEnd);
}

void TWasteBookFm::ChooseCustomEnd(TDateTime Day)
{
    checkPeriodItems();
    // No preset may stay ticked while a custom period is in force.
    for (QAction *a : {NAll, NMonth, NWeek})
        a->setChecked(false);
    m_range.DateSect = QStringLiteral("CUSTOM");
    writeIni(QStringLiteral("DateSect"), m_range.DateSect);
    m_range.CustomEnd = std::floor(Day);
    // Both bounds are copied and written, because this method also completes a change of the first
    // day alone.
    m_range.BeginDate = m_range.CustomBegin;
    writeIni(QStringLiteral("BeginDate"), jetdate::formatDate(m_range.BeginDate));
    // An end below the lowest day means that none was chosen, so the period stays open at its end.
    m_range.EndDate = m_range.CustomEnd < DealNoBegin() ? DealNoEnd() : m_range.CustomEnd;
    writeIni(QStringLiteral("EndDate"), jetdate::formatDate(m_range.EndDate));
    RefreshData();
}

void TWasteBookFm::UpdateOptionMenu()
{
    // A day is added to the caption only when it differs from the open bound. These are the same
    // tests that choose the picker's starting day in buildControls.
    NBeginDay->setText(m_range.CustomBegin > DealNoBegin()
                           ? QStringLiteral("自定义开始日期：") + jetdate::formatDate(m_range.CustomBegin)
                           : QStringLiteral("自定义开始日期"));
    NEndDay->setText(m_range.CustomEnd < DealNoEnd() ? QStringLiteral("自定义结束日期：") + jetdate::formatDate(m_range.CustomEnd)
                                                    : QStringLiteral("自定义结束日期"));
}

// --- rows -----------------------------------------------------------------------------------------

void TWasteBookFm::Reload(bool Filtered)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Grid->setUpdatesEnabled(false);
    QVector<TWasteBookRow> rows;
    if (m_query)
        OpenWasteBook(*m_query, m_range.BeginDate, m_range.EndDate, rows);
    // The order matters from here on: rows first, then the filter, then the totals, which count
    // only what the filter shows, and last the cursor, which the reset has cleared.
    m_model->SetRows(std::move(rows));
    if (Filtered) {
        const TWasteBookSearch search = SearchCriteria();
        m_filter->SetSearch(&search);
    } else
        m_filter->SetSearch(nullptr);
    calcTotals();
    if (ViewRowCount() > 0)
        Grid->setCurrentIndex(m_filter->index(ViewRowCount() - 1, 0));
    Grid->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    // Whether the page can print depends on the number of loaded rows, which has just changed. The
    // controller may not exist, hence the test.
    if (MainCtrl)
        MainCtrl->UpdateCanPrint();
}

void TWasteBookFm::calcTotals()
{
    // Gathers pointers to the rows in view; each view row is mapped back, since view row 0 may be
    // row 12 of the model. The pointers lead into m_rows and are valid only until the next
    // SetRows, so they stay local.
    QVector<const TWasteBookRow *> view;
    view.reserve(ViewRowCount());
    for (int r = 0; r < ViewRowCount(); ++r)
        view.append(&m_model->Rows().at(m_filter->mapToSource(m_filter->index(r, 0)).row()));
    m_totals = CalcWasteBookTotals(view, BookRateSource());
    EditInc->setText(WasteBookMoneyText(m_totals.Inc));
    EditEXp->setText(WasteBookMoneyText(m_totals.Exp));
    editsum->setText(WasteBookMoneyText(m_totals.Diff()));
}

int TWasteBookFm::ViewRowCount() const { return m_filter->rowCount(); }

int TWasteBookFm::CurrentTransId() const
{
    const QModelIndex i = Grid->currentIndex();
    return i.isValid() ? i.data(TWasteBookModel::TransIdRole).toInt() : 0;
}

void TWasteBookFm::moveToTransId(int TransId)
{
    // The first matching row wins. A transaction outside the period or hidden by the search leaves
    // the cursor where it is.
    for (int r = 0; r < ViewRowCount(); ++r)
        if (m_filter->index(r, 0).data(TWasteBookModel::TransIdRole).toInt() == TransId) {
            Grid->setCurrentIndex(m_filter->index(r, 0));
            return;
        }
}

void TWasteBookFm::FindNext(const QString &Text)
{
    const QString k = Text.trimmed();
    if (k.isEmpty() || ViewRowCount() == 0)
        return;
    // The search starts below the current row, wraps round and tries the current row last: with 5
    // rows and row 3 current the order is 4, 0, 1, 2, 3. Without a current row, -1 makes it begin
    // at row 0.
    const int from = Grid->currentIndex().isValid() ? Grid->currentIndex().row() : -1;
    for (int step = 1; step <= ViewRowCount(); ++step) {
        const int r = (from + step) % ViewRowCount();
        // Columns are tried in the model's order, not in the order they were dragged to, and
        // hidden ones are skipped so that a hit can be seen.
        for (int c = 0; c < TWasteBookModel::colCount; ++c)
            if (!Grid->isColumnHidden(c) && m_filter->index(r, c).data().toString().contains(k, Qt::CaseInsensitive)) {
                Grid->setCurrentIndex(m_filter->index(r, c));
                return;
            }
    }
}

// --- search ---------------------------------------------------------------------------------------

void TWasteBookFm::ShowSearchPanel(bool Visible)
{
    // Entering and locating are switched off while the panel is open.
    for (QToolButton *b : {btnAdd, btnTrans, btnExchange, btnLocate})
        b->setEnabled(!Visible);
    pnlSearch->setVisible(Visible);
    // Opening only prepares the criteria; nothing is filtered until btnFind is pressed. Closing
    // removes the filter and adds up the loaded rows again, without a new query.
    if (Visible)
        ResetSearch();
    else {
        m_filter->SetSearch(nullptr);
        calcTotals();
    }
}

void TWasteBookFm::ResetSearch()
{
    TLsQuery q;
    q.SetConnection(CurrentConnection);
    // Each box starts with "全部", whose key NoneKey is what SearchCriteria hands on when nothing is
    // chosen: 0 for persons and accounts, -1 for categories.
    auto fill = [&q](QComboBox *Box, const QString &Sql, int NoneKey, bool Indent) {
        // Without the block, categoryChosen would run while the list is being rebuilt. As it does
        // not run at all, the child check box is hidden by hand at the end.
        Box->blockSignals(true);
        Box->clear();
        Box->addItem(QStringLiteral("全部"), NoneKey);
        if (q.OpenSQL(Sql, jet::FetchMode::ForwardOnly)) {
            while (!q.Eof()) {
                QString text = q.FieldByName(u"N")->AsString();
                // The hierarchy is carried in the text: a child gets two leading spaces and a
                // parent a trailing " | ". categoryChosen reads these marks back, so the two must
                // change together.
                if (Indent)
                    text = q.FieldByName(u"P")->AsInteger() > 0 ? QStringLiteral("  ") + text : text + QStringLiteral(" | ");
                Box->addItem(text, q.FieldByName(u"ID")->AsInteger());
                q.Next();
            }
            q.Close();
        }
        Box->setCurrentIndex(0);
        Box->blockSignals(false);
    };
    fill(SelPerson, QStringLiteral("SELECT ID, Name AS N FROM TBPerson ORDER BY ID"), 0, false);
    fill(SelAcct, QStringLiteral("SELECT ID, Name AS N FROM TBStdAcct ORDER BY ID"), 0, false);
    // Categories above 100 that are shown, each parent followed by its children, then the other kinds.
    fill(SelCategory,
         QStringLiteral("SELECT c.ID, c.CName AS N, c.ID1 AS P FROM TBCategory AS c WHERE c.ID>100 AND c.HideFlag=0 "
                        "ORDER BY IIf(c.ID1>0, c.ID1, c.ID), c.ID1, c.ID"),
         -1, true);
    // Transaction kinds share the box and its keys with the categories. Those begin above 100, so
    // the keys stay distinct as long as the kinds have lower numbers.
    if (q.OpenSQL(QStringLiteral("SELECT ID, Name FROM TBTransType WHERE ID<>1 AND ID<>2 ORDER BY ID"), jet::FetchMode::ForwardOnly)) {
        while (!q.Eof()) {
            SelCategory->addItem(q.FieldByName(u"Name")->AsString(), q.FieldByName(u"ID")->AsInteger());
            q.Next();
        }
        q.Close();
    }
    chkIncludeChild->setVisible(false);
    edAmount1->clear();
    edAmount2->clear();
}

void TWasteBookFm::categoryChosen()
{
    // Tells a top-level category by the marks from ResetSearch: "Food | " shows the box, while "
    // Lunch" does not. The leading space is tested as well, because a child's own name might
    // contain " | ".
    const QString t = SelCategory->currentText();
    chkIncludeChild->setVisible(t.contains(QLatin1String(" | ")) && !t.startsWith(QLatin1Char(' ')));
}

TWasteBookSearch TWasteBookFm::SearchCriteria() const
{
    TWasteBookSearch s;
    s.Keyword = edtKeyword->text();
    s.AcctId = SelAcct->currentData().toInt();
    s.PersonId = SelPerson->currentData().toInt();
    // Before the first ResetSearch the box is empty and its data would read as 0, which is not the
    // "全部" key here, so -1 is given instead.
    s.CategoryKey = SelCategory->count() ? SelCategory->currentData().toInt() : -1;
    s.IncludeChild = chkIncludeChild->isChecked();
    s.AtLeast = amountOf(edAmount2);
    s.AtMost = amountOf(edAmount1);
    return s;
}

// --- grouping, entries ----------------------------------------------------------------------------

void TWasteBookFm::SetGrouping(bool Value)
{
    if (Value == m_grouping)
        return;
    // Set before the check box is touched: setChecked emits toggled, which calls this method
    // again, and that second call has to find the new value and return.
    m_grouping = Value;
    if (RzCheckBox1->isChecked() != Value)
        RzCheckBox1->setChecked(Value);
    // Switching on only reveals the panel; the rows stay flat until a column is chosen.
    pnlGroup->setVisible(Value);
    if (!Value)
        GroupBy(-1); // switching off ungroups every column
}

void TWasteBookFm::GroupBy(int Column)
{
    // A column missing from the list, such as colInc, is treated as no grouping.
    const int at = cbGroupColumn->findData(Column);
    cbGroupColumn->setCurrentIndex(at < 0 ? 0 : at);
    m_groups->SetGroupColumn(at < 0 ? -1 : Column);
    // The tree replaces the grid only when grouping is on and a column is set, so a column given
    // while grouping is off leaves the flat grid in view.
    const bool grouped = m_grouping && m_groups->GroupColumn() >= 0;
    if (grouped) // the grouped rows show the grid's columns as the grid shows them
        for (int c = 0; c < m_model->columnCount(); ++c) {
            GroupGrid->setColumnHidden(c, Grid->isColumnHidden(c));
            // The tree indents its first column, so that one is widened by the indentation: 90 in
            // the grid and an indentation of 20 give 110.
            if (c + 1 < m_model->columnCount()) // the last one takes the rest, as in the grid
                GroupGrid->setColumnWidth(c, Grid->columnWidth(c) + (c == 0 ? GroupGrid->indentation() : 0));
        }
    GroupGrid->setVisible(grouped);
    Grid->setVisible(!grouped);
}

void TWasteBookFm::NewEntry(int Kind)
{
    // Otherwise the data change caused by the new entry could pull the cursor back to a
    // transaction edited earlier.
    m_editPending = false;
    TDealFm::NewTransactionHook()(Kind, 0, 0, 0);
}

void TWasteBookFm::EditCurrent()
{
    m_editedTransId = CurrentTransId();
    if (m_editedTransId > 0) {
        // Raised before the hook runs, so that a UM_DATACHANGED arriving during the call already
        // finds it.
        m_editPending = true;
        TDealFm::EditTransactionHook()(m_editedTransId, 0);
    }
}

void TWasteBookFm::DeleteCurrent()
{
    if (ViewRowCount() == 0)
        return;
    // The question is asked only if Settings exists and its DelConf() is on; in the other cases
    // the deletion goes ahead at once.
    if (Settings && Settings->DelConf() && !AskYesNo(QStringLiteral("您确定删除此记录吗？")))
        return;
    // Read after the question, so the row that is current at that moment counts. An id of 0 means
    // that no row is current.
    const int id = CurrentTransId();
    if (id <= 0)
        return;
    std::unique_ptr<TStdTransaction> trans = TStdTransaction::LoadByID(id, TransTableRecorded);
    if (!trans)
        return;
    // A false result ends here, with the list and the cursor untouched.
    if (!WriteOrSay(QStringLiteral("删除失败！"), [&] { return trans->Delete(); }))
        return;
    // The loaded transaction is released before the page reads the book again.
    trans.reset();
    // Reloaded at once (the page need not be the controller's current one): totals anew, the
    // cursor on the last row, an active search dropped.
    RefreshData();
}

void RegisterWasteBookPage()
{
    // The factory returns a new page without a parent at each call, so the caller has to take
    // charge of it.
    pagetable::RegisterPageClass(QStringLiteral("TWasteBookFm"), [] { return new TWasteBookFm(); });
}

} // namespace registers
