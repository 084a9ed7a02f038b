// Settling a book: the history up to a date becomes one opening entry per account and object, after
// a backup that is read back, as one unit that keeps every balance, holding and cost.
#include "CheckBook.h"
#include "SettleBook.h"

#include "Book.h"

#include <QFileInfo>

#include <cmath>
#include <functional>

namespace settletest {
namespace check_book_test {
namespace {

// The day itself belongs to the settled part. Opening entries are dated the day before, 9 March,
// and 11 March is the first day whose transactions stay.
const TDateTime SettleDay = on(2024, 3, 10);

// Adds a fixed history to the settlement fixture, with text snapshots to compare before and after.
// laterRows depends on fillHistory having run, because it walks the IDs collected there and gives
// an empty text without them.
class CheckBookTest : public SettleBook
{
protected:
    void SetUp() override
    {
        SettleBook::SetUp();
        // A fatal failure in the base SetUp ends only that function, so it has to be asked for
        // here before going on.
        if (HasFatalFailure())
            return;
        DataChangeCount = 1;
    }

    // A history with a negative cash balance, a line on the settlement date, holdings with cost, a
    // holding that sums to 0 at a cost, revaluations, later and future transactions.
    void fillHistory()
    {
        incExp(Cash, 1000, on(2024, 3, 1));
        incExp(Cash, -1200, on(2024, 3, 5));       // cash -200
        transfer(Cash, Bank, 300, SettleDay);        // on the date: cash -500, bank +300
        holding(TTT_StockIn, Stocks, Share, 1000, 8000, on(2024, 3, 2));
        holding(TTT_FundIn, Stocks, Fund, 100, 1000, on(2024, 3, 3));
        // The units cancel out, but the cost is 1000 - 1200 = -200. An opening entry is still
        // needed for it, or the settlement would lose that cost.
        holding(TTT_FundOut, Stocks, Fund, -100, -1200, on(2024, 3, 4)); // 0 units, cost -200
        holding(TTT_NMarketBondIn, Stocks, Bond, 50, 5000, on(2024, 3, 6));
        holding(TTT_AssetIncrement, House, Rmb, 300000, 0, on(2024, 3, 1));
        holding(TTT_InsureBalaIn, Policy, Rmb, 2000, 0, on(2024, 3, 7));
        later.push_back(incExp(Bank, 500, on(2024, 3, 20)));
        // 11 March is the first day after the settlement date, so this transfer checks the
        // boundary from the side that must be kept.
        later.push_back(transfer(Bank, Card, 100, SettleDay + 1));
        later.push_back(holding(TTT_StockOut, Stocks, Share, -200, -1600, on(2024, 4, 1)));
        later.push_back(incExp(Card, -50, std::trunc(jetdate::today()) + 30)); // future: not in today's sums
    }
    QString laterRows()
    {
        QString text;
        for (int id : later)
            text += rows(QStringLiteral("TBTransaction"), QStringLiteral("ID=%1").arg(id)) +
                    rows(QStringLiteral("TBStatement"), QStringLiteral("TransID=%1").arg(id));
        return text;
    }
    // "kind|acct|object|amount|cost|date|description" of the opening entries, in ID order.
    QStringList openingEntries()
    {
        // Opening entries are recognised by the end of their description, as their kinds also
        // occur in ordinary transactions.
        jet::Statement st = book->Connection->GetConnection()->prepare(QStringLiteral(
            "SELECT t.TransType, s.AcctID, s.TransObjectID, s.Amount, s.Cost, t.TDate, t.Description FROM TBTransaction t"
            " JOIN TBStatement s ON s.TransID = t.ID WHERE t.Description LIKE '%结算记录' ORDER BY t.ID"));
        QStringList out;
        while (st.step())
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                       .arg(st.columnInt(0))
                       .arg(st.columnInt(1))
                       .arg(st.columnInt(2))
                       .arg(st.columnDouble(3))
                       .arg(st.columnDouble(4))
                       .arg(jetdate::formatDate(st.columnDouble(5)), st.columnText(6));
        return out;
    }

