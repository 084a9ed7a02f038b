// Closing prices through the real frame against a local stand-in of the web service.
#include "MarketFixture.h"

#include "MarketFolders.h"
#include "UpdateSecuPrice.h"
#include "StockTrans.h"
#include "TransObject.h"
#include "tvDatetimePicker.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace markettest {
namespace {

// Eight records of Shenzhen shares 000001 ... 000008, priced 10.01 ... 10.08; enough text to pass
// the length the frame asks of a reply.
QString eightRecords(const QString &Day, const QString &Extra = QString())
{
    // Extra goes behind the eight records. A repeated code in it is therefore the second of its
    // kind, and a faulty record is met only after eight good ones.
    QString records;
    // The patterns hold one digit, so the count must stay below ten to keep codes at six
    // characters. For i = 3 the record is 000003, 股票3, 10.03.
    for (int i = 1; i <= 8; ++i)
        records += spj(QStringLiteral("00000%1").arg(i), QStringLiteral("股票%1").arg(i), QStringLiteral("10.0%1").arg(i));
    return padded(priceDoc(Day, records + Extra), 9000);
}

// Runs the price frame with the held-only filter off. The frame's sources are numbered: 0 is the
// latest prices, 1 a single day, 2 a range of days and 3 files. Tests that set no index rely on
// the frame starting with the latest prices.
class UpdateSecuPrice : public MarketFixture
{
protected:
    void SetUp() override
    {
        MarketFixture::SetUp();
        if (HasFatalFailure())
            return;
        frame = std::make_unique<market::TUpdateSecuPriceFm>();
        // No security is held in the fresh book, so with the filter on the test replies would
        // leave no price behind.
        frame->RzCBOnlyHave->setChecked(false);
    }
    void TearDown() override
    {
        frame.reset();
        MarketFixture::TearDown();
    }
    // Runs the update for one day given as yyyy-MM-dd. A single day goes through the day cache, so
    // a test that repeats a day has to consider a cache file from before.
    void runDay(const QString &Day)
    {
        frame->SetItemIndex(1);
        TDateTime d = 0;
        jetdate::parseDate(Day, d);
        frame->RzDTESomeDay->SetDate(d);
        run(*frame);
    }
    QString prices() { return rows(QStringLiteral("SELECT SecuCode, Price, ObjType, CurrType FROM TBSecuPrice ORDER BY SecuCode, Pricedate")); }

