// The live quote panels filled from the local stand-in: figures and colours, pictures and masks,
// when the pictures come again, collapse and expand, and the end of a panel during a download.
#include "QuotePanelFixture.h"
#include "../common/PlainTextCheck.h"

#include <QFile>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quota_panel_test {

using namespace market;
using namespace quotetest;

namespace {

class QuotaPanel : public QuotePanelFixture
{
protected:
    // The panels' folders go into a temporary folder of this test's own, so that what other
    // processes write into the shared one meanwhile is not taken for a file a panel let out.
    void SetUp() override
    {
        m_savedTmp = qgetenv("TMPDIR");
        // qgetenv returns an empty array both for an unset variable and for an empty one, so
        // whether it was set is kept separately. Both are read before the assertion below, because
        // TearDown also runs after a failed SetUp and relies on them.
        m_hadTmp = qEnvironmentVariableIsSet("TMPDIR");
        m_tmp = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_tmp->isValid());
        // This has to come before the base SetUp, so that everything set up from there on finds
        // the new folder: on Unix QDir::temp() reads TMPDIR at each call.
        qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
        QuotePanelFixture::SetUp();
    }
    void TearDown() override
    {
        // The panels end first, while the base fixture and the temporary folder they worked with
        // still exist.
        panel.reset();
        fund.reset();
        QuotePanelFixture::TearDown();
        if (m_hadTmp)
            qputenv("TMPDIR", m_savedTmp);
        else
            qunsetenv("TMPDIR");
        // Deleting the object removes the folder with what is left in it, so it comes last, when
        // no panel can still be using it.
        m_tmp.reset();
    }

    // Replaces any earlier panel, which is destroyed by the assignment, so pointers to its child
    // widgets must not be used afterwards. The spies are attached before the security is set, so
    // that no signal of the first load is missed. With the defaults the type code is "sh", and the
    // quote is asked for at /q/sh600000.
    TSecurityQuotaObj &makePanel(const QString &Code = QStringLiteral("600000"), int Type = 2)
    {
        panel = std::make_unique<TSecurityQuotaObj>();
        // Only the width is fixed; the height stays the panel's own, because tests check it as a
        // sum of its bands.
        panel->resize(620, panel->height());
        panel->show();
        values = std::make_unique<QSignalSpy>(panel.get(), &TBaseQuotaObj::ValuesShown);
        pictures = std::make_unique<QSignalSpy>(panel.get(), &TBaseQuotaObj::PicturesShown);
        setSecurity(*panel, Code, QStringLiteral("浦发银行"), Type);
        return *panel;
    }

    // What the temporary folder holds besides the panels' own folders.
    static QStringList tempEntries()
    {
        QStringList entries = QDir::temp().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Panel folders are known by their name prefix and left out. The remaining names come
        // sorted, so a list taken before can be compared directly with one taken after.
        entries.removeIf([](const QString &Name) { return Name.startsWith(QLatin1String("LarkspendQuote-")); });
        return entries;
    }

    // Owned here, except in the test that closes the panel: there ownership is released because
    // the panel deletes itself.
    std::unique_ptr<TSecurityQuotaObj> panel;
    std::unique_ptr<TFundQuotaObj> fund;
    // Both watch the panel of the latest makePanel call and are null until then.
    std::unique_ptr<QSignalSpy> values, pictures;

private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    QByteArray m_savedTmp;
    bool m_hadTmp = false;
};

