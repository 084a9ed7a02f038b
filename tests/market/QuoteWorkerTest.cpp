// The quote workers' cycles against a local stand-in of the service and the quote site, driven cycle
// by cycle with a clock of the test's own: when a fetch is due, what is fetched again, what fails.
#include "QuoteService.h"

#include "GetSecurityQuotaThread.h"

#include "EventWait.h"

#include <QPointer>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace quote_worker_test {

using namespace market;
using namespace quotetest;

namespace {

// 2024-03-04 is a Monday.
QDateTime at(int Day, const char *Time)
{
    return QDateTime(QDate(2024, 3, Day), QTime::fromString(QLatin1String(Time), QStringLiteral("hh:mm:ss")));
}

TEST(QuoteSchedule, TradingWindowsAreMondayToFridayWithBothBoundsIncluded)
{
    struct Case
    {
        int day;
        const char *time;
        bool open;
    };
    for (const Case c : {Case{4, "09:24:59", false}, Case{4, "09:25:00", true}, Case{5, "11:40:00", true},
                         Case{6, "11:40:01", false}, Case{7, "12:54:59", false}, Case{8, "12:55:00", true},
                         Case{8, "15:10:00", true}, Case{8, "15:10:01", false}, Case{9, "10:00:00", false},
                         Case{10, "10:00:00", false}, Case{4, "03:00:00", false}}) {
        SCOPED_TRACE(std::string(c.time) + " day " + std::to_string(c.day));
        EXPECT_EQ(InTradingWindow(at(c.day, c.time)), c.open);
    }
}

TEST(QuoteSchedule, ARefreshIsDueAtOnceAfterAChangeElseSevenSecondsApartInAWindow)
{
    EXPECT_TRUE(SecurityRefreshDue(false, at(9, "23:00:00"), at(9, "22:59:59"))); // Saturday night: the first
    EXPECT_TRUE(SecurityRefreshDue(true, at(4, "11:40:00"), at(4, "11:39:53")));
    EXPECT_FALSE(SecurityRefreshDue(true, at(4, "11:40:00"), at(4, "11:39:54")));
    EXPECT_FALSE(SecurityRefreshDue(true, at(4, "11:40:01"), at(4, "11:30:00")));
    EXPECT_TRUE(SecurityRefreshDue(true, at(4, "12:55:00"), at(4, "11:40:00")));
}

class QuoteWorker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        now = at(9, "10:00:00"); // a Saturday
        serveGbk(server, StockConfigPath, stockConfig(server.url(QStringLiteral("/q/{secutype}{secucode}")), StockPattern));
        serveGbk(server, "/q/sh600000", stockPage("10", "10", "10.5", "11", "9.8"));
        serveGbk(server, "/q/sh600001", stockPage("20", "20", "19", "21", "18"));
        worker = std::make_unique<TGetSecurityQuotaThread>();
        worker->Clock = [this] { return now; };
        worker->ConfigUrl = server.url(QString::fromLatin1(StockConfigPath));
        worker->SetReadTimeout(3000);
        worker->SetSecuType(2);
        worker->SetSecuCode(QStringLiteral("600000"));
    }

    // One cycle at When; waits for its fetch when one starts. The paths requested by it.
    QStringList cycleAt(const QDateTime &When)
    {
        now = When;
        const qsizetype before = server.requests.size();
        QSignalSpy ended(worker.get(), &TBaseGetQuotaThread::FetchEnded);
        worker->Cycle();
        if (worker->Busy()) {
            EXPECT_TRUE(testwait::waitFor([&] { return !ended.isEmpty(); }));
        }
        lastOk = !ended.isEmpty() && ended.first().first().toBool();
        return requestPaths(server).mid(before);
    }

    testenv::LocalWebServer server;
    QDateTime now;
    std::unique_ptr<TGetSecurityQuotaThread> worker;
    bool lastOk = false;
};

const QStringList Both{QString::fromLatin1(StockConfigPath), QStringLiteral("/q/sh600000")};
const QStringList QuoteOnly{QStringLiteral("/q/sh600000")};

