#pragma once
// The stand-in of the bank's online banking for the tests that run the driver's browser: pages of
// site/ served over https from 127.0.0.1, and the driver's settings file pointing at them.
//
// The server's certificate is made once per test process, signed by a test authority made with it.
// The web engine keeps its own trust list, so the test process puts the hash of that certificate's
// key on the engine's command line (QTWEBENGINE_CHROMIUM_FLAGS) before the engine starts: the
// environment below does it before the first test. The driver itself accepts nothing more; a server
// with any other key is refused by the engine.
#include "EngineKeyTrust.h"
#include "LocalTlsServer.h"
#include "LocalWebServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace ferrowsite {

// The certificate of every stand-in site of this process.
inline const testenv::TestTlsIdentity &Identity()
{
    static const testenv::TestTlsIdentity made = testenv::makeTestTlsIdentity();
    return made;
}

// Adds the site certificate's key to the engine's list of accepted keys (other flags are kept).
inline void TrustSiteInEngine()
{
    const QByteArray hash = testenv::SpkiHash(Identity().Certificate);
    ASSERT_FALSE(hash.isEmpty());
    testenv::AcceptKeyInWebEngine(hash);
}

class EngineTrustEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { TrustSiteInEngine(); }
};

// The driver's settings file in the user's configuration folder of the moment.
inline QString SettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Larkspend/Ferrow.ini");
}

// Points the driver at Address while it lives; the file goes with it.
class BankAddress
{
public:
    explicit BankAddress(const QString &Address) : m_file(SettingsFile())
    {
        QDir().mkpath(QFileInfo(m_file).path());
        QSettings s(m_file, QSettings::IniFormat);
        s.setValue(QStringLiteral("Bank/Address"), Address);
    }
    ~BankAddress() { QFile::remove(m_file); }
    BankAddress(const BankAddress &) = delete;
    BankAddress &operator=(const BankAddress &) = delete;

private:
    QString m_file;
};

inline QSslConfiguration SiteTls()
{
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setLocalCertificate(Identity().Certificate);
    c.setPrivateKey(Identity().Key);
    c.setPeerVerifyMode(QSslSocket::VerifyNone);
    return c;
}

// The stand-in site: pages by path, read from the site folder Folder.
class StandInSite
{
public:
    explicit StandInSite(const QString &Folder) : server(SiteTls()), m_folder(Folder) {}

    QByteArray Page(const char *Name) const
    {
        QFile f(m_folder + QLatin1Char('/') + QLatin1String(Name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Name;
        return f.readAll();
    }
    // Path answers with the page Name, never cached.
    void Add(const QByteArray &Path, const char *Name)
    {
        server.pages.insert(Path, {200, "OK", Page(Name), "Cache-Control: no-store\r\n", "text/html; charset=utf-8"});
    }
    QString Base() const { return server.url(QString()); }
    int Requests(const QByteArray &Path) const
    {
        int n = 0;
        for (const QByteArray &r : server.requests)
            n += r.startsWith("GET " + Path + ' ') || r.startsWith("GET " + Path + '?') ? 1 : 0;
        return n;
    }

    testenv::LocalWebServer server;

private:
    QString m_folder;
};

// The bank's paths as the stand-in serves them.
inline const QByteArray LogonPath = "/icbc/perbank/index2.jsp";
inline const QByteArray ServletPath = "/servlet/com.icbc.inbs.servlet.ICBCINBSEstablishSessionServlet";

// The stand-in of a one-account run: logon, frames, the menu overview, the balance query and a
// statement of three pages (the third repeated by the bank as a fourth), then today's rows.
inline void AddOneAccountRun(StandInSite &Site)
{
    Site.Add(LogonPath, "logon.html");
    Site.Add(ServletPath, "frames.html");
    Site.Add("/icbc/perbank/top.jsp", "top.html");
    Site.Add("/icbc/perbank/account/overview.jsp", "overview_menu.html");
    Site.Add("/icbc/perbank/account/query_balance.jsp", "query_balance.html");
    Site.Add("/icbc/perbank/account/balance_answer.jsp", "balance_answer.html");
    Site.Add("/icbc/perbank/account/query_hist.jsp", "query_hist.html");
    Site.Add("/icbc/perbank/account/hist_result1.jsp", "hist_result1.html");
    Site.Add("/icbc/perbank/account/hist_result2.jsp", "hist_result2.html");
    Site.Add("/icbc/perbank/account/hist_result3.jsp", "hist_result3.html");
    Site.Add("/icbc/perbank/account/query_today.jsp", "query_today.html");
    Site.Add("/icbc/perbank/account/today_result.jsp", "today_result.html");
}

} // namespace ferrowsite