TEST_F(QuotaPanel, ASecurityPanelShowsItsQuotePicturesAndMasks)
{
    // The first picture sets only x, the second only a height, so the geometry below shows which
    // values come from the configuration and which from the picture.
    const QString time = chart(QStringLiteral("time"),
                               pictureUrl(server.url(QStringLiteral("/c/t1.png")), QStringLiteral("x=\"4\""))
                                   + pictureUrl(server.url(QStringLiteral("/c/t2.png")), QStringLiteral("height=\"30\"")),
                               QStringLiteral("logo"));
    serveStock(stockConfig(server.url(QStringLiteral("/q/{secutype}{secucode}")), StockPattern,
                           {{QStringLiteral("time"), time}}, mask(QStringLiteral("logo"), 10, 20, 50, 15)));
    serveBytes(server, "/c/t1.png", png(540, 200));
    serveBytes(server, "/c/t2.png", png(560, 80, Qt::green));
    makePanel();
    EXPECT_EQ(panel->Caption(), QStringLiteral("浦发银行(600000)"));
    // Read before any waiting: until a quote has arrived the price is a dash, not a number.
    EXPECT_EQ(panel->lblPrice->text(), QStringLiteral("—"));
    ASSERT_TRUE(waitCount(*pictures, 1));
    EXPECT_EQ(panel->lblPrice->text(), QStringLiteral("10.50"));
    EXPECT_EQ(panel->lblClose->text(), QStringLiteral("10.00"));
    EXPECT_EQ(panel->lblOpen->text(), QStringLiteral("10.00"));
    EXPECT_EQ(panel->lblHigh->text(), QStringLiteral("10.80"));
    EXPECT_EQ(panel->lblLow->text(), QStringLiteral("9.90"));
    // The change is taken against the previous close: 10.50 - 10.00 = 0.50, and 0.50 / 10.00 =
    // 5.00%.
    EXPECT_EQ(panel->lblChange->text(), QStringLiteral("0.50"));
    EXPECT_EQ(panel->lblPercent->text(), QStringLiteral("5.00%"));
    // Pictures one below the other; the second's height is the configured one.
    ASSERT_EQ(panel->Images.size(), 2);
    // Without a configured size the picture keeps its own 540 by 200, moved right by x = 4. The
    // second starts at y = 200, where the first ends, and its height of 80 is cut to the
    // configured 30 while the width stays 560.
    EXPECT_EQ(panel->Images[0]->geometry(), QRect(4, 0, 540, 200));
    EXPECT_EQ(panel->Images[1]->geometry(), QRect(0, 200, 560, 30));
    EXPECT_EQ(panel->ChartHeight(), 230);
    // The bands add up: 24 for the head, 24 for the chart type row, 41 for the foot, 230 for the
    // chart (200 + 30) and 12 below, 331 in all.
    EXPECT_EQ(panel->height(), 24 + 24 + 41 + 230 + 12);
    ASSERT_EQ(panel->MaskPanels.size(), 1);
    EXPECT_EQ(panel->MaskPanels[0]->geometry(), QRect(10, 20, 50, 15));
    // The downloaded files are gone once shown.
    QDir folder(panel->PictureFolder());
    EXPECT_TRUE(folder.entryList(QDir::Files).isEmpty());
    // The time stamp of a picture that asks for one.
    for (const QString &target : requestTargets(server)) {
        if (target.startsWith(QLatin1String("/c/"))) {
            // Fourteen digits are a date and time down to the second. They follow a question mark
            // here, because these addresses have no query of their own.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^/c/t[12]\\.png\\?\\d{14}$")).match(target).hasMatch())
                << target.toStdString();
        }
    }
    grab(*panel, QStringLiteral("security-panel"));
}

TEST_F(QuotaPanel, PricesColourRedFromNoChangeUpAndLimeBelow)
{
    struct Case
    {
        const char *price;
        const char *percent;
        QColor colour;
    };
    // The previous close is 10 in each case: 9.5 gives -0.50 / 10 = -5.00% and 11 gives 10.00%. An
    // unchanged price counts with the rises and is red.
    for (const Case c : {Case{"10", "0.00%", QColor(0xFF, 0, 0)}, Case{"9.5", "-5.00%", QColor(0, 0xFF, 0)},
                         Case{"11", "10.00%", QColor(0xFF, 0, 0)}}) {
        SCOPED_TRACE(c.price);
        // The arguments are open, previous close, price, high and low. The page is replaced before
        // each new panel, whose spies start again from zero.
        serveGbk(server, "/q/sh600000", stockPage("10", "10", QString::fromLatin1(c.price), "11", "9"));
        makePanel();
        ASSERT_TRUE(waitCount(*values, 1));
        EXPECT_EQ(panel->lblPercent->text(), QLatin1String(c.percent));
        for (QLabel *label : {panel->lblPrice, panel->lblChange, panel->lblPercent})
            EXPECT_EQ(label->palette().color(QPalette::WindowText), c.colour);
        // A chart without pictures shows the figures and no picture.
        EXPECT_TRUE(panel->Images.isEmpty());
        EXPECT_EQ(pictures->size(), 0);
    }
}

