// The reminder timer, driven tick by tick on a fake clock, and the reminder checks on the book.
#include "CompanionFixture.h"

#include <QFile>

namespace kobbin_remind_timer_test {
namespace {

using namespace companiontest;

// A window of the main program in this process.
class MainWindowHere : public win::WindowMessageSink
{
public:
    // The window counts as the main program only through its registration under MainWindowClass. A
    // test therefore keeps the object in an inner scope, and what it checks after the scope relies
    // on the registration ending with the object.
    MainWindowHere() { win::RegisterWindow(this, MainWindowClass); }
};

// The tests call Tick() themselves and count ticks instead of waiting for minutes. The timer's two
// callbacks are wrapped so that each telling is noted in events and still reaches the window,
// which lets a test check both when something was told and what the user saw.
class KobbinRemindTimerTest : public CompanionFixture
{
protected:
    void SetUp() override
    {
        CompanionFixture::SetUp();
        // A failed ASSERT in the base SetUp() only returns from that function, so without this
        // check the lines below would go on with a main form that may not exist.
        if (HasFatalFailure())
            return;
        answerYes = false;
        mainForm->Start();
        timer = mainForm->RemindTimer();
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->Enabled());
        EXPECT_EQ(timer->Timer->interval(), 60000);
        timer->SetEnabled(false); // the test ticks
        // The lambda reads the member on each call, so a test that moves now forward moves the
        // timer's clock with it.
        timer->Now = [this] { return now; };
        // What the timer tells the window, on the way to the window.
        auto noEntry = timer->OnNoEntry;
        // The window's own handler was copied first and is called after the event is noted.
        // Replacing it without passing the call on would leave the notice and the entry window
        // untested.
        timer->OnNoEntry = [this, noEntry](int Type, int Days) {
            events << QStringLiteral("no entry %1 %2").arg(Type).arg(Days);
            noEntry(Type, Days);
        };
        auto reminders = timer->OnReminders;
        timer->OnReminders = [this, reminders] {
            events << QStringLiteral("reminders");
            reminders();
        };
        // A second run, eight days after the last entry.
        kobbinSettings->SetRunTimes(2);
        // The date is a whole day number and now is noon, so 8.5 days have passed and 8 are
        // reported. That is beyond the 7 days RemindDays starts with, so the no-entry reminder is
        // overdue in each test that doesn't set another date.
        kobbinSettings->SetLastRecTransDate(std::floor(now) - 8);
    }

    // Ticks N times; the 1-based ticks on which something was told.
    QList<int> tick(int N)
    {
        // A tick is listed once however much it tells: a no-entry reminder and the book's
        // reminders on the same first tick give {1}, so tests that care about both look at events
        // as well.
        QList<int> told;
        for (int i = 1; i <= N; ++i) {
            const qsizetype before = events.size();
            timer->Tick();
            if (events.size() > before)
                told << i;
        }
        return told;
    }

    // A reminder of the book that is due: a birthday in two days.
    void addDueBirthday()
    {
        // The book may still be closed here, because the timer opens it only on a tick. On failure
        // the ASSERT returns from this helper alone, not from the calling test.
        ASSERT_TRUE(kbook->IsOpen() || kbook->OpenDefaultBook());
        jet::Statement st =
            jetConn()->prepare(QStringLiteral("INSERT INTO TBPerson (Name, Type, Birth) VALUES ('小明', 0, ?1)"));
        // With now on 10 June 2026 this gives 12 June 1996: two days ahead in the calendar, thirty
        // years back in the birth year. The check has to compare month and day, not the whole
        // date.
        const QDate in2 = jetdate::toDate(now).addDays(2).addYears(-30);
        st.bindDouble(1, jetdate::fromDate(in2));
        st.run();
    }

