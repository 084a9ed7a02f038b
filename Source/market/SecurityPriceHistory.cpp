/*
 * Shows the stored prices of one object in a modal dialog and lets the user add, change or delete
 * them. The kind selects the class behind the id: 1 loads TSecuritiesObj, 2 TOpenFundObj, any
 * other value TNMarketBondObject. The query held by m_list is the shared state: its current row
 * gives the id that enables edit and delete, and the day they work on. FillList reopens that query
 * after a change and must also run once before exec, because the constructor neither opens the
 * list nor connects the selection signal.
 */
#include "SecurityPriceHistory.h"
#include "RefusedWrite.h"

#include "EditSecurityPrice.h"
#include "PriceCells.h"

#include "LsBrowseGrid.h"

#include "BusinessUT.h"
#include "DicList.h"
#include "JetDataSet.h"
#include "JetDate.h"
#include "JetField.h"
#include "TransObject.h"
#include "tvUtils.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace market {

namespace {

// The default action gives the button its enabled state and its click, so disabling the action
// greys the button too.
QToolButton *securityPriceHistoryToolButton(QWidget *Parent, QAction *Action, const char *Name)
{
    auto *b = new QToolButton(Parent);
    b->setObjectName(QString::fromLatin1(Name));
    b->setDefaultAction(Action);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

TSecurityPriceHistoryFm::TSecurityPriceHistoryFm(int ObjId, int Kind, const QString &PriceLabel, QWidget *parent)
    : TDialogForm(parent), m_id(ObjId), m_kind(Kind), m_label(PriceLabel), m_list(std::make_unique<TDicList>())
{
    setObjectName(QStringLiteral("TSecurityPriceHistoryFm"));
    QWidget *panel = ClientPanel();
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 8, 8, 8);
    actAddSecurity = new QAction(QStringLiteral("添加价格"), this);
    actAddSecurity->setObjectName(QStringLiteral("actAddSecurity"));
    actEditSecurity = new QAction(QStringLiteral("修改价格"), this);
    actEditSecurity->setObjectName(QStringLiteral("actEditSecurity"));
    actDeleteSecurity = new QAction(QStringLiteral("删除价格"), this);
    actDeleteSecurity->setObjectName(QStringLiteral("actDeleteSecurity"));
    auto *bar = new QHBoxLayout;
    sbAdd = securityPriceHistoryToolButton(panel, actAddSecurity, "sbAdd");
    sbEdit = securityPriceHistoryToolButton(panel, actEditSecurity, "sbEdit");
    sbDelete = securityPriceHistoryToolButton(panel, actDeleteSecurity, "sbDelete");
    sbAdd->setText(QStringLiteral("添加"));
    sbEdit->setText(QStringLiteral("修改"));
    sbDelete->setText(QStringLiteral("删除"));
    sbPrint = new QToolButton(panel);
    sbPrint->setObjectName(QStringLiteral("sbPrint"));
    sbPrint->setText(QStringLiteral("打印"));
    sbPrint->hide();
    for (QToolButton *b : {sbAdd, sbEdit, sbDelete})
        bar->addWidget(b);
    bar->addStretch(1);
    layout->addLayout(bar);

    LsBGSecurityPrice = new shell::TLsBrowseGrid(panel);
    LsBGSecurityPrice->setObjectName(QStringLiteral("LsBGSecurityPrice"));
    LsBGSecurityPrice->KeyField = QStringLiteral("ID");
    LsBGSecurityPrice->SetColumns({{QStringLiteral("PriceDate"), QStringLiteral("日期"), 0, 110},
                                   {QStringLiteral("MessureQuant"), PriceLabel, 0, 120}});
    // The 0 and 1 match the positions of PriceDate and MessureQuant in SetColumns, so reordering
    // the columns means changing them here. The grid is the delegate's parent because
    // setItemDelegate takes no ownership.
    LsBGSecurityPrice->setItemDelegate(new TPriceCellDelegate({0}, {1}, LsBGSecurityPrice));
    LsBGSecurityPrice->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(LsBGSecurityPrice, 1);

    pmPrice = new QMenu(this);
    pmPrice->setObjectName(QStringLiteral("pmPrice"));
    pmPrice->addAction(actAddSecurity);
    pmPrice->addAction(actEditSecurity);
    pmPrice->addAction(actDeleteSecurity);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnClose = new QPushButton(QStringLiteral("关闭"), panel);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);
    panel->setFixedSize(300, 360);

    connect(actAddSecurity, &QAction::triggered, this, &TSecurityPriceHistoryFm::actAddSecurityExecute);
    connect(actEditSecurity, &QAction::triggered, this, &TSecurityPriceHistoryFm::actEditSecurityExecute);
    connect(actDeleteSecurity, &QAction::triggered, this, &TSecurityPriceHistoryFm::actDeleteSecurityExecute);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // The slot is called directly, which bypasses the action's enabled state, so that state is
    // tested here.
    connect(LsBGSecurityPrice, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &Index) {
        if (Index.isValid() && actEditSecurity->isEnabled())
            actEditSecurityExecute();
    });
    // At is in viewport coordinates, as indexAt and mapToGlobal need. A click below the last row
    // leaves only adding available.
    connect(LsBGSecurityPrice, &QWidget::customContextMenuRequested, this, [this](const QPoint &At) {
        const bool onRow = LsBGSecurityPrice->indexAt(At).isValid();
        actEditSecurity->setEnabled(onRow && currentId() > 0);
        actDeleteSecurity->setEnabled(onRow && currentId() > 0);
        pmPrice->popup(LsBGSecurityPrice->viewport()->mapToGlobal(At));
    });

    // The object's name for the caption.
    if (m_kind == 1) {
        // A failed Load is not fatal: m_name stays empty and the dialog still opens.
        TSecuritiesObj s;
        if (s.Load(m_id))
            m_name = s.SecuName;
    } else if (m_kind == 2) {
        TOpenFundObj f;
        if (f.Load(m_id))
            m_name = f.FullName;
    } else {
        TNMarketBondObject b;
        if (b.Load(m_id))
            m_name = b.DebtName;
    }
    // The label is joined on after arg() has run, so a percent sign in it is never read as a
    // placeholder. Name "A" with label "净值" gives "A 的净值历史记录".
    setWindowTitle(QStringLiteral("%1 的").arg(m_name) + m_label + QStringLiteral("历史记录"));
}

