// The running balance of a register: filled from the cash list of a book, then moved row by row as
// a register does, and compared with a fresh fill from the book after the same change.
#include "RegisterBook.h"

#include "JetError.h"
#include "IncExp.h"
#include "StdAcct.h"

#include <string>
#include <functional>
#include <memory>
#include <tuple>

#include <sqlite3.h>

namespace iter_balance_test {

using namespace modeltest;

TEST(IterKey, DayThenIDRightAlignedInTwelve)
{
    QString key;
    FormatIterKey(7, key, day(2024, 3, 5));
    EXPECT_EQ(key, QStringLiteral("20240305") + QString(11, QLatin1Char(' ')) + QStringLiteral("7"));
    // The time of day does not enter the key.
    EXPECT_EQ(FormatIterKey(7, day(2024, 3, 5) + 0.9), key);
    // Keys sort by day, then by ID (as numbers, not as digits).
    EXPECT_LT(FormatIterKey(999, day(2024, 3, 4)), FormatIterKey(1, day(2024, 3, 5)));
    EXPECT_LT(FormatIterKey(9, day(2024, 3, 5)), FormatIterKey(10, day(2024, 3, 5)));
    EXPECT_LT(FormatIterKey(99999, day(2024, 3, 5)), FormatIterKey(100000, day(2024, 3, 5)));
}

namespace {

// Everything a register reads from the running balance, with balances in ten-thousandths.
struct Picture
{
    std::vector<std::tuple<std::string, qint64, qint64>> rows; // key, amount, balance
    qint64 in = 0, out = 0, end = 0, opening = 0;
    bool operator==(const Picture &) const = default;
};

void PrintTo(const Picture &p, std::ostream *os)
{
    *os << "in " << p.in << " out " << p.out << " end " << p.end << " opening " << p.opening << "\n";
    for (const auto &[k, a, b] : p.rows)
        *os << "  [" << k << "] " << a << " -> " << b << "\n";
}

Picture picture(TIterBalance &b)
{
    Picture p;
    for (int i = 0; i < b.Count(); ++i)
        p.rows.emplace_back(b.Key(i).toStdString(), Currency::fromDouble(b.Item(i)->Amount).raw,
                            Currency::fromDouble(b.Item(i)->Balance).raw);
    p.in = b.InSum().raw;
    p.out = b.OutSum().raw;
    p.end = b.EndBalance.raw;
    p.opening = b.OpeningBalance.raw;
    return p;
}

class IterBalanceTest : public RegisterBook
{
protected:
    const TDateTime from = day(2024, 3, 1);
    const TDateTime to = day(2024, 3, 31);

    void SetUp() override
    {
        RegisterBook::SetUp();
        if (HasFatalFailure())
            return;
        // Stored out of date order, three on one day; one before and one after the window.
        addIncExp(RA_Cash, day(2024, 2, 20), 1000);
        expense = addIncExp(RA_Cash, day(2024, 3, 5), -30);
        income = addIncExp(RA_Cash, day(2024, 3, 2), 200);
        transfer = addTransfer(RA_Cash, RA_Current, day(2024, 3, 5), 50);
        small = addIncExp(RA_Cash, day(2024, 3, 5), 15.25);
        self = addTransfer(RA_Cash, RA_Cash, day(2024, 3, 3), 20);
        last = addIncExp(RA_Cash, day(2024, 3, 31), -99.99);
        addIncExp(RA_Cash, day(2024, 4, 2), 500);
    }

    // What the cash register does when it fills its grid.
    void load(TIterBalance &b)
    {
        TTranslList list;
        ASSERT_TRUE(list.OpenCashTransList(RA_Cash, 1, from, to));
        b.SetIDFieldName(QStringLiteral("TransId"));
        b.Load(list.Query, lineSum(RA_Cash, 1, from - 1));
        b.EndBalance = lineSum(RA_Cash, 1);
    }
    // What a register does with the balance flow of the cash account over First..Last.
    void loadFlow(TStdAcct &Acct, TLsQuery &Front, TIterBalance &B, TDateTime First, TDateTime Last)
    {
        EXPECT_TRUE(Acct.OpenBalanceFlow(&Front, 1, First, Last));
        B.SetIDFieldName(QStringLiteral("TransId"));
        B.DateField = QStringLiteral("Transdate");
        B.Load(&Front, Acct.GetCapitalBalance(First));
        B.EndBalance = lineSum(RA_Cash, 1);
    }
    Picture fresh()
    {
        TIterBalance b;
        load(b);
        return picture(b);
    }

