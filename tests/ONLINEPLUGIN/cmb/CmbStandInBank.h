#pragma once
// The stand-in China Merchants Bank for the tests that run the plug-in's browser: one https server on
// 127.0.0.1 for the whole test process, with a test authority and server certificate made when the
// process starts its tests (never stored). The web engine does not take the process's certificate list,
// so before it starts it is told, on its command line, to accept the key of this one server by its
// public-key hash; every other certificate it still refuses, as the shipped plug-in does. A test fills
// the page table and reads the requests; the fixture empties both. The plug-in finds the server through
// its own setting file ("Larkspend/Galvick.ini" in the test's configuration folder).
#include "EngineKeyTrust.h"
#include "LocalTlsServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QSettings>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>
#include <openssl/x509.h>

#include <memory>

namespace cmbsite {

// The login page's folder on the bank's host: the top page of the site after the login lives there too.
inline const QByteArray LoginFolder = "/Galvick_GenShell/UI/GenShellPC/Login/";
// The folder of the account pages shown in the work frame "mainWorkArea", as the bank serves them: not the
// top page's, so an address a frame's script hands to `location` resolves to another page when the top
// page's folder is taken as its base.
inline const QByteArray WorkFolder = "/Galvick_GenShell/UI/Business/AccountManager/";
// The credit-card statements, beside the account pages ("../CreditCard/" from the frame).
inline const QByteArray CreditFolder = "/Galvick_GenShell/UI/Business/CreditCard/";
// The menu's address of a page of the work frame, from the top page.
inline QByteArray fromTop(const QByteArray &Page) { return "../../Business/AccountManager/" + Page; }

// The certificate a TLS server on 127.0.0.1 presents, read by a handshake of our own.
inline QSslCertificate presentedCertificate(quint16 Port)
{
    QSslSocket socket;
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    QEventLoop loop;
    QObject::connect(&socket, &QSslSocket::encrypted, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), Port);
    loop.exec();
    const QSslCertificate presented = socket.peerCertificate();
    socket.abort();
    return presented;
}

class StandInBank
{
public:
    StandInBank()
        : m_server([this](const testenv::TlsRequest &R) {
              // A request the bank leaves hanging: only an interim answer, after which the browser waits
              // for the final one, which never comes.
              if (hanging.contains(R.Path))
                  return testenv::TlsReply{100, {}};
              const auto page = pages.constFind(R.Path);
              if (page == pages.constEnd())
                  return testenv::TlsReply{404, "no such page"};
              // Nothing is kept by the engine between tests that serve other pages under one path.
              testenv::TlsReply reply{200, *page, "text/html; charset=utf-8", "Cache-Control: no-store\r\n"};
              if (Alter)
                  Alter(R, reply);
              return reply;
          })
    {
        m_port = quint16(QUrl(m_server.url()).port());
        m_keyHash = testenv::SpkiHash(presentedCertificate(m_port));
    }

    // The one server of the process; null before the tests started.
    static StandInBank *&instance()
    {
        static StandInBank *bank = nullptr;
        return bank;
    }

    // "https://127.0.0.1:<port>"
    QString address() const { return m_server.url(); }
    QString url(const QByteArray &Path) const { return m_server.url(QString::fromLatin1(Path)); }
    const QByteArray &keyHash() const { return m_keyHash; }
    const QList<testenv::TlsRequest> &requests() const { return m_server.requests; }
    // How many requests asked for a path that contains Part.
    int requestsFor(const QByteArray &Part) const
    {
        int n = 0;
        for (const testenv::TlsRequest &r : m_server.requests)
            n += r.Path.contains(Part) ? 1 : 0;
        return n;
    }
    void clear()
    {
        pages.clear();
        hanging.clear();
        Alter = {};
        m_server.HoldWhen = {};
        m_server.requests.clear();
    }

    // Requests Hold picks wait unanswered until Release() (or for ever).
    void HoldWhen(std::function<bool(const testenv::TlsRequest &)> Hold) { m_server.HoldWhen = std::move(Hold); }
    void Release() { m_server.Release(); }

    // Path → page (UTF-8 HTML).
    QMap<QByteArray, QByteArray> pages;
    // Paths whose requests are never answered.
    QSet<QByteArray> hanging;
    // Told of every reply of a page before it goes: a test may change it (send it slowly, say).
    std::function<void(const testenv::TlsRequest &, testenv::TlsReply &)> Alter;

private:
    testenv::LocalTlsServer m_server;
    quint16 m_port = 0;
    QByteArray m_keyHash;
};

// Made before the first test, so that its key is on the engine's command line before the engine starts.
class StandInBankEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_bank = std::make_unique<StandInBank>();
        ASSERT_FALSE(m_bank->keyHash().isEmpty());
        testenv::AcceptKeyInWebEngine(m_bank->keyHash());
        StandInBank::instance() = m_bank.get();
    }
    void TearDown() override
    {
        StandInBank::instance() = nullptr;
        m_bank.reset();
    }

private:
    std::unique_ptr<StandInBank> m_bank;
};

inline ::testing::Environment *const StandInBankRegistered = ::testing::AddGlobalTestEnvironment(new StandInBankEnvironment);

// The plug-in's setting file in the current configuration folder.
inline QString settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Larkspend/Galvick.ini");
}

