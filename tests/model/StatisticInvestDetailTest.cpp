// The dealing-line statement reads only the dealing accounts' lines and the cash lines of their deals:
// on a book of deals in stock, fund and bond accounts of two currencies, with their cash in the
// accounts themselves and in bank accounts, and lines of other accounts beside them, it gives row for
// row what a statement reading every account's lines of the period gives, under every kind of
// report, securities-account filter, period, account filter and person filter.
#include "HoldingBook.h"

#include "Statistic.h"
#include "StatisticFormat.h"
#include "StockInOut.h"
#include "StockTrans.h"
#include "TransTestData.h"
#include "Transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace statistic_invest_detail_test {

using namespace holdingtest;
using modeltest::makeLine;

namespace {

// SetUp writes these same ids as plain numbers into its INSERT statements, so a change here must
// be made there too, and the account ids must stay clear of those the base book already uses.
constexpr int UsdCard = 30, UsdStocks = 31, BShare = 106;

// The dealing lines as every account's lines of the period would give them, the reference the
// statement must match.
const char EveryLineInnerSQL[] =
    "SELECT iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 68)),e.AcctNo1,a.AcctID) as "
    "AcctId,iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 68)),e.AssetID1,"
    "a.TransObjectID) as TransObjectID,a.TransID,a.TransDate,Sum(iif(a.TransObjectID=c.CurrType,iif((((TransType=60 or "
    "TransType=61)or(TransType >= 66 and TransType <= 68)) and a.CategoryID<>71 and a.CategoryID<>76),0,"
    "iif(TransType=65 and a.CategoryID=23,0,iif(TransType=60 or TransType=61 or TransType=66 or TransType=67,-a.Amount,"
    "a.Amount))),0)) AS AMT,Sum(a.Cost) as DCost,e.categoryID,iif(((TransType >= 11 and TransType <= 32)or(TransType >= "
    "60 and TransType <= 68)),iif(e.AcctNo2<>e.AcctNo1,e.AcctNo2,0),iif(e.AcctNo2<>a.AcctID,e.AcctNo2,"
    "iif(e.AcctNo1<>a.AcctID,e.AcctNo1,0))) AS CAcct,e.transType,e.TransName,c.CurrType AS MessureID,e.Price,"
    "e.Description,e.PersonID,iif(TransType=64,0,e.Commission) as Commission,e.TotalFee,iif(((TransType >= 11 and "
    "TransType <= 32)or(TransType >= 60 and TransType <= 65)or(TransType=69)),iif(TransType=64,e.Commission*e.Sum1,"
    "e.Sum1),0) as Quantity FROM (([select TBStdAcct.*,TBAcctType.Name as AcctTypeName from TBStdAcct left join "
    "TBAcctType on TBAcctType.ID=TBStdAcct.AcctType where TBStdAcct.ID %s in (%s)  and TBStdAcct.hideflag=0  and "
    "TBStdAcct.AcctType<>11 ]. AS c LEFT JOIN TBStatement AS a ON a.AcctID=c.Id) LEFT JOIN TBStdTransObject AS d ON "
    "d.TransObjID=a.TransObjectId) LEFT JOIN (select TBTransaction.*,TBTransType.Name as TransName from TBTransaction "
    "left join TBTransType on TBTransType.ID=TBTransaction.TransType) AS e ON e.Id=a.TransID WHERE iif(c.AcctType Not "
    "in (%d),((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 68)), not isnull(TransType))and "
    "a.Transdate>=#%s# and a.Transdate<=#%s# %s and e.personID %s in (%s) GROUP BY  c.CurrType, iif(((TransType >= 11 "
    "and TransType <= 32)or(TransType >= 60 and TransType <= 68)),e.AcctNo1,a.AcctID), iif(((TransType >= 11 and "
    "TransType <= 32)or(TransType >= 60 and TransType <= 68)),e.AssetID1,a.TransObjectID), a.TransDate,a.TransID,"
    "e.transType,e.TransName,e.categoryID, iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType "
    "<= 68)),iif(e.AcctNo2<>e.AcctNo1,e.AcctNo2,0), iif(e.AcctNo2<>a.AcctID,e.AcctNo2,iif(e.AcctNo1<>a.AcctID,e.AcctNo1,"
    "0))),e.Price, e.Description,e.PersonID, iif(TransType=64,0,e.Commission),e.TotalFee, iif(((TransType >= 11 and "
    "TransType <= 32)or(TransType >= 60 and TransType <= 65)or(TransType=69)),iif(TransType=64,e.Commission*e.Sum1,"
    "e.Sum1),0)";

// Each pair fills an "x %s in (%s)" gap of the reference. With "not" the list names ids to leave
// out, so the defaults drop only account 0 and person -1, and deals saved with person 0 still
// pass. With an empty first half the list becomes the only ids let through.
struct Filter
{
    QString acctNot = QStringLiteral("not"), acctList = QStringLiteral("0");
    QString personNot = QStringLiteral("not"), personList = QStringLiteral("-1");
};

// Works in two steps: the inner select gathers lines of every visible account, and the outer one
// keeps the rows credited to an account of the wanted kind. A bank line of a deal passes because
// the inner select credits it to the deal's first account (e.AcctNo1), while a bank line of a
// plain transfer keeps the bank as its account and is dropped outside.
QString everyLineStatement(int investKind, const QString &secuType, TDateTime begin, TDateTime end, const Filter &f)
{
    // Report kind 4 reads accounts of type 10, kind 5 those of type 9, and any other value falls
    // to type 8, the stock accounts.
    const int kind = investKind == 4 ? 10 : investKind == 5 ? 9 : 8;
    // The one filter string has two meanings. For types 9 and 10 it is a currency, tested on the
    // account of each line; for type 8 it is a securities-account type and is applied in the outer
    // select instead.
    const QString extra = kind != 8 && !secuType.isEmpty() ? QStringLiteral(" and c.CurrType=") + secuType : QString();
    // The arguments go in by position, so their order must follow the gaps in the template:
    // account filter, kind, begin and end date, the currency clause, then the person filter. An
    // empty currency clause simply leaves its gap blank.
    const QString inner = statisticfmt::fillArgs(EveryLineInnerSQL, {f.acctNot, f.acctList, QString::number(kind),
                                                                      statisticfmt::sqlDate(begin),
                                                                      statisticfmt::sqlDate(end), extra, f.personNot,
                                                                      f.personList});
    // This tests g.AcctID, the account the row was credited to, and not the account whose line was
    // read. Testing the latter would lose the cash that a deal moved through a bank account.
    const QString accounts =
        kind == 8 && !secuType.isEmpty()
            ? QStringLiteral(" and g.AcctID in (select AcctID from TbSecurityAcct where  SecuAcctType=%1)").arg(secuType)
            : QStringLiteral(" and g.AcctID in (select ID from TbstdAcct where  AcctType=%1)").arg(kind);
    return QStringLiteral("Select g.* from (") + inner + QStringLiteral(") as g where g.TransObjectID not in (-1) ")
         + accounts;
}

// The helpers use ASSERT macros, which leave only the helper and not the test that called it. A
// test therefore has to ask HasFatalFailure after filling the book, or it would go on to compare
// statements over a half-written one.
class InvestDetailLines : public HoldingBook
{
protected:
    void SetUp() override
    {
        // The base comes first because the inserts below add to its tables; a fatal failure in it
        // returns here without stopping SetUp, hence the check.
        HoldingBook::SetUp();
        if (HasFatalFailure())
            return;
        // The dollar stock account 31 names the card 30 as its cacct, and both are in currency 2,
        // so the book has lines in a second currency.
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, cacct, CurrType) VALUES "
                              "(30, '美元卡', 2, 0, 2), (31, 'B股账户', 8, 30, 2)"));
        // Type 1 for account 20 and type 2 for account 31 give the filters "1" and "2" one account
        // each to find.
        native(QStringLiteral("INSERT INTO TBSecurityAcct (AcctID, SecuAcctType) VALUES (20, 1), (31, 2)"));
        native(QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES "
                              "(106, 3, 'B股份')"));
        native(QStringLiteral("INSERT INTO TBSecurities (TransObjID, SecuName, SecuCode, SecuType, CurrType) VALUES "
                              "(106, 'B股份', '900901', 2, 2)"));
    }

    // A deal as the dialogs fill it, saved through its class.
    void deal(int kind, int acct, int object, double quantity, double amount, int date, int cash = 0, int person = 0)
    {
        // The factory picks the class from the kind, and the cast proves that the kind is a
        // dealing one before the dealing setters are used. The pointer t only borrows the object;
        // made owns it until the helper returns.
        std::unique_ptr<TStdTransaction> made = TStdTransaction::CreateByTransType(kind, TransTableRecorded);
        auto *t = dynamic_cast<TStockTrans *>(made.get());
        ASSERT_NE(t, nullptr) << kind;
        t->SetSecuAcct(acct);
        t->ObjectID = object;
        // Zero, the default, stands for a deal that names no separate cash account.
        t->CashAcct = cash;
        t->SetQuantity(units(quantity));
        t->SetAmount(units(amount));
        t->SetTransDate(day(date));
        t->PersonID = person;
        ASSERT_TRUE(t->Save()) << kind << " " << acct << " " << date;
    }
    // A money transaction of Kind with Lines, saved through the transaction base.
    void money(int kind, int date, const std::vector<TStatement> &lines, int person = 0)
    {
        TStdTransaction t;
        t.Category.TransType = quint8(kind);
        t.SetTransDate(day(date));
        t.PersonID = person;
        // The caller passes both sides of the entry. In this book the lines of each entry add up
        // to zero, for instance -80 on the bank and 80 on account -1.
        for (const TStatement &line : lines)
            t.Statements.Add(line);
        ASSERT_TRUE(t.Save()) << kind << " " << date;
    }
    // Day numbers matter as much as amounts: the cases cut the book at days 15 and 31, so moving
    // an entry across day 15 changes what the shorter period tests. Share holdings run 1000, 1500
    // after day 3, 1100 after the sale on day 5, and 1000 after day 20.
    void writeBook()
    {
        money(TTT_CashXfer, 1, {makeLine(Bank, 0, Rmb, -20000), makeLine(Stocks, 0, Rmb, 20000)});
        // An expense on the bank alone, which must give no row: its account is no dealing account
        // and no deal stands behind it.
        money(TTT_Exp, 1, {makeLine(Bank, 105, Rmb, -80), makeLine(-1, 105, Rmb, 80)});
        deal(TTT_StockBuy, Stocks, Share, 1000, 10005, 2);
        deal(TTT_StockBuyNew, Stocks, Share, 500, 3000, 3, Bank);
        // Person 4 is on this deal alone within writeBook, so the person filter of the first test
        // has to find exactly its rows.
        deal(TTT_StockSell, Stocks, Share, 400, 4800, 5, Bank, 4);
        deal(TTT_StockInterest, Stocks, Share, 0, 30, 6, Bank);
        deal(TTT_StockBuy, Stocks, ListedBond, 100, 10100, 7);
        // An expense on the stock account itself does belong in the report, since the reference
        // takes lines of a dealing account whatever their transaction type.
        money(TTT_Exp, 8, {makeLine(Stocks, 105, Rmb, -15), makeLine(-1, 105, Rmb, 15)});
        deal(TTT_FundBuy, Funds, Fund, 2000, 2030, 3, Bank);
        deal(TTT_FundInterest, Funds, Fund, 0, 50, 9, Bank);
        deal(TTT_FundReInvest, Funds, Fund, 100, 105, 10);
        deal(TTT_NMarketBondBuy, Bonds, TreasuryBond, 1000, 1000, 4);
        deal(TTT_NMarketInterest, Bonds, TreasuryBond, 0, 35, 11, Bank);
        money(TTT_CashXfer, 2, {makeLine(UsdCard, 0, Usd(), -900), makeLine(UsdStocks, 0, Usd(), 900)});
        deal(TTT_StockBuy, UsdStocks, BShare, 100, 500, 4, UsdCard);
        deal(TTT_StockSell, UsdStocks, BShare, 40, 260, 12, UsdCard);
        deal(TTT_StockSell, Stocks, Share, 100, 1300, 20, Bank); // after the shorter period
        money(TTT_Exp, 20, {makeLine(UsdCard, 105, Usd(), -7), makeLine(-1, 105, Usd(), 7)});
        // Money taken out of the stock account to the bank, as the transfer saves it: a transaction
        // whose first account deals, with a line of another account, that is no deal.
        TCashXfer out;
        out.SetFromAcct(Stocks);
        out.SetToAcct(Bank);
        out.SetObject(Rmb);
        out.SetAmount(units(500));
        out.SetTransDate(day(9));
        ASSERT_TRUE(out.Save());
        // Without Stocks as the first account the case would lose its point: a statement that
        // picked lines by the transaction's first account would wrongly pull in the bank's line of
        // 500 here.
        ASSERT_EQ(out.AcctNo1, Stocks);
    }
    static int Usd() { return 2; }

    // Every row of SQL as its columns' texts, sorted.
    QStringList rowsOf(const QString &sql)
    {
        // Values are joined by column position and the rows are sorted, so two statements match
        // when they give the same columns in the same order, whatever order their rows come in.
        // Repeated rows are kept and count as well.
        QStringList rows;
        // EXPECT is used because ASSERT needs a function returning void, and this one returns the
        // rows.
        EXPECT_TRUE(q->OpenSQL(sql)) << sql.toStdString();
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList cells;
            const jet::DataSet *data = q->GetADOQuery();
            for (int i = 0; i < data->FieldCount(); ++i)
                cells << data->Fields(i)->AsString();
            rows << cells.join(QLatin1Char('|'));
        }
        // Both statements of a case run through the same q, so it is closed before the next one
        // opens.
        q->Close();
        rows.sort();
        return rows;
    }
};

