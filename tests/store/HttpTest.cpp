#include "tvUtils.h"

#include "ErrProcess.h"
#include "Gbk.h"
#include "LocalWebServer.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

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

TEST_F(Http, GetTextReturnsTheBodyOfAnyStatus)
{
    EXPECT_EQ(HttpGetText(server.url(QStringLiteral("/quote"))), QStringLiteral("浦发银行,10.52"));
    EXPECT_EQ(HttpGetText(server.url(QStringLiteral("/missing"))), QStringLiteral("<html>not here</html>"));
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
} // namespace http_test