    TKobbinRemindTimer *timer = nullptr;
    // Dates are day numbers with the time of day as the fraction, so 0.5 is noon. Half a day on
    // either side keeps small steps of the clock within the same day.
    TDateTime now = jetdate::encodeDate(2026, 6, 10) + 0.5;
    QStringList events;
};

// With frequency 0 the reminder comes on the first tick and then no more. With frequency 1 it
// waits one tick longer than the minutes say: 10 minutes give ticks 11, 22 and 33, and 1 minute
// gives each second tick. 34 ticks cover three full rounds of 11 and one tick beyond.
TEST_F(KobbinRemindTimerTest, NoEntryReminderOnceOrEveryRemindMinutesPlusOneTicks)
{
    const struct
    {
        const char *what;
        int type, frequency, minutes, runTimes;
        QList<int> told;
    } cases[] = {
        {"once", 0, 0, 10, 2, {1}},
        {"every 10 minutes", 0, 1, 10, 2, {11, 22, 33}},
        {"every minute", 0, 1, 1, 2, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34}},
        {"no reminder", 2, 0, 10, 2, {}},
        {"first run", 0, 0, 10, 1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        kobbinSettings->SetRemindType(c.type);
        kobbinSettings->SetRemindFrequency(c.frequency);
        kobbinSettings->SetRemindMinutes(c.minutes);
        kobbinSettings->SetRunTimes(c.runTimes);
        // The cases share one timer, so both fields must start afresh. A NoEntryFired left over
        // from the "once" case, or a Counter stopped in the middle of a round, would shift or
        // silence the ticks of the next case.
        timer->NoEntryFired = false;
        timer->Counter = 0;
        events.clear();
        EXPECT_EQ(tick(34), c.told);
        for (const QString &e : events)
            EXPECT_EQ(e, QStringLiteral("no entry %1 8").arg(c.type));
    }
    // The notice the window gives.
    EXPECT_EQ(mainForm->Notice->Text(), QStringLiteral("您有8天没有记账了。"));
    // The last two cases told nothing, so the title and the text above are still those of an
    // earlier case. The notice keeps its contents until it is given new ones.
    EXPECT_EQ(mainForm->Notice->Title(), QStringLiteral("TovrinKobbin提示您："));
    // None of the cases uses type 1, the type with which the timer may also open the entry window.
    EXPECT_EQ(mainForm->RecordForm(), nullptr);
}

// Only full days that have passed count. At noon on 10 June, 6.9 days back is the afternoon of 3
// June: seven calendar dates apart, but only 6 full days, so nothing is told. The start of 3 June
// is 7.5 days back, which counts as 7 and is told.
TEST_F(KobbinRemindTimerTest, DaysAreCountedFromTheLastEntryAndStartAtRemindDays)
{
    kobbinSettings->SetLastRecTransDate(now - 6.9);
    EXPECT_EQ(tick(3), QList<int>{});
    kobbinSettings->SetLastRecTransDate(std::floor(now) - 7);
    // The reminder can still come on the first tick of this round, because the three ticks before
    // told nothing and so didn't use up the single telling of frequency 0.
    EXPECT_EQ(tick(3), QList<int>{1});
    EXPECT_EQ(events, QStringList{QStringLiteral("no entry 0 7")});
}

// Type 1 asks for the entry window together with the notice. While the companion is locked only
// the notice may come, as the window would let someone write to the book before it was unlocked.
TEST_F(KobbinRemindTimerTest, TheEntryWindowOpensItselfOnlyWhileUnlocked)
{
    kobbinSettings->SetRemindType(1);
    EXPECT_TRUE(mainForm->IsLocked());
    EXPECT_EQ(tick(2), QList<int>{1});
    EXPECT_EQ(mainForm->RecordForm(), nullptr);
    EXPECT_EQ(mainForm->Notice->Text(), QStringLiteral("您有8天没有记账了。"));
    EXPECT_TRUE(kbook->IsOpen()); // the timer works on a locked companion's book

    // Unlocked (a book without password): the window comes with the notice.
    timer->NoEntryFired = false;
    // The notice is still up from the locked round. Hiding it makes the last check prove that the
    // new tick showed it again.
    mainForm->Notice->hide();
    ASSERT_TRUE(mainForm->OpenBookForUse());
    EXPECT_EQ(tick(1), QList<int>{1});
    ASSERT_NE(mainForm->RecordForm(), nullptr);
    EXPECT_TRUE(mainForm->RecordForm()->isVisible());
    EXPECT_EQ(mainForm->State(), 1);
    EXPECT_TRUE(mainForm->Notice->isVisible());
}

// Type 2 turns the no-entry reminder off although the last entry is eight days old, so the single
// event can only come from the book's own reminders.
TEST_F(KobbinRemindTimerTest, BookRemindersAreToldOncePerRunAlsoWithoutTheNoEntryReminder)
{
    kobbinSettings->SetRemindType(2);
    addDueBirthday();
    EXPECT_EQ(tick(5), QList<int>{1});
    EXPECT_EQ(events, QStringList{QStringLiteral("reminders")});
    // One entry after five ticks also shows that the list is made anew on each tick. If results
    // were appended, the same birthday would be in it five times.
    EXPECT_EQ(timer->Reminder.Reminds.size(), 1u); // still due on every tick
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("是否打开Larkspend软件查看提醒？")});
    EXPECT_EQ(boxes[0].caption, QStringLiteral("TovrinKobbin提示您："));
    EXPECT_EQ(mainForm->Notice->Text(), QStringLiteral("Larkspend有您设置的提醒。"));
    EXPECT_TRUE(started.empty()); // answered No

    // Yes opens the main program on its reminders.
    const QString program = programFolder + QStringLiteral("/Larkspend4");
    // A stub script with the execute bit stands where the companion looks for the main program, so
    // that answering Yes has something to start.
    testenv::writeAll(program, "#!/bin/sh\n");
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    answerYes = true;
    // The window's handler is called directly, because the timer has already told its reminders in
    // this run and a further tick would stay silent.
    mainForm->BookRemindersDue();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].args, (QStringList{QStringLiteral("TKobbin"), QStringLiteral("TRecentRemindsFm")}));
    EXPECT_EQ(mainForm->State(), 4);
}