TEST_F(QuotaPanel, TimeSharePicturesComeWithEveryQuoteKLinesOnlyAfterAClickOrACodeChange)
{
    const QMap<QString, QString> charts{
        {QStringLiteral("time"), chart(QStringLiteral("time"), pictureUrl(server.url(QStringLiteral("/c/time.png"))))},
        {QStringLiteral("m1"), chart(QStringLiteral("m1"), pictureUrl(server.url(QStringLiteral("/c/m1.png"))))},
    };
    serveStock(stockConfig(server.url(QStringLiteral("/q/{secutype}{secucode}")), StockPattern, charts));
    serveBytes(server, "/c/time.png", png(500, 100));
    serveBytes(server, "/c/m1.png", png(500, 150));
    serveGbk(server, "/q/sh600010", stockPage("1", "1", "1", "1", "1"));
    makePanel();
    ASSERT_TRUE(waitCount(*pictures, 1));
    EXPECT_EQ(requestsFor(QStringLiteral("/c/time.png")), 1);
    // Moving the clock on brings the next quote, and with it the time-share picture again, so its
    // requests go from 1 to 2.
    advance(10);
    ASSERT_TRUE(waitCount(*pictures, 2));
    EXPECT_EQ(requestsFor(QStringLiteral("/c/time.png")), 2);

    // Button 1 belongs to the m1 chart. The click fetches its picture without the clock being
    // moved.
    panel->rbChart[1]->click();
    ASSERT_TRUE(waitCount(*pictures, 3));
    EXPECT_EQ(requestsFor(QStringLiteral("/c/m1.png")), 1);
    EXPECT_EQ(panel->ChartHeight(), 150);
    // The number of quotes so far is not fixed by the steps above, so the wait below is for one
    // more than the present count.
    const int shown = int(values->size());
    advance(10);
    ASSERT_TRUE(waitCount(*values, shown + 1));
    // The quote has arrived, but a wrongly started picture request might still be on its way; this
    // gives it time to reach the server before the counts are checked.
    testwait::pump(100);
    EXPECT_EQ(requestsFor(QStringLiteral("/c/m1.png")), 1) << "a K-line chart is not fetched with every quote";
    EXPECT_EQ(pictures->size(), 3);

    // The chosen chart survives the change of code: it is the m1 picture that is fetched again,
    // not the time-share one.
    panel->SetSecuCode(QStringLiteral("600010"));
    ASSERT_TRUE(waitCount(*pictures, 4));
    EXPECT_EQ(requestsFor(QStringLiteral("/c/m1.png")), 2);
    // The addresses in a configuration are filled in for one code, so it is fetched once per code:
    // two requests for two codes, however many quotes came between.
    EXPECT_EQ(requestsFor(QString::fromLatin1(StockConfigPath)), 2);
}