    int expense = 0, income = 0, transfer = 0, small = 0, self = 0, last = 0;
};

} // namespace

// The balance after every row is the opening balance plus the rows up to it, in date-then-ID order
// (several rows on one day included), and the last one is the account's line sum at the window's end.
TEST_F(IterBalanceTest, RunningBalanceIsTheCumulativeSumInDateThenIDOrder)
{
    TIterBalance b;
    load(b);
    const Picture p = picture(b);
    const std::vector<std::tuple<std::string, qint64, qint64>> rows = {
        {FormatIterKey(income, day(2024, 3, 2)).toStdString(), 2000000, 12000000},
        {FormatIterKey(self, day(2024, 3, 3)).toStdString(), 0, 12000000},
        {FormatIterKey(expense, day(2024, 3, 5)).toStdString(), -300000, 11700000},
        {FormatIterKey(transfer, day(2024, 3, 5)).toStdString(), -500000, 11200000},
        {FormatIterKey(small, day(2024, 3, 5)).toStdString(), 152500, 11352500},
        {FormatIterKey(last, day(2024, 3, 31)).toStdString(), -999900, 10352600},
    };
    EXPECT_EQ(p.rows, rows);
    EXPECT_EQ(p.opening, 10000000);
    EXPECT_EQ(b.InSum(), Currency::fromDouble(215.25));
    EXPECT_EQ(b.OutSum(), Currency::fromDouble(179.99));
    EXPECT_EQ(Currency::fromDouble(b.Item(b.Count() - 1)->Balance), lineSum(RA_Cash, 1, to));
    EXPECT_EQ(b.EndBalance, Currency::fromDouble(1535.26));
    EXPECT_TRUE(b.Enabled);
    ASSERT_NE(b.FindItem(FormatIterKey(small, day(2024, 3, 5))), nullptr);
    EXPECT_DOUBLE_EQ(b.FindItem(FormatIterKey(small, day(2024, 3, 5)))->Balance, 1135.25);
    EXPECT_EQ(b.FindItem(FormatIterKey(small, day(2024, 3, 4))), nullptr);
}

// Each change a register makes, done to the book and to the running balance: afterwards every
// balance, both totals and the ending balance are what a fresh fill from the book gives.
TEST_F(IterBalanceTest, RowChangesKeepEveryLaterBalanceAndTheTotals)
{
    TIterBalance b;
    load(b);
    const auto key = [](int id, TDateTime d) { return FormatIterKey(id, d); };
    const auto setAmount = [this](int id, double amount) {
        native(QStringLiteral("UPDATE TBTransaction SET Sum1=%1 WHERE ID=%2").arg(amount).arg(id));
        native(QStringLiteral("UPDATE TBStatement SET Amount=%1 WHERE TransID=%2 AND AcctID=%3").arg(amount).arg(id).arg(RA_Cash));
    };

    {
        SCOPED_TRACE("a new row before every other row");
        const int id = addIncExp(RA_Cash, day(2024, 3, 1), -40);
        TSumIter *row = b.PutItem(key(id, day(2024, 3, 1)), -40);
        ASSERT_NE(row, nullptr);
        EXPECT_DOUBLE_EQ(row->Balance, 960);
        EXPECT_EQ(b.Item(0), row);
        EXPECT_EQ(picture(b), fresh());
    }
    {
        SCOPED_TRACE("a row moved later with a new amount");
        moveTrans(expense, day(2024, 3, 20));
        setAmount(expense, -35.5);
        b.ChangeItem(key(expense, day(2024, 3, 5)), key(expense, day(2024, 3, 20)), -35.5);
        EXPECT_EQ(picture(b), fresh());
    }
    {
        SCOPED_TRACE("a row moved earlier, before rows of a lower ID on its new day");
        moveTrans(last, day(2024, 3, 2));
        b.ChangeItem(key(last, day(2024, 3, 31)), key(last, day(2024, 3, 2)), -99.99);
        EXPECT_EQ(picture(b), fresh());
    }
    {
        SCOPED_TRACE("an amount changed in place, through PutItem of a present key");
        setAmount(small, -15.25);
        b.PutItem(key(small, day(2024, 3, 5)), -15.25);
        EXPECT_EQ(picture(b), fresh());
    }
    {
        SCOPED_TRACE("the first row deleted");
        const QString first = b.Key(0);
        const double next = b.Item(1)->Amount;
        deleteTrans(first.mid(8).trimmed().toInt());
        b.DeleteItem(first);
        EXPECT_DOUBLE_EQ(b.Item(0)->Balance, 1000 + next);
        EXPECT_EQ(picture(b), fresh());
    }
    {
        SCOPED_TRACE("the last row deleted");
        const QString lastKey = b.Key(b.Count() - 1);
        deleteTrans(lastKey.mid(8).trimmed().toInt());
        b.DeleteItem(lastKey);
        EXPECT_EQ(picture(b), fresh());
    }
    {
        SCOPED_TRACE("a new row among rows of its day");
        const int id = addIncExp(RA_Cash, day(2024, 3, 5), 0.0001);
        b.PutItem(key(id, day(2024, 3, 5)), 0.0001);
        EXPECT_EQ(picture(b), fresh());
    }
}

// Keys that are not present change nothing; a key that another row has is refused without losing
// the row that was to move.
TEST_F(IterBalanceTest, AbsentAndDuplicateKeys)
{
    TIterBalance b;
    load(b);
    const Picture before = picture(b);
    b.DeleteItem(FormatIterKey(income, day(2024, 3, 3)));
    b.ChangeItem(FormatIterKey(9999, day(2024, 3, 2)), FormatIterKey(9999, day(2024, 3, 9)), 5);
    EXPECT_EQ(picture(b), before);

    EXPECT_THROW(b.ChangeItem(FormatIterKey(income, day(2024, 3, 2)), FormatIterKey(self, day(2024, 3, 3)), 1),
                 EIterKeyDuplicate);
    EXPECT_EQ(picture(b), before);

    b.Recalc(-3);
    EXPECT_EQ(picture(b), before);
}

// A select with two rows of one day and ID refuses the load; so does a missing column. Either way
// the rows loaded before stay as they were.
TEST_F(IterBalanceTest, RefusedLoadChangesNothing)
{
    TIterBalance b;
    load(b);
    const Picture before = picture(b);

    TLsQuery twice;
    ASSERT_TRUE(twice.OpenSQL(QStringLiteral(
        "select a.ID, a.TDate as TransDate, s.Amount as IterBala from TBTransaction as a, TBStatement as s "
        "where s.TransID=a.ID order by a.TDate, a.ID")));
    b.SetIDFieldName(QStringLiteral("ID"));
    try {
        b.Load(&twice, Currency());
        ADD_FAILURE() << "no exception";
    } catch (const EIterKeyDuplicate &e) {
        EXPECT_EQ(e.className(), QStringLiteral("EStringListError"));
    }
    b.SetIDFieldName(QStringLiteral("TransId"));
    EXPECT_EQ(picture(b), before);

    TTranslList invest;
    addTrans(13, day(2024, 3, 3), RA_Stock, 0, 10, -100, {{RA_Stock, 20, 100, 10}}, 100, 1);
    ASSERT_TRUE(invest.OpenInvestTransList(RA_Stock, from, to));
    EXPECT_THROW(b.Load(invest.Query, Currency()), jet::EDatabaseError); // no "TransId", no "IterBala"
    EXPECT_EQ(picture(b), before);
}

// Load of nothing does nothing; a closed query gives no rows; the query keeps its current row.
TEST_F(IterBalanceTest, LoadEdges)
{
    TIterBalance b;
    load(b);
    const Picture before = picture(b);
    b.Load(nullptr, Currency::fromUnits(5));
    EXPECT_EQ(picture(b), before);

    TLsQuery closed;
    b.EndBalance = Currency::fromUnits(77);
    b.Load(&closed, Currency::fromUnits(5));
    EXPECT_EQ(b.Count(), 0);
    EXPECT_EQ(b.InSum(), Currency());
    EXPECT_EQ(b.OutSum(), Currency());
    EXPECT_EQ(b.OpeningBalance, Currency::fromUnits(5));
    EXPECT_EQ(b.EndBalance, Currency::fromUnits(77)); // the register's to set

    TTranslList list;
    ASSERT_TRUE(list.OpenCashTransList(RA_Cash, 1, from, to));
    list.Query->SetRecNo(3);
    b.Load(list.Query, Currency());
    EXPECT_EQ(list.Query->GetRecNo(), 3);
    EXPECT_EQ(b.Count(), 6);
}

// A register of more rows than its first screen: the balances of the rows on screen come from the
// rows read so far, the rest as the register asks; rows, balances and totals equal those filled from
// the one select over the window that reads every row at once. A change moves the rows not yet read.
TEST_F(IterBalanceTest, FirstScreenBalancesWithoutReadingTheWholeAccount)
{
    const int days = addBusyDays(day(2024, 5, 1));
    const TDateTime first = day(2024, 5, 1), last = first + days;
    const Currency opening = lineSum(RA_Cash, 1, first - 1);
    const QByteArray b1 = jetdate::toDate(first).toString("yyyy-MM-dd").toLatin1();
    const QByteArray b2 = jetdate::toDate(last).toString("yyyy-MM-dd").toLatin1();
    TLsQuery whole;
    ASSERT_TRUE(whole.OpenSQL(SqlFormat(CashListOneSelectSQL, RA_Cash, RA_Cash, RA_Cash, 1, 1, 1, 1, RA_Cash,
                                        b1.constData(), b2.constData())));
    TIterBalance expected;
    expected.SetIDFieldName(QStringLiteral("TransId"));
    expected.Load(&whole, opening);
    const Picture all = picture(expected);
    ASSERT_GT(all.rows.size(), 150u); // more than a first screen holds

    TTranslList list;
    ASSERT_TRUE(list.OpenCashTransList(RA_Cash, 1, first, last));
    TIterBalance b;
    b.SetIDFieldName(QStringLiteral("TransId"));
    b.Load(list.Query, opening);
    jet::DataSet &set = *list.Query->GetADOQuery();
    const int held = set.FetchedCount();
    EXPECT_LT(size_t(held), all.rows.size());
    // The rows on screen, read from the grid's query as the grid shows them.
    for (int i = 0; i < 40; ++i, list.Query->Next()) {
        const QString key = FormatIterKey(int(list.Query->FieldByName("TransId")->AsInteger()),
                                          list.Query->FieldByName("TransDate")->AsDateTime());
        ASSERT_EQ(key.toStdString(), std::get<0>(all.rows[size_t(i)]));
        const TSumIter *row = b.FindItem(key);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(Currency::fromDouble(row->Balance).raw, std::get<2>(all.rows[size_t(i)]));
    }
    EXPECT_EQ(set.FetchedCount(), held); // nothing more read for the first screen
    // A row further down is read when it is asked for.
    const std::string &later = std::get<0>(all.rows[all.rows.size() - 5]);
    ASSERT_NE(b.FindItem(QString::fromStdString(later)), nullptr);
    EXPECT_EQ(Currency::fromDouble(b.FindItem(QString::fromStdString(later))->Balance).raw,
              std::get<2>(all.rows[all.rows.size() - 5]));
    EXPECT_EQ(picture(b), all);

    // A change before the rows read so far moves every later balance, read or not.
    TTranslList again;
    ASSERT_TRUE(again.OpenCashTransList(RA_Cash, 1, first, last));
    TIterBalance c;
    c.SetIDFieldName(QStringLiteral("TransId"));
    c.Load(again.Query, opening);
    const QString early = FormatIterKey(999999, first);
    c.PutItem(early, 1000);
    expected.PutItem(early, 1000);
    EXPECT_EQ(picture(c), picture(expected));
}

// The footer's totals come from one sum in the book; they equal the totals of the flow's rows read
// one by one, for every window of the date filter, and with them the balances stay what they were.
TEST_F(IterBalanceTest, FlowTotalsFromTheBookEqualTheRowsSums)
{
    addBusyDays(day(2024, 5, 1));
    const std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(RA_Cash);
    ASSERT_TRUE(acct);
    const struct
    {
        TDateTime from, to;
    } windows[] = {{day(1900, 1, 1), day(2500, 1, 1)}, {from, to},   {day(2024, 3, 5), day(2024, 3, 5)},
                   {day(2024, 5, 1), day(2024, 5, 20)}, {day(2030, 1, 1), day(2030, 2, 1)}};
    for (const auto &w : windows) {
        SCOPED_TRACE(jetdate::formatDate(w.from).toStdString() + " .. " + jetdate::formatDate(w.to).toStdString());
        const Currency opening = acct->GetCapitalBalance(w.from);
        TLsQuery flow;
        ASSERT_TRUE(acct->OpenBalanceFlow(&flow, 1, w.from, w.to));
        TIterBalance rows;
        rows.SetIDFieldName(QStringLiteral("TransId"));
        rows.DateField = QStringLiteral("Transdate");
        rows.Load(&flow, opening);
        const Picture expected = picture(rows); // every row read, the totals summed row by row

        TLsQuery totals;
        Currency in, out;
        ASSERT_TRUE(acct->GetBalanceFlowTotals(&totals, 1, w.from, w.to, in, out));
        EXPECT_EQ(in, Currency::fromRaw(expected.in));
        EXPECT_EQ(out, Currency::fromRaw(expected.out));

        TLsQuery again;
        ASSERT_TRUE(acct->OpenBalanceFlow(&again, 1, w.from, w.to));
        TIterBalance given;
        given.SetIDFieldName(QStringLiteral("TransId"));
        given.DateField = QStringLiteral("Transdate");
        given.Load(&again, opening);
        given.SetTotals(in, out);
        EXPECT_EQ(given.InSum(), in);
        EXPECT_EQ(picture(given), expected);
        // Row changes still move the given totals.
        const QString key = FormatIterKey(999999, w.from);
        given.PutItem(key, -12.5);
        rows.PutItem(key, -12.5);
        EXPECT_EQ(picture(given), picture(rows));
    }
}

// The footer's totals net each transaction's lines of the account's currency before they count as
// money in or out, and leave out what the flow leaves out: the categories 71 and 76 always, 22 and 23
// in a transaction of kind 65; lines of another currency count for nothing. The same as the flow's
// rows read one by one.
TEST_F(IterBalanceTest, FlowTotalsNetEachTransactionAndLeaveOutTheFlowsCategories)
{
    const TDateTime d = day(2024, 6, 10);
    addTrans(1, d, RA_Cash, 0, 30, 0, {{RA_Cash, 101, 1, 50}, {RA_Cash, 101, 1, -20}});   // in 30, not 50 and 20
    addTrans(2, d, RA_Cash, 0, -100, 0, {{RA_Cash, 71, 1, -100}});                       // left out
    addTrans(1, d + 1, RA_Cash, 0, 100, 0, {{RA_Cash, 76, 1, 100}});                     // left out
    addTrans(65, d + 1, RA_Cash, 0, -40, 0, {{RA_Cash, 23, 1, -40}, {RA_Cash, 22, 1, -1}}); // left out
    addTrans(65, d + 2, RA_Cash, 0, -6, 0, {{RA_Cash, 101, 1, -6}});                      // out 6
    addTrans(4, d + 2, RA_Cash, RA_Current, -4, 4, {{RA_Cash, 22, 1, -4}});               // out 4
    addTrans(1, d + 3, RA_Cash, 0, 8, 0, {{RA_Cash, 101, 1, 8}, {RA_Cash, 101, 2, 1000}}); // in 8
    addTrans(2, d + 3, RA_Cash, 0, -500, 0, {{RA_Cash, 101, 2, -500}});                   // nothing
    const std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(RA_Cash);
    ASSERT_TRUE(acct);
    TLsQuery totals;
    Currency in, out;
    ASSERT_TRUE(acct->GetBalanceFlowTotals(&totals, 1, d, d + 3, in, out));
    EXPECT_EQ(in, Currency::fromUnits(38));
    EXPECT_EQ(out, Currency::fromUnits(10));

    TLsQuery flow;
    ASSERT_TRUE(acct->OpenBalanceFlow(&flow, 1, d, d + 3));
    TIterBalance rows;
    rows.SetIDFieldName(QStringLiteral("TransId"));
    rows.DateField = QStringLiteral("Transdate");
    rows.Load(&flow, Currency());
    EXPECT_EQ(rows.InSum(), in);
    EXPECT_EQ(rows.OutSum(), out);
    // A window without lines: nothing either way.
    ASSERT_TRUE(acct->GetBalanceFlowTotals(&totals, 1, day(2031, 1, 1), day(2031, 2, 1), in, out));
    EXPECT_EQ(in, Currency());
    EXPECT_EQ(out, Currency());
}

// The footer's totals asked again of an unchanged book are not summed again (no line is read);
// a change of the book on its own connection or on another one, or its connection opened again,
// sums them anew.
TEST_F(IterBalanceTest, FlowTotalsAreSummedAgainOnlyOnceTheBookChanged)
{
    const TDateTime d = day(2024, 6, 10);
    const auto store = [&](int Category, double Amount) {
        TIncExp t;
        t.SetCategory(Category);
        t.SetAcctID(RA_Cash);
        t.SetSum(Currency::fromDouble(Amount));
        t.SetTransDate(d);
        EXPECT_TRUE(t.Save());
    };
    store(101, 30);
    store(111, 10);
    const std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(RA_Cash);
    ASSERT_TRUE(acct);
    int statements = 0;
    const auto traceStatements = [&] {
        sqlite3_trace_v2(
            conn.GetConnection()->handle(), SQLITE_TRACE_STMT,
            [](unsigned, void *Count, void *, void *Sql) {
                if (QByteArray(static_cast<const char *>(Sql)).contains("TBStatement"))
                    ++*static_cast<int *>(Count);
                return 0;
            },
            &statements);
    };
    const auto totals = [&](double In, double Out) {
        TLsQuery query;
        Currency in, out;
        statements = 0;
        EXPECT_TRUE(acct->GetBalanceFlowTotals(&query, 1, d, d, in, out));
        EXPECT_EQ(in, Currency::fromDouble(In));
        EXPECT_EQ(out, Currency::fromDouble(Out));
        return statements;
    };
    traceStatements();
    EXPECT_GT(totals(30, 10), 0);
    EXPECT_EQ(totals(30, 10), 0) << "the same totals of the same book are not summed again";

    store(101, 5);
    EXPECT_GT(totals(35, 10), 0) << "a save on the book's connection";

    {
        // Another connection to the book commits an expense.
        TDBConnect other;
        other.SetDatabase(book);
        other.Open();
        TDBConnect *own = CurrentConnection;
        CurrentConnection = &other;
        store(111, 7);
        CurrentConnection = own;
    }
    EXPECT_GT(totals(35, 17), 0) << "a commit of another connection";

    conn.Close();
    conn.Open();
    traceStatements();
    EXPECT_GT(totals(35, 17), 0) << "the connection opened again";
    EXPECT_EQ(totals(35, 17), 0);
}

// The newest rows' balances counted back from the closing balance (the totals given by the book)
// equal those of the whole flow read from the front; the front reads nothing more for them, the
// two readings meet without a row lost, and after a change they move as a register read whole does.
TEST_F(IterBalanceTest, NewestRowsBalancesCountedBackFromTheEnd)
{
    addBusyDays(day(2024, 5, 1));
    const std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(RA_Cash);
    ASSERT_TRUE(acct);
    const TDateTime first = day(2024, 3, 1), last = day(2500, 1, 1);
    auto loaded = [&](TLsQuery &Front, TIterBalance &B) { loadFlow(*acct, Front, B, first, last); };
    TLsQuery wholeFront;
    TIterBalance whole;
    loaded(wholeFront, whole);
    const Picture all = picture(whole);
    ASSERT_GT(all.rows.size(), 150u); // more than a first reading holds

    TLsQuery front, back, totals;
    TIterBalance b;
    loaded(front, b);
    Currency in, out;
    ASSERT_TRUE(acct->GetBalanceFlowTotals(&totals, 1, first, last, in, out));
    b.SetTotals(in, out);
    ASSERT_TRUE(acct->OpenBalanceFlow(&back, 1, first, last, true));
    b.LoadNewestFirst(&back);
    const int held = front.GetADOQuery()->FetchedCount();
    ASSERT_LT(size_t(held), all.rows.size());
    // Newest first, as the grid shows them from its end up: every row, then the oldest ones.
    for (size_t i = all.rows.size(); i-- > 0;) {
        const auto &[key, amount, balance] = all.rows[i];
        const TSumIter *row = b.FindItem(QString::fromStdString(key));
        ASSERT_NE(row, nullptr) << key;
        EXPECT_EQ(Currency::fromDouble(row->Balance).raw, balance) << key;
        EXPECT_EQ(Currency::fromDouble(row->Amount).raw, amount) << key;
        if (i + 40 == all.rows.size()) {
            EXPECT_EQ(front.GetADOQuery()->FetchedCount(), held); // the last screen read from the back only
        }
    }
    EXPECT_EQ(b.InSum(), Currency::fromRaw(all.in));
    EXPECT_EQ(b.OutSum(), Currency::fromRaw(all.out));
    // A change: the balances move as for a register read whole.
    const QString early = FormatIterKey(999999, first);
    b.PutItem(early, 250);
    whole.PutItem(early, 250);
    EXPECT_EQ(picture(b), picture(whole));
    const std::string &newest = std::get<0>(all.rows.back());
    EXPECT_EQ(Currency::fromDouble(b.FindItem(QString::fromStdString(newest))->Balance).raw,
              std::get<2>(all.rows.back()) + 2500000);
}
} // namespace iter_balance_test

