// The registers' transaction clipboard: copy from one account, paste as a new transaction into
// another account of a kind and currency that may take it.
#include "ClipBoardRecord.h"
#include "SettleBook.h"

#include "Book.h"

namespace settletest {
namespace {

constexpr int Stocks2 = 51; // a second securities account

class ClipBoardTest : public SettleBook
{
protected:
    void SetUp() override
    {
        SettleBook::SetUp();
        if (HasFatalFailure())
            return;
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (51, '另一股票账户', 8, 1)"));
    }
    void TearDown() override
    {
        FreeBookClipBoard();
        SettleBook::TearDown();
    }

    // The lines of a transaction with one account put in place of another.
    static QStringList replaced(QStringList list, int from, int to)
    {
        for (QString &line : list)
            if (line.startsWith(QString::number(from) + QLatin1Char('|')))
                line = QString::number(to) + line.mid(QString::number(from).size());
        return list;
    }
    double balance(int acct, int object)
    {
        const TAcctObjBalanceItem *item = AcctObjBalance ? AcctObjBalance->FindItem(acct, object) : nullptr;
        return item ? item->LastSum : 0;
    }
};

TEST_F(ClipBoardTest, APastedExpenseIsANewTransactionOnTheTargetAccount)
{
    const int original = incExp(Cash, -80, on(2024, 3, 5));
    const QStringList originalLines = lines(original);
    const QString originalRows = rows(QStringLiteral("TBTransaction"), QStringLiteral("ID=%1").arg(original));

    TClipBoardRecord clip;
    ASSERT_TRUE(clip.Copy(1, Cash, original, Rmb, TTT_Exp));
    ASSERT_TRUE(clip.Paste(3, Card, Rmb));
    const int pasted = lastTransID();
    ASSERT_NE(pasted, original);
    EXPECT_EQ(lines(pasted), replaced(originalLines, Cash, Card));
    EXPECT_EQ(lines(pasted).size(), 2); // the counter-line outside the book comes along
    EXPECT_EQ(value(QStringLiteral("select TransType as V from TBTransaction where ID=%1").arg(pasted)), QStringLiteral("2"));
    EXPECT_EQ(value(QStringLiteral("select TDate as V from TBTransaction where ID=%1").arg(pasted)),
              value(QStringLiteral("select TDate as V from TBTransaction where ID=%1").arg(original)));
    EXPECT_EQ(value(QStringLiteral("select Description as V from TBTransaction where ID=%1").arg(pasted)), QStringLiteral("收支"));
    EXPECT_DOUBLE_EQ(balance(Card, Rmb), -80);
    EXPECT_DOUBLE_EQ(balance(Cash, Rmb), -80);

    // Every paste inserts another; the copied transaction stays as it was.
    ASSERT_TRUE(clip.Paste(2, Bank, Rmb));
    EXPECT_EQ(lines(lastTransID()), replaced(originalLines, Cash, Bank));
    EXPECT_EQ(rows(QStringLiteral("TBTransaction"), QStringLiteral("ID=%1").arg(original)), originalRows);
    EXPECT_EQ(lines(original), originalLines);

    // A securities account does not take it.
    const int before = count(QStringLiteral("from TBTransaction"));
    EXPECT_FALSE(clip.CanPaste(8, Rmb));
    EXPECT_FALSE(clip.Paste(8, Stocks, Rmb));
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), before);
}

TEST_F(ClipBoardTest, CanPasteFollowsTheKindAndTheCurrency)
{
    const int id = incExp(Cash, -10, on(2024, 3, 5));
    TClipBoardRecord clip;
    EXPECT_FALSE(clip.CanPaste(1, Rmb)); // empty
    struct Case
    {
        int fromKind, fromCurr, toKind, toCurr;
        bool allowed;
    };
    const Case cases[] = {
        {1, Rmb, 3, Rmb, true},    // cash to credit card
        {3, Rmb, 2, Rmb, true},    // credit card to current
        {1, Rmb, 1, Rmb, true},    // the same account again
        {1, Rmb, 8, Rmb, false},   // cash to securities
        {8, Rmb, 8, Rmb, true},    // securities to securities
        {8, Rmb, 10, Rmb, false},  // securities to funds
        {2, Rmb, 2, Usd, false},   // current accounts of two currencies
        {12, Usd, 12, Hkd, true},  // foreign-exchange accounts of two currencies
        {12, Usd, 12, Usd, true},
        {12, Usd, 2, Hkd, false},  // across currencies only between foreign-exchange accounts
        {2, Usd, 12, Hkd, false},
        {12, Usd, 2, Usd, false},  // same currency, other kind
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(clip.Copy(c.fromKind, Cash, id, c.fromCurr, TTT_Exp));
        EXPECT_EQ(clip.CanPaste(c.toKind, c.toCurr), c.allowed)
            << c.fromKind << "/" << c.fromCurr << " -> " << c.toKind << "/" << c.toCurr;
    }
    clip.Clear();
    EXPECT_TRUE(clip.IsEmpty());
    EXPECT_FALSE(clip.CanPaste(1, Rmb));
}

