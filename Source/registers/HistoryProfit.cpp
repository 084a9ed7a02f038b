/*
 * Shows, in a modal dialog, the realised results of one holding and their sum. ShowHistoryProfit
 * is the way in: it zeroes ProfitTotal, has LoadHistory fill the list and then runs the dialog.
 * LoadHistory first reads the title and whether the holding counts as a fund, because IsFund
 * decides the decimals of the rows read after it. The footer label sits in no layout, so
 * placeFooter puts it in place again after each resize of the dialog or of a column.
 */
#include "HistoryProfit.h"

#include "DBAccess.h"
#include "BusinessUT.h"
#include "JetDate.h"
#include "JetField.h"
#include "MoneyText.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The buttons and the panel are placed from these two sizes: the close button starts at 8 + 640 -
// 80 = 568, and the panel becomes 656 by 370.
constexpr int ListWidth = 640;
constexpr int ListHeight = 320;

} // namespace

THistoryProfitFm::THistoryProfitFm(QWidget *parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("HistoryProfitFm"));
    setWindowTitle(QStringLiteral("历史盈亏"));
    QWidget *panel = ClientPanel();
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    panel->setFont(font);

    m_listPanel = new QFrame(panel);
    m_listPanel->setObjectName(QStringLiteral("pnlList"));
    m_listPanel->setGeometry(8, 8, ListWidth, ListHeight);
    auto *layout = new QVBoxLayout(m_listPanel);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    lblBand = new QLabel(QStringLiteral("股票名称"), m_listPanel);
    lblBand->setObjectName(QStringLiteral("lblBand"));
    lblBand->setTextFormat(Qt::PlainText); // names as stored
    lblBand->setAlignment(Qt::AlignCenter);
    lblBand->setFrameShape(QFrame::StyledPanel);
    lblBand->setMinimumHeight(22);
    layout->addWidget(lblBand);
    tlHistory = new QTreeWidget(m_listPanel);
    tlHistory->setObjectName(QStringLiteral("tlHistory"));
    tlHistory->setRootIsDecorated(false);
    tlHistory->setSelectionBehavior(QAbstractItemView::SelectRows);
    tlHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tlHistory->setHeaderLabels({QStringLiteral("交易日期"), QStringLiteral("交易类型"), QStringLiteral("数量"),
                                QStringLiteral("价格"), QStringLiteral("总金额"), QStringLiteral("实现盈亏")});
    // Only five widths are given: they add up to 500, and the sixth column, as the last section of
    // a tree header, stretches over what is left of the list.
    const int widths[] = {90, 110, 100, 90, 110};
    for (int c = 0; c < 5; ++c)
        tlHistory->setColumnWidth(c, widths[c]);
    for (int c = 2; c < 6; ++c)
        tlHistory->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(tlHistory, 1);
    auto *footer = new QFrame(m_listPanel);
    footer->setObjectName(QStringLiteral("pnlFooter"));
    footer->setFrameShape(QFrame::StyledPanel);
    footer->setMinimumHeight(22);
    layout->addWidget(footer);
    lblFooter = new QLabel(footer);
    lblFooter->setObjectName(QStringLiteral("lblFooter"));
    lblFooter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ApplyGridColors(tlHistory);

    btnPrint = new QPushButton(QStringLiteral("打印"), panel);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setGeometry(8 + ListWidth - 176, ListHeight + 16, 80, 26);
    btnPrint->hide();
    btnOk = new QPushButton(QStringLiteral("关闭"), panel);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(8 + ListWidth - 80, ListHeight + 16, 80, 26);
    panel->resize(ListWidth + 16, ListHeight + 50);
    connect(btnOk, &QPushButton::clicked, this, &THistoryProfitFm::btnOkClick);
    connect(btnPrint, &QPushButton::clicked, this, &THistoryProfitFm::btnPrintClick);
    // Connected after the column widths are set and lblFooter exists, because setColumnWidth also
    // raises sectionResized and placeFooter uses the label without a null check.
    connect(tlHistory->header(), &QHeaderView::sectionResized, this, [this] { placeFooter(); });
    lblFooter->setText(tlHistoryGetFooterCellText());
}

THistoryProfitFm::~THistoryProfitFm() = default;

// The style names the frame by its object name; a plain QFrame rule would also put the border on
// the frames and labels inside it.
void THistoryProfitFm::ApplyTheme()
{
    TDialogForm::ApplyTheme();
    // The list's border takes the colour of the panel around it.
    m_listPanel->setStyleSheet(QStringLiteral("QFrame#pnlList { border: 1px solid %1; }")
                                   .arg(ClientPanel()->palette().color(QPalette::Window).name()));
}

// Reads ProfitTotal as it stands, so the label has to be set again after the sum changes, as
// LoadHistory does at its end.
QString THistoryProfitFm::tlHistoryGetFooterCellText() const
{
    return QStringLiteral("盈亏合计: ") + moneytext::Grouped(ProfitTotal, 2);
}