    std::unique_ptr<market::TUpdateSecuPriceFm> frame;
};

TEST_F(UpdateSecuPrice, LatestPricesAddSecuritiesAndStoreEachPriceOnce)
{
    // Nine records for eight codes: the last repeats 000001 with the same name and price.
    serve(QStringLiteral("LatestSecuritiesPrices"),
          eightRecords(QStringLiteral("2024-05-10"), spj(QStringLiteral("000001"), QStringLiteral("股票1"), QStringLiteral("10.01"))));
    run(*frame);
    const QString log = logOf(*frame);
    EXPECT_TRUE(log.contains(QStringLiteral("成功地添加了8条证券记录"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("成功地更新了8条证券价格记录"))) << log.toStdString();
    // Tag counts the distinct securities, not the nine records.
    EXPECT_EQ(frame->Tag, 8);
    // The repeated code makes neither a second security nor a second row of the day.
    EXPECT_EQ(count(QStringLiteral("FROM TBSecurities WHERE SecuCode='000001'")), 1);
    EXPECT_EQ(count(QStringLiteral("FROM TBSecuPrice WHERE SecuCode='000001'")), 1);
    // The row of a Shenzhen share carries object type 3 and currency 1, neither of which the
    // record states in that form.
    EXPECT_EQ(rows(QStringLiteral("SELECT SecuCode, Price, ObjType, CurrType FROM TBSecuPrice WHERE SecuCode='000003'")),
              QStringLiteral("000003|10.03|3|1\n"));
    // The stamp is the date in the reply itself. No server time is asked for, as the single
    // request below shows.
    EXPECT_EQ(ini().ReadString(QStringLiteral("OnlineUpdate"), QStringLiteral("SecuPrice"), QString()), QStringLiteral("2024-05-10"));
    EXPECT_EQ(requestLines(), QStringList{QStringLiteral("GET ") + Asmx + QStringLiteral("LatestSecuritiesPrices?")});

    // The same prices again write nothing.
    server.requests.clear();
    run(*frame);
    EXPECT_TRUE(logOf(*frame).contains(QStringLiteral("没有证券价格记录被更新")));
    EXPECT_EQ(count(QStringLiteral("FROM TBSecuPrice")), 8);
    // Tag still reads 8 although the log reports no updated price, so it cannot be read as the
    // number of rows this run wrote.
    EXPECT_EQ(frame->Tag, 8);
}

// The records share the market, name, price and type and differ only in the code, so the code
// alone must decide which of them are skipped.
TEST_F(UpdateSecuPrice, IndexCodesOfShanghaiAreNeverApplied)
{
    QString records;
    for (const char *code : {"000001", "000013", "000014"})
        records += spj(QString::fromLatin1(code), QStringLiteral("上证"), QStringLiteral("3000.5"), QStringLiteral("2"),
                       QStringLiteral("9"));
    serve(QStringLiteral("LatestSecuritiesPrices"), padded(priceDoc(QStringLiteral("2024-05-10"), records), 9000));
    run(*frame);
    // 7000001 and 7000013 are skipped, 7000014 is an ordinary code.
    EXPECT_EQ(rows(QStringLiteral("SELECT SecuCode FROM TBSecurities ORDER BY SecuCode")), QStringLiteral("000014\n"));
}

TEST_F(UpdateSecuPrice, ARangeOfFortyFiveDaysBecomesThirtyOneNewestFirstAndCachedDaysAreNotAsked)
{
    // The range counts both ends: 44 days back from 2024-05-31 is 2024-04-17, which makes 45 days.
    // The frame shortens that to 31 days by moving the beginning to 2024-05-01.
    frame->SetItemIndex(2);
    TDateTime end = 0;
    jetdate::parseDate(QStringLiteral("2024-05-31"), end);
    frame->RzDTEBeginDay->SetDate(end - 44);
    frame->RzDTEEndDay->SetDate(end);
    // A cached day (05-30) is read from its file.
    QDir().mkpath(market::StockCacheFolder());
    // The cache holds the same document the service would send, in UTF-8, under the name the frame
    // itself gives for that day.
    testenv::writeAll(frame->CacheFile(end - 1), eightRecords(QStringLiteral("2024-05-30")).toUtf8());
    run(*frame);
    // The shortened beginning is shown in the date field too, so the user sees which range was
    // really asked.
    EXPECT_EQ(frame->RzDTEBeginDay->Date(), end - 30);
    // The expected requests run from 05-31 down to 05-01 without 05-30, which makes 30. No page is
    // served, so this also shows that a day without an answer does not end the run.
    QStringList expected;
    for (int back = 0; back <= 30; ++back)
        if (back != 1)
            expected << QStringLiteral("GET ") + Asmx + QStringLiteral("SecuritiesPrices?ModifyDate=")
                            + jetdate::formatDate(end - back);
    EXPECT_EQ(requestLines(), expected);
    EXPECT_TRUE(logOf(*frame).contains(QStringLiteral("直接读取已下载的2024年5月30日的证券价格")));
    EXPECT_EQ(count(QStringLiteral("FROM TBSecuPrice")), 8); // only the cached day had prices
}

TEST_F(UpdateSecuPrice, ADayIsCachedOnlyAfterItParsedAndABadCacheIsAskedAgain)
{
    serve(QStringLiteral("SecuritiesPrices"), eightRecords(QStringLiteral("2024-05-10")));
    TDateTime day = 0;
    jetdate::parseDate(QStringLiteral("2024-05-10"), day);
    QDir().mkpath(market::StockCacheFolder());
    // This text breaks off inside a record. It begins like a good document, so only a full parse
    // can tell that it is of no use.
    testenv::writeAll(frame->CacheFile(day), "<?xml version=\"1.0\"?><string><SPJ>broken");
    runDay(QStringLiteral("2024-05-10"));
    // One request proves both halves: the broken file was not accepted, and the day was not given
    // up because of it.
    EXPECT_EQ(requestLines().size(), 1);
    EXPECT_EQ(count(QStringLiteral("FROM TBSecuPrice")), 8);
    // The good reply takes the place of the broken file.
    EXPECT_TRUE(QString::fromUtf8(testenv::readAll(frame->CacheFile(day))).contains(QStringLiteral("股票8")));

    // A reply that does not parse leaves no cache behind.
    TDateTime other = day - 1;
    // The tags do not match, and the padding takes the reply past the length check, so the failure
    // comes from the parser and not from a reply that is too short.
    serve(QStringLiteral("SecuritiesPrices"), padded(stringDoc(QStringLiteral("<SPJ><DM>1</SPJ>")), 9000));
    runDay(QStringLiteral("2024-05-09"));
    EXPECT_FALSE(QFile::exists(frame->CacheFile(other)));
    EXPECT_TRUE(logOf(*frame).contains(QStringLiteral("解析失败")));
}

TEST_F(UpdateSecuPrice, AFailureAtTheFifthLineLeavesTheBookAndThePricesAsTheyWere)
{
    serve(QStringLiteral("LatestSecuritiesPrices"), eightRecords(QStringLiteral("2024-05-10")));
    const QString before = rows(QStringLiteral("SELECT TransObjID, ObjName FROM TBStdTransObject ORDER BY TransObjID"));
    // Makes the database itself refuse the fifth price. Four rows have gone in by then, so zero
    // rows afterwards can only come from undoing the whole batch. The trigger is temporary and
    // ends with the connection.
    native(QStringLiteral("CREATE TEMP TRIGGER refuse_fifth BEFORE INSERT ON TBSecuPrice WHEN NEW.SecuCode='000005' "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    run(*frame);
    EXPECT_EQ(count(QStringLiteral("FROM TBSecuPrice")), 0);
    // Securities and their objects belong to the same unit as the prices. If they stayed, the book
    // would list shares that came from a failed update.
    EXPECT_EQ(count(QStringLiteral("FROM TBSecurities")), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT TransObjID, ObjName FROM TBStdTransObject ORDER BY TransObjID")), before);
    EXPECT_EQ(frame->Tag, 0);
    EXPECT_TRUE(logOf(*frame).contains(QStringLiteral("操作失败：保存数据时出错，这批数据没有保存")));
    // Without stored prices the day must not be stamped as done.
    EXPECT_EQ(ini().ReadString(QStringLiteral("OnlineUpdate"), QStringLiteral("SecuPrice"), QString()), QString());
}

// One faulty record condemns the reply. In the cases built on the eight good records those come
// first, so applying records while reading them would leave rows behind.
TEST_F(UpdateSecuPrice, RepliesThatFailTheirChecksAreRefusedWhole)
{
    struct Case
    {
        const char *name;
        QString reply;
    };
    // The last case cuts 39 characters off the front, which has to cover the XML declaration the
    // fixture writes; if that text changes, the number must follow. The word xml is added again at
    // the end. At 9000 - 39 + 5 = 8966 characters the reply still passes the length check.
    const Case cases[] = {
        {"malformed XML", padded(priceDoc(QStringLiteral("2024-05-10"), spj(QStringLiteral("000001"), QStringLiteral("a"), QStringLiteral("1"))), 9000).replace(QStringLiteral("</SPJ>"), QStringLiteral("</SPX>"))},
        {"price with two points", eightRecords(QStringLiteral("2024-05-10"), spj(QStringLiteral("000009"), QStringLiteral("x"), QStringLiteral("12.3.4")))},
        {"price with an exponent", eightRecords(QStringLiteral("2024-05-10"), spj(QStringLiteral("000009"), QStringLiteral("x"), QStringLiteral("1e3")))},
        {"code of five characters", eightRecords(QStringLiteral("2024-05-10"), spj(QStringLiteral("00009"), QStringLiteral("x"), QStringLiteral("1")))},
        {"code with a quote", eightRecords(QStringLiteral("2024-05-10"), spj(QStringLiteral("00'009"), QStringLiteral("x"), QStringLiteral("1")))},
        {"no declaration", padded(priceDoc(QStringLiteral("2024-05-10"), spj(QStringLiteral("000001"), QStringLiteral("a"), QStringLiteral("1"))), 9000).mid(39) + QStringLiteral(" xml ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        serve(QStringLiteral("LatestSecuritiesPrices"), c.reply);
        run(*frame);
        const QString log = logOf(*frame);
        // Either line will do, because the checks sit at different steps and a reply may fail at
        // an earlier one. What counts is that nothing is stored.
        EXPECT_TRUE(log.contains(QStringLiteral("解析失败")) || log.contains(QStringLiteral("服务器没有返回数据！")))
            << log.toStdString();
        EXPECT_EQ(count(QStringLiteral("FROM TBSecuPrice")), 0);
        EXPECT_EQ(count(QStringLiteral("FROM TBSecurities")), 0);
    }
}

// Pins the limit from both sides with the same record: 8192 characters are refused as no data, and
// one more character is accepted. Only the padding differs.
TEST_F(UpdateSecuPrice, AReplyMustBeLongerThan8192Characters)
{
    const QString base = priceDoc(QStringLiteral("2024-05-10"), spj(QStringLiteral("000001"), QStringLiteral("a"), QStringLiteral("1.5")));
    serve(QStringLiteral("LatestSecuritiesPrices"), padded(base, 8192));
    run(*frame);
    EXPECT_TRUE(logOf(*frame).contains(QStringLiteral("服务器没有返回数据！")));
    EXPECT_EQ(count(QStringLiteral("FROM TBSecuPrice")), 0);
    serve(QStringLiteral("LatestSecuritiesPrices"), padded(base, 8193));
    run(*frame);
    EXPECT_EQ(count(QStringLiteral("FROM TBSecuPrice")), 1);
}

TEST_F(UpdateSecuPrice, Utf8AndGbkFormsOfOneReplyGiveTheSameRecords)
{
    const QString utf8 = eightRecords(QStringLiteral("2024-05-10"));
    // The text is the same except for the encoding it declares. The bytes are produced later, to
    // match that declaration or the header.
    QString gbkText = utf8;
    gbkText.replace(QStringLiteral("encoding=\"utf-8\""), QStringLiteral("encoding=\"gb2312\""));
    struct Case
    {
        const char *name;
        QString text;
        QByteArray charset;
    };
    const Case cases[] = {{"utf-8 by header", utf8, "utf-8"},
                          {"gbk by header", gbkText, "gbk"},
                          {"gbk by declaration", gbkText, QByteArray()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Prices are removed so that the count of 8 below cannot come from the previous case. The
        // securities stay, so the later cases also show that known shares are matched and not
        // added again.
        native(QStringLiteral("DELETE FROM TBSecuPrice"));
        serve(QStringLiteral("LatestSecuritiesPrices"), c.text, c.charset.isEmpty() ? QByteArray() : c.charset);
        if (c.charset.isEmpty()) // the declaration alone tells the encoding
            server.pages[(Asmx + QStringLiteral("LatestSecuritiesPrices")).toUtf8()].body = gbk::encode(c.text);
        run(*frame);
        // The eighth name contains Chinese characters and so proves the decoding. Taking it with
        // value gives an empty string when there are fewer rows, which fails the comparison
        // without stopping the program.
        EXPECT_EQ(rows(QStringLiteral("SELECT SecuName FROM TBSecurities ORDER BY SecuCode")).split(QLatin1Char('\n')).value(7),
                  QStringLiteral("股票8"));
        EXPECT_EQ(count(QStringLiteral("FROM TBSecuPrice")), 8);
        EXPECT_EQ(count(QStringLiteral("FROM TBSecurities")), 8);
    }
}

// A cancel must be reported as a cancel only, and not also as a server that sent nothing.
TEST_F(UpdateSecuPrice, AnAbortWhileTheServerWaitsLogsOnlyTheCancel)
{
    serve(QStringLiteral("LatestSecuritiesPrices"), eightRecords(QStringLiteral("2024-05-10")));
    // A good reply is ready but is held back, so the run is sure to be waiting when the button is
    // clicked.
    server.Hold = true;
    // The click comes from the event loop while run is still busy. Tying the timer to the frame
    // keeps it from firing after the frame is gone.
    QTimer::singleShot(200, frame.get(), [this] { frame->RzButtonAbort->click(); });
    run(*frame);
    const QString log = logOf(*frame);
    EXPECT_TRUE(log.contains(QStringLiteral("操作终止：用户取消"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("服务器没有返回数据！")));
    // Exactly one termination line: the layers that see the aborted request must not each write
    // their own.
    EXPECT_EQ(log.count(QStringLiteral("操作终止")), 1);
    EXPECT_EQ(count(QStringLiteral("FROM TBSecuPrice")), 0);
    // After the cancel the buttons are back in their idle state, ready for another run.
    EXPECT_FALSE(frame->RzButtonAbort->isEnabled());
    EXPECT_TRUE(frame->RzButtonUpdate->isEnabled());
}

TEST_F(UpdateSecuPrice, PriceFilesOfTextAreReadAndUnknownFilesRefused)
{
    const QString file = folder.file(QStringLiteral("prices.txt"));
    testenv::writeAll(file, gbk::encode(QStringLiteral("DATE,2024-05-10,0\r\n8000001,平安银行,11.5,1\r\n8200011,深B,2.5\r\n7600000,浦发银行,8.25\r\n7000010,指数,1\r\n")));
    const QString other = folder.file(QStringLiteral("other.txt"));
    testenv::writeAll(other, "hello");
    frame->SetItemIndex(3);
    // The unknown file travels in the same run as the good one, to show that it is refused by name
    // while the prices of the other are kept.
    frame->SetFiles({file, other});
    run(*frame);
    EXPECT_EQ(rows(QStringLiteral("SELECT SecuCode, SecuType, SecuName FROM TBSecurities ORDER BY SecuCode")),
              QStringLiteral("000001|1|平安银行\n200011|7|深B\n600000|2|浦发银行\n"));
    // The share 200011 gets type 7 and currency 3 from its code alone, since its line names no
    // currency.
    EXPECT_EQ(rows(QStringLiteral("SELECT SecuCode, Price, CurrType FROM TBSecuPrice ORDER BY SecuCode")),
              QStringLiteral("000001|11.5|1\n200011|2.5|3\n600000|8.25|1\n"));
    EXPECT_TRUE(logOf(*frame).contains(QStringLiteral("操作终止：文件") + other + QStringLiteral("不可识别")));
    // Files need no service, so not even a date is asked from it.
    EXPECT_TRUE(server.requests.isEmpty());
}

// Browse belongs to the file source only. Its state has to follow a change made in code, a click
// by the user and the end of a run.
TEST_F(UpdateSecuPrice, BrowseFollowsTheFileOptionAlsoAfterARun)
{
    EXPECT_FALSE(frame->RzBBBrowseFile->isEnabled());
    frame->SetItemIndex(3);
    EXPECT_TRUE(frame->RzBBBrowseFile->isEnabled());
    frame->SetItemIndex(0);
    EXPECT_FALSE(frame->RzBBBrowseFile->isEnabled());
    // A run that ends gives the controls back, and this button must not be enabled along with them
    // while another source is selected.
    run(*frame); // the service answers nothing
    EXPECT_FALSE(frame->RzBBBrowseFile->isEnabled());
    // Clicking the radio button takes the user's way, which the calls to SetItemIndex above do not
    // cover.
    frame->findChild<QRadioButton *>(QStringLiteral("RzRadioGroupItem3"))->click();
    EXPECT_TRUE(frame->RzBBBrowseFile->isEnabled());
    frame->findChild<QRadioButton *>(QStringLiteral("RzRadioGroupItem1"))->click();
    EXPECT_FALSE(frame->RzBBBrowseFile->isEnabled());
}

// Both mistakes must end in a message box before any request goes out.
TEST_F(UpdateSecuPrice, DatesAreCheckedBeforeTheRun)
{
    frame->SetItemIndex(2);
    // Plain day numbers: the beginning lies ten days after the end.
    frame->RzDTEBeginDay->SetDate(45000);
    frame->RzDTEEndDay->SetDate(44990);
    run(*frame);
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, QStringLiteral("开始日期不能大于结束日期，请重新输入！"));
    EXPECT_TRUE(server.requests.isEmpty());
    frame->SetItemIndex(1);
    // Set as text, since no date value stands for 30 February. An impossible date is treated like
    // a missing one.
    frame->RzDTESomeDay->setText(QStringLiteral("2024-02-30"));
    run(*frame);
    EXPECT_EQ(boxes.back().text, QStringLiteral("请输入日期！"));
    EXPECT_TRUE(server.requests.isEmpty());
}

// When the installation cannot hold the cache, the day is stored under the user's own data folder
// with the same relative path. A plain file in the way blocks the folder whatever rights the
// account running the tests has.
TEST_F(UpdateSecuPrice, WithAReadOnlyInstallationTheCacheIsKeptInTheUserFolder)
{
    // A file where the cache folder would be: the installation takes no folder there.
    testenv::writeAll(install + QStringLiteral("/Data/Stock"), "in the way");
    serve(QStringLiteral("SecuritiesPrices"), eightRecords(QStringLiteral("2024-05-10")));
    runDay(QStringLiteral("2024-05-10"));
    // Cache files are named after the day without separators: 2024-05-10 gives 20240510.xml.
    const QString cache = TSettings::UserDataFolder() + QStringLiteral("/Data/Stock/20240510.xml");
    EXPECT_TRUE(QFile::exists(cache)) << cache.toStdString();
    EXPECT_EQ(count(QStringLiteral("FROM TBSecuPrice")), 8);
}

} // namespace
} // namespace markettest

namespace markettest {
namespace {

// Garbled names would end up in the book and in the cache, from where they would come back on
// every later run. Such a reply must therefore leave no trace in either.
TEST_F(UpdateSecuPrice, RepliesInAWrongEncodingAreRefusedAndNeverCached)
{
    TDateTime day = 0;
    jetdate::parseDate(QStringLiteral("2024-05-10"), day);
    const QString good = eightRecords(QStringLiteral("2024-05-10"));
    QString declaredGbk = good;
    declaredGbk.replace(QStringLiteral("encoding=\"utf-8\""), QStringLiteral("encoding=\"gb2312\""));
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QByteArray contentType;
    };
    // The first three give UTF-8 by the declaration, by the header or by a leading byte order
    // mark, while the bytes are GBK; the header and the mark outrank the gb2312 that the document
    // itself declares. In the last, 0xC3 opens a two-byte sequence, but 0x28 is no continuation
    // byte, so a single bad spot in a good UTF-8 document is enough.
    const Case cases[] = {
        {"gbk bytes declared utf-8", gbk::encode(good), "text/xml"},
        {"gbk bytes under a utf-8 header", gbk::encode(declaredGbk), "text/xml; charset=utf-8"},
        {"a utf-8 mark before gbk bytes", "\xEF\xBB\xBF" + gbk::encode(declaredGbk), "text/xml"},
        {"an invalid sequence", good.toUtf8().replace(QStringLiteral("股票3").toUtf8(), "\xE8\x82\xA1\xC3\x28"), "text/xml"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        serveRaw(QStringLiteral("SecuritiesPrices"), c.bytes, c.contentType);
        runDay(QStringLiteral("2024-05-10"));
        EXPECT_TRUE(logOf(*frame).contains(market::EncodingRefusedLine())) << logOf(*frame).toStdString();
        EXPECT_EQ(count(QStringLiteral("FROM TBSecurities")), 0);
        // Objects of type 3 are the securities' entries in the general object table, which would
        // otherwise keep a garbled name.
        EXPECT_EQ(count(QStringLiteral("FROM TBStdTransObject WHERE ObjectTypeID=3")), 0);
        EXPECT_EQ(count(QStringLiteral("FROM TBSecuPrice")), 0);
        // All cases use the same day. A file kept by one of them would also change what the next
        // one tests.
        EXPECT_FALSE(QFile::exists(frame->CacheFile(day)));
    }
    // The good reply afterwards names the securities; a garbled latest reply renames none of them.
    serve(QStringLiteral("SecuritiesPrices"), good);
    runDay(QStringLiteral("2024-05-10"));
    EXPECT_EQ(count(QStringLiteral("FROM TBSecurities WHERE SecuName LIKE '股票%'")), 8);
    // This goes through the other request, for the latest prices, and meets securities that
    // already exist. The risk here is a rename and not an insert.
    serveRaw(QStringLiteral("LatestSecuritiesPrices"), gbk::encode(eightRecords(QStringLiteral("2024-05-10"))), "text/xml");
    frame->SetItemIndex(0);
    run(*frame);
    EXPECT_EQ(count(QStringLiteral("FROM TBSecurities WHERE SecuName LIKE '股票%'")), 8);
}

// The file is complete and its declaration says UTF-8, but its bytes are GBK. The cache has to
// pass the same encoding check as a reply.
TEST_F(UpdateSecuPrice, ACachedDayInAWrongEncodingIsAskedAgain)
{
    TDateTime day = 0;
    jetdate::parseDate(QStringLiteral("2024-05-10"), day);
    QDir().mkpath(market::StockCacheFolder());
    testenv::writeAll(frame->CacheFile(day), gbk::encode(eightRecords(QStringLiteral("2024-05-10"))));
    serve(QStringLiteral("SecuritiesPrices"), eightRecords(QStringLiteral("2024-05-10")));
    runDay(QStringLiteral("2024-05-10"));
    EXPECT_EQ(requestLines().size(), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT SecuName FROM TBSecurities WHERE SecuCode='000008'")), QStringLiteral("股票8\n"));
    // The refused file has been overwritten by the good reply, so the next run can use the cache.
    EXPECT_TRUE(QString::fromUtf8(testenv::readAll(frame->CacheFile(day))).contains(QStringLiteral("股票8")));
}

TEST_F(UpdateSecuPrice, AReplyDatedAfterTomorrowOrOutsideTheBookIsRefused)
{
    // One date beyond tomorrow and one at the very beginning of the day count, where 1899-12-30 is
    // day 0. Both are well-formed, so they are refused for their value and not for their form.
    for (const char *date : {"2100-01-01", "1899-12-30"}) {
        SCOPED_TRACE(date);
        serve(QStringLiteral("LatestSecuritiesPrices"), eightRecords(QString::fromLatin1(date)));
        run(*frame);
        EXPECT_TRUE(logOf(*frame).contains(market::DateRefusedLine(QString::fromLatin1(date)))) << logOf(*frame).toStdString();
        EXPECT_EQ(count(QStringLiteral("FROM TBSecuPrice")), 0);
        EXPECT_EQ(count(QStringLiteral("FROM TBSecurities")), 0);
        // A refused date must not become the stamp either.
        EXPECT_EQ(ini().ReadString(QStringLiteral("OnlineUpdate"), QStringLiteral("SecuPrice"), QString()), QString());
    }
    // A stamp from the future that an earlier run left holds no later day back.
    ini().WriteString(QStringLiteral("OnlineUpdate"), QStringLiteral("SecuPrice"), QStringLiteral("2100-01-01"));
    // The day 2024-05-10 lies before the stored 2100-01-01. It is applied all the same, and the
    // stamp goes back to it.
    serve(QStringLiteral("LatestSecuritiesPrices"), eightRecords(QStringLiteral("2024-05-10")));
    run(*frame);
    EXPECT_EQ(count(QStringLiteral("FROM TBSecuPrice")), 8);
    EXPECT_EQ(ini().ReadString(QStringLiteral("OnlineUpdate"), QStringLiteral("SecuPrice"), QString()), QStringLiteral("2024-05-10"));
}

TEST_F(UpdateSecuPrice, OfTwoRecordsForOneCodeTheFirstHolds)
{
    // The ninth record repeats the first code with another name and another price, so a later
    // record that wins would show in both columns.
    serve(QStringLiteral("LatestSecuritiesPrices"),
          eightRecords(QStringLiteral("2024-05-10"), spj(QStringLiteral("000001"), QStringLiteral("改名"), QStringLiteral("99.5"))));
    run(*frame);
    EXPECT_EQ(rows(QStringLiteral("SELECT SecuName FROM TBSecurities WHERE SecuCode='000001'")), QStringLiteral("股票1\n"));
    EXPECT_EQ(rows(QStringLiteral("SELECT Price FROM TBSecuPrice WHERE SecuCode='000001'")), QStringLiteral("10.01\n"));
    // The same when the security is known already.
    native(QStringLiteral("DELETE FROM TBSecuPrice"));
    // The page is still served, so this run sees the same nine records, but now updates a known
    // security instead of adding one. Deleting the prices first makes it store the price anew.
    run(*frame);
    EXPECT_EQ(rows(QStringLiteral("SELECT SecuName FROM TBSecurities WHERE SecuCode='000001'")), QStringLiteral("股票1\n"));
    EXPECT_EQ(rows(QStringLiteral("SELECT Price FROM TBSecuPrice WHERE SecuCode='000001'")), QStringLiteral("10.01\n"));
}

TEST_F(UpdateSecuPrice, ADayIsCachedOnlyWhenItWasAppliedWhole)
{
    serve(QStringLiteral("SecuritiesPrices"), eightRecords(QStringLiteral("2024-05-10")));
    TDateTime day = 0;
    jetdate::parseDate(QStringLiteral("2024-05-10"), day);
    // The reply parses without fault and only the saving fails. A cache written straight after
    // parsing would therefore be caught here.
    native(QStringLiteral("CREATE TEMP TRIGGER refuse_fifth BEFORE INSERT ON TBSecuPrice WHEN NEW.SecuCode='000005' "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    runDay(QStringLiteral("2024-05-10"));
    EXPECT_EQ(count(QStringLiteral("FROM TBSecuPrice")), 0);
    EXPECT_FALSE(QFile::exists(frame->CacheFile(day)));
    // Aborted while it is applied: not kept either.
    native(QStringLiteral("DROP TRIGGER refuse_fifth"));
    // Clicks abort as soon as the log announces that the prices are being applied, which places
    // the cancel after the download and the parsing. The trigger is gone by then, so the cancel is
    // the only reason left for an empty table.
    QObject::connect(frame->LogMemo, &QPlainTextEdit::textChanged, frame.get(), [this] {
        if (logOf(*frame).contains(QStringLiteral("开始更新证券价格")))
            frame->RzButtonAbort->click();
    });
    runDay(QStringLiteral("2024-05-10"));
    EXPECT_TRUE(logOf(*frame).contains(QStringLiteral("操作终止：用户取消")));
    EXPECT_EQ(count(QStringLiteral("FROM TBSecuPrice")), 0);
    // The day is not kept although its download was complete, so a later run asks the service for
    // it again.
    EXPECT_FALSE(QFile::exists(frame->CacheFile(day)));
}

// With the filter on, a price is stored only for a security the book holds. One that is known but
// not held and one that is unknown are both passed over.
TEST_F(UpdateSecuPrice, OnlyHeldSecuritiesArePricedWhenAsked)
{
    // The account and its securities part are inserted directly. The deal below refers to them by
    // ID 10.
    native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (10, '股票账户', 8, 1)"));
    native(QStringLiteral("INSERT INTO TBSecurityAcct (AcctID, SecuAcctType) VALUES (10, 1)"));
    int ids[2] = {};
    // Both securities become known to the book, but only the first is bought.
    const char *codes[] = {"600000", "000001"};
    for (int i = 0; i < 2; ++i) {
        TSecuritiesObj security;
        security.SecuCode = QString::fromLatin1(codes[i]);
        security.SecuName = QStringLiteral("证券%1").arg(i);
        security.SecuType = i == 0 ? 2 : 1;
        ASSERT_TRUE(security.Save());
        // The ID is there only after Save has succeeded, which the fatal check above makes sure
        // of.
        ids[i] = security.ID;
    }
    // Buying 100 at a price of 10 makes the amount 1000, so the figures of the deal agree with
    // each other.
    TStockBuy deal;
    deal.SetSecuAcct(10);
    deal.ObjectID = ids[0];
    deal.Price = 10;
    deal.SetQuantity(Currency::fromUnits(100));
    deal.SetAmount(Currency::fromUnits(1000));
    deal.SetTransDate(jetdate::today() - 10);
    ASSERT_TRUE(deal.Save()) << logText().toStdString();

    // One share for each situation: 000001 is known but not held, 000002 is unknown, and 600000 is
    // held and comes last, so the two that are skipped must not end the loop.
    serve(QStringLiteral("LatestSecuritiesPrices"),
          padded(priceDoc(QStringLiteral("2024-05-10"),
                          spj(QStringLiteral("000001"), QStringLiteral("证券1"), QStringLiteral("5.5"))
                              + spj(QStringLiteral("000002"), QStringLiteral("新股"), QStringLiteral("6.5"))
                              + spj(QStringLiteral("600000"), QStringLiteral("证券0"), QStringLiteral("8.25"), QStringLiteral("2"))),
                 9000));
    frame->RzCBOnlyHave->setChecked(true);
    run(*frame);
    EXPECT_EQ(rows(QStringLiteral("SELECT SecuCode, Price FROM TBSecuPrice")), QStringLiteral("600000|8.25\n"));
    // The filter works before securities are added, so the unknown share does not even enter the
    // list.
    EXPECT_EQ(count(QStringLiteral("FROM TBSecurities WHERE SecuCode='000002'")), 0);
    // The choice is remembered under the frame's name once the run is over.
    EXPECT_TRUE(ini().ReadBool(QStringLiteral("TUpdateSecuPriceFm"), QStringLiteral("Option"), false));
}

} // namespace
} // namespace markettest
