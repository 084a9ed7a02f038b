#pragma once
// Quote panels on the book "Home.ls4" with a few securities and a fund, the service and the quote
// site stood in for by the fixture's local server, and the workers' clock in the test's hand: it
// starts on a Monday at 10:00 (within trading hours) and moves only when the test moves it.
#include "MarketFixture.h"
#include "QuoteService.h"

#include "GetSecurityQuotaThread.h"
#include "SecurityQuotaObj.h"

#include "EventWait.h"

#include <QDir>
#include <QLabel>
#include <QSignalSpy>

#include <atomic>
#include <memory>

namespace quotetest {

class QuotePanelFixture : public markettest::MarketFixture
{
protected:
    void SetUp() override
    {
        MarketFixture::SetUp();
        if (HasFatalFailure())
            return;
        native(QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES "
                              "(200, 3, '浦发银行'), (208, 3, '万科A'), (204, 4, '成长基金'), (206, 4, '债券基金')"));
        native(QStringLiteral("INSERT INTO TBSecurities (TransObjID, SecuName, SecuCode, SecuType, CurrType, IsOptional) "
                              "VALUES (200, '浦发银行', '600000', 2, 1, 0), (208, '万科A', '000002', 1, 1, 0)"));
        native(QStringLiteral("INSERT INTO TBOpenFund (TransObjID, FullName, ShortName, Code, CurrType, IsOptional) VALUES "
                              "(204, '成长混合基金', '成长基金', '519001', 1, 0), (206, '债券基金', '债券', '519002', 1, 0)"));
        m_savedClock = market::TBaseGetQuotaThread::DefaultClock();
        const QDateTime start(QDate(2024, 3, 4), QTime(10, 0));
        market::TBaseGetQuotaThread::DefaultClock() = [start, seconds = m_seconds] {
            return start.addSecs(seconds->load());
        };
        serveStock(stockConfig(server.url(QStringLiteral("/q/{secutype}{secucode}")), StockPattern));
        serveGbk(server, "/q/sh600000", stockPage("10", "10", "10.5", "10.8", "9.9"));
        serveGbk(server, "/q/sz000002", stockPage("20", "20", "19", "21", "18.5"));
        serveGbk(server, "/q/sh000001", stockPage("3000", "3000", "3010", "3020", "2990"));
        serveFund(fundConfig(server.url(QStringLiteral("/f/{fundcode}")), FundPattern));
        serveGbk(server, "/f/519001", fundPage("2024-03-01 15:00", "1.2345", "2.5"));
        serveGbk(server, "/f/519002", fundPage("2024-03-01", "1.0000", "1.1"));
    }
    void TearDown() override
    {
        market::TBaseGetQuotaThread::DefaultClock() = m_savedClock;
        MarketFixture::TearDown();
    }

    void serveStock(const QString &Config) { serveGbk(server, StockConfigPath, Config); }
    void serveFund(const QString &Config) { serveGbk(server, FundConfigPath, Config); }

    // Moves the workers' clock on.
    void advance(int Seconds) { m_seconds->fetch_add(Seconds); }

    // The number of requests for Path so far.
    int requestsFor(const QString &Path) const { return int(requestPaths(server).count(Path)); }

    static bool waitCount(QSignalSpy &Spy, int Count, int Ms = 15000)
    {
        return testwait::waitFor([&] { return Spy.size() >= Count; }, Ms);
    }

    // A panel of a security, as the quote window makes it.
    static void setSecurity(market::TSecurityQuotaObj &Panel, const QString &Code, const QString &Name, int Type)
    {
        Panel.SetSecuCode(Code);
        Panel.SetSecuName(Name);
        Panel.SetSecuType(Type);
        Panel.SetTypeIndex(0);
    }

    // Saves a picture of Widget for a look at it (under the test's temporary folder).
    QString grab(QWidget &Widget, const QString &Name)
    {
        const QString file = QDir::temp().filePath(Name + QStringLiteral(".png"));
        Widget.grab().save(file);
        return file;
    }

private:
    std::shared_ptr<std::atomic<qint64>> m_seconds = std::make_shared<std::atomic<qint64>>(0);
    market::TQuoteClock m_savedClock;
};

} // namespace quotetest
