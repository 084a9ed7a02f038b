#include "tvUtils.h"

#include "ErrProcess.h"
#include "EventWait.h"
#include "Gbk.h"
#include "LocalWebServer.h"
#include "TestEnv.h"
#include "WriteFailures.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <vector>

namespace http_test {

namespace {

using testenv::LocalWebServer;

// A port nothing listens on.
quint16 refusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

class Http : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.pages.insert("/quote", {200, "OK", gbk::encode(QStringLiteral("浦发银行,10.52")), {}});
        server.pages.insert("/missing", {404, "Not Found", "<html>not here</html>", {}});
        server.pages.insert("/login", {401, "Unauthorized", "sign in", "WWW-Authenticate: Basic realm=\"x\"\r\n"});
        server.pages.insert("/nul", {200, "OK", QByteArray("abc\0def", 7), {}});
    }
    LocalWebServer server;
};

} // namespace

TEST_F(Http, GetTextReturnsOnlyTheBodyOfASuccess)
{
    EXPECT_EQ(HttpGetText(server.url(QStringLiteral("/quote"))), QStringLiteral("浦发银行,10.52"));
    // An error page's body is never taken for the answer.
    EXPECT_EQ(HttpGetText(server.url(QStringLiteral("/missing"))), QString());
    EXPECT_EQ(HttpGetBytes(server.url(QStringLiteral("/missing"))), QByteArray());
    ASSERT_FALSE(server.requests.isEmpty());
    EXPECT_TRUE(server.requests.first().contains("User-Agent: Netbar\r\n"));
    EXPECT_TRUE(server.requests.first().startsWith("GET /quote HTTP/1.1\r\n"));
}

TEST_F(Http, GetTextIsEmptyWhenSignInIsAskedOrNoConnectionIsMade)
{
    EXPECT_EQ(HttpGetText(server.url(QStringLiteral("/login"))), QString());
    EXPECT_EQ(HttpGetText(QStringLiteral("http://127.0.0.1:%1/x").arg(refusedPort())), QString());
    EXPECT_EQ(HttpGetText(server.url(QStringLiteral("/nul"))), QStringLiteral("abc"));
    EXPECT_EQ(HttpGetBytes(server.url(QStringLiteral("/nul"))), QByteArray("abc\0def", 7));
}

TEST_F(Http, GetTextRefusesTextThatIsNoUrl)
{
    const auto messageOf = [](const QString &url) {
        try {
            HttpGetText(url);
        } catch (const ELsError &e) {
            return e.message;
        }
        return QStringLiteral("no exception");
    };
    EXPECT_EQ(messageOf(QString()), QStringLiteral("Internal Error: INet001(12005)"));
    EXPECT_EQ(messageOf(QStringLiteral("http://[::1")), QStringLiteral("Internal Error: INet001(12005)"));
    EXPECT_EQ(messageOf(QStringLiteral("www.example.com/quote")), QStringLiteral("Internal Error: INet002"));
    EXPECT_EQ(messageOf(QStringLiteral("http://")), QStringLiteral("Internal Error: INet002"));
}

TEST_F(Http, DownloadWritesTheWholeFile)
{
    testenv::TempFolder folder;
    const QString file = folder.file(QStringLiteral("price.txt"));
    testenv::writeAll(file, "old");
    EXPECT_TRUE(DownloadToFile(server.url(QStringLiteral("/quote")), file));
    EXPECT_EQ(testenv::readAll(file), gbk::encode(QStringLiteral("浦发银行,10.52")));
}

