/*
 * Shows deposit rates in a dialog with two tree tables, one for RMB and one for foreign
 * currencies. The constructor creates the RMB rows without rates, from a fixed array, and only the
 * heading row of the foreign table. FillRates then reads the rates into a map keyed by currency,
 * deposit type and term, and both tables look their cells up there. It must run after construction
 * and before the dialog is shown, and since it appends the foreign rows, it is meant to run once
 * for a dialog.
 */
#include "SavingRate.h"

#include "PrintGR.h"

#include "DBAccess.h"
#include "DepositRate.h"
#include "JetDate.h"
#include "JetField.h"
#include "tvUtils.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMap>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <tuple>

namespace market {

namespace {

// One line of the RMB table: two texts to show and the two numbers that look up its rate. An empty
// kind means the row continues the kind named above it.
struct RmbRow
{
    const char16_t *kind;
    const char16_t *term;
    int depoType;
    int depoTime;
};

// The fixed rows of the RMB table. Both of the last two terms of 定活两便 read the one-year rate.
const std::array<RmbRow, 26> RmbRows{{
    {u"活期储蓄", u"-", 2, 0},          {u"整存整取", u"三个月期", 40, 3}, {u"", u"半年期", 40, 6},
    {u"", u"一年期", 40, 12},           {u"", u"两年期", 40, 24},         {u"", u"三年期", 40, 36},
    {u"", u"五年期", 40, 60},           {u"零存整取", u"一年期", 20, 12}, {u"", u"三年期", 20, 36},
    {u"", u"五年期", 20, 60},           {u"存本取息", u"一年期", 50, 12}, {u"", u"三年期", 50, 36},
    {u"", u"五年期", 50, 60},           {u"整存零取", u"一年期", 30, 12}, {u"", u"三年期", 30, 36},
    {u"", u"五年期", 30, 60},           {u"定活两便", u"三个月以下", 10, 0}, {u"", u"三个月至半年期", 10, 3},
    {u"", u"半年至一年期", 10, 6},      {u"", u"一年至两年期", 10, 12},   {u"", u"两年至三年期", 10, 12},
    {u"通知存款", u"一天", 60, 0},       {u"", u"七天", 61, 0},            {u"教育储蓄", u"一年期", 25, 12},
    {u"", u"三年期", 25, 36},           {u"", u"六年期", 25, 72},
}};

// The columns of the foreign table after the currency's name.
const std::array<std::pair<int, int>, 7> ForeignTerms{{{2, 0}, {40, 1}, {40, 3}, {40, 6}, {40, 12}, {40, 24}, {61, 0}}};

using RateKey = std::tuple<int, int, int>;

} // namespace

TSavingRateFm::TSavingRateFm(QWidget *parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("TSavingRateFm"));
    setWindowTitle(QStringLiteral("存款利率表"));
    QWidget *panel = ClientPanel();
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 8, 8, 8);
    RzPageControl = new QTabWidget(panel);
    RzPageControl->setObjectName(QStringLiteral("RzPageControl"));

    dxTreeList1 = new QTreeWidget;
    dxTreeList1->setObjectName(QStringLiteral("dxTreeList1"));
    dxTreeList1->setRootIsDecorated(false);
    dxTreeList1->setHeaderLabels({QStringLiteral("储蓄类型"), QStringLiteral("储蓄期间"), QStringLiteral("年利率(%)")});
    dxTreeList1->setColumnWidth(0, 120);
    dxTreeList1->setColumnWidth(1, 150);
    dxTreeList1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The rows are created in the order of RmbRows because FillRates finds them again by index,
    // not by text.
    for (const RmbRow &row : RmbRows) {
        auto *item = new QTreeWidgetItem(dxTreeList1);
        item->setText(0, QString::fromUtf16(row.kind));
        item->setText(1, QString::fromUtf16(row.term));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }

    dxTreeList2 = new QTreeWidget;
    dxTreeList2->setObjectName(QStringLiteral("dxTreeList2"));
    dxTreeList2->setRootIsDecorated(false);
    // Column 0 takes the currency's name and the other seven take ForeignTerms in order, so this
    // count, the headings below and that array must change together.
    dxTreeList2->setColumnCount(8);
    dxTreeList2->setHeaderHidden(true);
    dxTreeList2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The real header is hidden; this first ordinary row carries the headings, and the currency
    // rows are appended beneath it.
    auto *head = new QTreeWidgetItem(dxTreeList2);
    const QStringList heads{QString(),          QStringLiteral("活期"), QStringLiteral("一个月"), QStringLiteral("三个月"),
                            QStringLiteral("半年"), QStringLiteral("一年"), QStringLiteral("两年"), QStringLiteral("七天通知存款")};
    for (int c = 0; c < heads.size(); ++c)
        head->setText(c, heads.at(c));
    dxTreeList2->setColumnWidth(0, 80);
    for (int c = 1; c < 8; ++c)
        dxTreeList2->setColumnWidth(c, c == 7 ? 96 : 56);

    RzPageControl->addTab(dxTreeList1, QStringLiteral("人民币"));
    RzPageControl->addTab(dxTreeList2, QStringLiteral("外币储蓄"));
    layout->addWidget(RzPageControl, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnPrint = new QPushButton(QStringLiteral("打印"), panel);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnOk = new QPushButton(QStringLiteral("关闭"), panel);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnOk);
    layout->addLayout(buttons);
    panel->setFixedSize(540, 520);

    connect(btnPrint, &QPushButton::clicked, this, &TSavingRateFm::btnPrintClick);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

