/*
 * Takes the records of an online-service file into the open book through two dialogs: the first
 * asks for the file, the second lists its records and lets the user give them to accounts.
 * m_records holds the state: each record carries an AcctNo, 0 meaning unassigned, and the grids
 * and tab captions are rebuilt from it after a change. The context menu and a drop on the account
 * list both end in assignGuids, which finds records by GUID, not by row. The finishing button
 * imports only records that have an account and then reports the counts.
 */
#include "ImportLsOnlineData.h"

#include "ChildFormUnt.h"
#include "DBAccess.h"
#include "FileChooser.h"
#include "MainCtrl.h"
#include "MainUnit.h"
#include "ProgressUnit.h"
#include "tvUtils.h"

#include "JetConnection.h"

#include <QDataStream>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

namespace {

const QString GridHint = QStringLiteral("请用“拖动”和“右键”的方式设置对应的账户\n可以使用Ctrl或Shlft进行多选");

// True only when a page is open and declines to close; both entry points at the end then stop
// before they build a dialog.
bool currentPageRefuses()
{
    return MainCtrl && MainCtrl->CurrentPage && !MainCtrl->CurrentPage->CanClose();
}

QString dayText(TDateTime Date) { return jetdate::toDate(Date).toString(QStringLiteral("yyyy-MM-dd")); }

// Uses the C locale, so the text does not follow the user's regional settings; 1.2 with 4 places
// gives "1.2000".
QString groupedText(double Value, int Places)
{
    QLocale c(QLocale::C);
    return c.toString(Value, 'f', Places);
}

// A grid of records whose drag carries the grid's name and the GUIDs of the dragged rows, so that
// the account list reads the records from the drag itself.
class TRecordGrid : public QTableWidget
{
public:
    TRecordGrid(int Columns, QWidget *Parent) : QTableWidget(0, Columns, Parent) {}

protected:
    QStringList mimeTypes() const override { return {TImportLsOnlineDataSetAcctFM::RecordsMimeType()}; }
    QMimeData *mimeData(const QList<QTableWidgetItem *> &Items) const override
    {
        // A selected row arrives as one item per column, five of them in the income grid, so the
        // set reduces the items to row numbers and each row contributes its GUID once.
        std::set<int> rows;
        for (const QTableWidgetItem *item : Items)
            rows.insert(item->row());
        QStringList guids;
        for (int row : rows)
            if (const QTableWidgetItem *first = item(row, 0))
                guids << first->data(Qt::UserRole).toString();
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The grid name goes first and the GUID list second; draggedRecords reads them back in the
        // same order.
        out << objectName() << guids;
        auto *data = new QMimeData;
        data->setData(TImportLsOnlineDataSetAcctFM::RecordsMimeType(), bytes);
        return data;
    }
};

QTableWidget *makeGrid(const QString &Name, const QStringList &Columns, QWidget *Parent)
{
    auto *grid = new TRecordGrid(int(Columns.size()), Parent);
    // The object name is more than a label: the drag carries it and draggedRecords finds the grid
    // again by it, so the names must differ between the grids.
    grid->setObjectName(Name);
    grid->setHorizontalHeaderLabels(Columns);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setToolTip(GridHint);
    grid->setDragEnabled(true);
    grid->setDragDropMode(QAbstractItemView::DragOnly);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    return grid;
}

QTableWidgetItem *cell(const QString &Text, Qt::Alignment Align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *item = new QTableWidgetItem(Text);
    item->setTextAlignment(Align);
    return item;
}

} // namespace

// --- the file dialog ---------------------------------------------------------------------------------

