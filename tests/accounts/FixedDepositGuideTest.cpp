// The fixed-deposit wizard: the kind page leads to one of three detail pages, the term fields give
// the end date and the rate of the rate table, the monthly kinds count what is paid in by today,
// and a finished run stores the deposit, its reminders and the opening transfer as one unit.
#include "GuideTestKit.h"

#include "DepositAcct.h"
#include "DepositRate.h"
#include "TypedFields.h"
#include "UNewFixedDepositAcct.h"
#include "tvDatetimePicker.h"

#include <QFile>
#include <QTabWidget>

#include <cmath>

namespace fixed_deposit_guide_test {

using namespace accountstest;

namespace {

using Guide = TNewFixedDepositAcct;

// Drives the wizard through its own widgets and reads the outcome from the form, the message boxes
// and the database. The fixture first fills a private rate table, a person and a group, so the
// expected figures depend on known rows. Most tests then hand runGuide a lambda that acts on the
// open wizard, and use the returned id to look up the stored account, with 0 meaning nothing was
// stored. Inside the lambda pick has to come before page, because page finds the detail page from
// the kind the wizard currently holds.
TDateTime day(int Y, int M, int D) { return jetdate::fromDate(QDate(Y, M, D)); }

// Fixture with the known rates and small helpers that act as a user would: choose a kind, type a
// term, leave a date field.
class FixedDepositGuide : public GuideBookTest
{
protected:
    void SetUp() override
    {
        GuideBookTest::SetUp();
        // The shared rate table with a few rows of our own: 整存整取 (40) and 零存整取 (20) in yuan.
        const QString shared = folder.file(QStringLiteral("lslink.mdb"));
        // The rates are changed below, so the test works on a copy and leaves the data directory
        // untouched. QFile::copy does not overwrite, so an existing target fails here as well as a
        // missing source.
        ASSERT_TRUE(QFile::copy(testenv::dataDir() + QStringLiteral("/lslink.mdb"), shared));
        // QFile::copy takes over the permissions of the source, and a read-only copy would refuse
        // the DELETE and the new rates.
        QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner);
        conn.GetConnection()->attach(shared, QStringLiteral("lslink"));
        // The shipped rows must go: the cases that expect a rate of 0 hold only if no other row
        // fits the term.
        native(QStringLiteral("DELETE FROM lslink.HbRate"));
        // The arguments are currency, rate kind, the months from which the row applies, and the
        // percentage times 10000: 17100 / 10000 = 1.71.
        ASSERT_TRUE(SetSavingRate(1, 40, 3, 17100));  // 1.71 % from 3 months
        ASSERT_TRUE(SetSavingRate(1, 40, 12, 22500)); // 2.25 % from a year
        ASSERT_TRUE(SetSavingRate(1, 20, 12, 1710));  // 0.171 % monthly deposits
        ASSERT_TRUE(SetSavingRate(2, 40, 12, 7500));  // 0.75 % in dollars
        // The lump-sum test chooses this owner by ID 100 and the group below by ID 7.
        native(QStringLiteral("insert into TBPerson (ID, Name, Type) values (100, '甲', 0)"));
        native(QStringLiteral("insert into TBAcctGroup (ID, Name) values (7, '定期一本通')"));
        // Runs after the inserts so that the rebuilt tables can hold the new person and group.
        // Tests that offer a new account as the source call it again after makeAcct.
        RebuildDicTables();
        RegisterCardAndAssetGuides();
    }