// The end date is 10 May 2026 against a clock on 10 June. A date already past stays due, so the
// list holds it on each tick while the window hears of it only once.
TEST_F(KobbinRemindTimerTest, AnEndDateOfLastMonthIsDueOnEveryTickAndToldOnce)
{
    kobbinSettings->SetRemindType(2);
    ASSERT_TRUE(kbook->OpenDefaultBook());
    const int deposit = addAccount(QStringLiteral("定期"), 5);
    native(QStringLiteral("INSERT INTO TBDepositAcct (AcctID, EndDate, RemindFlag) VALUES (%1, %2, 0)")
               .arg(deposit)
               .arg(jetdate::fromDate(jetdate::toDate(now).addMonths(-1))));
    for (int i = 1; i <= 4; ++i) {
        timer->Tick();
        // This is an ASSERT because the next lines read element 0, which an empty list doesn't
        // have.
        ASSERT_EQ(timer->Reminder.Reminds.size(), 1u) << i;
        EXPECT_EQ(timer->Reminder.Reminds[0].RemindType, 12);
        EXPECT_EQ(timer->Reminder.Reminds[0].ID, deposit);
        now += 1.0 / 1440; // a minute
    }
    EXPECT_EQ(events, QStringList{QStringLiteral("reminders")});
}

// Both reminders would be due here, the no-entry one from the date set in SetUp() and the birthday
// from the book. A run count of 1 alone keeps them silent, and no question is asked either.
TEST_F(KobbinRemindTimerTest, TheFirstRunRemindsOfNothing)
{
    kobbinSettings->SetRunTimes(1);
    addDueBirthday();
    EXPECT_EQ(tick(15), QList<int>{});
    EXPECT_TRUE(boxes.empty());
}

TEST_F(KobbinRemindTimerTest, WhileTheMainProgramRunsTheBookIsClosedAndNothingElseHappens)
{
    // Adding the birthday also opens the book, which gives the first tick below an open book to
    // close.
    addDueBirthday();
    ASSERT_TRUE(kbook->IsOpen());
    {
        MainWindowHere main;
        EXPECT_EQ(tick(15), QList<int>{});
        EXPECT_FALSE(kbook->IsOpen());
        // Closing must also give up the hold on the file, or the main program could not open its
        // own book while the companion runs.
        EXPECT_FALSE(booktest::heldForOthers(home));
    }
    // Gone again: the next tick opens the book and tells both.
    EXPECT_EQ(tick(1), QList<int>{1});
    // The order matters: the no-entry reminder is told before the book's reminders. The 15 silent
    // ticks used up neither, so both come on the first tick after the main program has gone.
    EXPECT_EQ(events, (QStringList{QStringLiteral("no entry 0 8"), QStringLiteral("reminders")}));
    EXPECT_TRUE(kbook->IsOpen());
}

