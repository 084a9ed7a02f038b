#pragma once
// The stand-in for the bank's online-banking server: the XML endpoint and the page platform answered
// from the files under site/ (kept as UTF-8, served as GBK), with the login kept by a cookie. A test
// may put its own answer for a request code in Overrides.
#include "Gbk.h"
#include "LocalTlsServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QBuffer>
#include <QMap>

#include <optional>

namespace ccbsite {

inline QByteArray siteFile(const QString &Name)
{
    QFile f(QStringLiteral(LARKSPEND_SOURCE_DIR "/tests/ONLINEPLUGIN/ccb/site/") + Name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return gbk::encode(QString::fromUtf8(f.readAll()));
}

class StandInBank
{
public:
    StandInBank()
        : server([this](const testenv::TlsRequest &R) {
              testenv::TlsReply reply = answer(R);
              if (Alter)
                  Alter(R, reply);
              return reply;
          }),
          trust(server.caCertificate())
    {
    }

    QString base() const { return server.url(); }

    // Request code (TXCODE, or "PATH" for other paths) -> reply body; replaces the site's answer.
    QMap<QByteArray, QByteArray> Overrides;
    // The test's own answer to a request, before any other; none leaves the request to the site.
    std::function<std::optional<testenv::TlsReply>(const testenv::TlsRequest &)> Answer;
    // The site's file answering the card balance and the card statement with records.
    QString CardBalancePage = QStringLiteral("cardbalance.html");
    QString StatementPage = QStringLiteral("statement.html");
    QByteArray UserId = "110101198001011234";
    QByteArray Password = "pa ss/@~";
    bool AskQuestion = false;
    bool ImageBroken = false;
    bool LogonDown = false; // the logon answers with a server error
    // Told of every request before it is answered.
    std::function<void(const testenv::TlsRequest &)> Seen;
    // The history pages of an account by page number (the last one for any page beyond), in place of
    // the site's three pages.
    QStringList HistoryFiles;
    // Or the history page of that number, made by the test.
    std::function<QByteArray(int Page)> HistoryOf;
    // A bank that refuses a request following the one before within this time (ms; 0: never), with
    // the count of the requests it refused.
    int RefuseWithinMs = 0;
    int Refused = 0;
    // The next request is measured from none before it (a run of its own).
    void ForgetLastRequest() { m_sinceLast.invalidate(); }
    // Requests the bank refuses as too hurried, whenever they come.
    std::function<bool(const testenv::TlsRequest &)> RefuseWhen;
    // The logon's session ends when a request matches: it and every later request are answered as
    // the bank answers an ended session.
    std::function<bool(const testenv::TlsRequest &)> SessionEndsAt;
    bool SessionEnded = false;
    // Told of every reply before it goes: a test may change it (send it slowly, say).
    std::function<void(const testenv::TlsRequest &, testenv::TlsReply &)> Alter;
    // Requests of the XML endpoint and the page platform by request code.
    QList<testenv::TlsRequest> ofCode(const QByteArray &Code) const
    {
        QList<testenv::TlsRequest> out;
        for (const auto &r : server.requests)
            if (r.Param("TXCODE") == Code)
                out.append(r);
        return out;
    }

    testenv::LocalTlsServer server;
    testenv::TrustTestCa trust;

private:
    testenv::TlsReply xml(const QByteArray &Body) { return {200, Body, "text/xml; charset=gb2312"}; }
    testenv::TlsReply page(const QByteArray &Body) { return {200, Body, "text/html; charset=gb2312"}; }

    QElapsedTimer m_sinceLast;

    testenv::TlsReply answer(const testenv::TlsRequest &R)
    {
        const QByteArray code = R.Param("TXCODE");
        if (Seen)
            Seen(R);
        const bool xmlPath = R.Path == "/app/ccbMain";
        const bool tooSoon = (RefuseWithinMs > 0 && m_sinceLast.isValid() && m_sinceLast.elapsed() < RefuseWithinMs)
                             || (RefuseWhen && RefuseWhen(R));
        m_sinceLast.start();
        if (tooSoon) {
            ++Refused;
            const QByteArray text = gbk::encode(QStringLiteral("两次提交时间间隔太短，请稍后提交！"));
            return xmlPath ? xml("<?xml version=\"1.0\" encoding=\"GB2312\"?><ROOT><ERROR><ERRORLIST><LINE>" + text
                                 + "</LINE></ERRORLIST></ERROR></ROOT>")
                           : page("<html><body>" + text + "</body></html>");
        }
        if (R.Header("Cookie").contains("CCBSESSION=live") && SessionEndsAt && SessionEndsAt(R))
            SessionEnded = true;
        if (SessionEnded && code != "100101" && code != "CLOGIN" && R.Path != "/app/fujiama.gif") {
            const QByteArray text = gbk::encode(QStringLiteral("会话已超时，请重新登录"));
            return xmlPath ? xml("<?xml version=\"1.0\" encoding=\"GB2312\"?><ROOT><ERROR><ERRORLIST><LINE>" + text
                                 + "</LINE></ERRORLIST></ERROR></ROOT>")
                           : page("<html><body>" + text + "</body></html>");
        }
        if (Answer)
            if (std::optional<testenv::TlsReply> own = Answer(R))
                return *own;
        if (Overrides.contains(code))
            return xml(Overrides.value(code));
        if (R.Path == "/app/fujiama.gif") {
            if (ImageBroken)
                return {404, "gone"};
            QImage img(40, 20, QImage::Format_RGB32);
            img.fill(Qt::yellow);
            QBuffer b;
            b.open(QIODevice::WriteOnly);
            img.save(&b, "PNG");
            return {200, b.data(), "image/png"};
        }
        const bool loggedIn = R.Header("Cookie").contains("CCBSESSION=live");
        if (R.Path == "/app/ccbMain") {
            if (code == "100101") {
                if (LogonDown)
                    return {500, "down"};
                if (R.Method != "POST" || R.Param("USERID") != UserId || R.Param("LOGPASS") != Password)
                    return xml(siteFile(QStringLiteral("error.xml")));
                testenv::TlsReply r = xml(siteFile(AskQuestion ? QStringLiteral("logon-question.xml") : QStringLiteral("logon.xml")));
                r.ExtraHeaders = "Set-Cookie: CCBSESSION=live; Path=/; Secure\r\n";
                return r;
            }
            if (code == "100107")
                return xml(siteFile(QStringLiteral("hint.xml")));
            if (!loggedIn)
                return xml(siteFile(QStringLiteral("error.xml")));
            if (code == "310102")
                return xml(siteFile(QStringLiteral("acctlist.xml")));
            if (code == "310600")
                return xml(siteFile(R.Param("ACC_NO").startsWith("6227") ? QStringLiteral("subaccounts.xml") : QStringLiteral("balance.xml")));
            if (code == "310200") {
                if (R.Param("ACC_NO") == "4367420011112222") {
                    if (HistoryOf)
                        return xml(HistoryOf(R.Param("PAGE").toInt()));
                    if (!HistoryFiles.isEmpty())
                        return xml(siteFile(HistoryFiles.value(R.Param("PAGE").toInt() - 1, HistoryFiles.last())));
                    return xml(siteFile(QStringLiteral("history-%1.xml").arg(QString::fromLatin1(R.Param("PAGE")))));
                }
                return xml(siteFile(QStringLiteral("history-single.xml")));
            }
            return xml("<ROOT/>");
        }
        if (R.Path == "/app/B2CMainPlatV5") {
            if (code == "CLOGIN")
                return page(siteFile(QStringLiteral("clogin.html")));
            if (code == "310700")
                return page("<html><body>ok</body></html>");
            if (!loggedIn)
                return page("<html><body>please log in</body></html>");
            if (code == "310102")
                return page(siteFile(QStringLiteral("cards.html")));
            if (code == "E30601")
                return page(siteFile(CardBalancePage));
            if (code == "E30104")
                return page(siteFile(R.Param("QUERY_DATE") == "1" ? StatementPage : QStringLiteral("norecord.html")));
        }
        return {404, "no page"};
    }
};

} // namespace ccbsite