// Points the plug-in at Address (and the help page at Help when given).
inline void writeSettings(const QString &Address, const QString &Help = QString())
{
    QDir().mkpath(QFileInfo(settingsFile()).path());
    QSettings s(settingsFile(), QSettings::IniFormat);
    s.setValue(QStringLiteral("Bank/Address"), Address);
    if (!Help.isEmpty())
        s.setValue(QStringLiteral("Help/Address"), Help);
    s.sync();
}

inline QByteArray sitePage(const char *Name)
{
    QFile f(QStringLiteral(LARKSPEND_SOURCE_DIR "/tests/ONLINEPLUGIN/cmb/site/") + QLatin1String(Name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The login page alone.
inline void serveLogin(QMap<QByteArray, QByteArray> &Pages) { Pages[LoginFolder + "Login.aspx"] = sitePage("Login.aspx"); }

// The debit side behind the login: the top page with the menu and the work frame (its home page beside the
// top page), both cards' pages and the history query in the frame's own folder.
inline void serveDebitSite(QMap<QByteArray, QByteArray> &Pages)
{
    serveLogin(Pages);
    QByteArray index = sitePage("GenIndex.html");
    index.replace("src=\"work.html\"", "src=\"HomePage.aspx\"");
    index.replace("../AccountManager/am_HomePage.aspx", fromTop("am_Debit1.aspx"));
    index.replace("</body>", "<script>function CallFunc(u){window.frames['mainWorkArea'].location.href=u;}</script></body>");
    QByteArray first = sitePage("debit1.html");
    first.replace("__doPostBack('ddlDebitCardList','')", "location.href='am_Debit2.aspx'");
    QByteArray last = sitePage("debit2.html");
    last.replace("</body>", "<script>function triggerFunc(u){location.href=u;}</script></body>");
    QByteArray history = sitePage("history.html");
    history.replace("</body>", "<script>function Query(){}</script></body>");
    Pages[LoginFolder + "GenIndex.aspx"] = index;
    Pages[LoginFolder + "HomePage.aspx"] = "<html><body>欢迎</body></html>";
    Pages[WorkFolder + "am_Debit1.aspx"] = first;
    Pages[WorkFolder + "am_Debit2.aspx"] = last;
    Pages[WorkFolder + "am_QueryHistoryTrans.aspx"] = history;
}

// The debit side of a bank whose card list reloads its page only Delay ms after a card is chosen: the
// page of the card before stays shown (with the new card selected in its list) until then. The history
// query of the second card has a page of its own.
inline void serveSlowDebitSite(QMap<QByteArray, QByteArray> &Pages, int Delay)
{
    serveDebitSite(Pages);
    const QByteArray later = "setTimeout(function(){location.href='%1';}," + QByteArray::number(Delay) + ")";
    Pages[WorkFolder + "am_Debit1.aspx"].replace("location.href='am_Debit2.aspx'", QByteArray(later).replace("%1", "am_Debit2.aspx"));
    QByteArray &first = Pages[WorkFolder + "am_QueryHistoryTrans.aspx"];
    first.replace("__doPostBack('ddlDebitCardList','')", QByteArray(later).replace("%1", "am_QueryHistoryTrans2.aspx"));
    QByteArray second = sitePage("history2.html");
    second.replace("</body>", "<script>function Query(){}</script></body>");
    Pages[WorkFolder + "am_QueryHistoryTrans2.aspx"] = second;
}

// The credit-card side: the account query, the statement list, a dollar statement of March 2006 and the
// yuan period not yet billed, the frame's pages in the frame's own folder.
inline void serveCreditSite(QMap<QByteArray, QByteArray> &Pages)
{
    serveLogin(Pages);
    const QByteArray trigger = "<script>function triggerFunc(u){var a=[];for(var i=1;i<arguments.length;i++)a.push("
                               "encodeURIComponent(arguments[i]));location.href=u+'?'+a.join('&');}"
                               "function QueryAccount(){location.href='am_QueryAccount.aspx';}</script></body>";
    QByteArray index = sitePage("GenIndex.html");
    index.replace("src=\"work.html\"", "src=\"HomePage.aspx\"");
    index.replace("../AccountManager/am_HomePage.aspx", fromTop("am_CreditFront.aspx"));
    index.replace("</body>", "<script>function CallFunc(u){window.frames['mainWorkArea'].location.href=u;}</script></body>");
    Pages[LoginFolder + "GenIndex.aspx"] = index;
    Pages[LoginFolder + "HomePage.aspx"] = "<html><body>欢迎</body></html>";
    for (const auto &[path, file] : {std::pair{"am_CreditFront.aspx", "creditfront.html"}, std::pair{"am_QueryAccount.aspx", "credit.html"},
                                     std::pair{"am_QueryReckoningSurvey.aspx", "statements.html"},
                                     std::pair{"am_QueryReckoningNotRMB.aspx", "unbilled.html"}}) {
        QByteArray body = sitePage(file);
        body.replace("</body>", trigger);
        Pages[WorkFolder + path] = body;
    }
    QByteArray billed = sitePage("billed.html");
    billed.replace("人民币金额", "美元金额");
    Pages[CreditFolder + "am_QueryReckoningPreUSD.aspx"] = billed;
}

} // namespace cmbsite