// The 'g' format drops trailing zeros: 22500 gives "2.25" and 30000 gives "3". Zero and negative
// values give the dash, which also covers the -1 that FillRates uses for a missing rate.
QString TSavingRateFm::RateText(int ARate)
{
    if (ARate <= 0)
        return QStringLiteral("-");
    return QString::number(ARate / 10000.0, 'g', 12);
}

// Reads all rates first, then fills the RMB cells by index and appends one foreign row per
// currency.
void TSavingRateFm::FillRates()
{
    QMap<RateKey, int> rates;
    {
        // The block ends this query's life once its rows are copied into the map.
        TLsQuery query;
        OpenSavingRates(&query);
        // If the query did not open, the RMB rates stay blank and no currency row is added.
        if (!query.GetActive())
            return;
        // A later row with the same currency, type and term replaces the earlier one in the map.
        for (query.First(); !query.Eof(); query.Next())
            rates.insert({query.FieldByName(u"CurrType")->AsInteger(), query.FieldByName(u"DepoType")->AsInteger(),
                          query.FieldByName(u"DepoTime")->AsInteger()},
                         query.FieldByName(u"ARate")->AsInteger());
    }
    if (rates.isEmpty())
        return;
    // A key missing from the map yields -1 and therefore "-" in the cell.
    const auto rate = [&rates](int Curr, int Type, int Time) { return RateText(rates.value({Curr, Type, Time}, -1)); };
    // RMB is currency 1 in the keys.
    for (int i = 0; i < int(RmbRows.size()); ++i)
        dxTreeList1->topLevelItem(i)->setText(2, rate(1, RmbRows[i].depoType, RmbRows[i].depoTime));

    const auto addCurrency = [&](const QString &Name, int Curr) {
        auto *item = new QTreeWidgetItem(dxTreeList2);
        item->setText(0, Name);
        for (int c = 0; c < int(ForeignTerms.size()); ++c) {
            // Shifted by one because column 0 holds the name: ForeignTerms[0] lands in column 1.
            item->setText(c + 1, rate(Curr, ForeignTerms[c].first, ForeignTerms[c].second));
            item->setTextAlignment(c + 1, Qt::AlignRight | Qt::AlignVCenter);
        }
    };
    addCurrency(QStringLiteral("美元"), 2);
    addCurrency(QStringLiteral("港元"), 3);
    // The book's currencies, matched in code: the names never enter a statement.
    QList<std::pair<int, QString>> currencies;
    {
        TLsQuery query;
        // If this fails the list stays empty, and the table ends with the two currencies added
        // above.
        if (query.OpenSQL(QStringLiteral("select TransObjID, ChineseName from TBCurrency order by TransObjID")))
            for (query.First(); !query.Eof(); query.Next())
                currencies.append({query.FieldByName(u"TransObjID")->AsInteger(),
                                   query.FieldByName(u"ChineseName")->AsString()});
    }
    // This list sets the order of the rows; a name that matches nothing in the book gets no row.
    for (const QString name : {QStringLiteral("加拿大元"), QStringLiteral("欧元"), QStringLiteral("日元"),
                               QStringLiteral("瑞士法郎"), QStringLiteral("英镑")}) {
        for (const auto &[id, chinese] : currencies) {
            // A longer name that begins with the wanted one also matches. The list is sorted by
            // TransObjID, so the lowest matching id is taken, and the break keeps a currency from
            // appearing twice.
            if (chinese == name || chinese.startsWith(name)) {
                if (id > 0)
                    addCurrency(name, id);
                break;
            }
        }
    }
}

void TSavingRateFm::btnPrintClick()
{
    // The tab in front decides both the table printed and its title.
    const bool rmb = RzPageControl->currentIndex() == 0;
    PrintGrid(rmb ? dxTreeList1 : dxTreeList2,
              rmb ? QStringLiteral("人民币存款利率表") : QStringLiteral("外币储蓄存款利率表"),
              {DateToChineseText(jetdate::today())});
}

void ShowSavingRateTable()
{
    TSavingRateFm dialog;
    dialog.FillRates();
    dialog.exec();
}

} // namespace market