namespace iter_balance_test {

// A register read only partly (its first rows from the front, its newest from the back) takes a row
// change without reading the front on: the changed rows' balances and the newest rows' equal those of
// the register read whole and changed alike; once every row is read the two are the same; and a row
// saved into the book shows as a register opened afresh on the changed book shows it.
TEST_F(IterBalanceTest, RowChangesBeyondTheRowsReadLeaveTheFrontUnread)
{
    addBusyDays(day(2024, 5, 1));
    const std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(RA_Cash);
    ASSERT_TRUE(acct);
    const TDateTime first = day(2024, 3, 1), last = day(2500, 1, 1), newest = day(2024, 6, 29);
    auto loaded = [&](TLsQuery &Front, TIterBalance &B) { loadFlow(*acct, Front, B, first, last); };
    // The register as it opens: the front's first rows, the book's totals, the newest from the back.
    struct Register
    {
        TLsQuery front, back, totals;
        TIterBalance b;
        int held = 0;
    };
    auto open = [&](Register &R) {
        loaded(R.front, R.b);
        Currency in, out;
        ASSERT_TRUE(acct->GetBalanceFlowTotals(&R.totals, 1, first, last, in, out));
        R.b.SetTotals(in, out);
        ASSERT_TRUE(acct->OpenBalanceFlow(&R.back, 1, first, last, true));
        R.b.LoadNewestFirst(&R.back);
        R.held = R.front.GetADOQuery()->FetchedCount();
    };
    auto saved = [&](TDateTime Date, double Amount) { return FormatIterKey(addIncExp(RA_Cash, Date, Amount), Date); };
    struct Case
    {
        const char *what;
        bool inBook; // the change is a row saved into the book
        std::function<void(Register &, TIterBalance &Whole, const Picture &Before)> change;
    };
    auto keyOf = [](const Picture &P, size_t FromEnd) {
        return QString::fromStdString(std::get<0>(P.rows[P.rows.size() - 1 - FromEnd]));
    };
    const Case cases[] = {
        {"a new row on the newest day", true,
         [&](Register &R, TIterBalance &W, const Picture &) {
             const QString key = saved(newest, 42.5);
             R.b.PutItem(key, 42.5);
             W.PutItem(key, 42.5);
         }},
        {"a new row between the rows read from the front and from the back", true,
         [&](Register &R, TIterBalance &W, const Picture &) {
             const QString key = saved(day(2024, 5, 20), -17.75);
             R.b.PutItem(key, -17.75);
             W.PutItem(key, -17.75);
         }},
        {"two new rows, the older one second", true,
         [&](Register &R, TIterBalance &W, const Picture &) {
             const QString later = saved(newest, 8), earlier = saved(day(2024, 6, 10), -3.5);
             R.b.PutItem(later, 8);
             W.PutItem(later, 8);
             R.b.PutItem(earlier, -3.5);
             W.PutItem(earlier, -3.5);
         }},
        {"the newest row moved a day on with a new amount", false,
         [&](Register &R, TIterBalance &W, const Picture &P) {
             const QString from = keyOf(P, 0);
             const QString to = FormatIterKey(from.mid(8).trimmed().toInt(), newest + 1);
             R.b.ChangeItem(from, to, -250);
             W.ChangeItem(from, to, -250);
         }},
        {"a newer row changed in place, another deleted", false,
         [&](Register &R, TIterBalance &W, const Picture &P) {
             R.b.ChangeItem(keyOf(P, 7), keyOf(P, 7), 1234.56);
             W.ChangeItem(keyOf(P, 7), keyOf(P, 7), 1234.56);
             R.b.DeleteItem(keyOf(P, 2));
             W.DeleteItem(keyOf(P, 2));
         }},
        {"a newer row moved among the first rows, a first row moved among the newest", false,
         [&](Register &R, TIterBalance &W, const Picture &P) {
             const QString newer = keyOf(P, 4), older = QString::fromStdString(std::get<0>(P.rows[3]));
             const QString back = FormatIterKey(newer.mid(8).trimmed().toInt(), day(2024, 3, 2));
             const QString on = FormatIterKey(older.mid(8).trimmed().toInt(), newest);
             R.b.ChangeItem(newer, back, 77);
             W.ChangeItem(newer, back, 77);
             R.b.ChangeItem(older, on, -66);
             W.ChangeItem(older, on, -66);
         }},
        {"a row added, changed and deleted again; a deleted row put back", false,
         [&](Register &R, TIterBalance &W, const Picture &P) {
             const QString added = FormatIterKey(999999, newest), gone = keyOf(P, 1);
             for (TIterBalance *b : {&R.b, &W}) {
                 b->PutItem(added, 5);
                 b->ChangeItem(added, added, 6);
                 b->DeleteItem(added);
                 b->DeleteItem(gone);
                 b->PutItem(gone, 11);
             }
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Register r;
        open(r);
        TLsQuery wholeFront;
        TIterBalance whole;
        loaded(wholeFront, whole);
        const Picture before = picture(whole);
        ASSERT_LT(size_t(r.held), before.rows.size());
        c.change(r, whole, before);
        EXPECT_EQ(r.front.GetADOQuery()->FetchedCount(), r.held); // the change read nothing from the front
        const Picture after = picture(whole);
        // The newest rows as the grid shows them, and the footer's totals.
        for (size_t i = 0; i < 60; ++i) {
            const auto &[key, amount, balance] = after.rows[after.rows.size() - 1 - i];
            const TSumIter *row = r.b.FindItem(QString::fromStdString(key));
            ASSERT_NE(row, nullptr) << key;
            EXPECT_EQ(Currency::fromDouble(row->Balance).raw, balance) << key;
            EXPECT_EQ(Currency::fromDouble(row->Amount).raw, amount) << key;
        }
        EXPECT_EQ(r.b.InSum().raw, after.in);
        EXPECT_EQ(r.b.OutSum().raw, after.out);
        EXPECT_EQ(r.b.EndBalance.raw, after.end);
        EXPECT_EQ(r.front.GetADOQuery()->FetchedCount(), r.held); // nor did the newest rows' balances
        EXPECT_EQ(picture(r.b), after);
        if (c.inBook) {
            Register fresh;
            open(fresh);
            EXPECT_EQ(picture(fresh.b), after);
        }
    }
}

} // namespace iter_balance_test
