// Fund net values through the real frame against a local stand-in of the web service.
#include "MarketFixture.h"

#include "UpdateFundPrice.h"
#include "tvDatetimePicker.h"

namespace markettest {
namespace {

// Runs the fund price update against replies the tests supply and checks what reaches the book,
// the settings and the log. Each test queues a reply with serve, calls run on the frame and reads
// the tables; a second run on the same frame shows how known funds, unchanged prices or cached
// days are treated. Replies are padded past 2048 characters, since shorter ones count as no data.
class UpdateFundPrice : public MarketFixture
{
protected:
    void SetUp() override
    {
        MarketFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Created once the base SetUp has succeeded, so the frame finds its surroundings ready.
        frame = std::make_unique<market::TUpdateFundPriceFm>();
    }
    void TearDown() override
    {
        // The frame has to go before the base class clears up. Left to the member's destructor, it
        // would outlive TearDown.
        frame.reset();
        MarketFixture::TearDown();
    }
    std::unique_ptr<market::TUpdateFundPriceFm> frame;
};

TEST_F(UpdateFundPrice, ANewFundTakesItsShortNameAsFullNameAndARenameChangesOnlyTheShortName)
{
    // The same record comes twice, yet one fund and one price must result.
    serve(QStringLiteral("LatestOpenFundNetValue"),
          padded(fundDoc(QStringLiteral("2024-05-10"), fundRecord(QStringLiteral("161005"), QStringLiteral("富国天惠"), QStringLiteral("2.1234"))
                                                       + fundRecord(QStringLiteral("161005"), QStringLiteral("富国天惠"), QStringLiteral("2.1234"))),
                 2100));
    run(*frame);
    EXPECT_EQ(rows(QStringLiteral("SELECT Code, ShortName, FullName FROM TBOpenFund")), QStringLiteral("161005|富国天惠|富国天惠\n"));
    EXPECT_EQ(rows(QStringLiteral("SELECT SecuCode, Price, ObjType FROM TBSecuPrice")), QStringLiteral("161005|2.1234|4\n"));
    EXPECT_EQ(frame->Tag, 1);
    EXPECT_EQ(ini().ReadString(QStringLiteral("OnlineUpdate"), QStringLiteral("FundPrice"), QString()), QStringLiteral("2024-05-10"));

    // Same day and same price, but a new short name. The fund is renamed while the log still says
    // that no net value was updated, so a rename does not count as one.
    serve(QStringLiteral("LatestOpenFundNetValue"),
          padded(fundDoc(QStringLiteral("2024-05-10"), fundRecord(QStringLiteral("161005"), QStringLiteral("富国天惠LOF"), QStringLiteral("2.1234"))),
                 2100));
    run(*frame);
    EXPECT_EQ(rows(QStringLiteral("SELECT Code, ShortName, FullName FROM TBOpenFund")), QStringLiteral("161005|富国天惠LOF|富国天惠\n"));
    EXPECT_TRUE(logOf(*frame).contains(QStringLiteral("没有基金净值记录被更新")));
    EXPECT_EQ(frame->Tag, 1);
}

TEST_F(UpdateFundPrice, OfTwoRecordsForOneFundTheFirstHoldsAndAFutureDayIsRefused)
{
    // The second record has another name and a price of 9.9, so whichever record wins can be seen
    // in both tables.
    serve(QStringLiteral("LatestOpenFundNetValue"),
          padded(fundDoc(QStringLiteral("2024-05-10"), fundRecord(QStringLiteral("161005"), QStringLiteral("富国天惠"), QStringLiteral("2.1234"))
                                                       + fundRecord(QStringLiteral("161005"), QStringLiteral("改名"), QStringLiteral("9.9"))),
                 2100));
    run(*frame);
    EXPECT_EQ(rows(QStringLiteral("SELECT Code, ShortName FROM TBOpenFund")), QStringLiteral("161005|富国天惠\n"));
    EXPECT_EQ(rows(QStringLiteral("SELECT Price FROM TBSecuPrice")), QStringLiteral("2.1234\n"));
    run(*frame); // the fund is known now: still the first record's name
    EXPECT_EQ(rows(QStringLiteral("SELECT Code, ShortName FROM TBOpenFund")), QStringLiteral("161005|富国天惠\n"));

    // A day in the future rejects the reply: the new fund is not added and the stored update date
    // stays at 2024-05-10.
    serve(QStringLiteral("LatestOpenFundNetValue"),
          padded(fundDoc(QStringLiteral("2100-01-01"), fundRecord(QStringLiteral("161006"), QStringLiteral("新基金"), QStringLiteral("1.5"))), 2100));
    run(*frame);
    // The expected line is built by the same function the program offers, so its wording is not
    // repeated here.
    EXPECT_TRUE(logOf(*frame).contains(market::DateRefusedLine(QStringLiteral("2100-01-01"))));
    EXPECT_EQ(count(QStringLiteral("FROM TBOpenFund")), 1);
    EXPECT_EQ(ini().ReadString(QStringLiteral("OnlineUpdate"), QStringLiteral("FundPrice"), QString()), QStringLiteral("2024-05-10"));
}

TEST_F(UpdateFundPrice, AReplyMustBeLongerThan2048Characters)
{
    // Both replies share this content, so the length alone decides: 2048 characters are refused
    // and 2049 accepted.
    const QString base = fundDoc(QStringLiteral("2024-05-10"), fundRecord(QStringLiteral("000001"), QStringLiteral("华夏成长"), QStringLiteral("1.1")));
    serve(QStringLiteral("LatestOpenFundNetValue"), padded(base, 2048));
    run(*frame);
    EXPECT_TRUE(logOf(*frame).contains(QStringLiteral("服务器没有返回数据！")));
    EXPECT_EQ(count(QStringLiteral("FROM TBOpenFund")), 0);
    serve(QStringLiteral("LatestOpenFundNetValue"), padded(base, 2049));
    run(*frame);
    EXPECT_EQ(count(QStringLiteral("FROM TBOpenFund")), 1);
}

TEST_F(UpdateFundPrice, FundCodesAreCheckedAndEmptyFieldsSkipped)
{
    // A quote inside the code makes parsing fail, and no fund is saved.
    serve(QStringLiteral("LatestOpenFundNetValue"),
          padded(fundDoc(QString(), fundRecord(QStringLiteral("AB\"1"), QStringLiteral("x"), QStringLiteral("1"))), 2100));
    run(*frame);
    EXPECT_TRUE(logOf(*frame).contains(QStringLiteral("解析失败")));
    EXPECT_EQ(count(QStringLiteral("FROM TBOpenFund")), 0);

    // An empty name drops just its own record; 000003, which follows it, is still saved.
    serve(QStringLiteral("LatestOpenFundNetValue"),
          padded(fundDoc(QString(), fundRecord(QStringLiteral("000002"), QString(), QStringLiteral("1"))
                                        + fundRecord(QStringLiteral("000003"), QStringLiteral("y"), QStringLiteral("1.5"))),
                 2100));
    run(*frame);
    EXPECT_EQ(rows(QStringLiteral("SELECT Code FROM TBOpenFund")), QStringLiteral("000003\n"));
}

TEST_F(UpdateFundPrice, OneDayIsAskedByItsDateAndCachedUnderItsOwnName)
{
    serve(QStringLiteral("OpenFundNetValue"),
          padded(fundDoc(QStringLiteral("2024-05-10"), fundRecord(QStringLiteral("000001"), QStringLiteral("华夏成长"), QStringLiteral("1.1"))), 2100));
    // Switches the frame to a single chosen day, which uses another service method than the latest
    // values.
    frame->SetItemIndex(1);
    TDateTime day = 0;
    jetdate::parseDate(QStringLiteral("2024-05-10"), day);
    frame->RzDTESomeDay->SetDate(day);
    run(*frame);
    // The full list is compared, so one request and no other may have been sent, with the date as
    // its parameter.
    EXPECT_EQ(requestLines(), QStringList{QStringLiteral("GET ") + Asmx + QStringLiteral("OpenFundNetValue?ModifyDate=2024-05-10")});
    EXPECT_TRUE(frame->CacheFile(day).endsWith(QStringLiteral("/mf20240510.xml")));
    EXPECT_TRUE(QFile::exists(frame->CacheFile(day)));
    // The count stays at 1 because the second run reads the file saved by the first instead of
    // asking again.
    run(*frame);
    EXPECT_EQ(requestLines().size(), 1);
    EXPECT_TRUE(logOf(*frame).contains(QStringLiteral("直接读取已下载的2024年5月10日的基金净值")));
}

} // namespace
} // namespace markettest