    // IDs of the transactions dated after SettleDay, which a settlement must leave exactly as they
    // are.
    std::vector<int> later;
};

TEST_F(CheckBookTest, SettlementKeepsEveryBalanceAndHoldingAndReplacesTheHistory)
{
    fillHistory();
    InitAcctObjBalance();
    const QString today = holdings(std::trunc(jetdate::today()));
    const QString cache = cacheText(AcctObjBalance);
    const QString laterBefore = laterRows();
    const int transactionsBefore = count(QStringLiteral("from TBTransaction"));
    const int changeBefore = DataChangeCount;
    // The cache has to match the book before the settlement, or the comparisons afterwards would
    // prove nothing.
    ASSERT_EQ(cache, freshCache());

    TCheckBook check;
    check.SetSettleDate(SettleDay + 0.75); // the time of day is ignored
    std::vector<std::pair<int, int>> progress;
    ASSERT_TRUE(check.SettleBook(*book, QString(), [&](int done, int total) { progress.push_back({done, total}); }));

    // The backup holds the book as it was.
    const QString made = book->GetSettleBackupFileName(home);
    // An empty file name makes the settlement use the book's default backup name.
    EXPECT_EQ(check.GetBackupFile(), made);
    ASSERT_TRUE(QFileInfo::exists(made));
    {
        jet::Connection copy;
        copy.open(made);
        jet::Statement st = copy.prepare(QStringLiteral("SELECT count(*) FROM TBTransaction"));
        ASSERT_TRUE(st.step());
        // The count was taken before the settlement, so a backup written after the history was
        // replaced would not match it.
        EXPECT_EQ(st.columnInt(0), transactionsBefore);
    }

    // Every quantity and cost, over all dates and up to today, in the book and in the cache.
    EXPECT_EQ(holdings(std::trunc(jetdate::today())), today);
    // Both comparisons are needed. A cache that nobody touched would pass the first even if the
    // book had lost rows, and the second works the figures out from the book again.
    EXPECT_EQ(cacheText(AcctObjBalance), cache);
    EXPECT_EQ(freshCache(), cache);

    // The settled history is gone; later transactions are untouched.
    const QString upToDay = QStringLiteral("TDate <= %1 AND Description NOT LIKE '%结算记录'").arg(SettleDay);
    // The opening entries are dated 9 March and would match the date condition too, so they are
    // left out by their description.
    EXPECT_EQ(rows(QStringLiteral("TBTransaction"), upToDay), QString());
    EXPECT_EQ(count(QStringLiteral("from TBStatement where TransID not in (select ID from TBTransaction)")), 0);
    EXPECT_EQ(laterRows(), laterBefore);

    // One opening entry per (account, object), dated the day before; the cost keeps its own sign.
    const QString d = QStringLiteral("2024-03-09");
    const QString text = QStringLiteral("2024年3月10日结算记录");
    // Cash is 1000 - 1200 - 300 = -500, with the transfer on the date counted in. Bank is 300,
    // because the 500 of 20 March is later. The fund keeps 0 units at a cost of -200 and gets kind
    // 28, the one for amounts that are not positive.
    QStringList expected = {
        QStringLiteral("0|2|1|-500|0|%1|%2").arg(d, text),   QStringLiteral("0|5|1|300|0|%1|%2").arg(d, text),
        QStringLiteral("11|50|100|1000|8000|%1|%2").arg(d, text), QStringLiteral("28|50|102|0|-200|%1|%2").arg(d, text),
        QStringLiteral("20|50|103|50|5000|%1|%2").arg(d, text),   QStringLiteral("44|60|1|300000|0|%1|%2").arg(d, text),
        QStringLiteral("49|70|1|2000|0|%1|%2").arg(d, text)};
    QStringList entries = openingEntries();
    // Both lists are sorted, so the order in which the entries are written does not matter to the
    // test.
    entries.sort();
    expected.sort();
    EXPECT_EQ(entries.join(QLatin1Char('\n')), expected.join(QLatin1Char('\n')));
    // Seven pairs: cash, bank, share, fund, bond, house and policy. The card has no entry, since
    // both of its lines are later than the date.
    EXPECT_EQ(check.GetCount(), 7);
    // Progress is reported once per opening entry and ends with done equal to the total.
    ASSERT_EQ(progress.size(), 7u);
    EXPECT_EQ(progress.back(), std::make_pair(7, 7));
    EXPECT_GT(DataChangeCount, changeBefore);

    // The sums are there for the caller to show.
    bool sawCash = false;
    for (int i = 0; i < check.GetCount(); ++i) {
        TCheckBookItem item;
        check.GetItem(i, item);
        if (item.AcctID == Cash && item.TransObjectID == Rmb) {
            sawCash = true;
            EXPECT_EQ(item.AcctType, 1);
            EXPECT_EQ(item.ObjType, 1);
            EXPECT_DOUBLE_EQ(item.tAmount, -500);
            // The last cash line is the transfer on the settlement date itself, so the date of the
            // newest line is SettleDay.
            EXPECT_DOUBLE_EQ(item.MaxTransDate, SettleDay);
        }
    }
    EXPECT_TRUE(sawCash);
}

// Runs the backup and the data step separately, without the rest of SettleBook. Settle collects
// the sums and deletes the history but writes no opening entries, so the balances do change here.
TEST_F(CheckBookTest, TheDataStepCollectsAndDeletesUpToTheDateInclusive)
{
    incExp(Cash, 1000, on(2024, 3, 1));
    incExp(Cash, -250, SettleDay); // on the date
    holding(TTT_FundIn, Stocks, Fund, 100, 1000, on(2024, 3, 3));
    holding(TTT_FundOut, Stocks, Fund, -100, -1000, on(2024, 3, 4)); // sums to 0
    const int keep = incExp(Bank, 70, SettleDay + 1);
    // A header dated after the date with one line before it and one after.
    native(QStringLiteral("INSERT INTO TBTransaction (ID, TransType, TDate, AcctNo1) VALUES (900, 0, %1, 5)").arg(on(2024, 3, 15)));
    // The two lines fall on either side of the date: the 10 of 8 March is settled, while the -4 of
    // 15 March stays with its header.
    native(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, TransObjectID, Amount, TransDate) VALUES"
                          " (900, 5, 1, 10, %1), (900, 5, 1, -4, %2)")
               .arg(on(2024, 3, 8))
               .arg(on(2024, 3, 15)));