TImportLsOnlineDataFM::TImportLsOnlineDataFM(QWidget *Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("ImportLsOnlineDataFM"));
    setWindowTitle(QStringLiteral("导入在线理财数据"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("导入文件名:"), this));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMinimumWidth(300);
    row->addWidget(edName, 1);
    auto *browse = new QPushButton(QStringLiteral("浏览..."), this);
    browse->setObjectName(QStringLiteral("btnBrowse"));
    row->addWidget(browse);
    layout->addLayout(row);
    auto *memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("Memo"));
    memo->setReadOnly(true);
    memo->setPlainText(QStringLiteral("网站上的在线理财服务可以记录日常收入、支出以及基金交易。请先在网站上把数据导出为扩展名为"
                                      ".xml的本地文件，然后在这里选择该文件导入到账薄中。"));
    memo->setMaximumHeight(80);
    layout->addWidget(memo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *next = new QPushButton(QStringLiteral("下一步"), this);
    next->setObjectName(QStringLiteral("btnNext"));
    next->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(next);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(browse, &QPushButton::clicked, this, &TImportLsOnlineDataFM::browse);
    connect(next, &QPushButton::clicked, this, &TImportLsOnlineDataFM::next);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TImportLsOnlineDataFM::browse()
{
    TFileChoice choice;
    choice.Filter = QStringLiteral("XML文件(*.xml)");
    choice.DefaultSuffix = QStringLiteral("xml");
    const QString file = ChooseFile(choice);
    if (!file.isEmpty())
        edName->setText(file);
}

// Refuses an empty name or one that is not an existing file, and selects the text for retyping.
// The contents are not read here but by OpenFile in the second dialog.
void TImportLsOnlineDataFM::next()
{
    const QString name = edName->text().trimmed();
    QString refusal;
    if (name.isEmpty())
        refusal = QStringLiteral("请输入导入文件路径和文件名！");
    else if (!QFileInfo(name).isFile())
        refusal = QStringLiteral("您输入的数据文件不存在！");
    if (!refusal.isEmpty()) {
        ShowMsgBox(refusal);
        edName->selectAll();
        edName->setFocus();
        return;
    }
    hide();
    if (ShowSetAcctDlg(name, parentWidget()))
        accept();
    else
        show();
}

// --- the mapping dialog ------------------------------------------------------------------------------

TImportLsOnlineDataSetAcctFM::TImportLsOnlineDataSetAcctFM(QWidget *Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("ImportLsOnlineDataSetAcctFM"));
    setWindowTitle(QStringLiteral("设置数据所属账户"));
    resize(860, 480);
    auto *layout = new QVBoxLayout(this);
    lblFileName = new QLabel(this);
    lblFileName->setObjectName(QStringLiteral("lblFileName"));
    layout->addWidget(lblFileName);
    auto *splitter = new QSplitter(this);
    auto *left = new QWidget(splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("账户列表"), left));
    AcctList = new QTableWidget(0, 1, left);
    AcctList->setObjectName(QStringLiteral("AcctList"));
    AcctList->setHorizontalHeaderLabels({QStringLiteral("账户名称")});
    AcctList->horizontalHeader()->setStretchLastSection(true);
    AcctList->verticalHeader()->hide();
    AcctList->setSelectionBehavior(QAbstractItemView::SelectRows);
    AcctList->setSelectionMode(QAbstractItemView::SingleSelection);
    AcctList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AcctList->setAcceptDrops(true);
    AcctList->viewport()->setAcceptDrops(true);
    AcctList->setDragDropMode(QAbstractItemView::DropOnly);
    // Drag events of an item view reach its viewport, so the filter is set there and not on
    // AcctList itself; eventFilter then does the whole drop handling.
    AcctList->viewport()->installEventFilter(this);
    leftLayout->addWidget(AcctList);
    m_tabs = new QTabWidget(splitter);
    m_tabs->setObjectName(QStringLiteral("PageControl"));
    LsBGIncExp = makeGrid(QStringLiteral("LsBGIncExp"),
                          {QStringLiteral("交易日期"), QStringLiteral("收支项目"), QStringLiteral("资金流入"),
                           QStringLiteral("资金流出"), QStringLiteral("说明")},
                          m_tabs);
    LsBGFundbuy = makeGrid(QStringLiteral("LsBGFundbuy"),
                           {QStringLiteral("交易日期"), QStringLiteral("活动"), QStringLiteral("基金名称"),
                            QStringLiteral("价格"), QStringLiteral("数量"), QStringLiteral("费率"), QStringLiteral("金额")},
                           m_tabs);
    // The tab order is fixed: activeGrid, LoadAcctList and UpdateTabCaptions take index 1 as the
    // funds and index 0 as income and expense.
    m_tabs->addTab(LsBGIncExp, QStringLiteral("收支"));
    m_tabs->addTab(LsBGFundbuy, QStringLiteral("基金"));
    splitter->addWidget(left);
    splitter->addWidget(m_tabs);
    // Seven columns share the width so that the amount stays in view.
    LsBGFundbuy->horizontalHeader()->setStretchLastSection(false);
    LsBGFundbuy->horizontalHeader()->setMinimumSectionSize(60);
    for (int column = 0; column < LsBGFundbuy->columnCount(); ++column)
        LsBGFundbuy->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    splitter->setSizes({200, 660});
    layout->addWidget(splitter, 1);
    auto *hint = new QLabel(GridHint, this);
    hint->setObjectName(QStringLiteral("lblHint"));
    layout->addWidget(hint);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *back = new QPushButton(QStringLiteral("上一步"), this);
    back->setObjectName(QStringLiteral("btnBack"));
    auto *finish = new QPushButton(QStringLiteral("完成"), this);
    finish->setObjectName(QStringLiteral("RzBitBtn1"));
    buttons->addWidget(back);
    buttons->addWidget(finish);
    layout->addLayout(buttons);

    pmAcctList = new QMenu(this);
    pmAcctList->setObjectName(QStringLiteral("pmAcctList"));
    for (QTableWidget *grid : {LsBGIncExp, LsBGFundbuy})
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid](const QPoint &At) { pmAcctList->popup(grid->viewport()->mapToGlobal(At)); });
    // One handler serves both grids, because the menu is opened from the grid of the current tab;
    // each action holds its account ID as data.
    connect(pmAcctList, &QMenu::triggered, this,
            [this](QAction *Item) { AssignRecords(activeGrid(), Item->data().toInt()); });
    // Row -1 means no current cell and must not replace the remembered row, to which assignGuids
    // returns.
    connect(AcctList, &QTableWidget::currentCellChanged, this, [this](int Row) {
        if (Row >= 0) {
            m_rememberedRow = Row;
            FilterByAcct();
        }
    });
    // Connected only after the tabs are added: adding the first tab emits currentChanged, and
    // LoadAcctList needs pmAcctList, which did not exist at that point.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { LoadAcctList(); });
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    connect(finish, &QPushButton::clicked, this, &TImportLsOnlineDataSetAcctFM::RzBitBtn1Click);
    LoadAcctList();
}

