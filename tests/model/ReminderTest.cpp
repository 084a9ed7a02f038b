// The reminder engine: each dated kind fires on its day (or within its lead) and not the day before,
// switches and limits, the "no reminders today" date, automatic plans at open and the goals.
#include "IncExp.h"
#include "IniUnt.h"
#include "ModelBook.h"
#include "Reminder.h"
#include "Schedule.h"
#include "TransType.h"

namespace reminder_test {

using namespace modeltest;

namespace {

TDateTime d(int Y, int M, int D) { return jetdate::encodeDate(Y, M, D); }

// The helpers go straight to the tables by SQL, past the engine, so a test can decide exactly
// which rows exist before the engine reads them.
class ReminderBook : public ModelBook
{
protected:
    // ASSERT_TRUE returns from this helper only: after a failed statement the test is marked
    // failed, yet its own next line still runs. The failing SQL is printed with it.
    void exec(const QString &Sql)
    {
        TLsQuery q;
        ASSERT_TRUE(q.ExecSQL(Sql)) << qPrintable(Sql);
    }
    // The texts of a list.
    static QStringList texts(const TRemindList &List)
    {
        // The order of the list is kept, so comparing two results also compares the order of the
        // entries.
        QStringList t;
        for (const RRemind &r : List)
            t << r.RemindText;
        return t;
    }
};

// Fires has to be the very first day on which Text appears, because the test also reads the list
// for Fires - 1 and expects Text to be absent there.
struct DayCase
{
    const char *Setup;  // rows that make the reminder
    bool Bond;          // read the bond list, else the general list
    TDateTime Fires;    // the first day it is shown, with Text
    const char *Text;
};

TEST_F(ReminderBook, EachReminderKindFiresOnItsDayAndNotTheDayBefore)
{
    // The lead is three days in the birthday rows that count down: 30 December plus 3 gives 2
    // January of the next year. For the bonds, 31 December is announced on the 28th and 10 May on
    // the 7th. Stored years of birthdays and pay dates do not matter: a PayDate2 in 2020 is worded
    // as 2026-12-31.
    const DayCase cases[] = {
        {"insert into TBPerson (Name,Type,Birth) values('小明',0,#1990-06-15#)", false, d(2026, 6, 12),
         "今天离\"小明\"的生日[2026-06-15]还有3天"},
        // 29 February falls on 28 February in a common year.
        {"insert into TBPerson (Name,Type,Birth) values('闰',0,#2000-02-29#)", false, d(2026, 2, 28),
         "今天是\"闰\"的生日[2026-02-28]"},
        // Across the year's end.
        {"insert into TBPerson (Name,Type,Birth) values('元',0,#1980-01-02#)", false, d(2026, 12, 30),
         "今天离\"元\"的生日[2027-01-02]还有3天"},
        // Only PayDate2 set: still looked at; 31 December reminded from the 28th.
        {"insert into TBDebtObject (TransObjID,DebtName,EndDate,PayDate2) values(7,'国债01',#2030-01-01#,#2020-12-31#)",
         true, d(2026, 12, 28), "国债\"国债01\"2026-12-31即将付息"},
        {"insert into TBDebtObject (TransObjID,DebtName,EndDate,PayDate1) values(8,'国债02',#2026-05-10#,#2020-08-01#)",
         true, d(2026, 5, 7), "国债\"国债02\"2026-05-10到期"},
    };
    for (const DayCase &c : cases) {
        SCOPED_TRACE(c.Text);
        exec(QString::fromUtf8(c.Setup));
        TReminder r;
        r.FixedToday = c.Fires - 1;
        // Both days are read from one engine with no change to the book in between, so the rebuild
        // is forced instead of being left to the change stamp.
        r.SetForceRefresh(true);
        // The whole wording is compared, including the number of days left; other entries in the
        // list do not disturb the check.
        EXPECT_FALSE(texts(c.Bond ? r.GetBondReminds() : r.GetReminds()).contains(QString::fromUtf8(c.Text)));
        r.FixedToday = c.Fires;
        EXPECT_TRUE(texts(c.Bond ? r.GetBondReminds() : r.GetReminds()).contains(QString::fromUtf8(c.Text)));
        // Each case starts without the rows of the one before. This removes every person with a
        // birthday, not just the one the case added.
        exec(QStringLiteral("delete from TBPerson where Birth is not null"));
        exec(QStringLiteral("delete from TBDebtObject"));
    }
}

TEST_F(ReminderBook, ListsAreRebuiltOnlyWhenTheBookChanged)
{
    TReminder r;
    r.FixedToday = d(2026, 6, 15);
    // Claims that the lists are up to date with the current change count although none was built.
    // The plain SQL insert that follows is expected not to move that count, so the birthday of
    // this very day stays out until a rebuild is forced.
    r.RefreshStamp = DataChangeCount;
    exec(QStringLiteral("insert into TBPerson (Name,Type,Birth) values('小明',0,#1990-06-15#)"));
    EXPECT_TRUE(r.GetReminds().empty());
    EXPECT_EQ(r.SetForceRefresh(true)->GetReminds().size(), 1u);
    r.SetForceRefresh(false);
    // Seen and nothing changed: nothing new to show.
    r.SetSeen(true);
    // With forcing switched off, this is what makes the engine look again. The answer is still no
    // because the lists were marked as seen and their counts are the same; taking the mark away
    // brings the same birthday back.
    MarkBookChanged();
    EXPECT_FALSE(r.HasReminds());
    r.SetSeen(false);
    EXPECT_TRUE(r.HasReminds());
}

TEST_F(ReminderBook, SwitchesAndLimits)
{
    TReminder r;
    // Emptied first so that kind 3 surely has no row, while kind 5 has one that says off: the two
    // ways of being off.
    exec(QStringLiteral("delete from TBRemindTypeSet"));
    exec(QStringLiteral("insert into TBRemindTypeSet (id,IsRemind) values(5,0)"));
    EXPECT_FALSE(r.IsKindOn(3)); // no row: off
    EXPECT_TRUE(r.SetKindOn(5, true));
    EXPECT_TRUE(r.IsKindOn(5));
    // Nothing has been stored yet, so this is the default of 10 percent.
    EXPECT_DOUBLE_EQ(r.GetBudgetTolerance(), 0.1);
    EXPECT_TRUE(r.SetBudgetTolerance(0.25));
    EXPECT_DOUBLE_EQ(r.GetBudgetTolerance(), 0.25);
    EXPECT_TRUE(r.SetCreditLimitRemind(3, Currency::fromDouble(500)));
    // A second limit for the same account replaces the first: the query below finds one row
    // holding 800.5, not two rows.
    EXPECT_TRUE(r.SetCreditLimitRemind(3, Currency::fromDouble(800.5)));
    EXPECT_TRUE(r.SettingExists(2, 3, 0));
    TLsQuery q;
    ASSERT_TRUE(r.OpenSettings(&q, 2));
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("MaxValue")->AsCurrency(), Currency::fromDouble(800.5));
    // Read before the query is closed, as the deletes below need the id.
    const int settingId = q.FieldByName("ID")->AsInteger();
    q.Close();
    // Kind 13 switches the budget kind off and deletes nothing.
    EXPECT_TRUE(r.DeleteRemind(13, settingId));
    // Kind 5 was switched on above, so the off state can only come from the delete call. That call
    // was given the id of the credit card row, which must survive it; only the call with kind 2
    // removes the row.
    EXPECT_FALSE(r.IsKindOn(5));
    EXPECT_TRUE(r.SettingExists(2, 3, 0));
    EXPECT_TRUE(r.DeleteRemind(2, settingId));
    EXPECT_FALSE(r.SettingExists(2, 3, 0));
}

// The reminder settings list the credit cards to choose from: every card row with its limit.
TEST_F(ReminderBook, CreditCardAccountsAreOpenedOnTheCallersQuery)
{
    TReminder r;
    exec(QStringLiteral("delete from TBCreditCardAcct"));
    exec(QStringLiteral("insert into TBCreditCardAcct (AcctID, Limited) values (3, 5000)"));
    exec(QStringLiteral("insert into TBCreditCardAcct (AcctID, Limited) values (8, 1234.5)"));
    TLsQuery q;
    ASSERT_TRUE(r.OpenCreditCardAccts(&q));
    QStringList cards;
    // The default number format of arg keeps six significant digits, which is enough here: 5000
    // gives \"5000\" and 1234.5 gives \"1234.5\".
    for (; !q.Eof(); q.Next())
        cards << QStringLiteral("%1|%2").arg(q.FieldByName("AcctID")->AsInteger()).arg(q.FieldByName("Limited")->AsCurrency().toDouble());
    // The test relies on no row order from the query, so the texts are sorted before they are
    // compared.
    std::sort(cards.begin(), cards.end());
    EXPECT_EQ(cards, QStringList({QStringLiteral("3|5000"), QStringLiteral("8|1234.5")}));
    EXPECT_EQ(logRecords(), 0);

    exec(QStringLiteral("delete from TBCreditCardAcct"));
    // The query is used again without being closed first. A table without cards is a success with
    // no rows, not a failure.
    ASSERT_TRUE(r.OpenCreditCardAccts(&q));
    EXPECT_TRUE(q.Eof());
}

TEST_F(ReminderBook, NoRemindTodayLastsOnlyToday)
{
    // Declared before the engine, which is given its address, so that it is destroyed after it.
    // The file lies in the test's own folder.
    TLsIniFile ini;
    ini.FileName = folder.file(QStringLiteral("remind.ini"));
    TReminder r(&ini);
    r.FixedToday = d(2026, 3, 1);
    EXPECT_FALSE(r.IsNoRemindToday());
    r.SetNoRemindToday(true);
    EXPECT_TRUE(r.IsNoRemindToday());
    // What is kept is tied to a date: the choice made on 1 March has no effect on the 2nd, without
    // anyone resetting it.
    r.FixedToday = d(2026, 3, 2);
    EXPECT_FALSE(r.IsNoRemindToday());
    // Back to the day of the choice, since on 2 March the answer is no anyway and would not show
    // that the choice was withdrawn.
    r.FixedToday = d(2026, 3, 1);
    r.SetNoRemindToday(false);
    EXPECT_FALSE(r.IsNoRemindToday());
}

TEST_F(ReminderBook, DueAutomaticPlansRunAtOpen)
{
    TPlanTrans plan;
    plan.Describe = QStringLiteral("房租");
    plan.SetCyc(TSchedule::CycMonth);
    plan.Frequency = 1;
    plan.RepeatTimes = 12;
    // Forty days back makes exactly two monthly dates due: the first one, and the next, nine to
    // twelve days ago depending on the month. The third lies more than two weeks ahead.
    plan.BeginDate = jetdate::today() - 40;
    plan.AutoExecute = true;
    // The transaction is filled in through this pointer and not deleted here. It has to be
    // complete before the plan is saved, because the run works from the stored plan.
    auto *t = dynamic_cast<TIncExp *>(plan.NewTransaction(TTT_Exp));
    ASSERT_NE(t, nullptr);
    t->Category.CategoryID = 105;
    t->Category.TransType = TTT_Exp;
    t->AcctID = 1;
    t->CurrType = 1;
    t->SetSum(Currency::fromUnits(1500));
    t->SetTransDate(plan.BeginDate);
    ASSERT_TRUE(plan.Save());

    RunAutoPlans();
    TSchedule after;
    // Loaded afresh from the book, as the run does its counting there and not in the plan object
    // above.
    ASSERT_TRUE(after.Load(plan.ID));
    EXPECT_EQ(after.ExcutedTimes, 2);
    TReminder r;
    // One entry for the plan, although it was executed twice.
    EXPECT_EQ(r.GetTodayExecutedPlans().size(), 1u);
    RunAutoPlans(); // nothing more is due
    ASSERT_TRUE(after.Load(plan.ID));
    EXPECT_EQ(after.ExcutedTimes, 2);
}

TEST_F(ReminderBook, GoalsAreStoredAndFound)
{
    exec(QStringLiteral("insert into TBGoalSetting (Name,BeginDate,EndDate,GoalValue,GoalType) "
                        "values('买\"房\"',#2026-01-01 10:00:00#,#2030-12-31#,500000,1)"));
    TLsQuery q;
    const int id = TGoal::GetMaxID(&q);
    ASSERT_GT(id, 0);
    TGoal g;
    ASSERT_TRUE(g.Load(id));
    EXPECT_EQ(g.Name, QStringLiteral("买\"房\""));
    // The row was stored with 10:00 as its time; loading leaves the plain day.
    EXPECT_EQ(g.BeginDate, d(2026, 1, 1));
    EXPECT_EQ(g.GoalValue, Currency::fromDouble(500000));
    EXPECT_FALSE(TGoal().Load(id + 1));
    EXPECT_TRUE(TGoal::NameExists(&q, QStringLiteral("买\"房\""), 0));
    // The last argument is a goal to leave out of the search, so a goal does not clash with its
    // own name; 0 leaves out none.
    EXPECT_FALSE(TGoal::NameExists(&q, QStringLiteral("买\"房\""), id));
    ASSERT_TRUE(TGoal::OpenGoals(&q, 1));
    EXPECT_EQ(q.RecordCount(), 1);
    // The goal was stored with GoalType 1, so asking for 0 still succeeds but lists nothing.
    ASSERT_TRUE(TGoal::OpenGoals(&q, 0));
    EXPECT_EQ(q.RecordCount(), 0);
    q.Close();

    for (int acct : {0, 4}) {
        TGoalAcctRelation rel;
        rel.GoalID = id;
        rel.AcctID = acct;
        EXPECT_TRUE(rel.Save());
    }
    // Proves that the relation was really stored, so that finding none after the delete means
    // something. The delete goes by goal and takes both accounts' rows.
    EXPECT_TRUE(q.HasRecords(QStringLiteral("select * from TBGoalAcctRelation where GoalID=%1 and AcctID=4").arg(id)));
    EXPECT_TRUE(TGoal::DeleteAcctRelations(&q, id));
    EXPECT_FALSE(q.HasRecords(QStringLiteral("select * from TBGoalAcctRelation where GoalID=%1").arg(id)));
}

TEST_F(ReminderBook, AccountEndDatesFromThreeDaysAheadAndAfter)
{
    exec(QStringLiteral("insert into TBStdAcct (Name,AcctType,Finished,WriteOff) values('定期一年',5,0,0)"));
    TLsQuery q;
    QString id;
    // The highest ID is that of the account just inserted; the deposit row must point to it.
    q.GetSQLValue(QStringLiteral("select max(ID) as M from TBStdAcct"), QStringLiteral("M"), id);
    exec(QStringLiteral("insert into TBDepositAcct (AcctID,EndDate,RemindFlag) values(%1,#2026-09-10#,0)").arg(id));
    const QString text = QStringLiteral("账户\"定期一年\"2026-09-10到期");
    TReminder r;
    r.SetForceRefresh(true);
    // Only the first entry names std::pair, and the others take their type from it. The end date
    // less 3 days is 7 September: the 6th is quiet, the 7th shows the text, and on 1 October, long
    // past the end, it is still shown.
    for (auto [day, shown] : {std::pair{d(2026, 9, 6), false}, {d(2026, 9, 7), true}, {d(2026, 10, 1), true}}) {
        r.FixedToday = day;
        const TRemindList &list = r.GetReminds();
        EXPECT_EQ(texts(list).contains(text), shown) << qPrintable(jetdate::formatDate(day));
        if (shown) {
            EXPECT_EQ(list.front().RemindType, 12);
        }
    }
    QStringList days;
    // The engine's day is still 1 October, so the account is found by the range asked for and not
    // by how near its end is.
    r.GetMaturityDays(&days, d(2026, 9, 1), d(2026, 9, 30));
    ASSERT_EQ(days.size(), 1);
    EXPECT_TRUE(days.front().endsWith(QStringLiteral("|账户\"定期一年\"到期")));
    days.clear();
    // The range begins one day after the end date. Unlike the reminder list, it does not carry
    // past end dates along.
    r.GetMaturityDays(&days, d(2026, 9, 11), d(2026, 9, 30));
    EXPECT_TRUE(days.isEmpty());
    // The same account with its day as a date.
    const QList<TReminder::RMaturity> dated = r.GetMaturityDays(d(2026, 9, 1), d(2026, 9, 30));
    ASSERT_EQ(dated.size(), 1);
    EXPECT_EQ(dated.front().Date, d(2026, 9, 10));
    EXPECT_EQ(dated.front().AcctID, id.toInt());
    // This text has curly quotation marks, while the entries in the text list have straight ones.
    EXPECT_EQ(dated.front().Text(), QStringLiteral("账户“定期一年”到期"));
    EXPECT_TRUE(r.GetMaturityDays(d(2026, 9, 11), d(2026, 9, 30)).isEmpty());
}

// The per-kind checks give exactly the entries of their kinds that the whole list gives, append to
// what the list holds, and keep to the switches.
TEST_F(ReminderBook, PerKindChecksGiveTheEntriesOfTheirKinds)
{
    exec(QStringLiteral("insert into TBSecurities (TransObjID,SecuName,SecuCode) values(901,'低价股','600001')"));
    exec(QStringLiteral("insert into TBSecurities (TransObjID,SecuName,SecuCode) values(902,'高价股','600002')"));
    exec(QStringLiteral("insert into TBSecurities (TransObjID,SecuName,SecuCode) values(903,'平价股','600003')"));
    exec(QStringLiteral("insert into TBOpenFund (TransObjID,ShortName,Code) values(911,'稳健基金','100001')"));
    exec(QStringLiteral("insert into TBOpenFund (TransObjID,ShortName,Code) values(912,'平稳基金','100002')"));
    // An older price that would be out of the band does not count: the latest one does.
    const char *const prices[] = {"(901,#2026-05-01#,5)", "(902,#2026-04-01#,10)", "(902,#2026-05-01#,30)",
                                  "(903,#2026-05-01#,12)", "(911,#2026-05-01#,0.9)", "(912,#2026-04-01#,0.1)",
                                  "(912,#2026-05-01#,1.2)"};
    for (const char *p : prices)
        exec(QStringLiteral("insert into TBStdPrice (ObjectID,PriceDate,MessureQuant) values") + QString::fromLatin1(p));
    // Against the band 8 to 20, the latest prices 5 and 30 fall outside and 12 inside; 904 has
    // neither a security nor a price and gives nothing. Against 1 to 2, fund 911 at 0.9 is too
    // low, and 912 counts with 1.2, not with its older 0.1. That makes two securities and one
    // fund.
    const char *const settings[] = {"(3,901,8,20)", "(3,902,8,20)", "(3,903,8,20)", "(3,904,8,20)",
                                    "(4,911,1,2)",  "(4,912,1,2)"};
    for (const char *row : settings)
        exec(QStringLiteral("insert into TBRemindSetting (RemindType,ObjectID,MinValue,MaxValue) values") +
             QString::fromLatin1(row));
    // Seen from 14 June, the 17th is just within the three days and the 19th is not. The third
    // person is near enough but has Type 2 and is expected to be left out.
    exec(QStringLiteral("insert into TBPerson (Name,Type,Birth) values('小明',0,#1990-06-17#)"));
    exec(QStringLiteral("insert into TBPerson (Name,Type,Birth) values('小红',0,#1990-06-19#)"));
    exec(QStringLiteral("insert into TBPerson (Name,Type,Birth) values('银行',2,#1990-06-16#)"));
    exec(QStringLiteral("insert into TBStdAcct (Name,AcctType,Finished,WriteOff) values('定期',5,0,0)"));
    // Takes the highest account ID, so each detail row must follow directly on its own account.
    // This deposit ended in May and still counts, next to the loan ending in two days.
    exec(QStringLiteral("insert into TBDepositAcct (AcctID,EndDate,RemindFlag) select max(ID),#2026-05-10#,0 from TBStdAcct"));
    exec(QStringLiteral("insert into TBStdAcct (Name,AcctType,Finished,WriteOff) values('房贷',6,0,0)"));
    exec(QStringLiteral("insert into TBDebtAcct (AcctID,EndDate,PayMode) select max(ID),#2026-06-16#,1 from TBStdAcct"));

    TReminder r;
    r.FixedToday = d(2026, 6, 14);
    TRemindList all;
    r.BuildReminds(all);
    auto ofKinds = [&all](std::initializer_list<int> Kinds) {
        QStringList t;
        for (const RRemind &e : all)
            if (std::find(Kinds.begin(), Kinds.end(), e.RemindType) != Kinds.end())
                t << e.RemindText;
        return t;
    };
    // Pointers to the member functions let one loop put the four checks to the same test. The
    // fixed count is needed as well: two empty lists would also be equal.
    const struct
    {
        void (TReminder::*check)(TRemindList &);
        std::initializer_list<int> kinds;
        int expected;
    } checks[] = {{&TReminder::CheckSecurities, {3}, 2},
                  {&TReminder::CheckFunds, {4}, 1},
                  {&TReminder::CheckBirthdays, {10}, 1},
                  {&TReminder::CheckMaturities, {12, 15}, 2}};
    for (const auto &c : checks) {
        // The blank entry stands for what a caller already had in the list. It must still be in
        // front after the check, and is then removed, since the whole list has no such entry.
        TRemindList list;
        list.push_back(RRemind{});
        (r.*c.check)(list);
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.front().RemindType, 0); // what the list held stays
        list.erase(list.begin());
        EXPECT_EQ(texts(list), ofKinds(c.kinds));
        EXPECT_EQ(int(list.size()), c.expected) << texts(list).join(QLatin1Char('|')).toStdString();
    }
    // The amounts are the distances from the band: 8 - 5 = 3 and 30 - 20 = 10.
    EXPECT_EQ(ofKinds({3}), (QStringList{QStringLiteral("证券\"低价股\"行情低于提醒设置3.0000元"),
                                         QStringLiteral("证券\"高价股\"行情超出提醒设置10.0000元")}));

    // Switched off, the price kinds give nothing; birthdays and end dates take no switch.
    exec(QStringLiteral("update TBRemindTypeSet set IsRemind=0"));
    TRemindList off;
    r.CheckSecurities(off);
    r.CheckFunds(off);
    EXPECT_TRUE(off.empty());
    r.CheckBirthdays(off);
    r.CheckMaturities(off);
    // One birthday and two end dates, the same as with the switches on.
    EXPECT_EQ(off.size(), 3u);
}

// Needs no book, so it is a plain test without the fixture.
TEST(ReminderKinds, NamesOfKinds)
{
    QString name = QStringLiteral("x");
    GetRemindKindName(8, name);
    EXPECT_EQ(name, QStringLiteral("计划执行"));
    GetRemindKindName(16, name);
    EXPECT_EQ(name, QStringLiteral("理财目标到期"));
    GetRemindKindName(17, name);
    EXPECT_EQ(name, QStringLiteral("理财目标到期"));
}

} // namespace
} // namespace reminder_test