    // Before the first line nothing is collected or deleted.
    {
        TCheckBook early;
        early.SetSettleDate(on(2024, 2, 1));
        const QString before = recordedTables();
        ASSERT_TRUE(early.MakeVerifiedBackup(*book, backup + QStringLiteral("/early.ls4k")));
        // Having nothing to settle counts as success, but the step still gets its backup first.
        ASSERT_TRUE(early.Settle());
        EXPECT_EQ(early.GetCount(), 0);
        EXPECT_EQ(recordedTables(), before);
    }

    TCheckBook check;
    check.SetSettleDate(SettleDay);
    ASSERT_TRUE(check.MakeVerifiedBackup(*book, backup + QStringLiteral("/step.ls4k")));
    ASSERT_TRUE(check.Settle());
    // Cash (the line on the date included), the fund at 0, and the early line of header 900.
    ASSERT_EQ(check.GetCount(), 3);
    std::map<std::pair<int, int>, TCheckBookItem> items;
    for (int i = 0; i < check.GetCount(); ++i) {
        TCheckBookItem item;
        check.GetItem(i, item);
        items[{item.AcctID, item.TransObjectID}] = item;
    }
    const TCheckBookItem cash = items[std::make_pair(Cash, Rmb)];
    const TCheckBookItem fund = items[std::make_pair(Stocks, Fund)];
    const TCheckBookItem bank = items[std::make_pair(Bank, Rmb)];
    // 1000 - 250, so the line dated on the settlement day is part of the sum.
    EXPECT_DOUBLE_EQ(cash.tAmount, 750);
    EXPECT_DOUBLE_EQ(cash.MaxTransDate, SettleDay);
    // A pair whose units and cost both come to 0 is still collected. The type checks below tell it
    // from the blank item that operator[] would add for a missing key.
    EXPECT_DOUBLE_EQ(fund.tAmount, 0);
    EXPECT_DOUBLE_EQ(fund.tCost, 0);
    EXPECT_EQ(fund.ObjType, 4);
    EXPECT_EQ(fund.AcctType, 8);
    // Only the early line of header 900 counts. With the later -4 the sum would be 6.
    EXPECT_DOUBLE_EQ(bank.tAmount, 10);

