// The requests of public data: their addresses, the schemes that may be asked, and https.
#include "MarketFixture.h"

#include "TestCertificate.h"
#include "UpdateFundPrice.h"
#include "UpdateRate.h"
#include "UpdateSecuPrice.h"
#include "tvDatetimePicker.h"

#include <QCheckBox>
#include <QSslConfiguration>

namespace markettest {
namespace {

class WebService : public MarketFixture
{
};

TEST_F(WebService, TheElevenRequestsArriveWithTheirPathsAndQueries)
{
    const QString quoteDoc = stringDoc(element(QStringLiteral("INFOQUOTEPRICE"),
                                               element(QStringLiteral("CURRNAME"), QStringLiteral("美元")) + element(QStringLiteral("CURRSYMBOL"), QStringLiteral("USD"))
                                                   + element(QStringLiteral("SELLPRICE"), QStringLiteral("7.2"))));
    for (const char *path : {"RMBSaveRate", "ForeignSaveRate", "OtherSaveRate", "GetStockDealFee"})
        serve(QString::fromLatin1(path), stringDoc(QString()));
    serve(QStringLiteral("ExchangeRate"), quoteDoc);
    serve(QStringLiteral("ServerTime"), stringDoc(QString()));
    serve(QStringLiteral("/download/configure/configure_LS5"), QStringLiteral("InfoModiDate=\r\n"));
    {
        market::TUpdateRateFm rates;
        for (int i = 0; i < 4; ++i)
            rates.Option(i)->setChecked(true);
        run(rates);
    }
    TDateTime day = 0;
    jetdate::parseDate(QStringLiteral("2024-05-10"), day);
    {
        market::TUpdateSecuPriceFm prices;
        run(prices);
        prices.SetItemIndex(1);
        prices.RzDTESomeDay->SetDate(day);
        run(prices);
    }
    {
        market::TUpdateFundPriceFm funds;
        run(funds);
        funds.SetItemIndex(1);
        funds.RzDTESomeDay->SetDate(day);
        run(funds);
    }
    const QString get = QStringLiteral("GET ") + Asmx;
    EXPECT_EQ(requestLines(), (QStringList{get + QStringLiteral("RMBSaveRate?"), get + QStringLiteral("ForeignSaveRate?"),
                                           get + QStringLiteral("OtherSaveRate?"), get + QStringLiteral("ExchangeRate?"),
                                           get + QStringLiteral("ServerTime?"), get + QStringLiteral("GetStockDealFee?"),
                                           QStringLiteral("GET /download/configure/configure_LS5"),
                                           get + QStringLiteral("LatestSecuritiesPrices?"),
                                           get + QStringLiteral("SecuritiesPrices?ModifyDate=2024-05-10"),
                                           get + QStringLiteral("LatestOpenFundNetValue?"),
                                           get + QStringLiteral("OpenFundNetValue?ModifyDate=2024-05-10")}));
}

TEST_F(WebService, AddressesOtherThanHttpsAndThisMachineAreRefusedUnasked)
{
    const QString port = QString::number(QUrl(server.url(QString())).port());
    const QString bases[] = {QStringLiteral("file:///tmp"), QStringLiteral("ftp://127.0.0.1:") + port,
                             QStringLiteral("http://localhost:") + port, QStringLiteral("http://127.0.0.2:") + port,
                             QStringLiteral("http://user:secret@127.0.0.1:") + port, QStringLiteral("http://127.0.0.1:") + port + QStringLiteral("/x?y")};
    for (const QString &base : bases) {
        SCOPED_TRACE(base.toStdString());
        setServiceUrl(base);
        EXPECT_EQ(market::ServiceAddress(market::TServiceRequest::ExchangeRate), QString());
        market::TUpdateRateFm rates;
        for (int i = 0; i < 4; ++i)
            rates.Option(i)->setChecked(i == 1);
        run(rates);
        EXPECT_TRUE(logOf(rates).contains(QStringLiteral("操作终止：服务器地址不正确"))) << logOf(rates).toStdString();
        testwait::pump(50);
        EXPECT_TRUE(server.requests.isEmpty());
    }
    // The default is the maker's service over https.
    EXPECT_TRUE(DefaultServiceURL().startsWith(QStringLiteral("https://")));
}

TEST_F(WebService, HttpsRepliesAreRead)
{
    const testenv::TestCertificate certificate = testenv::makeTestCertificate();
    ASSERT_FALSE(certificate.Certificate.isNull());
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificate(certificate.Certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    {
        testenv::LocalWebServer secure(certificate.ServerConfiguration());
        setServiceUrl(secure.url(QString()));
        ASSERT_TRUE(market::ServiceAddress(market::TServiceRequest::ExchangeRate).startsWith(QStringLiteral("https://127.0.0.1:")));
        testenv::LocalWebServer::Page page{200, "OK",
                                           stringDoc(element(QStringLiteral("INFOQUOTEPRICE"),
                                                             element(QStringLiteral("CURRNAME"), QStringLiteral("美元"))
                                                                 + element(QStringLiteral("CURRSYMBOL"), QStringLiteral("USD"))
                                                                 + element(QStringLiteral("SELLPRICE"), QStringLiteral("7.25"))))
                                               .toUtf8(),
                                           {}};
        secure.pages.insert((Asmx + QStringLiteral("ExchangeRate")).toUtf8(), page);
        market::TUpdateRateFm rates;
        for (int i = 0; i < 4; ++i)
            rates.Option(i)->setChecked(i == 1);
        run(rates);
        EXPECT_TRUE(logOf(rates).contains(QStringLiteral("成功地更新了1条外汇汇率记录"))) << logOf(rates).toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT RMBPrice FROM TBCurrency WHERE EnglishAbbr='USD'")), QStringLiteral("7.25\n"));
    }
    QSslConfiguration::setDefaultConfiguration(saved);
}

TEST(ReplyDocument, RecordsAsElementsOrAsEscapedTextGiveOneDocument)
{
    market::TReplyDocument direct, escaped;
    ASSERT_TRUE(direct.Load(stringDoc(QStringLiteral("<PRICE><TBDATE><DATE>2024-05-10</DATE></TBDATE></PRICE><SPJ><dm>000001</dm></SPJ>"))));
    ASSERT_TRUE(escaped.Load(stringDoc(QStringLiteral("&lt;PRICE&gt;&lt;TBDATE&gt;&lt;DATE&gt;2024-05-10&lt;/DATE&gt;&lt;/TBDATE&gt;&lt;/PRICE&gt;&lt;SPJ&gt;&lt;dm&gt;000001&lt;/dm&gt;&lt;/SPJ&gt;"))));
    for (market::TReplyDocument *d : {&direct, &escaped}) {
        EXPECT_EQ(d->PathText({QStringLiteral("string"), QStringLiteral("PRICE"), QStringLiteral("TBDATE"), QStringLiteral("DATE")}),
                  QStringLiteral("2024-05-10"));
        ASSERT_EQ(d->Records(QStringLiteral("SPJ")).size(), 1);
        EXPECT_EQ(d->Records(QStringLiteral("SPJ")).front().Field(QStringLiteral("DM")), QStringLiteral("000001"));
        EXPECT_EQ(d->Count(QStringLiteral("spj")), 0); // record tags are exact
    }
    market::TReplyDocument none;
    EXPECT_FALSE(none.Load(QStringLiteral("<string/>")));
    EXPECT_FALSE(none.Load(QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE s [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><string>&x;</string>")));
}

TEST(ReplyDecoding, OnlyBytesOfTheReplysOwnEncodingAreRead)
{
    const QString name = QStringLiteral("平安银行");
    const QByteArray gbkDoc = "<?xml version=\"1.0\" encoding=\"gb2312\"?><string>" + gbk::encode(name) + "</string>";
    const QByteArray utf8Doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?><string>" + name.toUtf8() + "</string>";
    const QByteArray gbkUnderUtf8 = "<?xml version=\"1.0\" encoding=\"utf-8\"?><string>" + gbk::encode(name) + "</string>";
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *charset;
        bool read;
    };
    const Case cases[] = {
        {"gbk declared gb2312", gbkDoc, "", true},
        {"utf-8 declared utf-8", utf8Doc, "", true},
        {"utf-8 by the header", utf8Doc, "utf-8", true},
        {"gbk by the header over a utf-8 declaration", gbkUnderUtf8, "gbk", true},
        {"byte-order mark before utf-8", "\xEF\xBB\xBF" + utf8Doc, "", true},
        {"no declaration: gbk", gbk::encode(QStringLiteral("InfoModiDate=2024-06-01\r\n")), "", true},
        {"gbk declared utf-8", gbkUnderUtf8, "", false},
        {"gbk under a utf-8 header", gbkDoc, "utf-8", false},
        {"byte-order mark before gbk", "\xEF\xBB\xBF" + gbkDoc, "", false},
        {"invalid utf-8 sequence", "<?xml version=\"1.0\" encoding=\"utf-8\"?><string>\xC3\x28</string>", "", false},
        {"replacement character sent", "<?xml version=\"1.0\" encoding=\"utf-8\"?><string>\xEF\xBF\xBD</string>", "", false},
        {"bytes that are no gbk", "<?xml version=\"1.0\" encoding=\"gbk\"?><string>\x81\x20</string>", "", false},
        {"an encoding we do not read", "<?xml version=\"1.0\" encoding=\"big5\"?><string/>", "", false},
        {"a header charset we do not read", utf8Doc, "koi8-r", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString text;
        EXPECT_EQ(market::DecodeReply(c.bytes, QString::fromLatin1(c.charset), text), c.read);
        if (c.read && !QByteArray(c.name).startsWith("no declaration"))
            EXPECT_TRUE(text.contains(name)) << text.toStdString();
        if (!c.read)
            EXPECT_TRUE(text.isEmpty());
    }
}

TEST(ReplyDecoding, DatesAfterTomorrowOrOutsideTheBookAreNotPlausible)
{
    const QDate today = QDate::currentDate();
    const struct
    {
        QString text;
        bool plausible;
    } cases[] = {{today.toString(QStringLiteral("yyyy-MM-dd")), true},
                 {today.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:00"), true},
                 {today.addDays(2).toString(QStringLiteral("yyyy-MM-dd")), false},
                 {QStringLiteral("2100-01-01"), false},
                 {QStringLiteral("2100-01-01T00:00:00"), false},
                 {QStringLiteral("1899-12-30"), false},
                 {QStringLiteral("2001-05-10"), true},
                 {QString(), true},
                 {QStringLiteral("最新"), true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(market::IsPlausibleReplyDateText(c.text), c.plausible);
    }
}

TEST(ReplyNumbers, OnlyPlainDecimalsAreRead)
{
    const struct
    {
        const char *text;
        bool ok;
        qint64 value;
    } cases[] = {{"2.25", true, 22500}, {"1.38", true, 13800}, {"0", true, 0}, {"-1.5", true, -15000},
                 {"12.3.4", false, 0}, {"1e3", false, 0}, {".5", false, 0}, {"1,000", false, 0}, {"", false, 0},
                 {"abc", false, 0}, {"0x10", false, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        qint64 v = 0;
        EXPECT_EQ(market::ReadTenThousandths(QString::fromLatin1(c.text), v), c.ok);
        if (c.ok)
            EXPECT_EQ(v, c.value);
    }
}

} // namespace
} // namespace markettest