    // Page 1's choice of Kind, then Next.
    static void pick(Guide &G, int Kind)
    {
        // Kind is used directly as the index of the radio button, so it must be one of the
        // existing kinds, 0 to 5 in these tests.
        G.rbKind[size_t(Kind)]->setChecked(true);
        next(G);
    }
    // The rows of a select, one line each, as plain text for the messages.
    std::string text(const QString &Sql) { return rows(Sql).toStdString(); }
    // Several kinds share a page (0 and 3, then 1, 4 and 5, with 2 alone), so the index goes
    // through PageOfKind. The returned reference stays good for another kind of the same page.
    static Guide::TDetailPage &page(Guide &G) { return G.Pages[size_t(Guide::PageOfKind(G.Kind))]; }
    // The term typed and left.
    static void setTerm(Guide &G, int Number, int Unit)
    {
        Guide::TDetailPage &p = page(G);
        // Unit 0 counts years and unit 1 months, so Number 1 with Unit 0 is a term of 12 months.
        p.TermUnit->setCurrentIndex(Unit);
        p.Term->setValue(Number);
        // Qt emits editingFinished for a user leaving the field or pressing Enter, not for a value
        // set in code. Without this the wizard would not work out the end date and rate from the
        // new term.
        emit p.Term->editingFinished();
    }
    static void setBegin(Guide &G, TDateTime Date)
    {
        page(G).BeginDate->SetDate(Date);
        // Emitted by hand for the same reason as in setTerm: it stands for the user leaving the
        // date field.
        emit page(G).BeginDate->editingFinished();
    }
};

TEST_F(FixedDepositGuide, EachKindShowsItsPageCaptionsAndTaxBox)
{
    struct Case
    {
        int kind;
        const char *page, *tab, *amount, *endAmount;
        bool taxShown;
    };
    // The texts are compared exactly, including the spaces around the tab title of kind 2. That
    // kind has no end amount to check, hence its nullptr.
    const Case cases[] = {
        {0, "LumpPage", "整存整取存单", "存款金额：", "到期本息合计：", true},
        {3, "LumpPage", "存本取息存单", "存款金额：", "到期本息合计：", true},
        {1, "MonthlyPage", "零存整取存单", "月存金额：", "到期本息合计：", true},
        {4, "MonthlyPage", "整存零取存单", "月取金额：", "到期利息合计：", true},
        {5, "MonthlyPage", "教育储蓄存单", "月存金额：", "到期本息合计：", false},
        {2, "DemandPage", " 定活两便存单 ", "存款金额：", nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        Guide g;
        runGuide(g, [&] {
            EXPECT_EQ(pageName(g), QStringLiteral("KindPage"));
            EXPECT_FALSE(g.WizardCtrl()->BackButton()->isEnabled());
            pick(g, c.kind);
            EXPECT_EQ(pageName(g), QString::fromLatin1(c.page));
            // The detail page is the last one, so the Next button finishes the wizard and says so.
            // Going back must restore its usual text, which is checked at the end.
            EXPECT_EQ(g.WizardCtrl()->NextButton()->text(), QStringLiteral("完成"));
            Guide::TDetailPage &p = page(g);
            EXPECT_EQ(p.Tabs->tabText(1), QString::fromUtf8(c.tab));
            EXPECT_EQ(p.AmountLabel->text(), QString::fromUtf8(c.amount));
            if (c.endAmount)
                EXPECT_EQ(p.EndAmountLabel->text(), QString::fromUtf8(c.endAmount));
            // isHidden looks only at the widget's own state. isVisible would also be false
            // whenever the box sits on a tab that is not in front.
            EXPECT_EQ(!p.Tax->isHidden(), c.taxShown);
            // For kind 5 the box must be unchecked as well as hidden, so that no tax is deducted
            // by a setting the user cannot see.
            EXPECT_EQ(p.Tax->isChecked(), c.taxShown); // the account deducts tax by default
            if (c.kind == 4)
                EXPECT_EQ(p.PlanLabel->text(), QStringLiteral("月取款提醒从"));
            if (c.kind == 1)
                EXPECT_EQ(p.PlanLabel->text(), QStringLiteral("月存款提醒从"));
            // Only a page with a reminder plan has this field, so the pointer is tested before
            // use.
            if (p.PlanDate) {
                // A day that is none is refused by the name of the reminder's first day, not by the
                // head of the sentence around the field.
                const QString before = p.PlanDate->text();
                p.PlanDate->setText(QStringLiteral("2024-13-01"));
                EXPECT_EQ(CheckTypedFields(&g).Message,
                          (c.kind == 4 ? QStringLiteral("月取款提醒起始日") : QStringLiteral("月存款提醒起始日"))
                              + QStringLiteral("“2024-13-01”不是正确的日期，请按“年-月-日”输入（例如 2024-02-29）。"));
                // The valid day is put back so that the refused text does not stay in the form for
                // the steps that follow.
                p.PlanDate->setText(before);
            }
            if (c.kind == 0)
                shootPages(g, QStringLiteral("Deposit"));
            back(g);
            EXPECT_EQ(pageName(g), QStringLiteral("KindPage"));
            EXPECT_EQ(g.WizardCtrl()->NextButton()->text(), QStringLiteral("下一步 >"));
        });
    }
}

TEST_F(FixedDepositGuide, LeavingTheTermSetsEndDateAndTableRate)
{
    // One typed term with the rate and the effective length in months that the wizard should
    // derive from it.
    struct Case
    {
        int number, unit;
        int currency;
        double rate;
        int months;
    };
    const Case cases[] = {
        {1, 0, 1, 2.25, 12}, // 1 年
        {6, 1, 1, 1.71, 6},  // the 3-month row is the longest not above 6
        {2, 1, 1, 0, 2},     // no row that short
        {0, 1, 1, 0, 0},     // 存期 0: ends the day it begins
        {2, 0, 2, 0.75, 24}, // dollars
        {3, 2, 1, 0, 0},     // no unit: no term
    };
    for (const Case &c : cases) {
        // Number and unit in one figure for the failure message: 6 months shows as 61.
        SCOPED_TRACE(c.number * 10 + c.unit);
        Guide g;
        runGuide(g, [&] {
            pick(g, 0);
            Guide::TDetailPage &p = page(g);
            // The currency is set before the term, so the rate lookup made on leaving the term
            // already sees it.
            choose(p.CurrType, c.currency);
            // The extra entry is the third, which makes index 2 selectable. A term in that unit
            // must count as 0 months, leaving the end date at the begin date and the rate at 0.
            if (c.unit == 2)
                p.TermUnit->addItem(QStringLiteral("周"));
            setBegin(g, day(2024, 1, 31));
            setTerm(g, c.number, c.unit);
            // Six months from 31 January 2024 end on 31 July 2024. The target months here all have
            // 31 days, so the day of the month never shifts.
            EXPECT_EQ(p.EndDate->Date(), jetdate::fromDate(QDate(2024, 1, 31).addMonths(c.months)));
            EXPECT_NEAR(p.Rate->Value(), c.rate, 1e-9);
            typeAmount(p.Amount, 10000);
            // The expected value comes from the same calculation the account class offers, for
            // kind 0 with tax. This checks that the wizard feeds it the right fields, to within
            // half a cent.
            EXPECT_NEAR(p.EndAmount->Value(),
                        TFixedDepositAcct::CalcEndAmount(0, true, c.rate, c.months, 10000, day(2024, 1, 31)), 0.005);
        });
    }
}

TEST_F(FixedDepositGuide, TheSourceListFollowsThePagesCurrency)
{
    const int yuan = makeAcct(QStringLiteral("人民币卡"));
    const int dollars = makeAcct(QStringLiteral("美元卡"), 2);
    RebuildDicTables();
    Guide g;
    runGuide(g, [&] {
        pick(g, 0);
        Guide::TDetailPage &p = page(g);
        // Key 0 means no source account is chosen when the page opens.
        EXPECT_EQ(p.Capital->Key(), 0);
        EXPECT_EQ(p.Capital->Items()->IndexOfObject(yuan) >= 0, true);
        // IndexOfObject looks an account up by its id and gives -1 when it is not listed. The page
        // opens in yuan, so the dollar account must be absent.
        EXPECT_EQ(p.Capital->Items()->IndexOfObject(dollars), -1);
        choose(p.CurrType, 2);
        EXPECT_EQ(p.Capital->Items()->IndexOfObject(yuan), -1);
        EXPECT_GE(p.Capital->Items()->IndexOfObject(dollars), 0);
        // The lump-sum page takes the dollar rate at once.
        setTerm(g, 1, 0);
        EXPECT_NEAR(p.Rate->Value(), 0.75, 1e-9);
    });
}

TEST_F(FixedDepositGuide, BeginDatesOutsideTheRangeAreRefusedWithoutChangingTheTerms)
{
    Guide g;
    runGuide(g, [&] {
        pick(g, 0);
        Guide::TDetailPage &p = page(g);
        setBegin(g, day(2024, 5, 1));
        const TDateTime end = p.EndDate->Date();
        // The first day refused at the lower end; 2 January 1900, tried next, is the earliest
        // accepted.
        setBegin(g, day(1900, 1, 1));
        EXPECT_EQ(lastBox(), "请重新输入起存日期！");
        EXPECT_EQ(p.EndDate->Date(), end);
        boxes.clear();
        setBegin(g, day(1900, 1, 2));
        EXPECT_TRUE(boxes.empty());
        // The term was not touched, so this also shows that the page starts with a term of one
        // month.
        EXPECT_EQ(p.EndDate->Date(), day(1900, 2, 2));
        // A year's term must still end inside the calendar.
        setBegin(g, day(9999, 6, 1));
        // One month from 1 June 9999 ends on 1 July 9999, still a four-digit year, so the date is
        // accepted.
        EXPECT_TRUE(boxes.empty());
        setTerm(g, 1, 0);
        EXPECT_EQ(lastBox(), "请重新输入起存日期！");
        // A year would end in the year 10000. The refused term leaves the end date worked out
        // before it.
        EXPECT_EQ(p.EndDate->Date(), day(9999, 7, 1));
    });
}

TEST_F(FixedDepositGuide, MonthlyBalanceCountsTheDueDatesUpToToday)
{
    struct Case
    {
        int kind;
        TDateTime begin, today;
        int term;
        int months;
    };
    // The first instalment falls due on the begin date itself. From 15 January the due dates up to
    // 14 March are 15 January and 15 February, so 2; one day later a third is due. By 1 January
    // 2009 there would be 36, but the term caps them at 12.
    const Case cases[] = {
        {1, day(2006, 1, 31), day(2006, 2, 1), 12, 1},   // begun the day before a month boundary
        {1, day(2006, 2, 1), day(2006, 2, 1), 12, 1},    // begun today
        {1, day(2006, 2, 2), day(2006, 2, 1), 12, 0},    // begins tomorrow
        {1, day(2006, 2, 1), day(2006, 2, 15), 12, 1},   // begun on the 1st, seen on the 15th
        {5, day(2006, 1, 31), day(2006, 2, 28), 12, 2},  // the 31st falls due on the 28th
        {1, day(2006, 1, 15), day(2006, 3, 14), 12, 2},
        {1, day(2006, 1, 15), day(2006, 3, 15), 12, 3},
        {1, day(2006, 1, 15), day(2009, 1, 1), 12, 12},  // matured: the whole term
        {4, day(2006, 1, 15), day(2006, 1, 1), 12, 12},  // withdrawals: all of it from the start
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(jetdate::toDate(c.today).toString().toStdString());
        // Today is passed in, so the result does not depend on the clock: 500 a month with 3 due
        // dates gives 1500.
        EXPECT_DOUBLE_EQ(Guide::CurrentBalance(c.kind, 500, c.term, c.begin, c.today), 500.0 * c.months);
    }
}

TEST_F(FixedDepositGuide, MonthlyPagesComputeBalanceAndMaturity)
{
    Guide g;
    runGuide(g, [&] {
        pick(g, 4);
        Guide::TDetailPage &p = page(g);
        setTerm(g, 1, 0);
        typeAmount(p.Amount, 500);
        // A deposit paid out monthly holds its whole principal from the start: 12 × 500 = 6000.
        EXPECT_EQ(p.Balance->text(), QStringLiteral("6000.00"));
        // For kind 4 the end field shows interest only, so the principal of 6000 is taken off the
        // calculated total.
        const double interest =
            TFixedDepositAcct::CalcEndAmount(4, true, p.Rate->Value(), 12, 500, p.BeginDate->Date()) - 6000;
        EXPECT_NEAR(p.EndAmount->Value(), interest, 0.005);
        // Kind 1 begun today has one month paid in; the rate follows the kind's rows.
        back(g);
        // Kinds 4 and 1 share the monthly page, so the reference p taken earlier still points to
        // the page on show.
        pick(g, 1);
        setTerm(g, 1, 0);
        EXPECT_NEAR(p.Rate->Value(), 0.171, 1e-9);
        typeAmount(p.Amount, 500);
        EXPECT_EQ(p.Balance->text(), QStringLiteral("500.00"));
        // The reminder plan starts on the begin date unless the user changes it.
        EXPECT_EQ(p.PlanDate->Date(), p.BeginDate->Date());
    });
}

TEST_F(FixedDepositGuide, TheChecksOfTheChosenPage)
{
    // This name is typed later with spaces around it, so the duplicate is found only if the wizard
    // trims before comparing.
    makeAcct(QStringLiteral("Taken"));
    struct Case
    {
        int kind;
        // Spoils a single field and leaves the rest as the wizard fills it, so the expected
        // message can come only from that field.
        std::function<void(Guide::TDetailPage &)> fill;
        const char *message;
    };
    const Case cases[] = {
        {0, [](Guide::TDetailPage &p) { p.Name->setText(QStringLiteral("  ")); }, "账户名称不能为空！"},
        {2, [](Guide::TDetailPage &p) { p.Name->setText(QStringLiteral(" Taken ")); }, "已有相同名称账户！"},
        {0, [](Guide::TDetailPage &p) { p.CurrType->SetKey(-1); }, "请选择本币类型！"},
        {1, [](Guide::TDetailPage &p) { p.PlanDate->SetDate(p.BeginDate->Date() - 1); },
         "月存取款提醒起始日不能早于起存日期！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        boxes.clear();
        Guide g;
        const int id = runGuide(g, [&] {
            pick(g, c.kind);
            // The second tab is brought to the front first; otherwise the later check that the
            // wizard returns to the first tab would pass without any switch.
            page(g).Tabs->setCurrentIndex(1);
            c.fill(page(g));
            next(g);
            EXPECT_EQ(lastBox(), c.message);
            EXPECT_TRUE(g.isVisible());
            // The currency case is left out of the tab check; the other messages must bring the
            // first tab forward.
            if (std::string(c.message) != "请选择本币类型！")
                EXPECT_EQ(page(g).Tabs->currentIndex(), 0);
        });
        EXPECT_EQ(id, 0);
    }
    // Checked after all cases, so none of the refused runs may have left a deposit row. The
    // account made at the start has no row in this table.
    EXPECT_EQ(count(QStringLiteral("from TBDepositAcct")), 0);
}

TEST_F(FixedDepositGuide, ALumpSumIsStoredWithRateReminderGroupAndOpeningTransfer)
{
    const int source = makeAcct(QStringLiteral("工资卡"));
    // The source account must be in the rebuilt tables before the wizard is created, or it could
    // not be chosen below.
    RebuildDicTables();
    Guide g;
    const int id = runGuide(g, [&] {
        pick(g, 3);
        Guide::TDetailPage &p = page(g);
        p.Name->setText(QStringLiteral(" 三年定期 "));
        choose(p.Owner, 100);
        choose(p.Group, 7);
        choose(p.Capital, source);
        setBegin(g, day(2024, 3, 1));
        setTerm(g, 1, 0);
        // Has to follow setTerm: leaving the term puts in the rate of the table, which would
        // replace the 3.5 typed here.
        typeAmount(p.Rate, 3.5);
        typeAmount(p.Amount, 10000);
        p.AutoRenew->setChecked(true);
        next(g);
    });
    ASSERT_GT(id, 0);
    // The name is stored without the spaces typed around it.
    EXPECT_EQ(text(QStringLiteral("select Name,AcctType,CurrType,Owner from TBStdAcct where ID=%1").arg(id)),
              std::string("三年定期|5|1|100\n"));
    // The year is stored as 12 months, and the rate as the percentage times 1000000: 3.5 becomes
    // 3500000. That is a different scale from the rate table, which uses 10000.
    EXPECT_EQ(text(QStringLiteral("select type,term,InitSum,Yrate,RemindFlag,BeginDate,EndDate from "
                                  "TBDepositAcct where AcctID=%1")
                       .arg(id)),
              QStringLiteral("3|12|10000|3500000.0|1|%1|%2\n").arg(day(2024, 3, 1)).arg(day(2025, 3, 1)).toStdString());
    EXPECT_EQ(text(QStringLiteral("select GroupID from TBAcctRelation where AcctID=%1").arg(id)), std::string("7\n"));
    EXPECT_EQ(text(QStringLiteral("select Describe from TBSchedule where AcctID=%1").arg(id)),
              std::string("定期[三年定期]到期提醒\n"));
    // The opening transfer has two sides that cancel out, and sorting by amount puts the source's
    // -10000 first. It is dated on the begin date, not on the day the wizard runs.
    EXPECT_EQ(text(QStringLiteral("select s.AcctID,s.Amount,t.PersonID,t.Description,t.TDate from TBStatement s "
                                  "join TBTransaction t on t.ID=s.TransID where t.TransType=8 order by s.Amount")),
              QStringLiteral("%1|-10000|100|新开户[三年定期]|%3\n%2|10000|100|新开户[三年定期]|%3\n")
                  .arg(source)
                  .arg(id)
                  .arg(day(2024, 3, 1))
                  .toStdString());
}

TEST_F(FixedDepositGuide, DemandLikeDepositsHaveNoReminderAndNoSourceStillBooks)
{
    Guide g;
    const int id = runGuide(g, [&] {
        pick(g, 2);
        Guide::TDetailPage &p = page(g);
        p.Name->setText(QStringLiteral("定活"));
        setBegin(g, day(2024, 3, 1));
        typeAmount(p.Amount, 2000);
        next(g);
    });
    ASSERT_GT(id, 0);
    // No term was entered, yet 1 is stored, and the reminder flag stays 0.
    EXPECT_EQ(text(QStringLiteral("select type,term,RemindFlag from TBDepositAcct where AcctID=%1").arg(id)),
              std::string("2|1|0\n"));
    EXPECT_EQ(count(QStringLiteral("from TBSchedule")), 0);
    // "<无>" as source: the money still arrives, from no account.
    EXPECT_EQ(text(QStringLiteral("select s.Amount from TBStatement s join TBTransaction t on t.ID=s.TransID "
                                  "where t.TransType=8 and s.AcctID=%1")
                       .arg(id)),
              std::string("2000\n"));
}

TEST_F(FixedDepositGuide, AMonthlyDepositBooksWhatIsDueByTodayAndItsPlan)
{
    Guide g;
    const int id = runGuide(g, [&] {
        pick(g, 1);
        Guide::TDetailPage &p = page(g);
        p.Name->setText(QStringLiteral("零存"));
        // The begin date is left as the wizard sets it, so just one instalment is due and the
        // booked amount is 300, not 12 × 300.
        setTerm(g, 1, 0);
        typeAmount(p.Amount, 300);
        next(g);
    });
    ASSERT_GT(id, 0);
    EXPECT_EQ(text(QStringLiteral("select type,term,InitSum from TBDepositAcct where AcctID=%1").arg(id)),
              std::string("1|12|300\n"));
    // Two entries are expected: the reminder of the maturity and the plan of the monthly payments.
    EXPECT_EQ(text(QStringLiteral("select Describe from TBSchedule where AcctID=%1 order by Describe").arg(id)),
              std::string("定期[零存]到期提醒\n定期[零存]存取款计划\n"));
    // The date is compared inside the query, so a booking dated today reads as 1 in the result.
    EXPECT_EQ(text(QStringLiteral("select s.Amount, t.TDate = %2 from TBStatement s join TBTransaction t on "
                                  "t.ID=s.TransID where s.AcctID=%1")
                       .arg(id)
                       .arg(jetdate::today())),
              std::string("300|1\n"));
}

TEST_F(FixedDepositGuide, ARefusedPartLeavesNothingAndTheWizardOpen)
{
    struct Case
    {
        int kind;
        const char *table;
    };
    // The account row, its deposit row, its reminder plan, and the opening transfer.
    const Case cases[] = {{0, "TBStdAcct"}, {0, "TBDepositAcct"}, {1, "TBSchedule"}, {0, "TBStatement"}};
    // Blocks inserts into one table at a time. Since the tables are written at different stages,
    // this shows that rows already written are taken back when a later part fails.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        boxes.clear();
        const QString trigger = refuse(QStringLiteral("INSERT"), QString::fromLatin1(c.table));
        // Taken before the wizard runs, as the state that expectRefused compares the books with
        // afterwards.
        const QString before = bookState();
        std::unique_ptr<TAcctGuideMain> guide(TAcctGuideMain::CreateGuide(5));
        ASSERT_NE(guide, nullptr);
        // The cast relies on the factory giving this wizard class for account type 5. The
        // unique_ptr keeps ownership, so g is valid only within this pass of the loop.
        auto &g = static_cast<Guide &>(*guide);
        bool open = false;
        const int id = runGuide(g, [&] {
            pick(g, c.kind);
            setTerm(g, 1, 0);
            typeAmount(page(g).Amount, 100);
            next(g);
            // Noted inside the lambda, while the wizard is still running, because its visibility
            // after runGuide has returned would say nothing about the refusal.
            open = g.isVisible();
        });
        expectRefused(id, open, before);
        // A trigger left in place would stop the next case at the earlier table, and the table it
        // is meant to test would never be reached.
        native(QStringLiteral("DROP TRIGGER ") + trigger);
    }
}

} // namespace
} // namespace fixed_deposit_guide_test