TEST_F(InvestDetailLines, GiveTheRowsOfEveryAccountsLines)
{
    writeBook();
    if (HasFatalFailure())
        return;
    Filter all, stockAndBank, personFour;
    // Clearing the "not" turns the reference's clause into "in (20,9)", the same choice the report
    // makes from a plain id list.
    stockAndBank.acctNot.clear();
    stockAndBank.acctList = QStringLiteral("20,9");
    personFour.personNot.clear();
    personFour.personList = QStringLiteral("4");
    struct Case
    {
        quint8 investKind;
        QString secuType;
        int lastDay;
        Filter filter;
        // Tells whether the reference should find anything. Without it, two statements that both
        // wrongly came back empty would agree and pass.
        bool rows;
    } cases[] = {
        {3, QString(), 31, all, true},         {3, QString(), 15, all, true},
        {3, QStringLiteral("1"), 31, all, true}, {3, QStringLiteral("2"), 31, all, true},
        {4, QString(), 31, all, true},         {4, QStringLiteral("1"), 31, all, true},
        {4, QStringLiteral("2"), 31, all, false}, {5, QString(), 31, all, true},
        {3, QString(), 31, stockAndBank, true}, {3, QString(), 31, personFour, true},
    };
    for (const Case &c : cases) {
        TReportSet set;
        set.SetBeginDate(day(1));
        set.SetEndDate(day(c.lastDay));
        set.InvestKind = c.investKind;
        set.SecuTypeStr = c.secuType;
        // The report set has no "not" half: an empty string means no filter. A Filter that still
        // holds "not" is therefore passed as empty, and only a real selection hands over its list.
        set.AcctSetString = c.filter.acctNot.isEmpty() ? c.filter.acctList : QString();
        set.PersonSetStr = c.filter.personNot.isEmpty() ? c.filter.personList : QString();
        TStatistic stat;
        QString sql;
        stat.GetInvestDetailSQL(set, sql);
        const QStringList got = rowsOf(sql);
        const QStringList want = rowsOf(everyLineStatement(c.investKind, c.secuType, day(1), day(c.lastDay), c.filter));
        const std::string what = std::to_string(c.investKind) + " '" + c.secuType.toStdString() + "' " +
                                 std::to_string(c.lastDay) + " " + c.filter.acctList.toStdString() + " " +
                                 c.filter.personList.toStdString();
        EXPECT_EQ(!want.isEmpty(), c.rows) << what;
        EXPECT_EQ(got.join(QLatin1Char('\n')).toStdString(), want.join(QLatin1Char('\n')).toStdString()) << what;
    }
}