    // Nothing up to the date is left; header 900 keeps its later line; later transactions stay.
    EXPECT_EQ(count(QStringLiteral("from TBStatement where TransDate <= %1").arg(SettleDay)), 0);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where TDate <= %1").arg(SettleDay)), 0);
    // The header is dated after the settlement and keeps its remaining line, although its other
    // line is gone.
    EXPECT_EQ(lines(900), QStringList{QStringLiteral("5|0|1|-4|0")});
    EXPECT_EQ(lines(keep).size(), 2);
    // The cache follows the book.
    EXPECT_EQ(cacheText(AcctObjBalance), freshCache());

    // An index at the count leaves the record as it was.
    TCheckBookItem rec;
    // These marker values would be overwritten if GetItem filled the record for an index out of
    // range. Both the count itself and -1 are tried.
    rec.AcctID = 4711;
    rec.tAmount = 1.5;
    check.GetItem(check.GetCount(), rec);
    check.GetItem(-1, rec);
    EXPECT_EQ(rec.AcctID, 4711);
    EXPECT_DOUBLE_EQ(rec.tAmount, 1.5);

    // One backup serves one settlement.
    EXPECT_FALSE(check.Settle());
    // The refused call also empties the list, so the sums of the earlier run cannot be taken for
    // its result.
    EXPECT_EQ(check.GetCount(), 0);
}

TEST_F(CheckBookTest, TheDataStepNeedsABackupOfTheBookAsItStands)
{
    incExp(Cash, 1000, on(2024, 3, 1));
    const QString before = recordedTables();

    TCheckBook check;
    check.SetSettleDate(SettleDay);
    // Settle refuses to delete anything unless MakeVerifiedBackup has succeeded on the same object
    // first.
    EXPECT_FALSE(check.Settle()); // no backup
    EXPECT_EQ(recordedTables(), before);

    ASSERT_TRUE(check.MakeVerifiedBackup(*book, backup + QStringLiteral("/a.ls4k")));
    incExp(Cash, 5, on(2024, 3, 2)); // the book moved on after the backup
    // The snapshot is taken again after the extra transaction, so the comparison below shows that
    // Settle itself wrote nothing.
    const QString changed = recordedTables();
    EXPECT_FALSE(check.Settle());
    EXPECT_EQ(check.GetCount(), 0);
    EXPECT_EQ(recordedTables(), changed);
    EXPECT_TRUE(logText().contains(QStringLiteral("账簿结算")));
}

TEST_F(CheckBookTest, AFailedStepChangesNothing)
{
    fillHistory();
    InitAcctObjBalance();
    // A plain file stands where the path needs a folder, so nothing can be created beneath it and
    // writing the backup must fail.
    const QString blocker = folder.file(QStringLiteral("blocker"));
    testenv::writeAll(blocker, "a file, not a folder");
    const QString existing = backup + QStringLiteral("/existing.ls4k");
    testenv::writeAll(existing, "an earlier backup");

    // One way for a settlement to fail. arrange sets up the obstacle and undo removes it, as all
    // cases share one book. backupMade tells whether the failure comes after the backup was
    // written or before.
    struct Case
    {
        const char *name;
        TDateTime date;
        QString file;
        std::function<void()> arrange;
        std::function<void()> undo;
        bool backupMade;
    };
    // The first four cases stop before a backup exists. The last three fail in the data work after
    // it, where changes already made have to be taken back.
    const std::vector<Case> cases = {
        {"backup cannot be written", SettleDay, blocker + QStringLiteral("/sub/x.ls4k"), [] {}, [] {}, false},
        {"existing backup not to be replaced", SettleDay, existing, [this] { answerYes = false; },
         [this] { answerYes = true; }, false},
        {"backup is the book itself", SettleDay, home, [] {}, [] {}, false},
        {"settlement date after today", std::trunc(jetdate::today()) + 1, backup + QStringLiteral("/future.ls4k"), [] {},
         [] {}, false},
        {"opening entries refused", SettleDay, backup + QStringLiteral("/insert.ls4k"),
         [this] { native(QStringLiteral("CREATE TRIGGER refuse_insert BEFORE INSERT ON TBTransaction BEGIN SELECT RAISE(ABORT, 'refused'); END;")); },
         [this] { native(QStringLiteral("DROP TRIGGER refuse_insert")); }, true},
        {"deleting headers refused", SettleDay, backup + QStringLiteral("/delete.ls4k"),
         [this] { native(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON TBTransaction BEGIN SELECT RAISE(ABORT, 'refused'); END;")); },
         [this] { native(QStringLiteral("DROP TRIGGER refuse_delete")); }, true},
        {"a line without an object", SettleDay, backup + QStringLiteral("/noobject.ls4k"),
         [this] { native(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, TransObjectID, Amount, TransDate) SELECT min(ID), 2, 0, 5, %1 FROM TBTransaction").arg(on(2024, 3, 1))); },
         [this] { native(QStringLiteral("DELETE FROM TBStatement WHERE TransObjectID=0")); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The obstacle is set up before the snapshots, so that what it adds, such as the line
        // without an object, belongs to the state that must be kept.
        c.arrange();
        // Some cases write to the tables directly, so the cache is rebuilt to match before it is
        // recorded.
        InitAcctObjBalance();
        const QString before = recordedTables();
        const QString cache = cacheText(AcctObjBalance);
        TCheckBook check;
        check.SetSettleDate(c.date);
        EXPECT_FALSE(check.SettleBook(*book, c.file));
        EXPECT_EQ(check.GetCount(), 0);
        EXPECT_EQ(recordedTables(), before);
        EXPECT_EQ(cacheText(AcctObjBalance), cache);
        // A backup that was written is still reported when the settlement fails later. In the
        // other cases the name stays empty.
        EXPECT_EQ(check.GetBackupFile().isEmpty(), !c.backupMade);
        EXPECT_TRUE(book->IsOpen());
        // The checks above do not end the test when they fail, so undo is reached and the next
        // case starts without this obstacle.
        c.undo();
    }
    // Answering no must leave the earlier backup byte for byte as it was.
    EXPECT_EQ(testenv::readAll(existing), QByteArray("an earlier backup"));
    EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral("/future.ls4k")));
}

TEST_F(CheckBookTest, OpeningKindsFollowTheObjectAndTheAccount)
{
    struct Case
    {
        int objType;
        int acctType;
        double amount;
        int kind;
    };
    // The object type decides first, then for type 1 the account type, then the sign. With object
    // type 1, account type 7 gives 44 above zero and 45 at 0, while account type 2 gives 0 for
    // either sign. An amount of exactly 0 goes with the negative ones, as in 3/8/0 giving 12.
    const Case cases[] = {{1, 2, 10, 0},   {1, 2, -10, 0},  {1, 7, 10, 44},  {1, 7, 0, 45},  {1, 13, 5, 49},
                          {1, 13, -5, 50}, {2, 11, 3, 41},  {2, 11, -3, 41}, {3, 8, 1, 11},  {3, 8, 0, 12},
                          {4, 10, 1, 27},  {4, 10, -1, 28}, {5, 9, 1, 20},   {5, 9, -1, 21}, {6, 14, 1, 0},
                          {0, 0, 1, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(TCheckBook::OpeningTransType(c.objType, c.acctType, c.amount), c.kind)
            << c.objType << "/" << c.acctType << "/" << c.amount;
    // Month and day are written without a leading zero, so March appears as 3 and not 03.
    EXPECT_EQ(TCheckBook::OpeningDescription(on(2006, 3, 24)), QStringLiteral("2006年3月24日结算记录"));
}

} // namespace
} // namespace check_book_test
} // namespace settletest