TEST_F(KobbinRemindTimerTest, ABookThatCannotBeOpenedIsLeftAloneWithoutAWord)
{
    {
        // While this object lives another instance holds the book. The scope ends before the
        // garbage is written, so the second half tests a damaged file and not a held one.
        booktest::OtherInstance other(home);
        ASSERT_TRUE(other.holds());
        EXPECT_EQ(tick(3), QList<int>{});
        EXPECT_FALSE(kbook->IsOpen());
    }
    const QByteArray garbage(64 * 1024, '\x5A');
    testenv::writeAll(home, garbage);
    EXPECT_EQ(tick(3), QList<int>{});
    EXPECT_TRUE(boxes.empty());
    // The bytes must be unchanged: a book that can't be read may be neither repaired nor replaced
    // by a new one behind the user's back.
    EXPECT_EQ(testenv::readAll(home), garbage);
}

// The checks of the book's reminder settings, on a fixed day.
class KobbinReminderTest : public CompanionFixture
{
protected:
    void SetUp() override
    {
        CompanionFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(kbook->OpenDefaultBook());
    }
    // Each call makes a new reminder object, so a test can ask for several days in turn without
    // results of one day reaching the next. FixedToday takes the place of the clock.
    TRemindList due(TDateTime Today)
    {
        TKobbinReminder reminder(kbook->Connection());
        reminder.FixedToday = Today;
        return reminder.GetReminds();
    }
    // This gives short texts to compare whole lists with, including their order: a price limit on
    // object 901 reads "3:901", and a deposit with account ID 17 reads "12:17".
    static QStringList kinds(const TRemindList &List)
    {
        QStringList k;
        // Limits name their object; birthdays and end dates carry the person or account as the ID.
        for (const RRemind &r : List)
            k << QStringLiteral("%1:%2").arg(r.RemindType).arg(r.RemindType <= 4 ? r.ObjectID : r.ID);
        return k;
    }
    // The amount is passed as text and put into the SQL as it stands, so 300.5 reaches the book
    // without a detour through a double. No transaction row is made for the line, as the balance
    // checks work from statement lines.
    int addStatement(int Acct, const char *Amount)
    {
        native(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, Amount, TransDate) VALUES (1, %1, %2, 46000)")
                   .arg(Acct)
                   .arg(QLatin1String(Amount)));
        return Acct;
    }
    void limit(int Kind, int Object, const char *Min, const char *Max)
    {
        native(QStringLiteral("INSERT INTO TBRemindSetting (RemindType, ObjectID, MinValue, MaxValue) VALUES (%1, %2, %3, %4)")
                   .arg(Kind)
                   .arg(Object)
                   .arg(QLatin1String(Min), QLatin1String(Max)));
    }
};

// From 10 June the 13th is three days away and is found, the 14th is four days away and is not.
// 2026 has no 29 February, yet the person born on that day must still be found on 28 February and
// not be skipped until the next leap year.
TEST_F(KobbinReminderTest, BirthdaysWithinThreeDays)
{
    native(QStringLiteral("INSERT INTO TBPerson (Name, Type, Birth) VALUES ('三天', 0, %1)").arg(jetdate::encodeDate(1990, 6, 13)));
    native(QStringLiteral("INSERT INTO TBPerson (Name, Type, Birth) VALUES ('四天', 0, %1)").arg(jetdate::encodeDate(1991, 6, 14)));
    native(QStringLiteral("INSERT INTO TBPerson (Name, Type, Birth) VALUES ('闰日', 0, %1)").arg(jetdate::encodeDate(2000, 2, 29)));
    const int three = intCell(QStringLiteral("SELECT ID FROM TBPerson WHERE Name='三天'"));
    const int leap = intCell(QStringLiteral("SELECT ID FROM TBPerson WHERE Name='闰日'"));
    const TRemindList june = due(jetdate::encodeDate(2026, 6, 10));
    ASSERT_EQ(june.size(), 1u);
    EXPECT_EQ(june[0].ID, three);
    const TRemindList feb = due(jetdate::encodeDate(2026, 2, 28));
    ASSERT_EQ(feb.size(), 1u);
    EXPECT_EQ(feb[0].ID, leap);
    EXPECT_EQ(feb[0].RemindType, 10);
}

