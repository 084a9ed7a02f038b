// A save or delete is all or nothing: whatever statement the book refuses, the book, the balance
// cache, the change counter and the object's ID stay as they were, and the cause is logged.
#include "ModelBook.h"
#include "TransTestData.h"

#include <gtest/gtest.h>

namespace trans_failure_test {

using namespace modeltest;

namespace {

struct Refusal
{
    const char *name;
    const char *kind;  // INSERT, UPDATE, DELETE
    const char *table;
    const char *condition;
    bool update; // the refused save updates a stored transaction (else it inserts a new one)
};

void PrintTo(const Refusal &r, std::ostream *os) { *os << r.name; }

class TransFailureTest : public ModelBook, public ::testing::WithParamInterface<Refusal>
{
protected:
    void SetUp() override
    {
        ModelBook::SetUp();
        // One stored transaction, so that a new header's largest ID could point at it.
        stored = std::make_unique<TStdTransaction>(); // after the book is open: entities bind to it when made
        fillSample(*stored);
        ASSERT_TRUE(stored->Save());
    }

    QString cacheState() const
    {
        QString text;
        for (int acct : {-1, 1, 2, 3, 7})
            for (int object : {1, 2})
                if (const TAcctObjBalanceItem *item = cache.FindItem(acct, object))
                    text += QStringLiteral("%1/%2=%3,%4;").arg(acct).arg(object).arg(item->LastSum).arg(item->CurrenctSum);
        return text;
    }

    std::unique_ptr<TStdTransaction> stored;
};

TEST_P(TransFailureTest, ARefusedStatementLeavesEverythingAsBefore)
{
    const Refusal &r = GetParam();
    TStdTransaction t;
    if (r.update) {
        ASSERT_TRUE(t.Load(stored->ID));
    } else {
        fillSample(t);
    }
    // New lines: the third one (account 7) is the one some refusals aim at.
    t.Statements.Clear();
    t.Statements.Add(makeLine(1, 105, 2, -30));
    t.Statements.Add(makeLine(3, 105, 2, 20));
    t.Statements.Add(makeLine(7, 105, 2, 10));
    t.AcctNo1 = 77;
    t.Description = QStringLiteral("不该存下");

    const QString before = bookState();
    const QString cacheBefore = cacheState();
    const int changes = DataChangeCount;
    const int idBefore = t.ID;
    const int records = logRecords();

    refuse(QString::fromLatin1(r.kind), QString::fromLatin1(r.table), QString::fromLatin1(r.condition));
    EXPECT_FALSE(t.Save());

    EXPECT_EQ(bookState(), before);
    EXPECT_EQ(cacheState(), cacheBefore);
    EXPECT_EQ(DataChangeCount, changes);
    EXPECT_EQ(t.ID, idBefore);
    EXPECT_GT(logRecords(), records);
    EXPECT_TRUE(logText().contains(QStringLiteral("refused")));

    // Once the book takes it again, the same object saves whole.
    allowAll();
    ASSERT_TRUE(t.Save());
    EXPECT_EQ(count(QStringLiteral("from TBStatement where TransID=%1").arg(t.ID)), 3);
    EXPECT_EQ(count(QStringLiteral("from TBStatement where TransID=%1").arg(stored->ID)), 3);
    EXPECT_EQ(t.ID != stored->ID, !r.update);
    EXPECT_EQ(count(QStringLiteral("from TBStatement s where not exists (select 1 from TBTransaction h where h.ID=s.TransID)")), 0);
}

const Refusal refusals[] = {
    {"NewLineInsert", "INSERT", "TBStatement", "NEW.AcctID = 7", false},
    {"UpdatedLineInsert", "INSERT", "TBStatement", "NEW.AcctID = 7", true},
    {"NewHeaderInsert", "INSERT", "TBTransaction", "", false},
    {"NewFinalUpdate", "UPDATE", "TBTransaction", "NEW.AcctNo1 = 77", false},
    {"UpdatedHeader", "UPDATE", "TBTransaction", "", true},
    {"UpdatedFinalUpdate", "UPDATE", "TBTransaction", "NEW.AcctNo1 = 77", true},
    {"UpdatedOldLinesDelete", "DELETE", "TBStatement", "", true},
};

INSTANTIATE_TEST_SUITE_P(Statements, TransFailureTest, ::testing::ValuesIn(refusals),
                         [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

using SaveAsRecordedFailureTest = ModelBook;

TEST_F(SaveAsRecordedFailureTest, ARefusedSaveLeavesThePlannedTransactionAsItWas)
{
    TStdTransaction plan(TransTablePlanned);
    fillSample(plan);
    ASSERT_TRUE(plan.Save());
    const int planID = plan.ID;
    const QString before = bookState();

    refuse(QStringLiteral("INSERT"), QStringLiteral("TBStatement"));
    EXPECT_FALSE(plan.SaveAsRecorded());
    EXPECT_EQ(bookState(), before);
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(plan.ID, planID);
    EXPECT_EQ(plan.TransTable, QStringLiteral("TBPlanTransaction"));
    EXPECT_EQ(plan.StatementTable, QStringLiteral("TBPlanStatement"));

    allowAll();
    ASSERT_TRUE(plan.SaveAsRecorded());
    EXPECT_EQ(count(QStringLiteral("from TBStatement where TransID=%1").arg(plan.ID)), 3);
}

class TransDeleteFailureTest : public ModelBook, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(TransDeleteFailureTest, ARefusedDeleteLeavesEverythingAsBefore)
{
    TStdTransaction t;
    fillSample(t);
    ASSERT_TRUE(t.Save());
    const QString before = bookState();
    const double sum = cache.FindItem(1, 1)->LastSum;
    const int changes = DataChangeCount;

    refuse(QStringLiteral("DELETE"), QString::fromLatin1(GetParam()));
    EXPECT_FALSE(t.Delete());
    EXPECT_EQ(bookState(), before);
    ASSERT_NE(cache.FindItem(1, 1), nullptr);
    EXPECT_EQ(cache.FindItem(1, 1)->LastSum, sum);
    EXPECT_EQ(DataChangeCount, changes);
    EXPECT_TRUE(logText().contains(QStringLiteral("refused")));
}

INSTANTIATE_TEST_SUITE_P(Tables, TransDeleteFailureTest, ::testing::Values("TBStatement", "TBTransaction"));

} // namespace
} // namespace trans_failure_test