TSecurityPriceHistoryFm::~TSecurityPriceHistoryFm() = default;

void TSecurityPriceHistoryFm::ApplyTheme()
{
    TDialogForm::ApplyTheme();
    // The grid pointer is null until the constructor has created the grid.
    if (LsBGSecurityPrice)
        ApplyGridColors(LsBGSecurityPrice);
}

// Returns 0 when the query is closed, empty or on no record, so callers use "> 0" as the test for
// a usable row.
int TSecurityPriceHistoryFm::currentId() const
{
    jet::DataSet *set = m_list->Query->GetADOQuery();
    if (!set || !set->Active() || set->IsEmpty() || set->RecNo() <= 0)
        return 0;
    return set->FieldByName(u"ID")->AsInteger();
}

// Unlike currentId, this does not check RecNo; edit and delete call it only after currentId() > 0
// has passed.
TDateTime TSecurityPriceHistoryFm::currentDay() const
{
    jet::DataSet *set = m_list->Query->GetADOQuery();
    if (!set || !set->Active() || set->IsEmpty())
        return 0;
    return set->FieldByName(u"PriceDate")->AsDateTime();
}

void TSecurityPriceHistoryFm::FillList(int RowId)
{
    // The id has to be read before the query is reopened, since reopening loses the current
    // record.
    if (RowId == 0)
        RowId = currentId();
    const int scroll = LsBGSecurityPrice->verticalScrollBar() ? LsBGSecurityPrice->verticalScrollBar()->value() : 0;
    LsBGSecurityPrice->setUpdatesEnabled(false);
    // A treasury bond's prices live in the book only: its list stays empty.
    if (m_kind == 1)
        m_list->OpenSecuPriceHistory(m_id);
    else if (m_kind == 2)
        m_list->OpenFundPriceHistory(m_id);
    else
        m_list->Query->Close();
    // For the kinds that were closed above, the set is inactive: Locate is skipped and currentId
    // gives 0, which keeps edit and delete disabled.
    jet::DataSet *set = m_list->Query->GetADOQuery();
    if (RowId > 0 && set->Active()) {
        set->DisableControls();
        set->Locate(QStringLiteral("ID"), RowId);
        set->EnableControls();
    }
    LsBGSecurityPrice->SetDataSet(set);
    LsBGSecurityPrice->verticalScrollBar()->setValue(scroll);
    LsBGSecurityPrice->setUpdatesEnabled(true);
    // Connected once only. FillList runs again after changes, and each further connect would add
    // another call per row change.
    if (!m_wired) {
        m_wired = true;
        connect(LsBGSecurityPrice->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this] { DataSourceDataChange(); });
    }
    // Called directly as well, since on the first fill the signal was not yet connected when the
    // data set was attached.
    DataSourceDataChange();
}

void TSecurityPriceHistoryFm::DataSourceDataChange()
{
    const bool onRow = currentId() > 0;
    actEditSecurity->setEnabled(onRow);
    actDeleteSecurity->setEnabled(onRow);
}

// Adding starts from today's date. A result of 0 or less skips the reload; otherwise FillList goes
// back to the row that was current before, as no id is passed to it.
void TSecurityPriceHistoryFm::actAddSecurityExecute()
{
    if (EditSecuPrice(m_id, false, m_name, jetdate::today(), m_label, m_kind) > 0)
        FillList();
}

// The price to edit is identified by object id and day, not by the row's ID, which serves only as
// the guard.
void TSecurityPriceHistoryFm::actEditSecurityExecute()
{
    if (currentId() <= 0)
        return;
    if (EditSecuPrice(m_id, true, m_name, currentDay(), m_label, m_kind) > 0)
        FillList();
}

void TSecurityPriceHistoryFm::actDeleteSecurityExecute()
{
    if (currentId() <= 0)
        return;
    if (!AskYesNo(QStringLiteral("您是否真的要删除此") + m_label + QStringLiteral("？")))
        return;
    // Taken before the write, so the lambda does not depend on the data set's position.
    const TDateTime day = currentDay();
    // The lambda's result is the success of both steps: if Load fails, && stops there and
    // DeletePrice is not called.
    WriteOrSay(QStringLiteral("删除") + m_label + QStringLiteral("失败！"), [&] {
        if (m_kind == 1) {
            TSecuritiesObj s;
            return s.Load(m_id) && s.DeletePrice(day);
        }
        if (m_kind == 2) {
            TOpenFundObj f;
            return f.Load(m_id) && f.DeletePrice(day);
        }
        TNMarketBondObject b;
        return b.Load(m_id) && b.DeletePrice(day);
    });
    // Reloads whatever the outcome, so the grid shows what is really stored. After a successful
    // delete the old id is gone and Locate finds no match.
    FillList();
}

// Blocks until the dialog closes; the list is filled first so that it opens with its rows and
// button states set.
void ShowPriceHistory(int ObjId, int Kind, const QString &PriceLabel)
{
    TSecurityPriceHistoryFm dialog(ObjId, Kind, PriceLabel);
    dialog.FillList();
    dialog.exec();
}

} // namespace market