TEST_F(ClipBoardTest, ATransferKeepsItsOtherSide)
{
    const int original = transfer(Cash, Bank, 300, on(2024, 3, 5));
    const QStringList originalLines = lines(original);

    // Copied from the paying account: the paste pays from the target, to the same receiver.
    TClipBoardRecord clip;
    ASSERT_TRUE(clip.Copy(1, Cash, original, Rmb, TTT_CashXfer));
    ASSERT_TRUE(clip.Paste(3, Card, Rmb));
    const int first = lastTransID();
    ASSERT_TRUE(clip.Paste(3, Card, Rmb));
    const int second = lastTransID();
    ASSERT_NE(first, second);
    for (int id : {first, second}) {
        EXPECT_EQ(lines(id), (QStringList{QStringLiteral("6|0|1|-300|0"), QStringLiteral("5|0|1|300|0")}));
        EXPECT_EQ(value(QStringLiteral("select AcctNo1 as V from TBTransaction where ID=%1").arg(id)), QStringLiteral("6"));
        EXPECT_EQ(value(QStringLiteral("select AcctNo2 as V from TBTransaction where ID=%1").arg(id)), QStringLiteral("5"));
    }
    EXPECT_EQ(lines(original), originalLines);
    EXPECT_DOUBLE_EQ(balance(Card, Rmb), -600);
    EXPECT_DOUBLE_EQ(balance(Bank, Rmb), 900);
    const auto *held = dynamic_cast<const TXfer *>(clip.GetTransaction());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetFromAcct(), -1);
    EXPECT_EQ(held->GetToAcct(), Bank);

    // Copied from the receiving account: the paste receives into the target.
    ASSERT_TRUE(clip.Copy(2, Bank, original, Rmb, TTT_CashXfer));
    ASSERT_TRUE(clip.Paste(3, Card, Rmb));
    EXPECT_EQ(lines(lastTransID()), (QStringList{QStringLiteral("2|0|1|-300|0"), QStringLiteral("6|0|1|300|0")}));
}

TEST_F(ClipBoardTest, AFailedPasteInsertsNothingAndTheClipboardStaysReady)
{
    const int original = transfer(Cash, Bank, 300, on(2024, 3, 5));
    TClipBoardRecord clip;
    ASSERT_TRUE(clip.Copy(1, Cash, original, Rmb, TTT_CashXfer));

    native(QStringLiteral("CREATE TRIGGER refuse_lines BEFORE INSERT ON TBStatement BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    const QString before = recordedTables();
    const QString cache = cacheText(AcctObjBalance);
    EXPECT_FALSE(clip.Paste(3, Card, Rmb));
    EXPECT_EQ(recordedTables(), before);
    EXPECT_EQ(cacheText(AcctObjBalance), cache);
    native(QStringLiteral("DROP TRIGGER refuse_lines"));

    // An account that is not there is not pasted into either.
    EXPECT_FALSE(clip.Paste(3, 0, Rmb));
    EXPECT_EQ(recordedTables(), before);

    ASSERT_TRUE(clip.Paste(2, Bank, Rmb));
    EXPECT_EQ(lines(lastTransID()), (QStringList{QStringLiteral("5|0|1|-300|0"), QStringLiteral("5|0|1|300|0")}));
}

TEST_F(ClipBoardTest, HoldingsAndSplitsPasteByTheirKind)
{
    // A move of securities into an account goes to the other securities account.
    const int moved = holding(TTT_StockIn, Stocks, Share, 1000, 8000, on(2024, 3, 2));
    TClipBoardRecord clip;
    ASSERT_TRUE(clip.Copy(8, Stocks, moved, Rmb, TTT_StockIn));
    ASSERT_TRUE(clip.Paste(8, Stocks2, Rmb));
    EXPECT_EQ(lines(lastTransID()), replaced(lines(moved), Stocks, Stocks2));
    EXPECT_EQ(value(QStringLiteral("select TransType as V from TBTransaction where ID=%1").arg(lastTransID())),
              QStringLiteral("11"));
    EXPECT_DOUBLE_EQ(balance(Stocks2, Share), 1000);

    // A split keeps the accounts it names: pasting saves a second copy of it.
    TSplit split;
    split.SetAcctID(Cash);
    split.Items.push_back({Fruit, money(-30), QStringLiteral("水果")});
    split.Items.push_back({122, money(-20), QStringLiteral("打车")});
    split.SetTransDate(on(2024, 3, 6));
    ASSERT_TRUE(split.Save());
    ASSERT_TRUE(clip.Copy(1, Cash, split.ID, Rmb, TTT_Split));
    ASSERT_TRUE(clip.Paste(3, Card, Rmb));
    ASSERT_NE(lastTransID(), split.ID);
    EXPECT_EQ(lines(lastTransID()), lines(split.ID));

    // A transaction that is not in the book is not copied.
    EXPECT_FALSE(clip.Copy(1, Cash, 999999, Rmb, TTT_Exp));
    EXPECT_TRUE(clip.IsEmpty());
    EXPECT_FALSE(clip.Paste(1, Cash, Rmb));
}

TEST_F(ClipBoardTest, TheBookClipBoardIsMadeOnceAndClearedWhenTheBookCloses)
{
    ASSERT_TRUE(TBook::Hooks().ClearClipBoard); // the book object installs the link
    TClipBoardRecord *clip = BookClipBoard();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(BookClipBoard(), clip);
    EXPECT_TRUE(clip->IsEmpty());

    const int id = incExp(Cash, -10, on(2024, 3, 5));
    ASSERT_TRUE(clip->Copy(1, Cash, id, Rmb, TTT_Exp));
    book->CloseBook();
    EXPECT_TRUE(BookClipBoard()->IsEmpty());

    // A hook someone else installed stays.
    bool called = false;
    TBook::Hooks().ClearClipBoard = [&called] { called = true; };
    InstallClipBoardLinks();
    TBook::Hooks().ClearClipBoard();
    EXPECT_TRUE(called);

    FreeBookClipBoard();
    TBook::Hooks().ClearClipBoard = {};
    InstallClipBoardLinks();
    TBook::Hooks().ClearClipBoard(); // nothing to clear: no clipboard is made for it
    EXPECT_TRUE(BookClipBoard()->IsEmpty());
}

} // namespace
} // namespace settletest