TEST_F(QuoteWorker, OnASaturdayTheFirstFetchHappensThenNoneUntilMonday)
{
    QSignalSpy quotes(worker.get(), &TGetSecurityQuotaThread::QuoteReady);
    EXPECT_EQ(cycleAt(at(9, "10:00:00")), Both);
    ASSERT_EQ(quotes.size(), 1);
    const auto quote = quotes.first().first().value<TSecurityQuote>();
    EXPECT_EQ(quote.Price.Price.toString(2), QStringLiteral("10.50"));
    EXPECT_EQ(quote.Price.ChangePercent, QStringLiteral("5.00%"));
    for (const char *time : {"10:00:07", "14:00:00"})
        EXPECT_TRUE(cycleAt(at(9, time)).isEmpty()) << time;
    EXPECT_TRUE(cycleAt(at(10, "10:00:00")).isEmpty());
    EXPECT_TRUE(cycleAt(at(11, "09:24:59")).isEmpty());
    // The configuration is fetched once per code and type, not per refresh.
    EXPECT_EQ(cycleAt(at(11, "09:25:00")), QuoteOnly);
    EXPECT_EQ(quotes.size(), 2);
}

TEST_F(QuoteWorker, TheMorningWindowEndsAt114000AndTheAfternoonOneOpensAt125500)
{
    EXPECT_EQ(cycleAt(at(4, "11:39:50")), Both);
    EXPECT_TRUE(cycleAt(at(4, "11:39:56")).isEmpty()); // 6 seconds after the last
    EXPECT_EQ(cycleAt(at(4, "11:40:00")), QuoteOnly);
    EXPECT_TRUE(cycleAt(at(4, "11:40:07")).isEmpty());
    EXPECT_TRUE(cycleAt(at(4, "12:54:59")).isEmpty());
    EXPECT_EQ(cycleAt(at(4, "12:55:00")), QuoteOnly);
    EXPECT_EQ(worker->LastFetchTime(), at(4, "12:55:00"));
}

TEST_F(QuoteWorker, ACodeOrTypeChangeFetchesConfigurationAndQuoteAtOnce)
{
    EXPECT_EQ(cycleAt(at(9, "10:00:00")), Both);
    worker->SetSecuCode(QStringLiteral("600001"));
    EXPECT_EQ(cycleAt(at(9, "10:00:01")), (QStringList{QString::fromLatin1(StockConfigPath), QStringLiteral("/q/sh600001")}));
    worker->SetSecuCode(QStringLiteral("600001")); // the same code: nothing to do
    EXPECT_TRUE(cycleAt(at(9, "10:00:02")).isEmpty());
    worker->SetSecuType(1);
    EXPECT_EQ(cycleAt(at(9, "10:00:03")), (QStringList{QString::fromLatin1(StockConfigPath), QStringLiteral("/q/sz600001")}));
    EXPECT_FALSE(lastOk); // the stand-in has no such page
    // ForceRefresh (a chart click) fetches the quote at once, whatever the time.
    serveGbk(server, "/q/sz600001", stockPage("1", "1", "1", "1", "1"));
    EXPECT_EQ(cycleAt(at(9, "10:00:04")), QStringList{QStringLiteral("/q/sz600001")});
    EXPECT_TRUE(lastOk);
    worker->ForceRefresh();
    EXPECT_EQ(cycleAt(at(9, "10:00:05")), QStringList{QStringLiteral("/q/sz600001")});
}

TEST_F(QuoteWorker, ARejectedConfigurationIsAskedAgainAfterAWaitThatGrows)
{
    serveGbk(server, StockConfigPath, stockConfig(server.url(QStringLiteral("/q/{secutype}{secucode}")), StockPattern, {}, QString()));
    const QDateTime start = at(9, "10:00:00");
    EXPECT_EQ(cycleAt(start), QStringList{QString::fromLatin1(StockConfigPath)});
    EXPECT_FALSE(worker->ConfigLoaded());
    // Half a second after the first failure, a second after the second one.
    EXPECT_TRUE(cycleAt(start.addMSecs(100)).isEmpty());
    EXPECT_TRUE(cycleAt(start.addMSecs(499)).isEmpty());
    EXPECT_EQ(cycleAt(start.addMSecs(500)), QStringList{QString::fromLatin1(StockConfigPath)});
    EXPECT_TRUE(cycleAt(start.addMSecs(1400)).isEmpty());
    EXPECT_EQ(cycleAt(start.addMSecs(1500)), QStringList{QString::fromLatin1(StockConfigPath)});
    serveGbk(server, StockConfigPath, stockConfig(server.url(QStringLiteral("/q/{secutype}{secucode}")), StockPattern));
    EXPECT_EQ(cycleAt(start.addMSecs(3500)), Both);
    EXPECT_TRUE(lastOk);
    EXPECT_FALSE(worker->RetryAt().isValid());
    // Nothing to ask without a code or a type.
    worker->SetSecuCode(QString());
    EXPECT_TRUE(cycleAt(at(9, "10:00:01")).isEmpty());
    EXPECT_FALSE(lastOk);
}

