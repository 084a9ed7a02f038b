// Every total a report page prints is the sum of the figures it prints for its parts: down a
// column (a subtotal adds the rows above it, a grand total its subtotals) and across a row (the
// yearly overview's "全年" adds the row's months, a balance is the actual less the budget, a closing
// figure the opening and the change). A total in another currency than its parts adds each part's
// printed figure converted at the rate and taken to the cent. The book is written by the program's
// own writers, with a dollar at 7.1234 yuan and prices of four decimals, so that the exact sums of
// many figures fall on other cents than the sums of their printed figures. The home page and the
// income and expense journal are read as a user reads them: each figure beside its caption.
#include "WrittenBook.h"

#include "RptAcctCapitalDetail.h"
#include "RptAssetTideFmUnit.h"
#include "RptBignessAsset.h"
#include "RptBondInvest.h"
#include "RptBondInvestDetail.h"
#include "RptBudget.h"
#include "RptCheckPrac.h"
#include "RptCompareIncExp.h"
#include "RptDebtRights.h"
#include "RptExchange.h"
#include "RptFundUse.h"
#include "RptHoldSecuInvest.h"
#include "RptIncExp.h"
#include "RptIncExpTideFmUnit.h"
#include "RptMonthIncExp.h"
#include "RptStockTrend.h"
#include "RptTotalAsset.h"
#include "RptYearIncExp.h"

#include "AssetTrans.h"
#include "Budget.h"
#include "PracTrans.h"
#include "Transfer.h"

#include "DealForm.h"
#include "FinanceCenter.h"
#include "HomeCharts.h"
#include "WasteBook.h"

#include "tvDatetimePicker.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTreeWidget>

#include <cmath>
#include <functional>
#include <map>