QTableWidget *TImportLsOnlineDataSetAcctFM::activeGrid() const
{
    return m_tabs->currentIndex() == 1 ? LsBGFundbuy : LsBGIncExp;
}

// With no current row the first one is used, and without an item the result is 0, so the answer
// falls back to the unassigned records.
int TImportLsOnlineDataSetAcctFM::currentAcctId() const
{
    const QTableWidgetItem *item = AcctList->item(std::max(AcctList->currentRow(), 0), 0);
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

// Rebuilds the account list and the context menu from one set of rows, so both offer the same
// accounts for the current tab. Row 0 stands for account 0 and is there even without a connection.
void TImportLsOnlineDataSetAcctFM::LoadAcctList()
{
    // Keeps currentCellChanged quiet while rows are removed and added, or the grids could be
    // filtered by a half-built list. What the signal's handler does, remembering the row and
    // filtering, is therefore done by hand at the end.
    const QSignalBlocker blocker(AcctList);
    AcctList->setRowCount(0);
    pmAcctList->clear();
    QList<QPair<int, QString>> rows{{0, QStringLiteral("《未设置账户记录》")}};
    if (CurrentConnection) {
        try {
            const QString kinds = m_tabs->currentIndex() == 1 ? QStringLiteral("10") : QStringLiteral("1, 2, 3");
            jet::Statement query = CurrentConnection->GetConnection()->prepare(
                QStringLiteral("SELECT ID, Name FROM TBStdAcct WHERE AcctType IN (%1) AND Finished = 0 AND WriteOff = 0 "
                               "ORDER BY ID")
                    .arg(kinds));
            while (query.step())
                rows.append({int(query.columnInt(0)), query.columnText(1)});
        } catch (const std::exception &) {
            // The list keeps its first row: records can still be taken back.
        }
    }
    for (const auto &[id, name] : rows) {
        const int row = AcctList->rowCount();
        AcctList->insertRow(row);
        QTableWidgetItem *item = cell(name);
        item->setData(Qt::UserRole, id);
        AcctList->setItem(row, 0, item);
        QAction *action = pmAcctList->addAction(name);
        action->setData(id);
    }
    AcctList->setCurrentCell(0, 0);
    m_rememberedRow = 0;
    FilterByAcct();
}

void TImportLsOnlineDataSetAcctFM::OpenFile(const QString &FileName)
{
    m_fileName = FileName;
    lblFileName->setText(FileName);
    m_records = ReadOnlineDataFile(FileName);
    AcctList->setCurrentCell(0, 0);
    // Called outright because the list normally stands on row 0 already, and setting the same cell
    // again emits no currentCellChanged. It comes before the messages, so the records that could
    // be read are already in the grids.
    FilterByAcct();
    // What cannot be read is said at once, never passed over as an empty file.
    if (!m_records.Read)
        ShowMsgBox(m_records.Failure);
    else if (m_records.Refused > 0)
        ShowMsgBox(QStringLiteral("文件中 %1 条记录的日期或金额超出范围，不能导入。").arg(m_records.Refused));
}

void TImportLsOnlineDataSetAcctFM::FilterByAcct()
{
    fillGrids();
    UpdateTabCaptions();
}

// Shows the records whose AcctNo equals the current account. Both grids are filled, not only the
// visible one, and rows are appended in the order of m_records.
void TImportLsOnlineDataSetAcctFM::fillGrids()
{
    const int acct = currentAcctId();
    LsBGIncExp->setRowCount(0);
    for (const TOnlineIncExp &record : m_records.IncExp) {
        if (record.AcctNo != acct)
            continue;
        // Filling a row cell by cell relies on sorting being off in the grids; a sorted table
        // could move the row once its first cell is set.
        const int row = LsBGIncExp->rowCount();
        LsBGIncExp->insertRow(row);
        QTableWidgetItem *date = cell(dayText(record.Date));
        // The GUID in column 0 is the link from a row back to its record: the drag and
        // AssignRecords both read it there.
        date->setData(Qt::UserRole, record.GUID);
        LsBGIncExp->setItem(row, 0, date);
        LsBGIncExp->setItem(row, 1, cell(record.CategoryName));
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        // A zero amount shows as an empty cell instead of 0.00.
        LsBGIncExp->setItem(row, 2, cell(record.Inc == Currency() ? QString() : groupedText(record.Inc.toDouble(), 2), right));
        LsBGIncExp->setItem(row, 3, cell(record.Exp == Currency() ? QString() : groupedText(record.Exp.toDouble(), 2), right));
        LsBGIncExp->setItem(row, 4, cell(record.Description));
    }
    LsBGFundbuy->setRowCount(0);
    for (const TOnlineFund &record : m_records.Funds) {
        if (record.AcctNo != acct)
            continue;
        const int row = LsBGFundbuy->rowCount();
        LsBGFundbuy->insertRow(row);
        QTableWidgetItem *date = cell(dayText(record.Date));
        date->setData(Qt::UserRole, record.GUID);
        LsBGFundbuy->setItem(row, 0, date);
        LsBGFundbuy->setItem(row, 1, cell(record.TransName));
        LsBGFundbuy->setItem(row, 2, cell(record.FundName));
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        LsBGFundbuy->setItem(row, 3, cell(groupedText(record.Price, 4), right));
        LsBGFundbuy->setItem(row, 4, cell(groupedText(record.Quant, 2), right));
        LsBGFundbuy->setItem(row, 5, cell(groupedText(record.Commission, 4), right));
        LsBGFundbuy->setItem(row, 6, cell(groupedText(record.Sum, 2), right));
    }
}

QString TImportLsOnlineDataSetAcctFM::RecordsMimeType() { return QStringLiteral("application/x-larkspend-online-records"); }

void TImportLsOnlineDataSetAcctFM::AssignRecords(QTableWidget *Grid, int AcctId)
{
    std::set<QString> guids;
    for (const QModelIndex &index : Grid->selectionModel()->selectedRows())
        if (const QTableWidgetItem *item = Grid->item(index.row(), 0))
            guids.insert(item->data(Qt::UserRole).toString());
    assignGuids(Grid, guids, AcctId);
}

// Guids is changed only when the format, the stream and the grid name have all been accepted; on a
// null return the caller's set is as it was.
QTableWidget *TImportLsOnlineDataSetAcctFM::draggedRecords(const QMimeData *Data, std::set<QString> &Guids) const
{
    if (!Data || !Data->hasFormat(RecordsMimeType()))
        return nullptr;
    QDataStream in(Data->data(RecordsMimeType()));
    QString name;
    QStringList guids;
    in >> name >> guids;
    if (in.status() != QDataStream::Ok)
        return nullptr;
    QTableWidget *grid = nullptr;
    for (QTableWidget *candidate : {LsBGIncExp, LsBGFundbuy})
        if (name == candidate->objectName())
            grid = candidate;
    if (!grid)
        return nullptr;
    Guids.insert(guids.begin(), guids.end());
    return grid;
}

// Changes each record of the grid's own list whose GUID is in the set, even one that already has
// an account. Unless the target is the account on show, the records leave the view with the
// refill; AcctId 0 returns them to the unassigned ones.
void TImportLsOnlineDataSetAcctFM::assignGuids(QTableWidget *Grid, const std::set<QString> &Guids, int AcctId)
{
    if (Grid == LsBGIncExp) {
        for (TOnlineIncExp &record : m_records.IncExp)
            if (Guids.count(record.GUID))
                record.AcctNo = AcctId;
    } else {
        for (TOnlineFund &record : m_records.Funds)
            if (Guids.count(record.GUID))
                record.AcctNo = AcctId;
    }
    {
        // The list goes back to the remembered row with its signals blocked, so that the grids are
        // refilled once, by the call below, and not twice.
        const QSignalBlocker blocker(AcctList);
        AcctList->setCurrentCell(m_rememberedRow >= 0 ? m_rememberedRow : 0, 0);
    }
    FilterByAcct();
}

// Each comparison adds 0 or 1: with three fund records of which one is unassigned, the fund tab
// shows the count 1. At zero the caption is the bare name.
void TImportLsOnlineDataSetAcctFM::UpdateTabCaptions()
{
    int incExp = 0, funds = 0;
    for (const TOnlineIncExp &record : m_records.IncExp)
        incExp += record.AcctNo == 0;
    for (const TOnlineFund &record : m_records.Funds)
        funds += record.AcctNo == 0;
    m_tabs->setTabText(0, QStringLiteral("收支") + (incExp ? QStringLiteral("  %1  未设置").arg(incExp) : QString()));
    m_tabs->setTabText(1, QStringLiteral("基金") + (funds ? QStringLiteral("  %1  未设置").arg(funds) : QString()));
}

bool TImportLsOnlineDataSetAcctFM::CanFinish()
{
    if (lblFileName->text().isEmpty()) {
        ShowMsgBox(QStringLiteral("请选择需要导入的数据文件！"));
        return false;
    }
    const auto none = [](const auto &List) {
        return !List.empty() && std::all_of(List.begin(), List.end(), [](const auto &R) { return R.AcctNo == 0; });
    };
    if (none(m_records.IncExp) && none(m_records.Funds)) {
        ShowMsgBox(QStringLiteral("请将需要导入的记录，拖放到左边对应的“账户”中"));
        return false;
    }
    return true;
}

void TImportLsOnlineDataSetAcctFM::RzBitBtn1Click()
{
    if (!CanFinish())
        return;
    ImportedIncExp = ImportedFunds = 0;
    // Records refused while reading the file count as failed from the start, so the final message
    // includes them: 2 refused and 1 failed import give 3.
    FailedRecords = m_records.Refused;
    const auto run = [this](auto &List, const QString &Text, auto Import, int &Count) {
        int total = 0;
        for (const auto &record : List)
            total += record.AcctNo != 0;
        int done = 0;
        for (const auto &record : List) {
            if (record.AcctNo == 0)
                continue;
            // The maximum is one more than the number of assigned records: with three of them the
            // steps are 1, 2 and 3 of 4, so the end is not reached before HideProgress.
            ShowProgress(total + 1, ++done, Text);
            // A record that is not new to its account is passed over and counts neither as
            // imported nor as failed.
            if (!IsNewOnlineRecord(record.AcctNo, record.GUID))
                continue;
            // A false result and an exception from Import are counted alike and the loop goes on,
            // so one bad record does not stop the rest.
            try {
                if (Import(record))
                    ++Count;
                else
                    ++FailedRecords;
            } catch (const std::exception &) {
                ++FailedRecords;
            }
        }
    };
    run(m_records.IncExp, QStringLiteral("正在处理收支数据"), ImportIncExpRecord, ImportedIncExp);
    run(m_records.Funds, QStringLiteral("正在处理基金数据"), ImportFundRecord, ImportedFunds);
    HideProgress();
    hide();
    QString text = QStringLiteral("导入账户完成！\n%1  条收支数据\n%2  条基金数据").arg(ImportedIncExp).arg(ImportedFunds);
    if (FailedRecords)
        text += QStringLiteral("\n%1  条记录未能导入").arg(FailedRecords);
    ShowMsgBox(text);
    accept();
}

bool TImportLsOnlineDataSetAcctFM::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == AcctList->viewport()) {
        // Enter and move events derive from QDropEvent, so one cast serves both. Data without our
        // records is ignored, and returning true keeps the table's own drag handling out.
        if (Event->type() == QEvent::DragEnter || Event->type() == QEvent::DragMove) {
            auto *drag = static_cast<QDropEvent *>(Event);
            std::set<QString> guids;
            if (draggedRecords(drag->mimeData(), guids)) {
                drag->setDropAction(Qt::MoveAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true;
        }
        if (Event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(Event);
            std::set<QString> guids;
            QTableWidget *source = draggedRecords(drop->mimeData(), guids);
            if (!source)
                return true;
            const int row = AcctList->rowAt(drop->position().toPoint().y());
            // rowAt gives -1 below the last row; such a drop assigns nothing.
            if (row >= 0) {
                const QTableWidgetItem *item = AcctList->item(row, 0);
                // The records go to the row they were dropped on; the list stays on its row.
                assignGuids(source, guids, item ? item->data(Qt::UserRole).toInt() : 0);
            }
            // IgnoreAction tells the source grid that nothing was moved. After a MoveAction the Qt
            // view would remove its selected rows itself, although the grids have already been
            // refilled from m_records.
            drop->setDropAction(Qt::IgnoreAction);
            drop->accept();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// True only if the second dialog ended with accept(), which follows the import run; a refusal by
// the current page and the back button both give false.
bool ShowSetAcctDlg(const QString &FileName, QWidget *Parent)
{
    if (currentPageRefuses())
        return false;
    TImportLsOnlineDataSetAcctFM dialog(Parent);
    dialog.OpenFile(FileName);
    return dialog.exec() == QDialog::Accepted;
}

void ShowImportOnlineDataDlg(const QString &FileName)
{
    if (currentPageRefuses())
        return;
    TImportLsOnlineDataFM dialog(MainForm);
    dialog.edName->setText(FileName);
    dialog.exec();
}