TEST_F(QuoteWorker, APausedWorkerStartsNoCycle)
{
    worker->SetRunning(false);
    EXPECT_TRUE(cycleAt(at(4, "10:00:00")).isEmpty());
    worker->SetRunning(true);
    EXPECT_EQ(cycleAt(at(4, "10:00:00")), Both);
}

TEST_F(QuoteWorker, ACatastrophicPatternFailsItsFetchAndTheWorkerGoesOn)
{
    serveGbk(server, StockConfigPath,
             stockConfig(server.url(QStringLiteral("/big")), QStringLiteral("(?<price>(a|aa)+)\\W")));
    serveBytes(server, "/big", QByteArray(1000000, 'a'), "text/html");
    EXPECT_EQ(cycleAt(at(4, "10:00:00")), (QStringList{QString::fromLatin1(StockConfigPath), QStringLiteral("/big")}));
    EXPECT_FALSE(lastOk);
    EXPECT_EQ(cycleAt(at(4, "10:00:01")), QStringList{QStringLiteral("/big")});
    // A page over the limit fails as well.
    serveGbk(server, StockConfigPath, stockConfig(server.url(QStringLiteral("/huge")), StockPattern));
    serveBytes(server, "/huge", QByteArray(TQuotePattern::MaxPageBytes + 10, 'a'), "text/html");
    worker->SetSecuCode(QStringLiteral("600009"));
    cycleAt(at(4, "10:00:01"));
    EXPECT_FALSE(lastOk);
    // A good configuration afterwards works.
    serveGbk(server, StockConfigPath, stockConfig(server.url(QStringLiteral("/q/{secutype}{secucode}")), StockPattern));
    worker->SetSecuCode(QStringLiteral("600000"));
    EXPECT_EQ(cycleAt(at(4, "10:00:02")), Both);
    EXPECT_TRUE(lastOk);
}

TEST_F(QuoteWorker, AFailingServiceIsAskedAtMostOnceInSevenSecondsOnceTheWaitHasGrown)
{
    serveGbk(server, StockConfigPath, QStringLiteral("<html>维护中</html>"));
    const QDateTime start = at(4, "10:00:00");
    QList<int> asked; // the tenth of a second of each request
    for (int tenth = 0; tenth < 600; ++tenth)
        if (!cycleAt(start.addMSecs(100 * tenth)).isEmpty())
            asked << tenth;
    // 0, 0.5, 1.5, 3.5, 7.5, then every 7 seconds.
    EXPECT_EQ(asked, (QList<int>{0, 5, 15, 35, 75, 145, 215, 285, 355, 425, 495, 565}));
    // A new code asks at once.
    worker->SetSecuCode(QStringLiteral("600001"));
    EXPECT_EQ(cycleAt(start.addMSecs(60050)), QStringList{QString::fromLatin1(StockConfigPath)});
}

TEST_F(QuoteWorker, ARedirectionToAnotherHostIsNotFollowed)
{
    const QString elsewhere = server.url(QStringLiteral("/q/sh600001")).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    server.pages.insert("/q/sh600000", testenv::LocalWebServer::Redirect(elsewhere.toUtf8()));
    QSignalSpy quotes(worker.get(), &TGetSecurityQuotaThread::QuoteReady);
    EXPECT_EQ(cycleAt(at(9, "10:00:00")), Both);
    EXPECT_FALSE(lastOk);
    EXPECT_TRUE(quotes.isEmpty());
    // On the same host it is followed.
    server.pages.insert("/q/sh600000", testenv::LocalWebServer::Redirect("/q/sh600001"));
    EXPECT_EQ(cycleAt(at(9, "10:00:01")), (QStringList{QStringLiteral("/q/sh600000"), QStringLiteral("/q/sh600001")}));
    EXPECT_TRUE(lastOk);
}