namespace printed_totals_test {
namespace {

using namespace writtenbook;
using namespace reports;

constexpr double DollarRate = 7.1234;

// One printed cell: where it stands and what it shows.
struct TCell
{
    int Left = 0, Right = 0;
    QString Text;
    bool Red = false;
};

// One printed row of body cells, left to right; its label is its first text.
struct TRow
{
    QList<TCell> Cells;
    QString Label() const { return Cells.isEmpty() ? QString() : Cells.first().Text.trimmed(); }
    QString Text() const
    {
        QStringList texts;
        for (const TCell &c : Cells)
            texts << c.Text.trimmed() + (c.Red ? QStringLiteral("!") : QString());
        return texts.join(QLatin1Char('|'));
    }
};

// A printed figure in ten-thousandths ("-1,234.5600" is -12345600; red without a minus is below 0);
// false when the text is no figure.
bool figureOf(const TCell &Cell, qint64 &Out)
{
    static const QRegularExpression number(QStringLiteral("^(-?)([0-9][0-9,]*)(?:\\.([0-9]{1,4}))?$"));
    const QRegularExpressionMatch m = number.match(Cell.Text.trimmed());
    if (!m.hasMatch())
        return false;
    QString whole = m.captured(2);
    whole.remove(QLatin1Char(','));
    const QString decimals = (m.captured(3) + QStringLiteral("0000")).left(4);
    Out = whole.toLongLong() * 10000 + decimals.toLongLong();
    if (!m.captured(1).isEmpty() || Cell.Red)
        Out = -Out;
    return true;
}

// A rate as a fraction: Num / Den units of the total's currency for one unit of the part's.
struct TRate
{
    qint64 Num = 1, Den = 1;
};
constexpr TRate AsPrinted{1, 1};
constexpr TRate DollarInYuan{71234, 10000}; // 7.1234
constexpr TRate YuanInDollars{10000, 71234};

// A figure (ten-thousandths) converted at Rate and taken to the cent, half away from zero, from the
// exact product: how a page prints a figure in another currency.
qint64 converted(qint64 Figure, TRate Rate)
{
    const qint64 exact = Figure * Rate.Num; // ten-thousandths times Den
    const qint64 unit = Rate.Den * 100;     // a cent, times Den
    const qint64 cents = (std::llabs(exact) + unit / 2) / unit;
    return (exact < 0 ? -cents : cents) * 100;
}

// What a page printed: its column heads and its body rows, page after page.
struct TPrinted
{
    std::map<QString, std::pair<int, int>> Heads; // caption -> left, right
    QList<TRow> Rows;
    QString Text() const
    {
        QStringList out;
        for (const TRow &r : Rows)
            out << r.Text();
        return out.join(QLatin1Char('\n'));
    }
};

TPrinted printedOf(TReportDoc &Doc)
{
    TPrinted p;
    for (int page = 0; page < Doc.PageCount(); ++page) {
        std::map<int, QList<TCell>> rows;
        for (const TPlacedMemo &m : Doc.PageMemos(page)) {
            if (m.Memo.Text.trimmed().isEmpty())
                continue;
            const TCell cell{m.Left, m.Left + m.Width, m.Memo.Text, m.Memo.FontColor == QColor(Qt::red)};
            if (m.Kind == TPlacedMemo::HeadRow)
                p.Heads.emplace(m.Memo.Text.trimmed(), std::pair{cell.Left, cell.Right});
            else if (m.Kind == TPlacedMemo::BodyRow)
                rows[m.Top] << cell;
        }
        for (auto &[top, cells] : rows) {
            std::sort(cells.begin(), cells.end(), [](const TCell &a, const TCell &b) { return a.Left < b.Left; });
            p.Rows << TRow{cells};
        }
    }
    return p;
}

// The figure of Row printed in the column of the cell Like (the same right edge, else the same left
// edge); false when the row prints none there.
bool figureBeside(const TRow &Row, const TCell &Like, qint64 &Out)
{
    for (const TCell &c : Row.Cells)
        if (c.Right == Like.Right && figureOf(c, Out))
            return true;
    for (const TCell &c : Row.Cells)
        if (c.Left == Like.Left && figureOf(c, Out))
            return true;
    return false;
}

// The figure of Row under the column head Head (the cell whose middle lies under it).
bool figureUnder(const TPrinted &P, const TRow &Row, const QString &Head, qint64 &Out)
{
    const auto head = P.Heads.find(Head);
    if (head == P.Heads.end())
        return false;
    for (const TCell &c : Row.Cells) {
        const int middle = (c.Left + c.Right) / 2;
        if (middle >= head->second.first && middle < head->second.second && figureOf(c, Out))
            return true;
    }
    return false;
}

// A part of a total: the Nth printed row with the label (counting the rows that print a figure),
// added (Sign 1) or taken off (-1), its figures converted at Rate.
struct TPart
{
    QString Label;
    int Nth = 0;
    TRate Rate = AsPrinted;
    int Sign = 1;
};

// A total printed down the page: every figure of the Nth row with the label Total (in the columns
// under the heads Columns; none named: every column) is the sum of the figures its parts print in
// the same column.
struct TDown
{
    QString Total;
    int Nth = 0;
    QList<TPart> Parts;
    QStringList Columns = {};
};

// A total printed across: in every body row with a figure under the head Total (but the rows with a
// text of Except, or a figure under the head Without, or none under the head With), that figure is
// the signed sum of the row's figures under the heads of Parts. Inline: the figures stand right of
// captions in the row instead of under heads.
struct TAcross
{
    QString Total;
    QList<std::pair<QString, int>> Parts;
    QStringList Except = {};
    bool Inline = false;
    QString Without = {};
    QString With = {};
};

// A footer of a dealings page: the figure right of Caption in a group's footer (after "小计") is the
// sum of the figures under the head Column of the group's dealing rows (those of the kinds Kinds;
// none named: all), as printed or as their absolute values; in the report's footer (after "总计")
// the sum over every dealing row.
struct TFooterSum
{
    QString Caption;
    QString Column;
    QStringList Kinds = {};
    bool Absolute = false;
};

// A page with its totals.
struct TTotalsPage
{
    const char *Page;
    std::function<TReportDoc *()> Build;
    QList<TDown> Down;
    QList<TAcross> Across = {};
    QList<TFooterSum> Footers = {};
};

QList<TPart> parts(std::initializer_list<QString> Labels)
{
    QList<TPart> out;
    for (const QString &l : Labels)
        out << TPart{l};
    return out;
}

// The rows with Label that print a figure, in order.
QList<TRow> rowsWith(const TPrinted &P, const QString &Label)
{
    QList<TRow> out;
    for (const TRow &r : P.Rows) {
        bool figures = false;
        for (const TCell &c : r.Cells.mid(1)) {
            qint64 v = 0;
            figures = figures || figureOf(c, v);
        }
        if (figures && r.Label() == Label)
            out << r;
    }
    return out;
}

// The figure right of the text Caption in Row; false when there is none.
bool figureAfter(const TRow &Row, const QString &Caption, qint64 &Out)
{
    for (qsizetype i = 0; i + 1 < Row.Cells.size(); ++i)
        if (Row.Cells[i].Text.trimmed() == Caption)
            return figureOf(Row.Cells[i + 1], Out);
    return false;
}

// Whether Cell stands under the head Head.
bool under(const TPrinted &P, const TCell &Cell, const QString &Head)
{
    const auto head = P.Heads.find(Head);
    const int middle = (Cell.Left + Cell.Right) / 2;
    return head != P.Heads.end() && middle >= head->second.first && middle < head->second.second;
}

void checkDown(const TPrinted &P, const TDown &D)
{
    SCOPED_TRACE(D.Total.toStdString() + " #" + std::to_string(D.Nth));
    const QList<TRow> totals = rowsWith(P, D.Total);
    ASSERT_LT(D.Nth, totals.size()) << "no such total\n" << P.Text().toStdString();
    const TRow &total = totals[D.Nth];
    int figures = 0;
    for (const TCell &cell : total.Cells.mid(1)) {
        qint64 printed = 0;
        if (!figureOf(cell, printed))
            continue;
        bool counted = D.Columns.isEmpty();
        for (const QString &head : D.Columns)
            counted = counted || under(P, cell, head);
        if (!counted)
            continue;
        ++figures;
        qint64 sum = 0;
        for (const TPart &part : D.Parts) {
            const QList<TRow> rows = rowsWith(P, part.Label);
            ASSERT_LT(part.Nth, rows.size()) << "no part " << part.Label.toStdString() << " #" << part.Nth << "\n"
                                             << P.Text().toStdString();
            qint64 figure = 0;
            if (!figureBeside(rows[part.Nth], cell, figure))
                continue;
            sum += part.Sign * converted(figure, part.Rate);
        }
        EXPECT_EQ(printed, sum) << "column of " << cell.Text.toStdString() << " in " << total.Text().toStdString() << "\n"
                                << P.Text().toStdString();
    }
    EXPECT_GT(figures, 0) << total.Text().toStdString();
}

void checkAcross(const TPrinted &P, const TAcross &A)
{
    SCOPED_TRACE(A.Total.toStdString());
    if (!A.Inline)
        ASSERT_TRUE(P.Heads.count(A.Total)) << "no head " << A.Total.toStdString();
    auto figure = [&](const TRow &Row, const QString &Where, qint64 &Out) {
        return A.Inline ? figureAfter(Row, Where, Out) : figureUnder(P, Row, Where, Out);
    };
    int rows = 0;
    for (const TRow &row : P.Rows) {
        qint64 printed = 0;
        if (!figure(row, A.Total, printed))
            continue;
        bool except = false;
        for (const TCell &c : row.Cells)
            except = except || A.Except.contains(c.Text.trimmed());
        qint64 other = 0;
        if (except || (!A.Without.isEmpty() && figureUnder(P, row, A.Without, other))
            || (!A.With.isEmpty() && !figureUnder(P, row, A.With, other)))
            continue;
        ++rows;
        qint64 sum = 0;
        for (const auto &[where, sign] : A.Parts) {
            qint64 part = 0;
            if (figure(row, where, part))
                sum += sign * part;
        }
        EXPECT_EQ(printed, sum) << row.Text().toStdString();
    }
    EXPECT_GT(rows, 0) << P.Text().toStdString();
}

void checkFooter(const TPrinted &P, const TFooterSum &F)
{
    SCOPED_TRACE(F.Caption.toStdString());
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    qint64 group = 0, all = 0;
    enum { InRows, InGroupFooter, InTotalFooter } state = InRows;
    int footers = 0;
    for (const TRow &row : P.Rows) {
        if (date.match(row.Label()).hasMatch()) {
            if (state != InRows)
                group = 0;
            state = InRows;
            bool kind = F.Kinds.isEmpty();
            for (const TCell &c : row.Cells)
                kind = kind || F.Kinds.contains(c.Text.trimmed());
            qint64 figure = 0;
            if (kind && figureUnder(P, row, F.Column, figure)) {
                group += F.Absolute ? std::llabs(figure) : figure;
                all += F.Absolute ? std::llabs(figure) : figure;
            }
            continue;
        }
        if (row.Label() == QStringLiteral("小计"))
            state = InGroupFooter;
        else if (row.Label() == QStringLiteral("总计"))
            state = InTotalFooter;
        qint64 printed = 0;
        if (state == InRows || !figureAfter(row, F.Caption, printed))
            continue;
        ++footers;
        EXPECT_EQ(printed, state == InGroupFooter ? group : all) << row.Text().toStdString() << "\n" << P.Text().toStdString();
    }
    EXPECT_GT(footers, 0) << P.Text().toStdString();
}

// A caption as a user reads it: without the colon after it.
QString captionOf(const QLabel *Label)
{
    QString text = Label->text().trimmed();
    while (text.endsWith(QChar(0xFF1A)) || text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

// A small table of a page read as one row of captions, each followed by its figure: the label
// level with each row of Table (the labels stand in a panel beside it), then the row's figure.
TRow captionedTable(const QWidget *Labels, const QTreeWidget *Table)
{
    TRow row;
    const QWidget *window = Table->window();
    for (int i = 0; i < Table->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = Table->topLevelItem(i);
        const int middle = Table->viewport()->mapTo(window, Table->visualItemRect(item).center()).y();
        const QLabel *level = nullptr;
        for (const QLabel *label : Labels->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
            const int top = label->mapTo(window, QPoint(0, 0)).y();
            if (label->isVisible() && middle >= top && middle < top + label->height())
                level = label;
        }
        row.Cells << TCell{0, 0, level ? captionOf(level) : QString()}
                  << TCell{0, 0, item->text(0), item->foreground(0).color() == QColor(Qt::red)};
    }
    return row;
}

// A footer of captions and figures (labels and read-only edits) read left to right as one row.
TRow captionedFooter(const QWidget *Footer)
{
    QList<std::pair<int, TCell>> cells;
    for (const QWidget *w : Footer->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        QString text;
        if (const auto *label = qobject_cast<const QLabel *>(w))
            text = captionOf(label);
        else if (const auto *edit = qobject_cast<const QLineEdit *>(w))
            text = edit->text();
        if (w->isVisible() && !text.isEmpty())
            cells.push_back({w->x(), TCell{w->x(), w->x() + w->width(), text}});
    }
    std::sort(cells.begin(), cells.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    TRow row;
    for (const auto &[x, cell] : cells)
        row.Cells << cell;
    return row;
}

} // namespace

namespace {

// The book: yuan and dollar accounts of every kind a report with totals reads. Its incomes and
// expenses fall into three months in dollars: 1.33 dollars are 9.474122 yuan (9.4741, printed 9.47),
// three of them 28.4223 (28.42, where the months print 28.41); 0.03 dollars are 0.213702 (0.21),
// two of them 0.4274 (0.43); 48.50 dollars are 345.4849 (345.48). Holdings are priced with four
// decimals: 333 shares at 12.3456 are worth 4,111.0848 and 77 at 3.0064 are worth 231.4928, which
// print 4,111.08 and 231.49 and add to 4,342.57, where their exact sum prints 4,342.58.
class PrintedTotals : public WrittenBook
{
protected:
    void SetUp() override
    {
        WrittenBook::SetUp();
        if (HasFatalFailure())
            return;
        rate(Usd, DollarRate);
        cash = account(1, QStringLiteral("现金"));
        dollarCash = account(1, QStringLiteral("美元现金"), Usd);
        dollarBank = account(2, QStringLiteral("美元活期"), Usd);
        bank = account(2, QStringLiteral("工资卡"));
        dollarCard = account(3, QStringLiteral("美元信用卡"), Usd);
        card = account(3, QStringLiteral("信用卡"));
        // Incomes and expenses over the first months of 2024.
        for (int month : {1, 2, 3})
            incExp(dollarCash, Bonus, day(2024, month, 10), 1.33);
        incExp(dollarBank, Salary, day(2024, 1, 12), 0.50);
        incExp(dollarBank, Salary, day(2024, 4, 12), 0.50);
        incExp(bank, Salary, day(2024, 1, 25), 25000);
        incExp(dollarBank, Bonus, day(2024, 1, 26), 2500);
        incExp(dollarCard, Meals, day(2024, 1, 13), 48.50);
        incExp(dollarCard, Meals, day(2024, 2, 13), 1.33);
        incExp(card, Meals, day(2024, 2, 14), 35.05);
        for (int month : {2, 3}) {
            TIncExp fruit; // the first person's
            fruit.SetAcctID(dollarCash);
            fruit.SetCategory(Fruit);
            fruit.SetSum(Currency::fromDouble(0.03));
            fruit.SetTransDate(day(2024, month, 14));
            fruit.PersonID = 1;
            ASSERT_TRUE(fruit.Save());
        }
        incExp(dollarCash, Fruit, day(2024, 3, 20), 1.33);
        transfer(dollarBank, dollarCash, day(2024, 2, 1), 20.05, Usd);
        transfer(bank, cash, day(2024, 2, 2), 300);
        // A budget of every month.
        TBudget budget;
        budget.Clear();
        budget.Name = QStringLiteral("家庭预算");
        budget.CurrTypeID = Rmb;
        TBudgetItem salary, meals, fruitBudget;
        for (TBudgetItem *i : {&salary, &meals, &fruitBudget})
            i->Clear();
        salary.categoryID = Salary;
        meals.categoryID = Meals;
        fruitBudget.categoryID = Fruit;
        for (int m = 1; m <= 12; ++m) {
            salary.Sum(m) = Currency::fromUnits(5000);
            meals.Sum(m) = Currency::fromDouble(-400.5);
            fruitBudget.Sum(m) = Currency::fromDouble(-10.25);
        }
        ASSERT_TRUE(budget.SaveWithItems({&salary, &meals, &fruitBudget}));
        TheBusiSetting->SetCurrBudgetID(budget.ID);

        // Shares in a yuan and a dollar account, closing prices of four decimals.
        shares = account(8, QStringLiteral("股票账户"));
        dollarShares = account(8, QStringLiteral("美元股票"), Usd);
        const int pufa = security(QStringLiteral("600000"), QStringLiteral("浦发银行"), ShanghaiShare);
        const int steel = security(QStringLiteral("600005"), QStringLiteral("武钢股份"), ShanghaiShare);
        transfer(bank, shares, day(2024, 2, 20), 10000);
        transfer(dollarBank, dollarShares, day(2024, 2, 20), 1000, Usd);
        deal(13, shares, pufa, day(2024, 3, 4), 333, 4000.02, 12);
        deal(13, shares, steel, day(2024, 3, 4), 177, 500, 2.82);
        deal(14, shares, pufa, day(2024, 3, 18), 100, 1300, 13);
        deal(14, shares, steel, day(2024, 3, 18), 100, 301.24, 3.01);
        deal(13, dollarShares, pufa, day(2024, 3, 5), 200, 700, 3.5);
        deal(13, dollarShares, steel, day(2024, 3, 5), 77, 210, 2.73);
        closingPrice(pufa, day(2024, 3, 29), 12.3456);
        closingPrice(steel, day(2024, 3, 29), 3.0064);

        // A fund bought at a net value of four decimals, and a treasury bond with its interest.
        funds = account(10, QStringLiteral("基金账户"));
        TOpenFundObj fund;
        fund.FullName = fund.ShortName = QStringLiteral("成长基金");
        fund.Code = QStringLiteral("100001");
        ASSERT_TRUE(fund.Save());
        transfer(bank, funds, day(2024, 2, 20), 3000);
        deal(29, funds, fund.ID, day(2024, 3, 6), 812.3456, 1000, 1.231);
        deal(29, funds, fund.ID, day(2024, 3, 7), 401.0101, 500, 1.2468);
        EXPECT_GT(fund.AddPrice(day(2024, 3, 29), Currency::fromDouble(1.3579)), 0);
        bonds = account(9, QStringLiteral("国债账户"));
        TNMarketBondObject bond;
        bond.DebtName = QStringLiteral("2023凭证式国债");
        bond.PubDate = day(2023, 1, 1);
        bond.EndDate = day(2026, 1, 1);
        bond.Rate = 0.0333;
        bond.PayDate1 = bond.PayDate2 = day(2024, 1, 1);
        bond.ParValue = Currency::fromUnits(100);
        ASSERT_TRUE(bond.Save());
        transfer(bank, bonds, day(2024, 2, 20), 3000);
        deal(22, bonds, bond.ID, day(2024, 3, 8), 2000, 2003.37, 100.1685);
        deal(26, bonds, bond.ID, day(2024, 3, 28), 0, 33.305);

        // Major assets, household goods and foreign exchange.
        house = account(7, QStringLiteral("住房"));
        dollarHouse = account(7, QStringLiteral("美元房产"), Usd);
        asset(house, bank, 1500.05);
        asset(dollarHouse, dollarBank, 1.33);
        asset(dollarHouse, dollarBank, 13.33);
        goodsAcct = account(11, QStringLiteral("家居物品"));
        goods(QStringLiteral("电视机"), 1, Rmb, 3000.5, 1);
        goods(QStringLiteral("相机"), 3, Usd, 1.33, 3);
        goods(QStringLiteral("镜头"), 3, Usd, 2.33, 1);
        forex = account(12, QStringLiteral("外汇账户"));
        transfer(dollarBank, forex, day(2024, 3, 1), 40.05, Usd);
        sellDollars(forex, 10.03, 71.45);
        secondForex = account(12, QStringLiteral("外汇二"));
        transfer(dollarBank, secondForex, day(2024, 3, 1), 13.33, Usd);
        // 2.00 dollars sold for 14.28 yuan, worth 2.004661 dollars: a gain of 0.0047 that prints
        // 0.00, as the first account's 0.0003 (71.45 yuan for 10.03 dollars) does, while the two
        // add to 0.0050.
        sellDollars(secondForex, 2.00, 14.28);

        // This month's incomes and expenses, for the home page's month and the journal's: 1.33
        // dollars are 9.4741 yuan and 0.07 dollars 0.4986, so the income of 2,509.4741 prints
        // 2,509.47 and the expense of 35.5486 prints 35.55, where their exact difference,
        // 2,473.9255, prints 2,473.93.
        const TDateTime today = std::floor(jetdate::today());
        incExp(dollarCash, Bonus, today, 1.33);
        incExp(bank, Salary, today, 2500);
        incExp(dollarCard, Meals, today, 0.07);
        incExp(card, Meals, today, 35.05);
        InitAcctObjBalance();
    }
    // Dollars sold for yuan in a foreign-exchange account, as the exchange's window saves it.
    void sellDollars(int Acct, double Dollars, double Yuan)
    {
        TCurrExchange trade;
        trade.SetAcct(Acct);
        trade.FromObject = Usd;
        trade.ToObject = Rmb;
        trade.SetOutAmount(Currency::fromDouble(Dollars));
        trade.InAmount = Currency::fromDouble(Yuan);
        trade.SetTransDate(day(2024, 3, 2));
        ASSERT_TRUE(trade.Save());
    }
    // Money into a major asset of the same sum.
    void asset(int Asset, int Money, double Sum)
    {
        TAssetInvest t;
        t.AssetAcct = Asset;
        t.CashAcct = Money;
        t.SetAssetSum(Currency::fromDouble(Sum));
        t.SetCashSum(Currency::fromDouble(Sum));
        t.SetTransDate(day(2024, 3, 3));
        ASSERT_TRUE(t.Save());
    }
    // Goods of a kind valued at Value a piece in Measure, Pieces of them bought.
    void goods(const QString &Name, int Kind, int Measure, double Value, int Pieces)
    {
        TPracObject g;
        g.PracName = Name;
        g.SetPracType(Kind);
        g.SetMessureObjID(Measure);
        g.Value = g.InitValue = Currency::fromDouble(Value);
        ASSERT_TRUE(g.Save()) << Name.toStdString();
        TPracAssetBuy t;
        t.SetTransDate(day(2024, 3, 3));
        t.GoodsAcct = goodsAcct;
        t.GoodsObj = g.ID;
        t.CashAcct = bank;
        t.SetQuantity(Currency::fromUnits(Pieces));
        t.SetAmount(Currency::fromDouble(Value * Pieces));
        ASSERT_TRUE(t.Save());
    }
    // A page of class T for the first quarter of 2024 (or the whole of it), built.
    template <class T>
    T *quarterPage(std::function<void(TReportSet &)> Set = {})
    {
        T *page = newPage<T>();
        TReportSet &s = *page->ReportSet;
        s.DateSectIndex = 11;
        s.SetBeginDate(day(2024, 1, 1));
        s.SetEndDate(day(2024, 3, 31));
        if (Set)
            Set(s);
        page->OptionsChanged();
        page->RefreshData();
        return page;
    }

    int cash = 0, dollarCash = 0, dollarBank = 0, bank = 0, dollarCard = 0, card = 0, shares = 0, dollarShares = 0, funds = 0,
        bonds = 0, house = 0, dollarHouse = 0, goodsAcct = 0, forex = 0, secondForex = 0;
};

// Every page that prints a total, set as a user sets it: each total adds the figures printed for
// its parts, down the page and across its row.
TEST_F(PrintedTotals, EveryTotalAddsTheFiguresPrintedForItsParts)
{
    const QString job = QStringLiteral("职业收入"), salary = QStringLiteral("工资收入"), bonus = QStringLiteral("奖金收入"),
                  food = QStringLiteral("食品酒水"), meals = QStringLiteral("早午晚餐"), fruit = QStringLiteral("水果零食");
    const QString jobTotal = job + QStringLiteral("合计"), foodTotal = food + QStringLiteral("合计");
    const QString none = QStringLiteral("无");
    auto dollars = [](const QString &Label, int Nth = 0) { return TPart{Label, Nth, DollarInYuan}; };
    auto nth = [](const QString &Label, int Nth) { return TPart{Label, Nth}; };
    // The months (or quarters) of the yearly overview add up to its year.
    auto sections = [](const QString &Format, int Count) {
        QList<std::pair<QString, int>> out;
        for (int n = 1; n <= Count; ++n)
            out << std::pair{Format.arg(n), 1};
        return out;
    };
    const QString first = QStringLiteral("2024年01月01日到2024年03月31日"), second = QStringLiteral("2024年02月01日到2024年03月31日");
    // The money in and back of a holdings page's footer, and its net.
    const TAcross netBack{QStringLiteral("净回收："), {{QStringLiteral("回笼资金："), 1}, {QStringLiteral("投入资金："), -1}}, {}, true};
    const TAcross gain{QStringLiteral("浮动盈亏"), {{QStringLiteral("证券市值"), 1}, {QStringLiteral("总成本"), -1}}};
    const QStringList dealt{QStringLiteral("买入证券"), QStringLiteral("卖出证券")};

    const QList<TTotalsPage> pages{
        {"资产负债表，按账户和人员",
         [&] { return &quarterPage<TRptTotalAssetFm>([](TReportSet &s) { s.GroupByAcct = s.GroupByPerson = true; })->Report; },
         {{none, 0, {{QStringLiteral("现金")}, dollars(QStringLiteral("美元现金"))}},
          {QStringLiteral("现金小计"), 0, {nth(none, 0)}},
          {none, 1, {dollars(QStringLiteral("美元活期")), {QStringLiteral("工资卡")}}},
          {QStringLiteral("活期小计"), 0, {nth(none, 1)}},
          {none, 2, {{QStringLiteral("住房")}, dollars(QStringLiteral("美元房产"))}},
          {QStringLiteral("重大资产小计"), 0, {nth(none, 2)}},
          {none, 3, {{QStringLiteral("股票账户")}, dollars(QStringLiteral("美元股票"))}},
          {QStringLiteral("股票小计"), 0, {nth(none, 3)}},
          {QStringLiteral("国债小计"), 0, parts({QStringLiteral("国债账户")})},
          {QStringLiteral("基金小计"), 0, parts({QStringLiteral("基金账户")})},
          {QStringLiteral("家居物品小计"), 0, parts({QStringLiteral("家居物品")})},
          {none, 4, parts({QStringLiteral("外汇账户"), QStringLiteral("外汇二")})},
          {QStringLiteral("外汇交易小计"), 0, {{QStringLiteral("外汇账户"), 0, YuanInDollars}, {QStringLiteral("外汇二"), 0, YuanInDollars}}},
          {QStringLiteral("总资产小计"), 0, {nth(none, 0), nth(none, 1), nth(none, 2), nth(none, 3), {QStringLiteral("国债小计")},
                                        {QStringLiteral("基金小计")}, {QStringLiteral("家居物品小计")}, nth(none, 4)}},
          {none, 5, {dollars(QStringLiteral("美元信用卡")), {QStringLiteral("信用卡")}}},
          {QStringLiteral("债务小计"), 0, {nth(none, 5)}},
          {QStringLiteral("净资产"), 0, parts({QStringLiteral("总资产小计"), QStringLiteral("债务小计")})}}},
        {"债务债权表，按账户和人员",
         [&] { return &quarterPage<TRptDebtRightsFm>([](TReportSet &s) { s.GroupByAcct = s.GroupByPerson = true; })->Report; },
         {{none, 0, parts({QStringLiteral("美元信用卡"), QStringLiteral("信用卡")})},
          {QStringLiteral("债务本金合计"), 0, {nth(none, 0)}}},
         {{QStringLiteral("期末余额"), {{QStringLiteral("期初余额"), 1}, {QStringLiteral("本期差额"), 1}}}}},
        {"日常收支表，列子项目",
         [&] { return &quarterPage<TRptIncExpFm>([](TReportSet &s) { s.ListCategory = 2; s.ListDetail = false; })->Report; },
         {{jobTotal, 0, parts({job, salary, bonus})},
          {foodTotal, 0, parts({food, meals, fruit})},
          {QStringLiteral("收入"), 0, parts({jobTotal})},
          {QStringLiteral("支出"), 0, parts({foodTotal})},
          {QStringLiteral("收入小计:"), 0, parts({jobTotal})},
          {QStringLiteral("支出小计:"), 0, parts({foodTotal})},
          {QStringLiteral("合计:"), 0, parts({QStringLiteral("收入小计:"), QStringLiteral("支出小计:")})}}},
        {"日常收支表，按账户列明细",
         [&] { return &quarterPage<TRptIncExpFm>([](TReportSet &s) { s.ListCategory = 2; s.GroupByAcct = true; })->Report; },
         {{jobTotal, 0, {nth(job, 0), nth(bonus, 0)}},
          {QStringLiteral("美元现金"), 0, {nth(QStringLiteral("收入"), 0), nth(QStringLiteral("支出"), 0)}},
          {QStringLiteral("美元活期"), 0, {nth(QStringLiteral("收入"), 1)}},
          {jobTotal, 1, {nth(job, 1), nth(salary, 0), nth(bonus, 1)}},
          {QStringLiteral("收入小计:"), 0, {nth(QStringLiteral("收入"), 0), nth(QStringLiteral("收入"), 1), nth(QStringLiteral("收入"), 2)}},
          {QStringLiteral("支出小计:"), 0, {nth(QStringLiteral("支出"), 0), nth(QStringLiteral("支出"), 1), nth(QStringLiteral("支出"), 2)}},
          {QStringLiteral("合计:"), 0, parts({QStringLiteral("收入小计:"), QStringLiteral("支出小计:")})}}},
        {"年度收支统计表，按月",
         [&] {
             return &quarterPage<TRptYearIncExpFm>([](TReportSet &s) {
                         s.SetEndDate(day(2024, 12, 31));
                         s.ListChild = true;
                     })->Report;
         },
         {{jobTotal, 0, parts({job, salary, bonus})},
          {foodTotal, 0, parts({food, meals, fruit})},
          {QStringLiteral("收入小计："), 0, parts({jobTotal})},
          {QStringLiteral("支出小计："), 0, parts({foodTotal})},
          {QStringLiteral("合计："), 0, parts({QStringLiteral("收入小计："), QStringLiteral("支出小计：")})}},
         {{QStringLiteral("全年"), sections(QStringLiteral("第%1月"), 12)}}},
        {"年度收支统计表，按季按人员",
         [&] {
             return &quarterPage<TRptYearIncExpFm>([](TReportSet &s) {
                         s.SetEndDate(day(2024, 12, 31));
                         s.GroupDateSect = 1;
                         s.GroupByPerson = true;
                     })->Report;
         },
         {{none + QStringLiteral("小计："), 0, {nth(job, 0)}},
          {none + QStringLiteral("小计："), 1, {nth(food, 0)}},
          {QStringLiteral("中国工商银行小计："), 0, {nth(food, 1)}},
          {QStringLiteral("收入小计："), 0, {nth(none + QStringLiteral("小计："), 0)}},
          {QStringLiteral("支出小计："), 0, {nth(none + QStringLiteral("小计："), 1), {QStringLiteral("中国工商银行小计：")}}},
          {QStringLiteral("合计："), 0, parts({QStringLiteral("收入小计："), QStringLiteral("支出小计：")})}},
         {{QStringLiteral("全年"), sections(QStringLiteral("第%1季度"), 4)}}},
        {"预算收支对比表，列子项目",
         [&] { return &quarterPage<TRptBudgetFm>([](TReportSet &s) { s.ListChild = true; })->Report; },
         {{jobTotal, 0, {nth(job, 0), nth(salary, 0), nth(bonus, 0)}},
          {foodTotal, 0, {nth(food, 0), nth(meals, 0), nth(fruit, 0)}},
          {QStringLiteral("小计"), 0, {nth(jobTotal, 0)}},
          {QStringLiteral("小计"), 1, {nth(foodTotal, 0)}},
          {QStringLiteral("合计"), 0, {nth(QStringLiteral("小计"), 0), nth(QStringLiteral("小计"), 1)}},
          {jobTotal, 1, {nth(job, 1), nth(salary, 1), nth(bonus, 1)}},
          {foodTotal, 1, {nth(food, 1), nth(meals, 1), nth(fruit, 1)}},
          {QStringLiteral("合计"), 1, {nth(QStringLiteral("小计"), 2), nth(QStringLiteral("小计"), 3)}},
          {QStringLiteral("小计"), 6, parts({QStringLiteral("物品购入"), QStringLiteral("资产投资变现")})},
          {QStringLiteral("合计"), 2, {nth(QStringLiteral("小计"), 4), nth(QStringLiteral("小计"), 5), nth(QStringLiteral("小计"), 6)}},
          {QStringLiteral("总计"), 0, {nth(QStringLiteral("合计"), 0), nth(QStringLiteral("合计"), 1), nth(QStringLiteral("合计"), 2)}}},
         {{QStringLiteral("节余额"), {{QStringLiteral("实际收支额"), 1}, {QStringLiteral("预算额"), -1}}}}},
        {"月平均收支表",
         [&] { return &quarterPage<TRptMonthIncExpfm>()->Report; },
         {{jobTotal, 0, parts({job, salary, bonus})},
          {foodTotal, 0, parts({food, meals, fruit})},
          {QStringLiteral("小计"), 0, parts({jobTotal})},
          {QStringLiteral("小计"), 1, parts({foodTotal})},
          {QStringLiteral("合计"), 0, {nth(QStringLiteral("小计"), 0), nth(QStringLiteral("小计"), 1)}},
          {QStringLiteral("总计"), 0, parts({QStringLiteral("合计")})}}},
        {"两段时间收支对比表",
         [&] {
             return &quarterPage<TRptCompareIncExpFm>([](TReportSet &s) {
                         s.DateSectIndex2 = 11;
                         s.SetBeginDate2(day(2024, 2, 1));
                         s.SetEndDate2(day(2024, 3, 31));
                     })->Report;
         },
         {{jobTotal, 0, parts({job, salary, bonus})},
          {foodTotal, 0, parts({food, meals, fruit})},
          {QStringLiteral("小计"), 0, parts({jobTotal})},
          {QStringLiteral("小计"), 1, parts({foodTotal})},
          {QStringLiteral("总计"), 0, {nth(QStringLiteral("小计"), 0), nth(QStringLiteral("小计"), 1)}}},
         {{QStringLiteral("差额"), {{first, 1}, {second, -1}}}}},
        {"资金流量表，按账户",
         [&] { return &quarterPage<TRptAcctCapitalDetailFm>([](TReportSet &s) { s.GroupByAcct = true; s.ListDetail = false; })->Report; },
         {{QStringLiteral("小计（按美元）"), 0, {nth(QStringLiteral("收入"), 0), nth(QStringLiteral("支出"), 0), nth(QStringLiteral("资金转账"), 1)}},
          {QStringLiteral("小计（按人民币）"), 6, {dollars(QStringLiteral("资金转账"), 8), nth(QStringLiteral("外汇交易"), 0),
                                                   dollars(QStringLiteral("外汇交易"), 1)}},
          {QStringLiteral("合计（按人民币）"), 0, {nth(QStringLiteral("小计（按人民币）"), 0), dollars(QStringLiteral("小计（按美元）"), 0),
                                                 dollars(QStringLiteral("小计（按美元）"), 1), nth(QStringLiteral("小计（按人民币）"), 1),
                                                 dollars(QStringLiteral("小计（按美元）"), 2), nth(QStringLiteral("小计（按人民币）"), 2),
                                                 nth(QStringLiteral("小计（按人民币）"), 3), dollars(QStringLiteral("小计（按美元）"), 3),
                                                 nth(QStringLiteral("小计（按人民币）"), 4), nth(QStringLiteral("小计（按人民币）"), 5),
                                                 nth(QStringLiteral("小计（按人民币）"), 6), nth(QStringLiteral("小计（按人民币）"), 7)}}}},
        {"重大资产统计表",
         [&] { return &quarterPage<TRptBignessAssetFm>()->Report; },
         {{QStringLiteral("总计"), 0, {{QStringLiteral("住房")}, dollars(QStringLiteral("美元房产"))}}}},
        {"家居物品清单，按账户和种类",
         [&] { return &quarterPage<TRptCheckPracFM>([](TReportSet &s) { s.GroupByAcct = s.GroupByPracKind = true; })->Report; },
         {{QStringLiteral("数码产品小计"), 0, {dollars(QStringLiteral("相机")), dollars(QStringLiteral("镜头"))}},
          {QStringLiteral("家居物品小计"), 0, parts({QStringLiteral("电视机"), QStringLiteral("数码产品小计")})},
          {QStringLiteral("总计"), 0, parts({QStringLiteral("家居物品小计")})}}},
        {"股票投资一览表，按账户",
         [&] { return &quarterPage<TRptBondInvestFM>([](TReportSet &s) { s.GroupByAcct = true; })->Report; },
         {{QStringLiteral("合计"), 0, {nth(QStringLiteral("600000浦发银行"), 0), nth(QStringLiteral("600005武钢股份"), 0)}},
          {QStringLiteral("合计"), 1, {nth(QStringLiteral("600000浦发银行"), 1), nth(QStringLiteral("600005武钢股份"), 1)}},
          // In the base currency: each row's figures converted; its gain, the value less the cost.
          {QStringLiteral("总计"), 0, {nth(QStringLiteral("600000浦发银行"), 0), nth(QStringLiteral("600005武钢股份"), 0),
                                      dollars(QStringLiteral("600000浦发银行"), 1), dollars(QStringLiteral("600005武钢股份"), 1)},
           {QStringLiteral("买卖盈亏"), QStringLiteral("证券市值"), QStringLiteral("总成本")}},
          {QStringLiteral("投入资金："), 2, {nth(QStringLiteral("投入资金："), 0), dollars(QStringLiteral("投入资金："), 1)}}},
         {gain, netBack}},
        {"基金一览表",
         [&] { return &quarterPage<TRptOpenFundFM>()->Report; },
         {{QStringLiteral("总计"), 0, parts({QStringLiteral("100001成长基金")})}},
         {{QStringLiteral("浮动盈亏"), {{QStringLiteral("基金市值"), 1}, {QStringLiteral("总成本"), -1}}}, netBack}},
        {"国债投资一览",
         [&] { return &quarterPage<TRPTNMarketBondFM>()->Report; },
         {{QStringLiteral("总计"), 0, parts({QStringLiteral("2023凭证式国债")})}},
         {{QStringLiteral("净投入："), {{QStringLiteral("投入资金："), 1}, {QStringLiteral("回笼资金："), -1}}, {}, true}}},
        {"股票交易明细表",
         [&] { return &quarterPage<TRptBondInvestDetailFm>()->Report; },
         {},
         {},
         {{QStringLiteral("成交额"), QStringLiteral("金额"), dealt, true},
          {QStringLiteral("佣金"), QStringLiteral("佣金")},
          {QStringLiteral("费用"), QStringLiteral("费用")},
          {QStringLiteral("实现盈亏"), QStringLiteral("实现利润")}}},
        {"基金交易明细",
         [&] { return &quarterPage<TRptOpenFundDetailFm>()->Report; },
         {},
         {},
         {{QStringLiteral("成交量:"), QStringLiteral("金额"), {QStringLiteral("基金申购")}, true},
          {QStringLiteral("费用:"), QStringLiteral("费用"), {}, true}}},
        {"国债交易明细",
         [&] { return &quarterPage<TRPTNMarketBondDetailFm>()->Report; },
         {},
         {},
         {{QStringLiteral("成交量:"), QStringLiteral("金额"), {QStringLiteral("国债买入")}, true},
          {QStringLiteral("利息收入:"), QStringLiteral("金额"), {QStringLiteral("国债利息")}},
          {QStringLiteral("费用:"), QStringLiteral("费用"), {}, true}}},
        {"股票持仓及盈亏表，按账户",
         [&] { return &quarterPage<TRptHoldSecuInvestFM>([](TReportSet &s) { s.GroupByAcct = true; })->Report; },
         {{QStringLiteral("股票账户小计(人民币)"), 0, {nth(QStringLiteral("600000浦发银行"), 0), nth(QStringLiteral("600005武钢股份"), 0)}},
          {QStringLiteral("美元股票小计(美元)"), 0, {nth(QStringLiteral("600000浦发银行"), 1), nth(QStringLiteral("600005武钢股份"), 1)}},
          {QStringLiteral("按人民币合计"), 0, {{QStringLiteral("股票账户小计(人民币)")}, dollars(QStringLiteral("美元股票小计(美元)"))},
           {QStringLiteral("成本金额"), QStringLiteral("证券市值"), QStringLiteral("本期盈亏")}}},
         {{QStringLiteral("浮动盈亏"), {{QStringLiteral("证券市值"), 1}, {QStringLiteral("成本金额"), -1}}}}},
        {"可用资金表，按账户",
         [&] { return &quarterPage<TRptFundUseFm>([](TReportSet &s) { s.GroupByAcct = true; })->Report; },
         {{QStringLiteral("现金小计"), 0, {{QStringLiteral("现金")}, dollars(QStringLiteral("美元现金"))}},
          {QStringLiteral("活期小计"), 0, {dollars(QStringLiteral("美元活期")), {QStringLiteral("工资卡")}}},
          {QStringLiteral("股票小计"), 0, {{QStringLiteral("股票账户")}, dollars(QStringLiteral("美元股票"))}},
          {QStringLiteral("外汇交易小计"), 0, {{QStringLiteral("外汇账户"), 0, YuanInDollars}, {QStringLiteral("外汇二"), 0, YuanInDollars}}},
          {QStringLiteral("总计"), 0, parts({QStringLiteral("现金小计"), QStringLiteral("活期小计"), QStringLiteral("股票小计"),
                                             QStringLiteral("国债账户"), QStringLiteral("基金账户"), QStringLiteral("外汇账户"),
                                             QStringLiteral("外汇二")})}}},
        {"外汇交易一览表",
         [&] { return &quarterPage<TRptExchangeFm>()->Report; },
         {{QStringLiteral("人民币"), 2, {nth(QStringLiteral("人民币"), 0), nth(QStringLiteral("人民币"), 1)}},
          {QStringLiteral("美元"), 2, {nth(QStringLiteral("美元"), 0), nth(QStringLiteral("美元"), 1)}},
          // The gain converted adds the accounts' gains as printed (0.00 and 0.00, where the exact
          // gains add to 0.01).
          {QStringLiteral("美元"), 3, {nth(QStringLiteral("合计【美元】"), 0), nth(QStringLiteral("合计【美元】"), 1)},
           {QStringLiteral("账面收益")}}},
         {{QStringLiteral("期末持有量"),
           {{QStringLiteral("期初持有量"), 1}, {QStringLiteral("买入量"), 1}, {QStringLiteral("划入量"), 1}, {QStringLiteral("卖出量"), -1},
            {QStringLiteral("划出量"), -1}},
           {},
           false,
           QStringLiteral("账面收益")},
          // The rows converted into the exchange-total currency and the base currency: the book gain of
          // what is held at the end less what was held at the start and what moved in and out.
          {QStringLiteral("账面收益"),
           {{QStringLiteral("期末持有量"), 1}, {QStringLiteral("期初持有量"), -1}, {QStringLiteral("划入量"), -1},
            {QStringLiteral("划出量"), -1}},
           {QStringLiteral("合计【美元】")}},
          // And what they hold at the end is what they held at the start and what moved, as printed
          // (the money moved out prints below 0 there): 380.28 yuan, where the bought, moved in and
          // sold dollars, each converted alone, add to 380.27.
          {QStringLiteral("期末持有量"),
           {{QStringLiteral("期初持有量"), 1}, {QStringLiteral("买入量"), 1}, {QStringLiteral("划入量"), 1}, {QStringLiteral("卖出量"), -1},
            {QStringLiteral("划出量"), 1}},
           {},
           false,
           {},
           QStringLiteral("账面收益")}}},
    };
    const QString shots = qEnvironmentVariable("REPORT_SHOTS"); // the reports as PDF files, to look at
    for (const TTotalsPage &page : pages) {
        SCOPED_TRACE(page.Page);
        TReportDoc &doc = *page.Build();
        if (!shots.isEmpty())
            doc.ExportPdf(shots + QLatin1Char('/') + QString::fromUtf8(page.Page) + QStringLiteral(".pdf"));
        const TPrinted printed = printedOf(doc);
        for (const TDown &d : page.Down)
            checkDown(printed, d);
        for (const TAcross &a : page.Across)
            checkAcross(printed, a);
        for (const TFooterSum &f : page.Footers)
            checkFooter(printed, f);
    }

    // The pages that show their figures in tables and footers of their own: the home page's assets
    // and this month's income and expense, and the journal's footer over this month.
    auto grab = [&](QWidget *Page, const char *Name) {
        if (!shots.isEmpty())
            Page->grab().save(shots + QLatin1Char('/') + QString::fromUtf8(Name) + QStringLiteral(".png"));
    };
    {
        SCOPED_TRACE("财务首页");
        InstallCenterChartHooks();
        auto *home = new TFinanceCenterFm;
        madePages.emplace_back(home);
        home->resize(1000, 1400);
        home->EnsureSetUp();
        home->show();
        home->RefreshData();
        reporttest::pump();
        grab(home, "财务首页");
        TPrinted shown;
        shown.Rows << captionedTable(home->findChild<QWidget *>(QStringLiteral("RzPanelLabel")),
                                     home->findChild<QTreeWidget *>(QStringLiteral("dxTreeList")))
                   << captionedTable(home->findChild<QWidget *>(QStringLiteral("RzPanelLabel2")),
                                     home->findChild<QTreeWidget *>(QStringLiteral("dxTreeList2")));
        checkAcross(shown, {QStringLiteral("净资产"), {{QStringLiteral("资产"), 1}, {QStringLiteral("债权"), 1}, {QStringLiteral("债务"), 1}}, {}, true});
        checkAcross(shown, {QStringLiteral("本月收支结余"), {{QStringLiteral("本月收入"), 1}, {QStringLiteral("本月支出"), -1}}, {}, true});
    }
    {
        SCOPED_TRACE("收支流水账");
        registers::TDealFm::DealOptionFileOverride() = folder.path() + QStringLiteral("/DealOption.ini");
        auto *journal = new registers::TWasteBookFm;
        madePages.emplace_back(journal);
        journal->resize(1000, 600);
        journal->show();
        journal->RefreshData();
        journal->findChild<QAction *>(QStringLiteral("NMonth"))->trigger();
        reporttest::pump();
        registers::TDealFm::DealOptionFileOverride().clear();
        grab(journal, "收支流水账");
        TPrinted shown;
        shown.Rows << captionedFooter(journal->findChild<QWidget *>(QStringLiteral("RzFooter")));
        checkAcross(shown, {QStringLiteral("差额"), {{QStringLiteral("流入"), 1}, {QStringLiteral("流出"), -1}}, {}, true});
    }
}

// The foreign-exchange overview's rows converted into dollars and yuan close across as its other
// rows do, at any rate: what they hold at the end is what they held at the start and what moved, as
// printed, and their gains add the accounts' printed gains. The period starts with dollars held and
// sees dollars and yuan moved out.
TEST_F(PrintedTotals, TheExchangeOverviewsConvertedRowsAddAcrossAtEveryRate)
{
    transfer(secondForex, dollarBank, day(2024, 3, 10), 1.11, Usd);
    transfer(forex, bank, day(2024, 3, 11), 20.01);
    const QString begin = QStringLiteral("期初持有量"), bought = QStringLiteral("买入量"), in = QStringLiteral("划入量"),
                  sold = QStringLiteral("卖出量"), out = QStringLiteral("划出量"), end = QStringLiteral("期末持有量"),
                  gain = QStringLiteral("账面收益"), accountGain = QStringLiteral("合计【美元】");
    for (const double dollar : {7.1234, 6.8317, 7.0013, 6.4571}) {
        SCOPED_TRACE(dollar);
        rate(Usd, dollar);
        auto *page = quarterPage<TRptExchangeFm>([](TReportSet &s) { s.SetBeginDate(day(2024, 3, 2)); });
        const TPrinted printed = printedOf(page->Report);
        ASSERT_EQ(rowsWith(printed, QStringLiteral("美元")).size(), 4) << printed.Text().toStdString();
        // The converted rows (those with a gain) print the money moved out below 0.
        for (const TRow &row : printed.Rows) {
            qint64 moved = 0, gained = 0;
            if (figureUnder(printed, row, gain, gained) && figureUnder(printed, row, end, moved)) {
                ASSERT_TRUE(figureUnder(printed, row, out, moved)) << row.Text().toStdString();
                EXPECT_LT(moved, 0) << row.Text().toStdString();
            }
        }
        checkAcross(printed, {end, {{begin, 1}, {bought, 1}, {in, 1}, {sold, -1}, {out, 1}}, {}, false, {}, gain});
        checkAcross(printed, {end, {{begin, 1}, {bought, 1}, {in, 1}, {sold, -1}, {out, -1}}, {}, false, gain});
        checkAcross(printed, {gain, {{end, 1}, {begin, -1}, {in, -1}, {out, -1}}, {accountGain}});
        checkDown(printed, {QStringLiteral("美元"), 3, {{accountGain, 0}, {accountGain, 1}}, {gain}});
    }
}

// The trend charts show a month's (or a day's) figure beside its parts: the balance of the income
// and the expense, the net worth of the assets and the debts, the total of the market value and the
// cash, each to the cent as the side panel prints them.
TEST_F(PrintedTotals, EveryTrendShowsItsTotalAsTheSumOfItsParts)
{
    auto cents = [](double Value) { return qRound64(Value * 100); };
    auto *income = quarterPage<TRptIncExpTideFm>();
    income->show();
    income->RzTabControl->setCurrentIndex(1);
    reporttest::pump();
    ASSERT_EQ(income->Income().size(), 3);
    for (qsizetype m = 0; m < income->Income().size(); ++m)
        EXPECT_EQ(cents(income->Balance()[m]), cents(income->Income()[m]) - cents(income->Expense()[m])) << m;
    auto *assets = quarterPage<TRptAssetTideFm>();
    ASSERT_EQ(assets->Assets().size(), 3);
    for (qsizetype m = 0; m < assets->Assets().size(); ++m)
        EXPECT_EQ(cents(assets->NetAssets()[m]), cents(assets->Assets()[m]) - cents(assets->Debts()[m])) << m;
    TRptStockTrendFM trend;
    trend.edBeginDate->SetDate(day(2024, 3, 1));
    trend.edEndDate->SetDate(day(2024, 3, 31));
    trend.Rebuild();
    ASSERT_FALSE(trend.Dates.isEmpty());
    for (qsizetype d = 0; d < trend.Dates.size(); ++d)
        EXPECT_EQ(cents(trend.Totals[d]), cents(trend.MarketValues[d]) + cents(trend.Cash[d])) << d;
}

} // namespace
} // namespace printed_totals_test
