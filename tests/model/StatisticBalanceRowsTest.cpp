// The balance rows read in one walk of the lines against the rows of the four balance selects, on the
// small book with a few damaged rows added: under every filter, with and without chosen persons, the
// walk must give the selects' rows, in their group order.
#include "Statistic.h"
#include "ReadParts.h"

#include "BalanceQueryBook.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace statistic_balance_rows_test {

namespace {

using namespace balquery;

using Row = std::tuple<int, int, int, int, QString, int, double, double>; // kind, account, person, object, name, currency, sums

class BalanceRows : public BalanceQueryBook
{
protected:
    void SetUp() override
    {
        BalanceQueryBook::SetUp();
        if (HasFatalFailure())
            return;
        // A line whose transaction is gone, a transaction without a person, a line without an
        // object, a line later on the end day (the selects compare whole days) and a line after it.
        native(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, TransObjectID, Amount, TransDate) VALUES (99999, 1, 1, 123, %1)")
                   .arg(day(2024, 2, 2)));
        native(QStringLiteral("INSERT INTO TBTransaction (TransType, TDate, AcctNo1, PersonID) VALUES (1, %1, 1, NULL)").arg(day(2024, 2, 2)));
        const QString orphanPerson = value(QStringLiteral("select max(ID) as M from TBTransaction"), QStringLiteral("M"));
        native(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, TransObjectID, Amount, TransDate) VALUES (%1, 1, 1, 7, %2)")
                   .arg(orphanPerson)
                   .arg(day(2024, 2, 2)));
        native(QStringLiteral("INSERT INTO TBTransaction (TransType, TDate, AcctNo1, PersonID) VALUES (1, %1, 2, 2)").arg(day(2024, 3, 31)));
        const QString late = value(QStringLiteral("select max(ID) as M from TBTransaction"), QStringLiteral("M"));
        native(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, TransObjectID, Amount, TransDate) VALUES (%1, 2, NULL, 5, %2), "
                              "(%1, 2, 2, 0.3333, %3), (%1, 2, 2, 1.25, %4)")
                   .arg(late)
                   .arg(day(2024, 3, 31))
                   .arg(day(2024, 3, 31) + 0.75)
                   .arg(day(2024, 3, 31)));
    }

    // The securities cash has neither PersonID nor HoldCost (WithCost false): 0 for both.
    std::vector<Row> selectRows(const QString &sql, bool withCost)
    {
        std::vector<Row> rows;
        EXPECT_TRUE(q->OpenSQL(sql)) << sql.toStdString();
        for (q->First(); !q->Eof(); q->Next())
            rows.emplace_back(q->FieldByName(u"AcctType")->AsInteger(), q->FieldByName(u"AcctId")->AsInteger(),
                              withCost ? q->FieldByName(u"PersonID")->AsInteger() : 0, q->FieldByName(u"TransObjectID")->AsInteger(),
                              q->FieldByName(u"AcctName")->AsString(), q->FieldByName(u"LocalCurr")->AsInteger(),
                              q->FieldByName(u"Bala")->AsFloat(), withCost ? q->FieldByName(u"HoldCost")->AsFloat() : 0.0);
        q->Close();
        return rows;
    }

    static std::vector<Row> walkRows(const QList<TBalanceRow> &list)
    {
        std::vector<Row> rows;
        for (const TBalanceRow &r : list)
            rows.emplace_back(r.AcctType, r.AcctId, r.PersonID, r.TransObjectID, r.AcctName, r.LocalCurr, r.Bala, r.HoldCost);
        return rows;
    }
};

// The same rows; the sums to the ten-thousandth the book keeps. The selects give no order of their
// own, so theirs are compared sorted; the walk's must already be in the group order.
void expectSameRows(std::vector<Row> walked, std::vector<Row> selected, const std::string &what)
{
    const auto keyLess = [](const Row &a, const Row &b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    };
    EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end(), keyLess)) << what;
    const auto fullLess = [](const Row &a, const Row &b) {
        return std::tie(std::get<0>(a), std::get<1>(a), std::get<2>(a), std::get<3>(a), std::get<6>(a))
             < std::tie(std::get<0>(b), std::get<1>(b), std::get<2>(b), std::get<3>(b), std::get<6>(b));
    };
    std::sort(walked.begin(), walked.end(), fullLess);
    std::sort(selected.begin(), selected.end(), fullLess);
    ASSERT_EQ(walked.size(), selected.size()) << what;
    for (size_t i = 0; i < walked.size(); ++i) {
        const Row &w = walked[i], &s = selected[i];
        EXPECT_EQ(std::get<0>(w), std::get<0>(s)) << what << " row " << i;
        EXPECT_EQ(std::get<1>(w), std::get<1>(s)) << what << " row " << i;
        EXPECT_EQ(std::get<2>(w), std::get<2>(s)) << what << " row " << i;
        EXPECT_EQ(std::get<3>(w), std::get<3>(s)) << what << " row " << i;
        EXPECT_EQ(std::get<4>(w), std::get<4>(s)) << what << " row " << i;
        EXPECT_EQ(std::get<5>(w), std::get<5>(s)) << what << " row " << i;
        EXPECT_NEAR(std::get<6>(w), std::get<6>(s), 5e-5) << what << " row " << i;
        EXPECT_NEAR(std::get<7>(w), std::get<7>(s), 5e-5) << what << " row " << i;
    }
}