void THistoryProfitFm::placeFooter()
{
    // The footer cell sits under the result column, which reaches the right edge.
    QWidget *footer = lblFooter->parentWidget();
    // At least 160 wide, so the total keeps room under a narrow column: with a section of 120 the
    // label is 160 wide and reaches 40 further to the left, its right edge staying 6 short of the
    // footer's.
    const int width = qMax(tlHistory->header()->sectionSize(5), 160);
    lblFooter->setGeometry(footer->width() - width - 6, 0, width, footer->height());
}

void THistoryProfitFm::resizeEvent(QResizeEvent *event)
{
    TDialogForm::resizeEvent(event);
    placeFooter();
}

void THistoryProfitFm::btnOkClick() { accept(); }

// Clears the rows but adds to ProfitTotal without resetting it, so the caller sets it to 0 before
// each load. Both queries are keyed by the same account and object.
void THistoryProfitFm::LoadHistory(int AcctID, int ObjectID)
{
    tlHistory->clear();
    TLsQuery query;
    // Stands when the title query fails or finds nothing; the rows then use the fund decimals and
    // the band keeps its caption from the constructor.
    IsFund = true;
    if (query.OpenSQL(QStringLiteral("select *,(select Name from TBStdAcct where ID=%1) as Name from TBStdTransObject "
                                     "where TransObjID=%2")
                          .arg(AcctID)
                          .arg(ObjectID)) &&
        !query.Eof()) {
        // The stored name keeps name and code apart with character 4.
        const QString object = query.FieldByName("ObjName")->AsString().replace(QChar(4), QLatin1Char(' '));
        // Both names go in through one arg call, so a "%1" or "%2" inside a stored name is not
        // taken for a placeholder.
        lblBand->setText(QStringLiteral("%1 - %2").arg(query.FieldByName("Name")->AsString(), object));
        IsFund = query.FieldByName("ObjectTypeID")->AsInteger() == 4;
    }
    query.Close();
    // Each transaction is joined to its entries on other objects than the asset (b), and b.Amount
    // is the result shown. Quantity and sum come from the transaction's entry on the asset itself.
    // The test on b.CategoryID in the where clause drops transactions without such a b entry,
    // although the join is a left join.
    if (query.OpenSQL(
            QStringLiteral(
                "select a.TDate,d.Name,a.Price,b.Amount,(select e.ESum from TBStatement as e where "
                "e.TransObjectID=a.AssetID1 and e.TransID=a.ID) as xSum,(select c.Amount from TBStatement as c where "
                "c.TransObjectID=a.AssetID1 and c.TransID=a.ID) as Q from (TBTransaction as a left join TBStatement as "
                "b on b.TransID=a.ID and (b.AcctID=a.AcctNo1 or b.AcctID=a.AcctNo2) and b.TransObjectID<>a.AssetID1) "
                "left join TBTransType as d on d.ID=a.TransType where a.TransType in (30,31,32,14,18) and b.CategoryID "
                "in (22,23,24) and a.AcctNo1=%1 and a.AssetID1=%2 order by a.TDate desc")
                .arg(AcctID)
                .arg(ObjectID))) {
        for (; !query.Eof(); query.Next()) {
            // The result keeps its sign, while quantity and sum are shown without theirs: a stored
            // quantity of -500 reads as 500, but a result of -120.5 stays negative.
            const double amount = query.FieldByName("Amount")->AsFloat();
            auto *row = new QTreeWidgetItem(tlHistory);
            row->setText(0, jetdate::formatDate(query.FieldByName("TDate")->AsDateTime()));
            row->setText(1, query.FieldByName("Name")->AsString());
            // A fund shows 2 decimals in the quantity and 4 in the price, other holdings 0 and 3.
            row->setText(2, moneytext::Grouped(std::fabs(query.FieldByName("Q")->AsFloat()), IsFund ? 2 : 0));
            row->setText(3, moneytext::Grouped(query.FieldByName("Price")->AsFloat(), IsFund ? 4 : 3));
            row->setText(4, moneytext::Grouped(std::fabs(query.FieldByName("xSum")->AsFloat()), 2));
            row->setText(5, moneytext::Grouped(amount, 2));
            for (int c = 2; c < 6; ++c)
                row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
            // Adds the stored figure, not the rounded text of the cell.
            ProfitTotal += amount;
        }
        query.Close();
    }
    // Runs after a failed query too, so the footer then shows the total the caller set.
    lblFooter->setText(tlHistoryGetFooterCellText());
}

// The dialog lives on the stack and exec blocks until it is closed, so nothing of it outlasts the
// call.
void ShowHistoryProfit(int AcctID, int ObjectID)
{
    THistoryProfitFm dialog;
    dialog.ProfitTotal = 0;
    dialog.LoadHistory(AcctID, ObjectID);
    dialog.exec();
}