TEST_F(QuotaPanel, MissingPicturesLeaveTheChartHeightAndOddNamesStayInThePanelsFolder)
{
    // Every picture missing: the chart keeps its height.
    const QString missing = chart(QStringLiteral("time"), pictureUrl(server.url(QStringLiteral("/c/none.png")))
                                                              + pictureUrl(server.url(QStringLiteral("/c/gone.png"))));
    serveStock(stockConfig(server.url(QStringLiteral("/q/{secutype}{secucode}")), StockPattern,
                           {{QStringLiteral("time"), missing}}));
    makePanel();
    // PicturesShown comes even when every download failed, so waiting for it does not hang.
    ASSERT_TRUE(waitCount(*pictures, 1));
    EXPECT_TRUE(panel->Images.isEmpty());
    // 300 is the height a chart has before any picture sets it, the same figure as in the height
    // sum of the collapse test.
    EXPECT_EQ(panel->ChartHeight(), 300);
    panel.reset();

    // An extension or an address tail that names a path is never part of the file name.
    const QStringList before = tempEntries();
    // Three odd entries: an extension that climbs out of the folder, an address whose last dot
    // stands before a slash, and one that carries the security code in its query.
    const QString odd = chart(QStringLiteral("time"),
                              pictureUrl(server.url(QStringLiteral("/c/a.png")), QStringLiteral("extension=\"../x\""))
                                  + pictureUrl(server.url(QStringLiteral("/c/a.b/c")))
                                  + pictureUrl(server.url(QStringLiteral("/c/a.png?x={secucode}")),
                                               QStringLiteral("filtersbuffer=\"false\"")));
    serveStock(stockConfig(server.url(QStringLiteral("/q/{secutype}{secucode}")), StockPattern,
                           {{QStringLiteral("time"), odd}}));
    serveBytes(server, "/c/a.png", png(300, 40));
    serveBytes(server, "/c/a.b/c", png(300, 50), "application/octet-stream");
    // The code "../600000" goes into the address percent-encoded: the slash becomes %2F, so it
    // adds no path step, while the dots stay as they are.
    serveGbk(server, "/q/sh..%2F600000", stockPage("10", "10", "10.5", "10.8", "9.9"));
    // Forgets the first panel's requests, so that the address looked for below can only come from
    // this one.
    server.requests.clear();
    makePanel(QStringLiteral("../600000"));
    ASSERT_TRUE(waitCount(*pictures, 1));
    ASSERT_EQ(panel->Images.size(), 3);
    EXPECT_EQ(panel->Images[1]->pixmap().height(), 50) << "the picture's type is read from its content";
    EXPECT_EQ(tempEntries(), before);
    // Directories are listed too, so a folder made from a slash in a name would also show here.
    const QStringList inFolder = QDir(panel->PictureFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_TRUE(inFolder.isEmpty()) << inFolder.join(QLatin1Char(' ')).toStdString();
    // With filtersbuffer="false" no time stamp is added, so the address ends with the encoded
    // code.
    EXPECT_TRUE(requestTargets(server).contains(QStringLiteral("/c/a.png?x=..%2F600000")));
    // The name is code, picture index and extension. In "../6/" both dots and both slashes become
    // underscores, giving ___6_, followed by index 2. What follows the last dot of the address is
    // "b/c", which is no plain extension, so .img is used.
    EXPECT_EQ(PictureFileName(QStringLiteral("/tmp/f"), QStringLiteral("../6/"), 2, TImageInfoRec{QStringLiteral("http://h/a.b/c"), QString(), true}),
              QStringLiteral("/tmp/f/___6_2.img"));
    // A plain code stays unchanged: 600000, then index 0, then the extension .gif taken from the
    // address.
    EXPECT_EQ(PictureFileName(QStringLiteral("/tmp/f"), QStringLiteral("600000"), 0, TImageInfoRec{QStringLiteral("http://h/a.gif"), QString(), true}),
              QStringLiteral("/tmp/f/6000000.gif"));
}

TEST_F(QuotaPanel, TheTimeStampJoinsAQueryWithAnAmpersand)
{
    // The stamp is year, month, day, hour, minute and second with leading zeros, so this moment
    // reads 20240304100102.
    const QDateTime now(QDate(2024, 3, 4), QTime(10, 1, 2));
    TImageInfoRec picture{QStringLiteral("http://h/a.png"), QString(), true};
    EXPECT_EQ(PictureDownloadAddress(picture, now), QStringLiteral("http://h/a.png?20240304100102"));
    picture.Address = QStringLiteral("http://h/a.png?code=1");
    EXPECT_EQ(PictureDownloadAddress(picture, now), QStringLiteral("http://h/a.png?code=1&20240304100102"));
    picture.TimeStamp = false;
    EXPECT_EQ(PictureDownloadAddress(picture, now), QStringLiteral("http://h/a.png?code=1"));
}

TEST_F(QuotaPanel, CollapseAndExpandKeepBandsHiddenByTheirSwitches)
{
    makePanel();
    const int full = panel->height();
    EXPECT_EQ(full, 24 + 24 + 41 + 300 + 12);
    QTest::mouseClick(panel->lblHeadClick, Qt::LeftButton);
    EXPECT_FALSE(panel->Expanded());
    // Collapsed, only the head and the lower 12 remain: 36 instead of 401.
    EXPECT_EQ(panel->height(), 24 + 12);
    EXPECT_TRUE(panel->pnlChart->isHidden());
    QTest::mouseClick(panel->lblHeadClick, Qt::LeftButton);
    EXPECT_EQ(panel->height(), full);

    panel->SetShowFoot(false);
    EXPECT_EQ(panel->height(), full - 41);
    // Collapsing and expanding once must bring back only the bands that are switched on: the type
    // row returns, the foot stays hidden and the height is 401 - 41 = 360 again.
    panel->ToggleConstriction();
    panel->ToggleConstriction();
    EXPECT_TRUE(panel->pnlFoot->isHidden());
    EXPECT_FALSE(panel->pnlType->isHidden());
    EXPECT_EQ(panel->height(), full - 41);

    // When collapsing is not allowed, a toggle changes nothing and the panel stays expanded.
    panel->SetAllowConstriction(false);
    panel->ToggleConstriction();
    EXPECT_TRUE(panel->Expanded());
}

TEST_F(QuotaPanel, ClosingDuringASlowDownloadEndsBothWorkersAndLeavesNoFile)
{
    serveStock(stockConfig(server.url(QStringLiteral("/q/{secutype}{secucode}")), StockPattern,
                           {{QStringLiteral("time"), chart(QStringLiteral("time"), pictureUrl(server.url(QStringLiteral("/c/slow.png"))))}}));
    serveBytes(server, "/c/slow.png", png(100, 100));
    // Set before the panel exists, so that its very first request is already held until Release is
    // called.
    server.Hold = true;
    makePanel();
    // Answers the configuration and the quote; the picture's request stays unanswered.
    ASSERT_TRUE(testwait::waitFor([&] {
        // The check comes before Release: as soon as the picture's request is listed the loop ends
        // without answering it, and the download is still running when the panel closes.
        if (requestPaths(server).contains(QStringLiteral("/c/slow.png")))
            return true;
        server.Release();
        return false;
    }));
    EXPECT_TRUE(panel->DownloadBusy());
    // The path is copied now, since the panel cannot be asked for it once it is gone.
    const QString folder = panel->PictureFolder();
    EXPECT_TRUE(QDir(folder).exists());
    bool closed = false;
    panel->OnClose = [&closed](TBaseQuotaObj *) { closed = true; };
    // The panel deletes itself after closing, so a unique_ptr still holding it would delete it a
    // second time. The QPointer turns null when that happens.
    QPointer<TSecurityQuotaObj> watched = panel.release();
    watched->CloseClick();
    EXPECT_TRUE(closed);
    ASSERT_TRUE(testwait::waitFor(
        [&] {
            // Deletions asked for with deleteLater are delivered explicitly, since they may
            // otherwise stay queued when no event loop runs around the test.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return watched.isNull();
        },
        5000));
    EXPECT_FALSE(QDir(folder).exists());
    server.Hold = false;
    // Answers the held request after the panel has ended and lets events run, so that a late reply
    // reaching a destroyed object would show up here.
    server.Release();
    testwait::pump(100);
}

TEST_F(QuotaPanel, NoPriceReadsZeroWithoutAServiceOrWithAPageWithoutPrice)
{
    // Collects six figures. The previous close is left out and checked on its own, because it can
    // be known when there is no price.
    const auto dashes = [](TSecurityQuotaObj &Panel) {
        QStringList texts;
        for (QLabel *label : {Panel.lblPrice, Panel.lblOpen, Panel.lblHigh, Panel.lblLow, Panel.lblChange, Panel.lblPercent})
            texts << label->text();
        return texts;
    };
    const QStringList allDashes(6, QStringLiteral("—"));
    server.pages.remove(StockConfigPath);
    makePanel();
    auto *notice = panel->findChild<QLabel *>(QStringLiteral("lblNoQuote"));
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(testwait::waitFor([&] { return notice->isVisible(); }));
    EXPECT_EQ(notice->text(), QStringLiteral("未能获取行情，请检查网络连接后再试。"));
    EXPECT_EQ(dashes(*panel), allDashes);
    EXPECT_EQ(panel->lblClose->text(), QStringLiteral("—"));
    grab(*panel, QStringLiteral("security-panel-no-service"));

    // A page without a price: the previous close shows, no figure reads 0, the notice stays.
    serveStock(stockConfig(server.url(QStringLiteral("/q/{secutype}{secucode}")), StockPattern));
    // A price of 0 counts as no price. The open, high and low of the page (10, 11 and 9) are then
    // dashes too, and no change of 0 - 12.34 is worked out.
    serveGbk(server, "/q/sh600000", stockPage("10", "12.34", "0", "11", "9"));
    makePanel();
    ASSERT_TRUE(waitCount(*values, 1));
    // Looked up again, because the earlier label went with the panel that makePanel replaced.
    notice = panel->findChild<QLabel *>(QStringLiteral("lblNoQuote"));
    EXPECT_EQ(dashes(*panel), allDashes);
    EXPECT_EQ(panel->lblClose->text(), QStringLiteral("12.34"));
    EXPECT_TRUE(notice->isVisible());

    // A quote with a price takes the notice away.
    serveGbk(server, "/q/sh600000", stockPage("10", "10", "10.5", "10.8", "9.9"));
    // The same panel fetches again, so its second ValuesShown is awaited and the notice pointer
    // stays valid.
    advance(7);
    ASSERT_TRUE(waitCount(*values, 2));
    EXPECT_EQ(panel->lblPrice->text(), QStringLiteral("10.50"));
    EXPECT_FALSE(notice->isVisible());

    // A fund without a net value.
    serveFund(fundConfig(server.url(QStringLiteral("/f/{fundcode}")), FundPattern));
    serveGbk(server, "/f/519009", QStringLiteral("<p>维护中</p>"));
    fund = std::make_unique<TFundQuotaObj>();
    fund->resize(620, fund->height());
    fund->show();
    // Attached before the fund code is set, since that starts the loading. ValuesShown comes even
    // though the page does not match the pattern.
    QSignalSpy shown(fund.get(), &TBaseQuotaObj::ValuesShown);
    fund->SetFundCode(QStringLiteral("519009"));
    ASSERT_TRUE(waitCount(shown, 1));
    for (QLabel *label : {fund->lblDate, fund->lblNetWorth, fund->lblAccumNetWorth})
        EXPECT_EQ(label->text(), QStringLiteral("—"));
    auto *fundNotice = fund->findChild<QLabel *>(QStringLiteral("lblNoQuote"));
    ASSERT_NE(fundNotice, nullptr);
    EXPECT_TRUE(fundNotice->isVisible());
}

TEST_F(QuotaPanel, AFundPanelShowsItsNetValuesInTheHead)
{
    serveFund(fundConfig(server.url(QStringLiteral("/f/{fundcode}")), FundPattern,
                         chart(QStringLiteral("default"), pictureUrl(server.url(QStringLiteral("/c/{fundcode}.png"))))));
    serveBytes(server, "/c/519001.png", png(580, 120));
    serveGbk(server, "/f/519003", fundPage("最新", "1.5", "1.5"));
    fund = std::make_unique<TFundQuotaObj>();
    fund->resize(620, fund->height());
    fund->show();
    QSignalSpy shown(fund.get(), &TBaseQuotaObj::PicturesShown);
    fund->SetFundCode(QStringLiteral("519001"));
    fund->SetFundName(QStringLiteral("成长混合基金"));
    EXPECT_EQ(fund->Caption(), QStringLiteral("成长混合基金(519001)"));
    EXPECT_TRUE(fund->pnlType->isHidden());
    EXPECT_TRUE(fund->pnlFoot->isHidden());
    ASSERT_TRUE(waitCount(shown, 1));
    EXPECT_EQ(fund->lblDate->text(), QStringLiteral("2024-03-01"));
    EXPECT_EQ(fund->lblNetWorth->text(), QStringLiteral("1.23"));
    EXPECT_EQ(fund->lblAccumNetWorth->text(), QStringLiteral("2.50"));
    // A fund panel has neither type row nor foot, so its height is 24 + 120 + 12 = 156.
    EXPECT_EQ(fund->height(), 24 + 120 + 12);
    grab(*fund, QStringLiteral("fund-panel"));

    // A long name stops short of the net value date.
    const QString name = QStringLiteral("某某基金管理公司成长精选混合型证券投资基金联接基金");
    fund->SetFundName(name);
    EXPECT_EQ(fund->Caption(), name + QStringLiteral("(519001)"));
    // The label ends before the date caption begins, while Caption() and the tip keep the whole
    // name.
    EXPECT_LT(fund->lblCaption->geometry().right(), fund->lblDateCaption->x());
    EXPECT_EQ(fund->lblCaption->toolTip(), fund->Caption());

    // A new spy counts only from here, so the quote already shown for 519001 is not taken for the
    // one of 519003.
    QSignalSpy values(fund.get(), &TBaseQuotaObj::ValuesShown);
    fund->SetFundCode(QStringLiteral("519003"));
    ASSERT_TRUE(waitCount(values, 1));
    // The page for this code has a word where the date belongs. Such a text reads as 1899-12-30,
    // unlike a page without net values, which gives a dash.
    EXPECT_EQ(fund->lblDate->text(), QStringLiteral("1899-12-30"));
    // A fund is fetched once per code.
    advance(60);
    // Leaves time for a repeated request to arrive; the count must still be 1 afterwards.
    testwait::pump(400);
    EXPECT_EQ(requestsFor(QStringLiteral("/f/519003")), 1);
}

// A name as the price service sent it is drawn as typed, in the head and in the tip of a long one.
TEST_F(QuotaPanel, AStoredNameShowsAsTypedInTheHeadAndItsTip)
{
    serveFund(fundConfig(server.url(QStringLiteral("/f/{fundcode}")), FundPattern,
                         chart(QStringLiteral("default"), pictureUrl(server.url(QStringLiteral("/c/{fundcode}.png"))))));
    fund = std::make_unique<TFundQuotaObj>();
    fund->resize(620, fund->height());
    fund->show();
    // A label left to detect the format itself would take this for rich text and draw a large W.
    const QString markup = QStringLiteral("<font size=7>W</font>");
    fund->SetFundCode(QStringLiteral("519001"));
    fund->SetFundName(markup);
    EXPECT_TRUE(plaintext::ShowsAsTyped(fund->lblCaption, markup));
    // Thirty more characters make the name too long for the head, which is the case where the tip
    // matters.
    const QString longName = markup + QString(30, QChar(0x57FA));
    fund->SetFundName(longName);
    EXPECT_EQ(fund->lblCaption->textFormat(), Qt::PlainText);
    EXPECT_TRUE(plaintext::TipShowsAsTyped(fund->lblCaption->toolTip(), longName));
}

} // namespace
} // namespace quota_panel_test
