// The value reminders: each kind stays quiet at its limit and fires just past it (balances, credit
// cards, security and fund prices, budget lines of this month), goals on their end day, the count
// that decides whether there is something to show, and the due automatic plans of an open.
#include "RemindBook.h"

#include "IncExp.h"
#include "Schedule.h"
#include "TransType.h"

namespace reminder_value_test {

using namespace remindtest;

namespace {

struct ValueCase
{
    const char *Label;
    int Kind;         // 1 balance, 2 credit card, 3 security, 4 fund
    double Min, Max;  // the setting (kind 2: Max is the reminder point)
    double Limit;     // kind 2: the card's credit limit
    double Quiet;     // a balance or price that gives no reminder
    double Fires;     // one that gives Text
    const char *Text;
    const char *ListText;
};

TEST_F(RemindBook, EachValueKindIsQuietAtItsLimitAndFiresPastIt)
{
    const ValueCase cases[] = {
        {"below minimum", 1, 100, 0, 0, 100, 99.99, "账户\"现金\"余额比账户最小限额低0.01元(人民币)", "账户余额提醒"},
        {"above maximum", 1, 0, 5000, 0, 5000, 6234.5, "账户\"现金\"余额比账户最大限额高1,234.50元(人民币)",
         "账户余额提醒"},
        // Minimum and maximum 0: any negative balance, never a positive one.
        {"no limits", 1, 0, 0, 0, 1000000, -0.01, "账户\"现金\"余额比账户最小限额低0.01元(人民币)", "账户余额提醒"},
        // An overdraft of exactly the reminder point does not remind; a positive balance never does.
        {"card point", 2, 0, 500, 10000, -500, -500.01, "信用卡账户\"信用卡\"透支超过提醒点0.01元(人民币)",
         "账户余额提醒"},
        {"card positive", 2, 0, 0, 10000, 5, -0.01, "信用卡账户\"信用卡\"透支超过提醒点0.01元(人民币)", "账户余额提醒"},
        {"card limit", 2, 0, 20000, 10000, -10000, -10000.5, "信用卡账户\"信用卡\"透支超过限额0.50元(人民币)",
         "账户余额提醒"},
        {"security low", 3, 10, 20, 0, 10, 9.9999, "证券\"万科A\"行情低于提醒设置0.0001元", "证券行情提醒"},
        {"security high", 3, 10, 20, 0, 20, 1234.5, "证券\"万科A\"行情超出提醒设置1,214.5000元", "证券行情提醒"},
        // A high price of 0 is no upper limit, as the settings dialog has it.
        {"fund no high", 4, 1, 0, 0, 1000, 0.9, "基金\"华夏成长\"行情低于提醒设置0.1000元", "基金行情提醒"},
        {"fund high", 4, 0, 1.5, 0, 1.5, 1.5012, "基金\"华夏成长\"行情超出提醒设置0.0012元", "基金行情提醒"},
    };
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(c.Label);
        exec(QStringLiteral("delete from TBRemindSetting"));
        exec(QStringLiteral("delete from TBStatement"));
        int object = 0;
        std::function<void(double)> setValue;
        switch (c.Kind) {
        case 1:
            object = addAccount(QStringLiteral("现金"), 1);
            setValue = [&](double v) { setHolding(object, 1, v); };
            break;
        case 2:
            object = addAccount(QStringLiteral("信用卡"), 3);
            exec(QStringLiteral("insert into TBCreditCardAcct (AcctID,Limited) values(%1,%2)").arg(object).arg(c.Limit));
            setValue = [&](double v) { setHolding(object, 1, v); };
            break;
        default:
            object = addInvestment(c.Kind, c.Kind == 3 ? QStringLiteral("万科A") : QStringLiteral("华夏成长"));
            setValue = [&](double v) { addPrice(object, v); };
        }
        addSetting(c.Kind, object, c.Min, c.Max);
        const int settingID = maxID(QStringLiteral("TBRemindSetting"));
        TReminder r;
        r.SetForceRefresh(true);

        setValue(c.Quiet);
        EXPECT_TRUE(ofKind(r.GetReminds(), c.Kind).empty()) << qPrintable(texts(r.GetReminds()).join(u'|'));

        setValue(c.Fires);
        const TRemindList list = ofKind(r.GetReminds(), c.Kind);
        ASSERT_EQ(list.size(), 1u) << qPrintable(texts(r.GetReminds()).join(u'|'));
        const RRemind &rec = list.front();
        EXPECT_EQ(rec.RemindText, QString::fromUtf8(c.Text));
        EXPECT_EQ(rec.ListText, QString::fromUtf8(c.ListText));
        EXPECT_EQ(rec.ID, settingID);
        EXPECT_EQ(rec.ObjectID, object);
        EXPECT_EQ(rec.MaxValue, Currency::fromDouble(c.Max));
        EXPECT_EQ(rec.CurrentValue, Currency::fromDouble(c.Kind == 2 ? -c.Fires : c.Fires));

        // Switched off: nothing of the kind, whatever the value.
        r.SetKindOn(c.Kind, false);
        EXPECT_TRUE(ofKind(r.GetReminds(), c.Kind).empty());
        r.SetKindOn(c.Kind, true);
    }
}

TEST_F(RemindBook, OverdraftPastPointAndLimitGivesTwoRecordsAndFollowsTheOrderOfKinds)
{
    const int card = addAccount(QStringLiteral("信用卡"), 3);
    exec(QStringLiteral("insert into TBCreditCardAcct (AcctID,Limited) values(%1,1000)").arg(card));
    const int cash = addAccount(QStringLiteral("现金"), 1);
    const int fund = addInvestment(4, QStringLiteral("基金甲"));
    const int stock = addInvestment(3, QStringLiteral("股票乙"));
    const int unpriced = addInvestment(3, QStringLiteral("无价"));
    addSetting(4, fund, 2, 0);
    addSetting(3, stock, 2, 0);
    addSetting(3, unpriced, 2, 0); // no price at all: nothing to compare
    addSetting(2, card, 0, 300);
    addSetting(1, cash, 10, 0);
    addSetting(1, 9999, 10, 0); // an account that does not load: skipped
    addLine(card, 1, -1200, day(2020, 1, 1));
    addPrice(fund, 1);
    addPrice(stock, 1);
    TReminder r;
    const TRemindList &list = r.GetReminds();
    QList<int> kinds;
    for (const RRemind &rec : list)
        kinds << rec.RemindType;
    EXPECT_EQ(kinds, (QList<int>{1, 2, 2, 3, 4}));
    EXPECT_EQ(texts(list).mid(1, 2), (QStringList{QStringLiteral("信用卡账户\"信用卡\"透支超过提醒点900.00元(人民币)"),
                                                   QStringLiteral("信用卡账户\"信用卡\"透支超过限额200.00元(人民币)")}));
    for (const RRemind &rec : ofKind(list, 2)) {
        EXPECT_EQ(rec.MaxValue, Currency::fromUnits(300));
        EXPECT_EQ(rec.CurrentValue, Currency::fromUnits(1200));
    }
}

// ---- Budget lines ---------------------------------------------------------------------------------

constexpr int Salary = 9001; // income
constexpr int Food = 9002;   // expense

struct BudgetCase
{
    const char *Label;
    int Category;
    double Budget;    // monthly, expense negative
    double Actual;    // this month's lines
    double Tolerance; // < 0: no tolerance row (0.1)
    const char *Text; // "" : listed without text
};

TEST_F(RemindBook, BudgetLinesCarryATextFromTheTolerance)
{
    exec(QStringLiteral("insert into TBCategory (ID,ID1,CName,CType) values(%1,0,\"工资\",1)").arg(Salary));
    exec(QStringLiteral("insert into TBCategory (ID,ID1,CName,CType) values(%1,0,\"餐饮\",2)").arg(Food));
    const int cash = addAccount(QStringLiteral("现金"), 1);
    const BudgetCase cases[] = {
        {"expense 9.999% over", Food, -1000, -1099.99, -1, ""},
        {"expense 10% over", Food, -1000, -1100, -1, "本月实际支出\"餐饮\"超过该项预算支出100.00元(人民币)"},
        {"expense under", Food, -1000, -880, -1, "本月实际支出\"餐饮\"低于该项预算支出120.00元(人民币)"},
        {"expense 5% off", Food, -1000, -1050, -1, ""},
        {"expense on budget", Food, -1000, -1000, 0, "本月实际支出\"餐饮\"与该项预算支出持平"},
        {"income under", Salary, 5000, 4500, -1, "本月实际收入\"工资\"低于该项预算收入500.00元(人民币)"},
        {"income just within", Salary, 5000, 4500.01, -1, ""},
        {"income over", Salary, 5000, 6234.56, 0.2, "本月实际收入\"工资\"超过该项预算收入1,234.56元(人民币)"},
        {"income on budget", Salary, 5000, 5000, 0, "本月实际收入\"工资\"与该项预算收入持平"},
        // A budget of 0 always departs from it.
        {"no budget", Salary, 0, 1, 5, "本月实际收入\"工资\"超过该项预算收入1.00元(人民币)"},
    };
    for (const BudgetCase &c : cases) {
        SCOPED_TRACE(c.Label);
        exec(QStringLiteral("delete from TBStatement"));
        exec(QStringLiteral("delete from TBRemindSetting where RemindType=5"));
        TReminder r;
        r.FixedToday = day(2026, 6, 15);
        if (c.Tolerance >= 0) {
            ASSERT_TRUE(r.SetBudgetTolerance(c.Tolerance));
        }
        const int budget = addBudget({{c.Category, c.Budget}});
        TheBusiSetting->SetCurrBudgetID(budget); // the engine's BudgetID 0: the current budget
        addLine(cash, 1, c.Actual, day(2026, 6, 1), c.Category);
        addLine(cash, 1, -777, day(2026, 5, 31), c.Category); // last month: not counted
        addLine(cash, 1, -888, day(2026, 7, 1), c.Category);  // next month: not counted
        const TRemindList list = r.SetForceRefresh(true)->GetBudgetReminds();
        ASSERT_EQ(list.size(), 1u);
        const RRemind &rec = list.front();
        EXPECT_EQ(rec.RemindText, QString::fromUtf8(c.Text));
        EXPECT_EQ(rec.RemindType, c.Category == Salary ? 13 : 14);
        EXPECT_EQ(rec.ObjectID, c.Category == Salary ? 1 : 2);
        EXPECT_EQ(rec.ID, 0);
        EXPECT_EQ(rec.MaxValue, Currency::fromDouble(c.Budget));
        EXPECT_EQ(rec.CurrentValue, Currency::fromDouble(c.Actual));
        EXPECT_EQ(rec.ObjName, c.Category == Salary ? QStringLiteral("工资") : QStringLiteral("餐饮"));
        EXPECT_EQ(rec.ListText, QStringLiteral("预算提醒"));
    }
}

TEST_F(RemindBook, BudgetRemindsFollowSwitchAndChosenBudget)
{
    exec(QStringLiteral("insert into TBCategory (ID,ID1,CName,CType) values(%1,0,\"餐饮\",2)").arg(Food));
    const int cash = addAccount(QStringLiteral("现金"), 1);
    const int chosen = addBudget({{Food, -100}});
    const int other = addBudget({{Food, -5000}});
    TheBusiSetting->SetCurrBudgetID(other);
    addLine(cash, 1, -300, day(2026, 6, 3), Food);
    TReminder r;
    r.FixedToday = day(2026, 6, 15);
    r.BudgetID = chosen;
    ASSERT_EQ(r.GetBudgetReminds().size(), 1u);
    EXPECT_EQ(r.BudgetReminds.front().MaxValue, Currency::fromUnits(-100));

    // Switch 5 off: the engine's list stays empty; the planning center's own list is still filled.
    r.SetKindOn(5, false);
    EXPECT_TRUE(r.GetBudgetReminds().empty());
    TRemindList own;
    r.BuildBudgetReminds(own);
    EXPECT_EQ(own.size(), 1u);

    // No budget at all: nothing.
    r.BudgetID = 0;
    TheBusiSetting->SetCurrBudgetID(0);
    own.clear();
    r.BuildBudgetReminds(own);
    EXPECT_TRUE(own.empty());
}

TEST_F(RemindBook, BudgetLinesWithoutTextAreNothingToShow)
{
    exec(QStringLiteral("insert into TBCategory (ID,ID1,CName,CType) values(%1,0,\"餐饮\",2)").arg(Food));
    exec(QStringLiteral("insert into TBCategory (ID,ID1,CName,CType) values(%1,0,\"工资\",1)").arg(Salary));
    const int cash = addAccount(QStringLiteral("现金"), 1);
    TheBusiSetting->SetCurrBudgetID(addBudget({{Food, -1000}, {Salary, 1000}}));
    addLine(cash, 1, -1010, day(2026, 6, 3), Food);
    addLine(cash, 1, 1010, day(2026, 6, 3), Salary);
    TReminder r;
    r.FixedToday = day(2026, 6, 15);
    EXPECT_FALSE(r.HasReminds());
    EXPECT_EQ(r.BudgetReminds.size(), 2u); // listed, within the tolerance

    addLine(cash, 1, -500, day(2026, 6, 4), Food);
    EXPECT_TRUE(r.HasReminds());
    // Seen: nothing new until a count changes.
    r.SetSeen(true);
    MarkBookChanged();
    EXPECT_FALSE(r.HasReminds());
    addLine(cash, 1, 500, day(2026, 6, 4), Salary);
    MarkBookChanged();
    EXPECT_TRUE(r.HasReminds());
}

// ---- Goals ----------------------------------------------------------------------------------------

TEST_F(RemindBook, GoalsAreJudgedOnTheirEndDayOverTheirAccounts)
{
    const int cash = addAccount(QStringLiteral("现金"), 1);
    const int stocks = addAccount(QStringLiteral("股票账户"), 8);
    const int share = addInvestment(3, QStringLiteral("万科A"));
    addLine(cash, 1, 1000, day(2026, 1, 5));
    addLine(cash, 1, 500, day(2026, 6, 16)); // after the end day: not counted
    addLine(stocks, 1, 300, day(2026, 2, 1));
    addLine(stocks, share, 100, day(2026, 3, 1));
    addPrice(share, 12.5);
    const TDateTime end = day(2026, 6, 15);
    struct GoalCase
    {
        const char *Name;
        int Type;
        double Value;
        QList<int> Accts; // 0: all accounts
        const char *Text;
    };
    const GoalCase cases[] = {
        {"存钱", 0, 1000, {cash}, "理财目标\"存钱\"达到"},
        {"多存", 0, 1000.01, {cash}, "理财目标\"多存\"未达到"},
        // Money only: the stock account's cash counts, its shares do not.
        {"两户存", 0, 1300, {cash, stocks}, "理财目标\"两户存\"达到"},
        // Holdings only, of stock accounts only, at the latest price.
        {"股票", 2, 1250, {0}, "理财目标\"股票\"达到"},
        {"股票多", 2, 1250.01, {0}, "理财目标\"股票多\"未达到"},
        {"全部", 1, 2550, {0}, "理财目标\"全部\"达到"},
        {"全部多", 1, 2550.01, {0}, "理财目标\"全部多\"未达到"},
        {"股户", 1, 1550, {stocks}, "理财目标\"股户\"达到"},
    };
    QStringList expected;
    for (const GoalCase &c : cases) {
        addGoal(QString::fromUtf8(c.Name), c.Type, c.Value, end, c.Accts);
        expected << QString::fromUtf8(c.Text);
    }
    addGoal(QStringLiteral("明天"), 1, 1, end + 1, {0});

    TReminder r;
    r.SetForceRefresh(true);
    r.FixedToday = end - 1;
    EXPECT_TRUE(r.GetGoalReminds().empty());
    r.FixedToday = end;
    QStringList got = texts(r.GetGoalReminds());
    got.sort();
    expected.sort();
    EXPECT_EQ(got, expected);
    for (const RRemind &rec : r.GoalReminds) {
        EXPECT_EQ(rec.RemindType, 16);
        EXPECT_EQ(rec.ListText, QStringLiteral("理财目标到期"));
    }
    r.FixedToday = end + 2;
    EXPECT_TRUE(r.GetGoalReminds().empty());
}

TEST_F(RemindBook, NamesThatLookLikePlaceMarkersStayAsTheyAre)
{
    exec(QStringLiteral("insert into TBPerson (Name,Type,Birth) values(\"a%1b\",0,#1990-06-17#)"));
    TReminder r;
    r.FixedToday = day(2026, 6, 15);
    EXPECT_TRUE(texts(r.GetReminds()).contains(QStringLiteral("今天离\"a%1b\"的生日[2026-06-17]还有2天")));
}

// ---- Automatic plans at open ---------------------------------------------------------------------

class AutoPlanOpen : public RemindBook
{
protected:
    int count()
    {
        QString v;
        q->GetSQLValue(QStringLiteral("select count(*) as N from TBTransaction"), QStringLiteral("N"), v);
        return v.toInt();
    }
    int executed(int Plan)
    {
        TSchedule s;
        return s.Load(Plan) ? s.ExcutedTimes : -1;
    }
    void reopen()
    {
        book->CloseBook();
        ASSERT_EQ(book->OpenBook(home, QString()), 0);
        q = std::make_unique<TLsQuery>();
    }
};

TEST_F(AutoPlanOpen, DuePlansRunOnceAtOpen)
{
    const int cash = addAccount(QStringLiteral("现金"), 1);
    TPlanTrans plan;
    plan.Describe = QStringLiteral("房租");
    plan.SetCyc(TSchedule::CycMonth);
    plan.Frequency = 1;
    plan.RepeatTimes = 12;
    plan.BeginDate = std::floor(jetdate::today()) - 40;
    plan.AutoExecute = true;
    auto *t = dynamic_cast<TIncExp *>(plan.NewTransaction(TTT_Exp));
    ASSERT_NE(t, nullptr);
    t->Category.CategoryID = 105;
    t->Category.TransType = TTT_Exp;
    t->AcctID = cash;
    t->CurrType = 1;
    t->SetSum(Currency::fromUnits(1500));
    t->SetTransDate(plan.BeginDate);
    ASSERT_TRUE(plan.Save());
    EXPECT_EQ(count(), 0);

    reopen();
    EXPECT_EQ(executed(plan.ID), 2); // the month 40 days ago and the one 10 days ago
    EXPECT_EQ(count(), 2);
    // The open's engine still looks at what the open brought.
    ASSERT_NE(BookReminder, nullptr);
    EXPECT_EQ(BookReminder->RefreshStamp, -1);
    EXPECT_EQ(BookReminder->GetTodayExecutedPlans().size(), 1u);

    reopen(); // the same day: nothing more is due
    EXPECT_EQ(executed(plan.ID), 2);
    EXPECT_EQ(count(), 2);
}

TEST_F(AutoPlanOpen, FailingPlansLeaveTheBookOpen)
{
    TBook::Hooks().RunAutoPlans = [] { throw ELsError(QStringLiteral("plans failed")); };
    reopen();
    EXPECT_TRUE(book->IsOpen());
    EXPECT_TRUE(boxes.empty()); // no recovery was offered
    EXPECT_TRUE(logText().contains(QStringLiteral("plans failed")));
}

} // namespace
} // namespace reminder_value_test