// The walk of the dealing lines gives the statement's rows, field for field, in the statement's
// group order, on the book above with more beside it: bonus shares, shares moved out of and into
// accounts, a deal paid with fees, and deals in a hidden stock account paid from the bank; under
// every kind of report, securities-account and currency filter, period (edges on deal days),
// account, object and person filter.
TEST_F(InvestDetailLines, TheWalkGivesTheStatementsRows)
{
    // The account is hidden but its deals are paid from the visible bank account, so their bank
    // lines can still bring them into the report while the account's own lines belong to a hidden
    // account.
    native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, cacct, CurrType, HideFlag) VALUES "
                          "(32, '隐藏账户', 8, 9, 1, 1)"));
    native(QStringLiteral("INSERT INTO TBSecurityAcct (AcctID, SecuAcctType) VALUES (32, 1)"));
    writeBook();
    deal(TTT_StockDivid, Stocks, Share, 100, 0, 14);
    // Shares moved from one account to another: out of one, into the other at a cost.
    TStockOut moveOut;
    moveOut.SetAcct(Stocks);
    moveOut.ObjectID = Share;
    moveOut.SetQuantity(units(50));
    moveOut.SetTransDate(day(15));
    ASSERT_TRUE(moveOut.Save());
    TStockIn moveIn;
    // The share goes into the dollar account at a cost of 600 for 50, so the same object now has
    // lines under two accounts of different currencies, and rows must be told apart by more than
    // the object.
    moveIn.SetAcct(UsdStocks);
    moveIn.ObjectID = Share;
    moveIn.SetQuantity(units(50));
    moveIn.SetCost(units(600));
    moveIn.SetTransDate(day(15));
    ASSERT_TRUE(moveIn.Save());
    deal(TTT_StockBuy, 32, Share, 10, 120, 6, Bank);
    // A second deal of person 4, in the hidden account, so the person filter here meets a visible
    // and a hidden dealing account.
    deal(TTT_StockSell, 32, Share, 5, 70, 12, Bank, 4);
    {
        // A sell with its fees, as the dialog fills them.
        std::unique_ptr<TStdTransaction> made = TStdTransaction::CreateByTransType(TTT_StockSell, TransTableRecorded);
        auto *t = dynamic_cast<TStockTrans *>(made.get());
        ASSERT_NE(t, nullptr);
        t->SetSecuAcct(Stocks);
        t->ObjectID = Share;
        t->CashAcct = Bank;
        t->SetQuantity(units(100));
        // Four decimals, as many as the comparison below prints, so a rounding to cents on either
        // side would show up.
        t->SetAmount(units(1234.5678));
        t->Commission = units(5.25);
        t->TotalFee = units(7.3333);
        t->SetTransDate(day(12));
        ASSERT_TRUE(t->Save());
    }
    if (HasFatalFailure())
        return;

    // Empty strings mean no filter. Days 2 to 12 begin and end on days with deals, and 5 to 5 is a
    // single day, so both ends of the period must be included. Account "9" leaves only lines of
    // that account, and "x" is a securities-account type that no account has.
    struct Case
    {
        quint8 investKind;
        QString secuType;
        int firstDay, lastDay;
        QString accounts, objects, persons;
    } cases[] = {
        {3, QString(), 1, 31, {}, {}, {}},
        {3, QString(), 2, 12, {}, {}, {}},
        {3, QString(), 5, 5, {}, {}, {}},
        {3, QStringLiteral("1"), 1, 31, {}, {}, {}},
        {3, QStringLiteral("2"), 1, 31, {}, {}, {}},
        {3, QStringLiteral("x"), 1, 31, {}, {}, {}},
        {3, QString(), 1, 31, QStringLiteral("20,31"), {}, {}},
        {3, QString(), 1, 31, QStringLiteral("9"), {}, {}},
        {3, QString(), 1, 31, {}, QStringLiteral("100"), {}},
        {3, QString(), 1, 31, {}, {}, QStringLiteral("4")},
        {3, QString(), 1, 31, {}, {}, QStringLiteral("0")},
        {4, QString(), 1, 31, {}, {}, {}},
        {4, QStringLiteral("1"), 3, 9, {}, {}, {}},
        {4, QStringLiteral("2"), 1, 31, {}, {}, {}},
        {5, QString(), 1, 31, {}, {}, {}},
        {5, QString(), 4, 10, {}, QStringLiteral("103"), {}},
    };
    // Hides the fixture's money method within this test. Fixed four-decimal text keeps tiny
    // floating-point differences between the two calculations from failing the comparison.
    auto money = [](double v) { return QString::number(v, 'f', 4); };
    for (const Case &c : cases) {
        TReportSet set;
        set.SetBeginDate(day(c.firstDay));
        set.SetEndDate(day(c.lastDay));
        set.InvestKind = c.investKind;
        set.SecuTypeStr = c.secuType;
        set.AcctSetString = c.accounts;
        set.ObjSetStr = c.objects;
        set.PersonSetStr = c.persons;
        const std::string what = std::to_string(c.investKind) + " '" + c.secuType.toStdString() + "' " +
                                 std::to_string(c.firstDay) + "-" + std::to_string(c.lastDay) + " a" +
                                 c.accounts.toStdString() + " o" + c.objects.toStdString() + " p" +
                                 c.persons.toStdString();
        TStatistic stat;
        QString sql;
        stat.GetInvestDetailSQL(set, sql);
        struct Keyed
        {
            // Transaction first, then account, object, currency and date: this is the order the
            // walk must deliver its rows in. Only the statement's rows are sorted by it; the
            // walk's rows are compared as they come, so a wrong order fails too.
            std::tuple<int, int, int, int, double> key;
            QString text;
        };
        std::vector<Keyed> want;
        ASSERT_TRUE(q->OpenSQL(sql)) << what;
        for (q->First(); !q->Eof(); q->Next()) {
            auto f = [&](const char16_t *name) { return q->FieldByName(name); };
            const int acct = f(u"AcctId")->AsInteger(), object = f(u"TransObjectID")->AsInteger(),
                      trans = f(u"TransID")->AsInteger(), curr = f(u"MessureID")->AsInteger();
            const double date = f(u"TransDate")->AsFloat();
            // The cells must stay in step with the list built from TInvestDealRow below, because
            // the rows are compared as joined text.
            const QStringList cells{QString::number(acct), QString::number(object), QString::number(trans),
                                    QString::number(date), money(f(u"AMT")->AsFloat()), money(f(u"DCost")->AsFloat()),
                                    QString::number(f(u"transType")->AsInteger()), f(u"TransName")->AsString(),
                                    QString::number(curr), money(f(u"Price")->AsFloat()),
                                    money(f(u"Commission")->AsFloat()), money(f(u"TotalFee")->AsFloat()),
                                    money(f(u"Quantity")->AsFloat())};
            want.push_back({{trans, acct, object, curr, date}, cells.join(QLatin1Char('|'))});
        }
        q->Close();
        // Rows with equal keys may end up in either order, so entries added to the book should not
        // give two different rows the same key.
        std::sort(want.begin(), want.end(), [](const Keyed &a, const Keyed &b) { return a.key < b.key; });

        std::vector<TInvestDealRow> rows;
        ASSERT_TRUE(TStatistic().ReadInvestDeals(set, rows)) << what;
        QStringList got, wanted;
        for (const TInvestDealRow &r : rows)
            got << QStringList{QString::number(r.AcctId), QString::number(r.TransObjectID), QString::number(r.TransID),
                               QString::number(r.TransDate), money(r.AMT), money(r.DCost), QString::number(r.TransType),
                               r.TransName, QString::number(r.MessureID), money(r.Price), money(r.Commission),
                               money(r.TotalFee), money(r.Quantity)}
                       .join(QLatin1Char('|'));
        for (const Keyed &k : want)
            wanted << k.text;
        EXPECT_EQ(got.join(QLatin1Char('\n')).toStdString(), wanted.join(QLatin1Char('\n')).toStdString()) << what;
        // Exactly two sorts of case may be empty: funds in currency 2, and the unknown type "x".
        // Any other empty result fails, even when both sides agree on it.
        EXPECT_EQ(wanted.isEmpty(), c.investKind == 4 && c.secuType == QLatin1String("2")
                                        || c.secuType == QLatin1String("x"))
            << what;
    }
}