TEST_F(BalanceRows, OneWalkGivesTheRowsOfEachBalanceSelect)
{
    struct Case
    {
        const char *name;
        Filters filters;
        TDateTime begin, end;
    } cases[] = {
        {"everything to March", {}, day(2024, 2, 1), day(2024, 3, 31)},
        {"everything to mid January", {}, day(2023, 1, 1), day(2024, 1, 15)},
        {"a period of one day", {}, day(2024, 2, 2), day(2024, 2, 2)},
        {"cash and loan", {"1,3", "", "", ""}, day(2024, 1, 1), day(2024, 3, 31)},
        {"stock and fund kinds", {"", "8,10", "", ""}, day(2024, 1, 1), day(2024, 3, 31)},
        {"one share and the yuan", {"", "", "100,1", ""}, day(2024, 1, 1), day(2024, 3, 31)},
        {"person 4", {"", "", "", "4"}, day(2024, 1, 1), day(2024, 3, 31)},
        {"persons 1 and 2", {"", "", "", "1,2"}, day(2024, 1, 1), day(2024, 4, 30)},
        {"the hidden account asked for", {"10,4", "", "", ""}, day(2024, 1, 1), day(2024, 3, 31)},
        {"a list that is no list", {"1) or (1=1", "", "", ""}, day(2024, 1, 1), day(2024, 3, 31)},
        {"objects that are no list", {"", "", "x", ""}, day(2024, 1, 1), day(2024, 3, 31)},
        {"before the first line", {}, day(2020, 1, 1), day(2023, 1, 1)},
    };
    const unsigned all = TBalanceRows::UpTo | TBalanceRows::Period | TBalanceRows::Asset | TBalanceRows::SecuCash;
    // Read whole, and in three parts side by side whose sums must add up to the same rows.
    for (int parts : {1, 3}) {
        const readparts::TPartsForTests split(parts);
        for (const Case &c : cases) {
            TReportSet set;
            configure(set, c.filters, c.begin, c.end);
            TStatistic stat;
            TBalanceRows walked;
            ASSERT_TRUE(stat.ReadBalances(set, all, walked)) << c.name;
            QString upTo, period, asset, cash;
            stat.GetBalanceSQL(set, upTo);
            stat.GetPeriodBalanceSQL(set, period);
            stat.GetAssetBalanceSQL(set, asset);
            stat.GetSecuCashBalanceSQL(set, cash);
            const std::string name = std::string(c.name) + (parts > 1 ? " (in parts)" : "");
            expectSameRows(walkRows(walked.UpToRows), selectRows(upTo, true), name + ", to the end");
            expectSameRows(walkRows(walked.PeriodRows), selectRows(period, true), name + ", the period");
            expectSameRows(walkRows(walked.AssetRows), selectRows(asset, true), name + ", assets");
            expectSameRows(walkRows(walked.SecuCashRows), selectRows(cash, false), name + ", securities cash");
        }
    }
}

TEST_F(BalanceRows, OnlyTheSetsAskedForAreFilled)
{
    TReportSet set;
    set.SetBeginDate(day(2024, 1, 1));
    set.SetEndDate(day(2024, 3, 31));
    TStatistic stat;
    TBalanceRows rows;
    ASSERT_TRUE(stat.ReadBalances(set, TBalanceRows::Asset | TBalanceRows::SecuCash, rows));
    EXPECT_TRUE(rows.UpToRows.isEmpty());
    EXPECT_TRUE(rows.PeriodRows.isEmpty());
    EXPECT_FALSE(rows.AssetRows.isEmpty());
    EXPECT_FALSE(rows.SecuCashRows.isEmpty());
    // An end date no select could write reads nothing.
    set.SetEndDate(-1e9);
    EXPECT_FALSE(stat.ReadBalances(set, TBalanceRows::UpTo, rows));
    EXPECT_TRUE(rows.UpToRows.isEmpty());
}

} // namespace
} // namespace statistic_balance_rows_test