// A worker whose step holds its thread until the test lets it go.
class TBlockedWorker : public QObject
{
public:
    std::atomic<bool> Inside{false};
    std::atomic<bool> Released{false};
    std::atomic<bool> Stopped{false};
    void Step()
    {
        Inside = true;
        while (!Released)
            QThread::msleep(5);
    }
};

TEST(WorkerThread, EndingAWorkerInTheMiddleOfAStepDoesNotWaitForIt)
{
    auto *worker = new TBlockedWorker;
    QPointer<QObject> watched(worker);
    TWorkerThread thread;
    thread.Start(worker, [worker] { worker->Step(); }, [worker] { worker->Stopped = true; });
    ASSERT_TRUE(testwait::waitFor([&] { return worker->Inside.load(); }));
    // The step goes on for two more seconds; End returns before.
    std::thread releaser([worker] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        worker->Released = true;
    });
    thread.End();
    const bool releasedWhenEnded = worker->Released;
    EXPECT_FALSE(releasedWhenEnded);
    EXPECT_FALSE(thread.Active());
    releaser.join();
    // The worker is stopped on its thread and deleted with it once its step is over.
    ASSERT_TRUE(testwait::waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return watched.isNull();
    }));
}

TEST(WorkerThread, EndingAWorkerStopsAPatternSearchUnderWayOnItsThread)
{
    // A search of long steps over a page of 1 MB, with a deadline far off: only the request to end
    // that End makes can stop it soon (the budget of steps alone would take half a minute).
    struct Shared
    {
        std::atomic<bool> Inside{false};
        std::atomic<bool> Done{false};
        TQuotePattern::TFailure Why = TQuotePattern::TFailure::None;
        TQuotePattern::TResult Result = TQuotePattern::TResult::Matched;
    };
    auto shared = std::make_shared<Shared>();
    auto pattern = std::make_shared<TQuotePattern>(QStringLiteral("(?<price>(?:.{60000}){1,8})(?:Z|\\d)"));
    ASSERT_TRUE(pattern->IsValid());
    auto *worker = new QObject;
    TWorkerThread thread;
    thread.Start(worker, [shared, pattern] {
        const QByteArray page(TQuotePattern::MaxPageBytes, 'a');
        QHash<QString, QString> groups;
        shared->Inside = true;
        shared->Result = pattern->Match(page, groups, 600000, &shared->Why);
        shared->Done = true;
    }, {});
    ASSERT_TRUE(testwait::waitFor([&] { return shared->Inside.load(); }));
    thread.End();
    ASSERT_TRUE(testwait::waitFor([&] { return shared->Done.load(); }, 20000));
    EXPECT_EQ(shared->Result, TQuotePattern::TResult::Failed);
    EXPECT_EQ(shared->Why, TQuotePattern::TFailure::Ended);
}

TEST(FundQuoteWorker, AFundIsFetchedOncePerCode)
{
    testenv::LocalWebServer server;
    serveGbk(server, FundConfigPath, fundConfig(server.url(QStringLiteral("/f/{fundcode}")), FundPattern));
    serveGbk(server, "/f/519001", fundPage("2024-03-01", "1.2345", "2.5"));
    QDateTime now = at(4, "10:00:00");
    TGetFundQuotaThread worker;
    worker.Clock = [&now] { return now; };
    worker.ConfigUrl = server.url(QString::fromLatin1(FundConfigPath));
    worker.SetFundCode(QStringLiteral("519001"));
    QSignalSpy quotes(&worker, &TGetFundQuotaThread::QuoteReady);
    worker.Cycle();
    ASSERT_TRUE(testwait::waitFor([&] { return !quotes.isEmpty(); }));
    const auto quote = quotes.first().first().value<TFundQuoteResult>();
    EXPECT_EQ(quote.Quote.NetWorth.toString(4), QStringLiteral("1.2345"));
    for (const char *time : {"10:00:10", "10:30:00", "14:00:00"}) {
        now = at(4, time);
        worker.Cycle();
        EXPECT_FALSE(worker.Busy());
    }
    testwait::pump(50);
    EXPECT_EQ(server.requests.size(), 2);
    EXPECT_EQ(quotes.size(), 1);
}

} // namespace
} // namespace quote_worker_test