// The lines are read by the dealing accounts' account and date index and by the deals' keys: a period
// of a large book costs what the dealing lines of that period cost, never a pass over every line.
TEST_F(InvestDetailLines, ReadTheLinesByIndexOnly)
{
    // The statement is only explained and never run, so no book is written first.
    for (quint8 investKind : {3, 4, 5}) {
        TReportSet set;
        set.SetBeginDate(day(1));
        set.SetEndDate(day(31));
        set.InvestKind = investKind;
        QString sql;
        TStatistic().GetInvestDetailSQL(set, sql);
        jet::Connection *db = conn.GetConnection();
        // The statement is translated to SQLite's SQL before the prefix is added, so the plan is
        // that of the text SQLite would really run.
        jet::Statement plan = db->prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + db->translate(sql, false).sql);
        QStringList steps;
        while (plan.step())
            steps << plan.columnText(3);
        const std::string all = steps.join(QLatin1Char('\n')).toStdString();
        int lineReads = 0;
        for (const QString &step : std::as_const(steps)) {
            // Only the accounts tables and the read lines themselves are walked whole.
            static const QStringList walked{QStringLiteral("SCAN a"), QStringLiteral("SCAN g"),
                                            QStringLiteral("SCAN TbstdAcct"), QStringLiteral("SCAN TbSecurityAcct")};
            // The step must equal an allowed entry in full. A scan of any other table fails, and
            // so does a scan of an allowed one that carries a further note, such as an index
            // walked from end to end.
            EXPECT_TRUE(!step.startsWith(QLatin1String("SCAN")) || walked.contains(step)) << step.toStdString() << "\n"
                                                                                           << all;
            // The text in brackets is part of the test: the first index counts only when the
            // account and both date bounds narrow the search, so a plan that looked up the account
            // and then read all its dates would not be counted.
            lineReads +=
                step.contains(QLatin1String("INDEX TBStatement_AcctDate (AcctID=? AND TransDate>? AND TransDate<?)"))
                || step.contains(QLatin1String("INDEX TBStatement_TransID (TransID=?)"));
        }
        // Two reads are expected in total, matching the two sources of the report: lines found by
        // account and period, and lines found by their deal. A third would mean that lines are
        // being read once more than needed.
        EXPECT_EQ(lineReads, 2) << all;
    }
}

} // namespace
} // namespace statistic_invest_detail_test
