// The holdings of one kind of object, summed from that kind's lines only, are the rows of that kind
// among every holding, in the same order and with the same figures, on a book written by the
// program: money in yuan and dollar accounts, an account that spent more than it took, shares
// bought and moved into a stock account, under filters of kind, account, object and day.
#include "WrittenBook.h"

#include "Statistic.h"

namespace holdings_of_one_kind_test {
namespace {

using namespace writtenbook;

class HoldingsOfOneKind : public WrittenBook
{
protected:
    // Every row of the holding statement as its columns' texts, in the statement's order; with
    // OnlyType, the rows of that object type alone.
    QStringList rowsOf(const QString &Sql, int OnlyType = 0)
    {
        QStringList rows;
        TLsQuery q;
        EXPECT_TRUE(q.OpenSQL(Sql)) << Sql.toStdString();
        for (q.First(); !q.Eof(); q.Next()) {
            if (OnlyType && q.FieldByName(u"ObjType")->AsInteger() != OnlyType)
                continue;
            QStringList cells;
            const jet::DataSet *data = q.GetADOQuery();
            for (int i = 0; i < data->FieldCount(); ++i)
                cells << data->Fields(i)->AsString();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
};

TEST_F(HoldingsOfOneKind, AreThatKindsRowsAmongEveryHolding)
{
    const int cash = account(1, QStringLiteral("钱包"));
    const int card = account(3, QStringLiteral("信用卡"));
    const int dollars = account(2, QStringLiteral("美元户"), Usd);
    const int stocks = account(8, QStringLiteral("股票账户"));
    const int share = security(QStringLiteral("600001"), QStringLiteral("字画股份"), ShanghaiShare);
    const int other = security(QStringLiteral("600002"), QStringLiteral("山水股份"), ShanghaiShare);
    incExp(cash, Salary, day(2024, 3, 5), 1000);
    incExp(cash, Meals, day(2024, 3, 9), 120);
    incExp(card, Meals, day(2024, 3, 10), 500);
    incExp(dollars, Bonus, day(2024, 4, 2), 100);
    incExp(stocks, Bonus, day(2024, 3, 1), 20000);
    deal(13, stocks, share, day(2024, 3, 6), 1000, 10005, 10);
    deal(14, stocks, share, day(2024, 4, 6), 400, 4800, 12);
    moveIn(stocks, other, day(2024, 3, 20), 200, 2000);
    if (HasFatalFailure())
        return;
    struct Case
    {
        QString kinds, accts, objects;
        TDateTime end;
        int type;
        int rows; // of that type
    } cases[] = {
        {QString(), QString(), QString(), day(2024, 12, 31), 1, 4},
        {QStringLiteral("1,2,3,4,5,8,9,10,12"), QString(), QString(), day(2024, 12, 31), 1, 4},
        {QString(), QString(), QString(), day(2024, 3, 31), 1, 3},
        {QString(), QString::number(stocks), QString(), day(2024, 12, 31), 3, 2},
        {QString(), QString(), QString::number(share), day(2024, 3, 31), 3, 1},
        {QStringLiteral("8"), QString(), QString(), day(2024, 12, 31), 1, 1},
    };
    for (const Case &c : cases) {
        TReportSet set;
        set.AcctTypeSetStr = c.kinds;
        set.AcctSetString = c.accts;
        set.ObjSetStr = c.objects;
        set.SetEndDate(c.end);
        QString every, ofType;
        TStatistic().GetHoldingSQL(set, every);
        TStatistic().GetHoldingOfTypeSQL(set, ofType, c.type);
        const QStringList want = rowsOf(every, c.type);
        const std::string what = (c.kinds + QLatin1Char(' ') + c.accts + QLatin1Char(' ') + c.objects).toStdString() + " "
                               + std::to_string(c.type);
        EXPECT_EQ(want.size(), c.rows) << what;
        EXPECT_EQ(rowsOf(ofType).join(QLatin1Char('\n')).toStdString(), want.join(QLatin1Char('\n')).toStdString())
            << what;
    }
}

} // namespace
} // namespace holdings_of_one_kind_test