TEST_F(Http, FailedDownloadsLeaveNoFileAndKeepTheOldOne)
{
    testenv::TempFolder folder;
    const QString file = folder.file(QStringLiteral("info.zip"));
    EXPECT_FALSE(DownloadToFile(QStringLiteral("http://127.0.0.1:%1/info.zip").arg(refusedPort()), file));
    EXPECT_FALSE(DownloadToFile(server.url(QStringLiteral("/missing")), file));
    EXPECT_FALSE(DownloadToFile(QStringLiteral("not a url"), file));
    EXPECT_FALSE(DownloadToFile(server.url(QStringLiteral("/quote")), folder.file(QStringLiteral("no/such/folder.txt"))));
    EXPECT_TRUE(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    testenv::writeAll(file, "previous");
    EXPECT_FALSE(DownloadToFile(server.url(QStringLiteral("/missing")), file));
    EXPECT_EQ(testenv::readAll(file), QByteArray("previous"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 1);
}

// Every failed write of a download (an update package) over an older file: the download fails and
// the older file stays.
TEST_F(Http, EveryFailedWriteOfADownloadKeepsTheOlderFile)
{
    QByteArray body;
    for (int i = 0; body.size() < 300000; ++i)
        body += QByteArray::number(i) + ' ';
    server.pages.insert("/package.zip", {200, "OK", body, {}});
    testenv::TempFolder folder;
    const QString file = folder.file(QStringLiteral("package.zip"));
    testenv::writeAll(file, "previous");
    for (const int error : {ENOSPC, EIO}) {
        const int failed = testenv::FailEveryCall(error, [&] { return DownloadToFile(server.url(QStringLiteral("/package.zip")), file); },
                                                  [&](int At) {
                                                      EXPECT_EQ(testenv::readAll(file), QByteArray("previous")) << "call " << At;
                                                      EXPECT_EQ(testenv::FolderEntries(folder.path()), QStringList{QStringLiteral("package.zip")});
                                                  });
        EXPECT_GE(failed, 3);
        EXPECT_EQ(testenv::readAll(file), body);
        testenv::writeAll(file, "previous");
    }
}

TEST_F(Http, TheControlledGetReportsCharsetProgressAndSizeAndAsksNoCache)
{
    testenv::LocalWebServer::Page big{200, "OK", QByteArray(30000, 'x'), {}};
    big.contentType = "text/xml; charset=\"GB2312\"";
    server.pages.insert("/big", big);
    QList<QPair<qint64, qint64>> progress;
    THttpControl control;
    control.Progress = [&](qint64 Done, qint64 Total) { progress.append({Done, Total}); };
    THttpResult result;
    EXPECT_EQ(HttpGetBytes(server.url(QStringLiteral("/big")), control, &result).size(), 30000);
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(result.Charset, QStringLiteral("gb2312"));
    ASSERT_FALSE(progress.isEmpty());
    for (const auto &[done, total] : progress)
        EXPECT_TRUE(done >= 0 && done <= total && total > 10000);
    EXPECT_TRUE(server.requests.last().contains("Cache-Control: no-cache\r\n"));

    // A small body reports no progress; one over the limit is dropped.
    progress.clear();
    EXPECT_FALSE(HttpGetBytes(server.url(QStringLiteral("/quote")), control, &result).isEmpty());
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_EQ(result.Charset, QString());
    control.MaxBytes = 1000;
    EXPECT_TRUE(HttpGetBytes(server.url(QStringLiteral("/big")), control, &result).isEmpty());
    EXPECT_TRUE(result.TooLarge);
    EXPECT_FALSE(result.Ok());
}

TEST_F(Http, AnAbortEndsTheRequestAtOnceAndKeepsLaterOnesFromStarting)
{
    testenv::TempFolder folder;
    const QString file = folder.file(QStringLiteral("info.zip"));
    testenv::writeAll(file, "previous");
    server.Hold = true;
    THttpAbort abort;
    THttpControl control;
    control.Abort = &abort;
    control.HandleUserInput = true;
    QTimer::singleShot(100, [&abort] { abort.Abort(); });
    THttpResult result;
    EXPECT_FALSE(DownloadToFile(server.url(QStringLiteral("/quote")), file, control, &result));
    EXPECT_TRUE(result.Aborted);
    EXPECT_EQ(testenv::readAll(file), QByteArray("previous"));

    const qsizetype asked = server.requests.size();
    EXPECT_TRUE(HttpGetBytes(server.url(QStringLiteral("/quote")), control, &result).isEmpty());
    EXPECT_TRUE(result.Aborted);
    EXPECT_EQ(server.requests.size(), asked);
    abort.Reset();
    server.Hold = false;
    EXPECT_FALSE(HttpGetBytes(server.url(QStringLiteral("/quote")), control, &result).isEmpty());
}

TEST_F(Http, ADrippingAnswerEndsAtTheDeadline)
{
    // Each byte comes well within the wait for the next one; the whole answer would take 2 s.
    server.pages.insert("/drip", {200, "OK", QByteArray(40, 'd'), {}, "text/plain", 50});
    testenv::TempFolder folder;
    const QString file = folder.file(QStringLiteral("drip.txt"));
    testenv::writeAll(file, "previous");
    THttpControl control;
    control.DeadlineMs = 300;
    control.ReadTimeoutMs = 5000;
    THttpResult result;
    EXPECT_TRUE(HttpGetBytes(server.url(QStringLiteral("/drip")), control, &result).isEmpty());
    EXPECT_TRUE(result.TimedOut);
    EXPECT_FALSE(result.Ok());
    EXPECT_FALSE(DownloadToFile(server.url(QStringLiteral("/drip")), file, control, &result));
    EXPECT_TRUE(result.TimedOut);
    EXPECT_EQ(testenv::readAll(file), QByteArray("previous"));
    EXPECT_LT(server.dripped, 2 * 40) << "neither request waited for the whole answer";
}

TEST_F(Http, AnErrorStatusOrAnAnnouncedOversizeEndsTheRequestAtItsHead)
{
    server.pages.insert("/slow-error", {500, "Server Error", QByteArray(40, 'e'), {}, "text/plain", 50});
    server.pages.insert("/slow-big", {200, "OK", QByteArray(40, 'b'), {}, "text/plain", 50});
    THttpControl control;
    control.MaxBytes = 10;
    THttpResult result;
    EXPECT_TRUE(HttpGetBytes(server.url(QStringLiteral("/slow-error")), control, &result).isEmpty());
    EXPECT_EQ(result.Status, 500);
    EXPECT_FALSE(result.Ok());
    EXPECT_TRUE(HttpGetBytes(server.url(QStringLiteral("/slow-big")), control, &result).isEmpty());
    EXPECT_TRUE(result.TooLarge);
    EXPECT_EQ(server.dripped, 0);
}

TEST_F(Http, RedirectsAreFollowedOnlyOnTheHostAsked)
{
    LocalWebServer other;
    other.pages.insert("/quote", {200, "OK", "elsewhere", {}});
    const QByteArray port = QByteArray::number(QUrl(server.url(QString())).port());
    struct Case
    {
        const char *what;
        QByteArray location;
        bool followed;
    };
    const std::vector<Case> cases = {
        {"relative", "/quote", true},
        {"same host and port", "http://127.0.0.1:" + port + "/quote", true},
        {"another name of this machine", "http://localhost:" + port + "/quote", false},
        {"another port", other.url(QStringLiteral("/quote")).toLatin1(), false},
        {"another host", "http://192.0.2.7/quote", false},
        {"a user part", "http://user@127.0.0.1:" + port + "/quote", false},
        {"not the web", "file:///etc/hostname", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        server.pages.insert("/moved", LocalWebServer::Redirect(c.location));
        THttpResult result;
        const QByteArray body = HttpGetBytes(server.url(QStringLiteral("/moved")), THttpControl(), &result);
        EXPECT_EQ(body, c.followed ? gbk::encode(QStringLiteral("浦发银行,10.52")) : QByteArray());
        EXPECT_EQ(result.Ok(), c.followed);
    }
    EXPECT_TRUE(other.requests.isEmpty());
    // A chain of redirects ends.
    server.pages.insert("/loop", LocalWebServer::Redirect("/loop"));
    EXPECT_TRUE(HttpGetBytes(server.url(QStringLiteral("/loop"))).isEmpty());
    EXPECT_LE(server.requests.count(server.requests.last()), 7);
}

// Chains of redirects on the host asked, from a server that closes every connection after its answer:
// each hop is asked once, up to five hops; a sixth is refused.
TEST_F(Http, ChainsOfUpToFiveRedirectsOnTheHostArriveWithEachHopAskedOnce)
{
    for (int hops = 2; hops <= 6; ++hops) {
        SCOPED_TRACE(hops);
        server.requests.clear();
        const QByteArray prefix = "/chain" + QByteArray::number(hops) + "-";
        for (int i = 0; i < hops; ++i)
            server.pages.insert(prefix + QByteArray::number(i),
                                LocalWebServer::Redirect(i + 1 < hops ? prefix + QByteArray::number(i + 1) : "/quote", i % 2 ? 301 : 302));
        THttpResult result;
        const QByteArray body = HttpGetBytes(server.url(QString::fromLatin1(prefix + "0")), THttpControl(), &result);
        const bool within = hops <= 5;
        EXPECT_EQ(result.Ok(), within);
        EXPECT_EQ(body, within ? gbk::encode(QStringLiteral("浦发银行,10.52")) : QByteArray());
        EXPECT_EQ(server.requests.size(), within ? hops + 1 : 6);
        for (const QByteArray &request : std::as_const(server.requests))
            EXPECT_EQ(server.requests.count(request), 1) << request.left(40).toStdString();
    }
}

TEST(HttpRedirect, StaysOnTheHostAndNeverGoesDownToHttp)
{
    struct Case
    {
        const char *from;
        const char *to;
        bool same;
    };
    const std::vector<Case> cases = {
        {"https://svc.example/a", "https://svc.example/b", true},
        {"https://svc.example/a", "https://SVC.example:443/b", true},
        {"http://svc.example/a", "https://svc.example/b", true},
        {"https://svc.example/a", "http://svc.example/b", false},
        {"https://svc.example/a", "https://svc.example:8443/b", false},
        {"https://svc.example/a", "https://svc.example.evil/b", false},
        {"https://svc.example/a", "https://x@svc.example/b", false},
        {"http://127.0.0.1:8080/a", "http://127.0.0.2:8080/b", false},
        {"http://127.0.0.1:8080/a", "ftp://127.0.0.1:8080/b", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsSameHostRedirect(QUrl(QString::fromLatin1(c.from)), QUrl(QString::fromLatin1(c.to))), c.same)
            << c.from << " -> " << c.to;
}

TEST_F(Http, AnAbortFromAnotherThreadEndsTheRequestAtOnce)
{
    server.Hold = true;
    THttpAbort abort;
    std::atomic<bool> ended{false};
    THttpResult result;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        THttpControl control;
        control.Abort = &abort;
        control.DeadlineMs = 60000;
        control.ReadTimeoutMs = 60000;
        HttpGetBytes(server.url(QStringLiteral("/quote")), control, &result);
        ended = true;
    }));
    worker->start();
    ASSERT_TRUE(testwait::waitFor([&] { return !server.requests.isEmpty(); }));
    abort.Abort();
    EXPECT_TRUE(worker->wait(5000));
    EXPECT_TRUE(ended);
    EXPECT_TRUE(result.Aborted);
    EXPECT_FALSE(result.Ok());
}

TEST_F(Http, ARequestOnTheEventLoopReportsItsEndOnce)
{
    for (const QString &address : {server.url(QStringLiteral("/quote")), QStringLiteral("ftp://127.0.0.1/quote")}) {
        SCOPED_TRACE(address.toStdString());
        THttpRequest request{QUrl(address)};
        int finished = 0;
        QObject::connect(&request, &THttpRequest::Finished, [&finished] { ++finished; });
        request.Start();
        EXPECT_EQ(finished, 0) << "never inside Start";
        ASSERT_TRUE(testwait::waitFor([&] { return finished > 0; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(finished, 1);
        const bool web = address.startsWith(QLatin1String("http:"));
        EXPECT_EQ(request.Result().Ok(), web);
        EXPECT_EQ(request.Body(), web ? gbk::encode(QStringLiteral("浦发银行,10.52")) : QByteArray());
    }
}
} // namespace http_test