// Balances are sums over an account's lines. Neither line of the second account passes 600 alone,
// but 300 + 300.5 does. The card's debt of 6000 is above both the reminder point of 1000 and the
// credit limit of 5000, so one setting gives two entries.
TEST_F(KobbinReminderTest, BalancesAndCreditCardsOnAllStatementLines)
{
    const int cash = addAccount(QStringLiteral("现金"));
    const int full = addAccount(QStringLiteral("钱包"));
    const int card = addAccount(QStringLiteral("信用卡"), 3);
    const int paid = addAccount(QStringLiteral("还清的卡"), 3);
    native(QStringLiteral("INSERT INTO TBCreditCardAcct (AcctID, Limited) VALUES (%1, 5000)").arg(card));
    native(QStringLiteral("INSERT INTO TBCreditCardAcct (AcctID, Limited) VALUES (%1, 5000)").arg(paid));
    addStatement(cash, "-1");
    addStatement(full, "300");
    addStatement(full, "300.5");
    addStatement(card, "-6000");
    addStatement(paid, "-100");
    addStatement(paid, "100");
    limit(1, cash, "0", "0");     // any debt is below the minimum of 0
    limit(1, full, "0", "600");   // 600.50 is beyond the maximum
    limit(1, 999, "100", "0");    // an account that is gone
    limit(2, card, "0", "1000");  // beyond the point and beyond the limit: two entries
    limit(2, paid, "0", "0");     // no debt
    limit(2, cash, "0", "0");     // not a credit card
    const TRemindList list = due(jetdate::encodeDate(2026, 6, 10));
    EXPECT_EQ(kinds(list), (QStringList{QStringLiteral("1:%1").arg(cash), QStringLiteral("1:%1").arg(full),
                                        QStringLiteral("2:%1").arg(card), QStringLiteral("2:%1").arg(card)}));
    EXPECT_EQ(list[0].CurrentValue, Currency::fromUnits(-1));
    EXPECT_EQ(list[1].CurrentValue, Currency::fromDouble(600.5));
    // For a card the value is the debt as a positive amount: the balance of -6000 is reported as
    // 6000, while a plain account keeps its sign, as the -1 above shows.
    EXPECT_EQ(list[2].CurrentValue, Currency::fromUnits(6000));

    // Switched off, kinds 1 and 2 give nothing.
    native(QStringLiteral("UPDATE TBRemindTypeSet SET IsRemind=0 WHERE id IN (1, 2)"));
    EXPECT_TRUE(due(jetdate::encodeDate(2026, 6, 10)).empty());
}

TEST_F(KobbinReminderTest, PricesAndEndDates)
{
    native(QStringLiteral("INSERT INTO TBSecurities (TransObjID, SecuName, SecuCode) VALUES (901, '股一', '600001')"));
    native(QStringLiteral("INSERT INTO TBSecurities (TransObjID, SecuName, SecuCode) VALUES (902, '股二', '600002')"));
    native(QStringLiteral("INSERT INTO TBStdPrice (ObjectID, PriceDate, MessureQuant) VALUES (901, 46000, 5), (902, 46000, 5)"));
    limit(3, 901, "8", "0"); // below the low price; a high price of 0 is no upper limit
    limit(3, 902, "1", "0"); // within: not due
    const int deposit = addAccount(QStringLiteral("定期"), 5);
    native(QStringLiteral("INSERT INTO TBDepositAcct (AcctID, EndDate, RemindFlag) VALUES (%1, %2, 0)")
               .arg(deposit)
               .arg(jetdate::encodeDate(2026, 5, 20)));
    // The end date, 20 May, lies about three weeks back. Three days in a row must give the same
    // list, so a past end date doesn't drop out as the days go by.
    for (int day : {10, 11, 12}) {
        const TRemindList list = due(jetdate::encodeDate(2026, 6, day));
        EXPECT_EQ(kinds(list), (QStringList{QStringLiteral("3:901"), QStringLiteral("12:%1").arg(deposit)})) << day;
    }
}

} // namespace
} // namespace kobbin_remind_timer_test
