// The deposit rate table in the shared public database: one row per currency, kind and term.
#include "DepositRate.h"

#include "AcctBook.h"

namespace {

class DepositRates : public accttest::AcctBook
{
protected:
    void SetUp() override
    {
        AcctBook::SetUp();
        shared = folder.file(QStringLiteral("lslink.mdb"));
        ASSERT_TRUE(QFile::copy(testenv::dataDir() + QStringLiteral("/lslink.mdb"), shared));
        // The copy takes over the source's permissions, and a read-only one could not be emptied
        // or given new rates.
        QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner);
        conn.GetConnection()->attach(shared, QStringLiteral("lslink"));
        native(QStringLiteral("DELETE FROM lslink.HbRate")); // the shipped rates aside
    }
    QString shared;
};

TEST_F(DepositRates, SettingARateTwiceKeepsOneRowWithTheSecondRate)
{
    ASSERT_TRUE(SetSavingRate(1, 40, 12, 22500));
    // The first call leaves out the query and this one passes the fixture's own; both must reach
    // the same row.
    ASSERT_TRUE(SetSavingRate(1, 40, 12, 7200, q.get())); // 0.72 %
    EXPECT_EQ(count(QStringLiteral("from HBRate where CurrType=1 and DepoType=40 and DepoTime=12")), 1);
    EXPECT_EQ(GetSavingRate(1, 40, 12), 7200);
}

TEST_F(DepositRates, EachOfTheThreeCodesTellsRowsApart)
{
    ASSERT_TRUE(SetSavingRate(1, 40, 12, 22500));
    // This row and the next two each differ from the first in a single code, so a lookup that
    // ignored one code would mix up two rates.
    ASSERT_TRUE(SetSavingRate(2, 40, 12, 1000));
    ASSERT_TRUE(SetSavingRate(1, 20, 12, 1710));
    ASSERT_TRUE(SetSavingRate(1, 40, 6, 2070));
    EXPECT_EQ(GetSavingRate(1, 40, 12), 22500);
    EXPECT_EQ(GetSavingRate(2, 40, 12), 1000);
    EXPECT_EQ(GetSavingRate(1, 20, 12), 1710);
    EXPECT_EQ(GetSavingRate(1, 40, 6), 2070);
    // No shorter term steps in here: 24 months gives -1 although 12 is stored, while
    // GetDefaultRate would take the 12-month rate.
    EXPECT_EQ(GetSavingRate(1, 40, 24), -1); // never stored
    EXPECT_EQ(GetSavingRate(3, 10, 0), -1);
}

TEST_F(DepositRates, TheListShowsEveryRow)
{
    ASSERT_TRUE(SetSavingRate(1, 40, 12, 22500));
    ASSERT_TRUE(SetSavingRate(1, 40, 3, 1710));
    TLsQuery list;
    OpenSavingRates(&list);
    QStringList rows;
    for (; !list.Eof(); list.Next())
        rows << QStringLiteral("%1|%2|%3").arg(list.FieldByName("DepoTime")->AsInteger()).arg(
                    list.FieldByName("ARate")->AsInteger()).arg(list.FieldByName("CurrType")->AsInteger());
    list.Close();
    // Sorting as text makes the check independent of the list's order, and puts "12" before "3".
    rows.sort();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("12|22500|1"), QStringLiteral("3|1710|1")}));
    OpenSavingRates(nullptr); // nothing to open
}

} // namespace
