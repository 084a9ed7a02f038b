// Deposit rates, exchange rates, trading fees and the weekly package through the real frame against
// a local stand-in of the web service.
#include "MarketFixture.h"

#include "InfoPackage.h"
#include "MarketFolders.h"
#include "PlantedNames.h"
#include "SettingUT.h"
#include "TrustedPath.h"
#include "UpdateRate.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>

#include <optional>

namespace markettest {
namespace {

// Builds one local currency deposit record. The ID is fixed at 1 for every record and twelve
// different rates are still expected from such a reply, so the kind and the term select the row to
// write, not the ID.
QString rmb(const QString &Kind, const QString &Term, const QString &Rate)
{
    return element(QStringLiteral("INFORMBSAVERATE"),
                   element(QStringLiteral("ID"), QStringLiteral("1")) + element(QStringLiteral("TYPEID"), Kind)
                       + element(QStringLiteral("SAVEENDTERM"), Term) + element(QStringLiteral("RATE"), Rate));
}

// Builds one foreign currency deposit record. Unlike in the local currency records, the ID here
// carries the deposit kind: ID 1 is expected under DepoType 2, and IDs 3 and 4 both under DepoType
// 40. MoneyID selects the currency.
QString foreign(const QString &Id, const QString &MoneyId, const QString &Name, const QString &Term, const QString &Rate)
{
    return element(QStringLiteral("INFOFOREIGNSAVERATE"),
                   element(QStringLiteral("ID"), Id) + element(QStringLiteral("MoneyID"), MoneyId)
                       + element(QStringLiteral("CURRNAME"), Name) + element(QStringLiteral("SAVEENDTERM"), Term)
                       + element(QStringLiteral("RATE"), Rate));
}

// Builds one exchange quote. SELLPRICE is the figure the tests expect to find in RMBPrice,
// unscaled.
QString quote(const QString &Name, const QString &Symbol, const QString &Price)
{
    return element(QStringLiteral("INFOQUOTEPRICE"),
                   element(QStringLiteral("CURRNAME"), Name) + element(QStringLiteral("CURRSYMBOL"), Symbol)
                       + element(QStringLiteral("SELLPRICE"), Price));
}

// Builds one fee record. YJ, YHS, JSF and JYGF are percentages that are stored divided by 100, so
// 0.1 becomes 0.001 and 0.00487 becomes 0.0000487, while GHF is stored as it comes. Only the
// values that tests vary are parameters.
QString fee(int BondType, const QString &YJ, const QString &ZDYJ = QStringLiteral("5"))
{
    return element(QStringLiteral("InfoDealFee"),
                   element(QStringLiteral("BondType"), QString::number(BondType)) + element(QStringLiteral("YJ"), YJ)
                       + element(QStringLiteral("YHS"), QStringLiteral("0.1")) + element(QStringLiteral("ZDYJ"), ZDYJ)
                       + element(QStringLiteral("GHF"), QStringLiteral("1")) + element(QStringLiteral("FJF"), QStringLiteral("0"))
                       + element(QStringLiteral("JSF"), QStringLiteral("0.002")) + element(QStringLiteral("JYGF"), QStringLiteral("0.00487")));
}

// Runs the rate frame with a server date in place, so that a test needs to serve only the replies
// it is about. The frame lives strictly inside the life of the base fixture: it is made after the
// base SetUp and destroyed before the base TearDown.
class UpdateRate : public MarketFixture
{
protected:
    void SetUp() override
    {
        MarketFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the frame would be built on a half-prepared fixture. TearDown still runs then, and
        // resetting the empty pointer does nothing.
        if (HasFatalFailure())
            return;
        // The default server time. The update stamps expected below are its date part, 2024-06-03.
        // A test may serve ServerTime again to replace it.
        serve(QStringLiteral("ServerTime"),
              stringDoc(element(QStringLiteral("TBSERVERTIME"),
                                element(QStringLiteral("TBTIME"), element(QStringLiteral("TIME"), QStringLiteral("2024-06-03 10:11:12"))))));
        frame = std::make_unique<market::TUpdateRateFm>();
    }
    void TearDown() override
    {
        // The frame has to go first, while everything the base fixture set up for it still exists.
        frame.reset();
        MarketFixture::TearDown();
    }
    // Leaves exactly one of the four options checked: 0 is deposit rates, 1 exchange rates, 2
    // trading fees and 3 the weekly package. Passing -1 matches no index and so clears all four.
    void only(int Option)
    {
        for (int i = 0; i < 4; ++i)
            frame->Option(i)->setChecked(i == Option);
    }
    // Reads one stored rate as text, without the line end that rows adds, so that comparisons are
    // exact. Rates are kept multiplied by 10000: a served 0.35 reads back as 3500.
    QString rate(int Curr, int Type, int Time)
    {
        return rows(QStringLiteral("SELECT ARate FROM HbRate WHERE CurrType=%1 AND DepoType=%2 AND DepoTime=%3").arg(Curr).arg(Type).arg(Time))
            .trimmed();
    }
    std::unique_ptr<market::TUpdateRateFm> frame;
};

TEST_F(UpdateRate, DepositRatesGoToTheirKindsAndTermsExactly)
{
    // Thirteen records, of which nine count. Kinds 1 to 7 give seven, and kind 8 gives two more,
    // for the terms 1 and 7. Kind 8 with term 3, kind 9, the rate 0 and the rate abc are dropped
    // one by one without spoiling the rest of the reply.
    serve(QStringLiteral("RMBSaveRate"),
          stringDoc(rmb(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0.35")) + rmb(QStringLiteral("2"), QStringLiteral("12"), QStringLiteral("1.38"))
                    + rmb(QStringLiteral("3"), QStringLiteral("12"), QStringLiteral("1.11")) + rmb(QStringLiteral("4"), QStringLiteral("12"), QStringLiteral("1.12"))
                    + rmb(QStringLiteral("5"), QStringLiteral("12"), QStringLiteral("1.13")) + rmb(QStringLiteral("6"), QStringLiteral("12"), QStringLiteral("1.14"))
                    + rmb(QStringLiteral("7"), QStringLiteral("12"), QStringLiteral("1.15")) + rmb(QStringLiteral("8"), QStringLiteral("1"), QStringLiteral("0.1"))
                    + rmb(QStringLiteral("8"), QStringLiteral("7"), QStringLiteral("0.45")) + rmb(QStringLiteral("8"), QStringLiteral("3"), QStringLiteral("0.9"))
                    + rmb(QStringLiteral("9"), QStringLiteral("12"), QStringLiteral("1.9")) + rmb(QStringLiteral("2"), QStringLiteral("24"), QStringLiteral("0"))
                    + rmb(QStringLiteral("2"), QStringLiteral("36"), QStringLiteral("abc"))));
    serve(QStringLiteral("ForeignSaveRate"),
          stringDoc(foreign(QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("美元"), QStringLiteral("6"), QStringLiteral("2.25"))
                    + foreign(QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("香港元"), QStringLiteral("12"), QStringLiteral("1.5"))));
    // These records carry no kind at all, only a term and a rate. The expectation below puts them
    // under currency 1 and DepoType 25.
    serve(QStringLiteral("OtherSaveRate"),
          stringDoc(element(QStringLiteral("INFOOTHERSAVERATE"),
                            element(QStringLiteral("SAVETERM"), QStringLiteral("36")) + element(QStringLiteral("RATE"), QStringLiteral("2.75")))));
    only(0);
    // The rows behind the two unusable rates are read before the run, so the test needs no
    // knowledge of what the fresh database holds for them.
    const QString zeroBefore = rate(1, 40, 24), textBefore = rate(1, 40, 36);
    run(*frame);
    const QString log = logOf(*frame);
    EXPECT_TRUE(log.contains(QStringLiteral("成功地更新了12条存款利率记录"))) << log.toStdString();
    // Nine local, two foreign and one other record make 12 of the 16 served. Tag and the log line
    // must agree on it.
    EXPECT_EQ(frame->Tag, 12);
    // Each served kind goes to its own DepoType: 1 to 2, 2 to 40, 3 to 20, 4 to 50, 5 to 30, 6 to
    // 25 and 7 to 10. The rates differ from record to record, so two swapped kinds would show.
    EXPECT_EQ(rate(1, 2, 0), QStringLiteral("3500"));
    EXPECT_EQ(rate(1, 40, 12), QStringLiteral("13800"));
    EXPECT_EQ(rate(1, 20, 12), QStringLiteral("11100"));
    EXPECT_EQ(rate(1, 50, 12), QStringLiteral("11200"));
    EXPECT_EQ(rate(1, 30, 12), QStringLiteral("11300"));
    EXPECT_EQ(rate(1, 25, 12), QStringLiteral("11400"));
    EXPECT_EQ(rate(1, 10, 12), QStringLiteral("11500"));
    // For kind 8 the term chooses the DepoType instead of the DepoTime: term 1 goes to 60 and term
    // 7 to 61, both with DepoTime 0.
    EXPECT_EQ(rate(1, 60, 0), QStringLiteral("1000"));
    EXPECT_EQ(rate(1, 61, 0), QStringLiteral("4500"));
    EXPECT_EQ(rate(1, 25, 36), QStringLiteral("27500"));
    EXPECT_EQ(rate(2, 40, 6), QStringLiteral("22500"));  // foreign kind 4 counts as 整存整取
    EXPECT_EQ(rate(3, 40, 12), QStringLiteral("15000")); // MoneyID 3 is 港元 whatever its name
    EXPECT_EQ(rate(1, 40, 24), zeroBefore); // a rate of 0 is skipped
    EXPECT_EQ(rate(1, 40, 36), textBefore); // and one that is no number
    // The unknown term 3 of kind 8 must not slip in as a new row that uses the term as DepoTime.
    EXPECT_EQ(count(QStringLiteral("FROM HbRate WHERE CurrType=1 AND DepoType=60 AND DepoTime=3")), 0);
    EXPECT_EQ(ini().ReadString(QStringLiteral("OnlineUpdate"), QStringLiteral("SavingRate"), QString()), QStringLiteral("2024-06-03"));
    // Comparing the whole list fixes the order and also rules out extra requests. The server time
    // is asked last, after the three rate replies are in.
    EXPECT_EQ(requestLines(), (QStringList{QStringLiteral("GET ") + Asmx + QStringLiteral("RMBSaveRate?"),
                                           QStringLiteral("GET ") + Asmx + QStringLiteral("ForeignSaveRate?"),
                                           QStringLiteral("GET ") + Asmx + QStringLiteral("OtherSaveRate?"),
                                           QStringLiteral("GET ") + Asmx + QStringLiteral("ServerTime?")}));
}

// The deposit kind needs all of its replies before it writes. The local rates are served in good
// order here, yet their 9.99 must not reach the table, because the next request of the same kind
// fails.
TEST_F(UpdateRate, ARefusedDepositRequestStopsTheKindAndWritesNothing)
{
    serve(QStringLiteral("RMBSaveRate"), stringDoc(rmb(QStringLiteral("2"), QStringLiteral("12"), QStringLiteral("9.99"))));
    only(0);
    // The whole table is compared rather than the one row the reply names, so a write to any other
    // row would show as well.
    const QString before = rows(QStringLiteral("SELECT * FROM HbRate ORDER BY rowid"));
    run(*frame);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM HbRate ORDER BY rowid")), before);
    EXPECT_TRUE(logOf(*frame).contains(QStringLiteral("服务器没有返回数据！")));
    EXPECT_EQ(requestLines().size(), 2); // the foreign rates answered 404
}

// A currency that the book already has is updated in place. One it does not have is added as two
// rows, with CashOrBill 0 under the plain name and CashOrBill 1 under the name with (汇) appended.
TEST_F(UpdateRate, ExchangeRatesUpdateKnownCurrenciesAndAddUnknownOnesTwice)
{
    // One record for each path: USD is known, THB is new, RMB must keep its price of 1 although
    // 1.5 is offered, and the last has no usable price. The name of that last one consists partly
    // of characters that SQL LIKE treats as wildcards.
    serve(QStringLiteral("ExchangeRate"),
          stringDoc(quote(QStringLiteral("美元"), QStringLiteral("USD"), QStringLiteral("7.1234")) + quote(QStringLiteral("泰铢"), QStringLiteral("THB"), QStringLiteral("0.2"))
                    + quote(QStringLiteral("人民币"), QStringLiteral("RMB"), QStringLiteral("1.5")) + quote(QStringLiteral("100%_"), QStringLiteral("X"), QStringLiteral("abc"))));
    only(1);
    run(*frame);
    // Ordering by TransObjID puts the added rows after those that were there, so the text also
    // shows that the plain THB row is created before its (汇) twin.
    EXPECT_EQ(rows(QStringLiteral("SELECT ChineseName, EnglishAbbr, CashOrBill, RMBPrice FROM TBCurrency WHERE EnglishAbbr IN ('USD','THB','RMB') ORDER BY TransObjID")),
              QStringLiteral("人民币|RMB|0|1\n美元|USD|0|7.1234\n泰铢|THB|0|0.2\n泰铢(汇)|THB|1|0.2\n"));
    // Tag counts applied records and not rows: USD and THB make 2, although three rows were
    // written.
    EXPECT_EQ(frame->Tag, 2);
    EXPECT_EQ(ini().ReadString(QStringLiteral("OnlineUpdate"), QStringLiteral("ExchangeRate"), QString()), QStringLiteral("2024-06-03"));
}

// The body of the reply is a bare path. It contains the word xml but no XML declaration, so it has
// to end as a parse failure, and the path must not be opened in place of a document.
TEST_F(UpdateRate, AReplyWithoutDeclarationIsNoDocumentAndNamesNoFile)
{
    // A file named as the reply's text holds a valid reply: it is never read.
    const QString file = folder.file(QStringLiteral("reply xml .txt"));
    testenv::writeAll(file, stringDoc(quote(QStringLiteral("泰铢"), QStringLiteral("THB"), QStringLiteral("0.2"))).toUtf8());
    serve(QStringLiteral("ExchangeRate"), file);
    only(1);
    run(*frame);
    EXPECT_TRUE(logOf(*frame).contains(QStringLiteral("解析失败"))) << logOf(*frame).toStdString();
    EXPECT_EQ(count(QStringLiteral("FROM TBCurrency WHERE EnglishAbbr='THB'")), 0);
}

TEST_F(UpdateRate, FeesGoToTheirTypesAsFractionsAndMissingRowsAreAdded)
{
    // Without this row the tenth record has nothing to update, which forces the path that inserts
    // a missing fee type.
    native(QStringLiteral("DELETE FROM TbTransFee WHERE Type=9"));
    QString records;
    // Ten records with commissions from 1.5 to 10.5, so each type gets a value of its own. Only
    // the third has a minimum commission that is no number.
    for (int t = 1; t <= 10; ++t)
        records += fee(t, QString::number(t) + QStringLiteral(".5"), t == 3 ? QStringLiteral("x") : QStringLiteral("5"));
    // BondType 11 has no fee type to go to. It must be ignored without failing the other ten,
    // which is why Tag stays at 10.
    records += fee(11, QStringLiteral("1"));
    serve(QStringLiteral("GetStockDealFee"), stringDoc(records));
    only(2);
    run(*frame);
    EXPECT_EQ(frame->Tag, 10);
    // Indexed by BondType, with an unused entry at 0 to keep the index direct. BondType 1 lands in
    // fee type 5, BondType 3 in 7 and BondType 10 in 9, the row deleted above.
    const int feeTypes[] = {0, 5, 6, 7, 8, 10, 1, 2, 3, 4, 9};
    for (int t = 1; t <= 10; ++t) {
        SCOPED_TRACE(t);
        const QStringList row = rows(QStringLiteral("SELECT YJFL, YHSL, JSFL, JYGF, ZDYJ, GHF FROM TbTransFee WHERE Type=%1").arg(feeTypes[t]))
                                    .trimmed()
                                    .split(QLatin1Char('|'));
        // This must be a fatal check, because reading past the end of a short list with at() would
        // stop the whole test program instead of failing one test.
        ASSERT_EQ(row.size(), 6);
        // For t = 3 the record says 3.5, so 0.035 is expected.
        EXPECT_DOUBLE_EQ(row.at(0).toDouble(), (t + 0.5) / 100.0);
        EXPECT_DOUBLE_EQ(row.at(1).toDouble(), 0.001);
        EXPECT_DOUBLE_EQ(row.at(2).toDouble(), 0.00002);
        EXPECT_DOUBLE_EQ(row.at(3).toDouble(), 0.0000487);
        // GHF is an amount and not a percentage, so the served 1 stays 1.
        EXPECT_DOUBLE_EQ(row.at(5).toDouble(), 1.0);
    }
    // A minimum commission that is no number keeps the stored one (fee type 7 had 5).
    EXPECT_EQ(rows(QStringLiteral("SELECT ZDYJ FROM TbTransFee WHERE Type=7")).trimmed().toDouble(), 5.0);
    // The deleted type is back exactly once.
    EXPECT_EQ(count(QStringLiteral("FROM TbTransFee WHERE Type=9")), 1);
    EXPECT_EQ(ini().ReadString(QStringLiteral("OnlineUpdate"), QStringLiteral("TransFee"), QString()), QStringLiteral("2024-06-03"));
}

// Of two records for one key in a reply the first holds, for every kind of reply; a reply that names
// two server dates is believed in neither, and today stamps the update.
TEST_F(UpdateRate, TheFirstRecordOfAKeyHoldsAndTwoServerDatesAreNeitherBelieved)
{
    // Replaces the date the fixture served. Both dates sit in one well-formed document, so the
    // reply parses and only its content is ambiguous.
    serve(QStringLiteral("ServerTime"),
          stringDoc(element(QStringLiteral("TBSERVERTIME"),
                            element(QStringLiteral("TBTIME"), element(QStringLiteral("TIME"), QStringLiteral("2026-01-02 10:11:12")))
                                + element(QStringLiteral("TBTIME"), element(QStringLiteral("TIME"), QStringLiteral("2026-12-14 10:11:12"))))));
    // The second record of each pair differs just enough to be told apart after scaling: 0.35
    // gives 3500 where 0.351 would give 3510, and 2.25 gives 22500 where 2.251 would give 22510.
    serve(QStringLiteral("RMBSaveRate"),
          stringDoc(rmb(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0.35")) + rmb(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0.351"))
                    + rmb(QStringLiteral("6"), QStringLiteral("12"), QStringLiteral("2.25")) + rmb(QStringLiteral("6"), QStringLiteral("12"), QStringLiteral("2.251"))));
    serve(QStringLiteral("ForeignSaveRate"),
          stringDoc(foreign(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("美元"), QStringLiteral("0"), QStringLiteral("0.05"))
                    + foreign(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("美元"), QStringLiteral("0"), QStringLiteral("0.051"))));
    // A document without records still counts as an answer. Leaving the page out would be a failed
    // request, which stops the whole deposit kind before anything is written.
    serve(QStringLiteral("OtherSaveRate"), stringDoc(QString()));
    // The second quote writes the symbol in small letters and still counts as the same currency,
    // so 7.5 must not win.
    serve(QStringLiteral("ExchangeRate"), stringDoc(quote(QStringLiteral("美元"), QStringLiteral("USD"), QStringLiteral("7.1234"))
                                                    + quote(QStringLiteral("美元"), QStringLiteral("usd"), QStringLiteral("7.5"))));
    serve(QStringLiteral("GetStockDealFee"), stringDoc(fee(1, QStringLiteral("0.3")) + fee(1, QStringLiteral("0.9"))));
    // The first three options run together here, which the helper for a single option cannot set
    // up.
    for (int i = 0; i < 4; ++i)
        frame->Option(i)->setChecked(i < 3);
    run(*frame);
    EXPECT_EQ(rate(1, 2, 0), QStringLiteral("3500"));
    EXPECT_EQ(rate(1, 25, 12), QStringLiteral("22500"));
    EXPECT_EQ(rate(2, 2, 0), QStringLiteral("500"));
    EXPECT_EQ(rows(QStringLiteral("SELECT RMBPrice FROM TBCurrency WHERE EnglishAbbr='USD' AND CashOrBill=0")), QStringLiteral("7.1234\n"));
    // BondType 1 is fee type 5. The first record's 0.3 percent gives 0.003, and the second one
    // would have given 0.009.
    EXPECT_DOUBLE_EQ(rows(QStringLiteral("SELECT YJFL FROM TbTransFee WHERE Type=5")).trimmed().toDouble(), 0.003);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Each of the three kinds keeps its own stamp, and all of them must fall back to the local
    // date.
    for (const char *key : {"SavingRate", "ExchangeRate", "TransFee"})
        EXPECT_EQ(ini().ReadString(QStringLiteral("OnlineUpdate"), QString::fromLatin1(key), QString()), today) << key;
    EXPECT_TRUE(logOf(*frame).contains(QStringLiteral("服务器返回了不止一个日期，改用本机日期"))) << logOf(*frame).toStdString();
}

// An implausible server date spoils only the stamp. The price is still applied, unlike in the
// weekly package, where such a date stops the update.
TEST_F(UpdateRate, AServerDateAfterTomorrowStampsTodayInstead)
{
    serve(QStringLiteral("ServerTime"),
          stringDoc(element(QStringLiteral("TBSERVERTIME"),
                            element(QStringLiteral("TBTIME"), element(QStringLiteral("TIME"), QStringLiteral("2100-01-01 10:11:12"))))));
    serve(QStringLiteral("ExchangeRate"), stringDoc(quote(QStringLiteral("美元"), QStringLiteral("USD"), QStringLiteral("7.1234"))));
    only(1);
    run(*frame);
    EXPECT_EQ(rows(QStringLiteral("SELECT RMBPrice FROM TBCurrency WHERE EnglishAbbr='USD' AND CashOrBill=0")), QStringLiteral("7.1234\n"));
    EXPECT_EQ(ini().ReadString(QStringLiteral("OnlineUpdate"), QStringLiteral("ExchangeRate"), QString()),
              QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // The log quotes the refused time as the server sent it.
    EXPECT_TRUE(logOf(*frame).contains(QStringLiteral("2100-01-01 10:11:12"))) << logOf(*frame).toStdString();
}

TEST_F(UpdateRate, AnExchangeReplyInAWrongEncodingChangesNoCurrency)
{
    // Names are kept in two tables, so both are compared before and after. The second snapshot
    // would show an object that was added or renamed even if the currency table looked untouched.
    const QString before = rows(QStringLiteral("SELECT TransObjID, ChineseName, RMBPrice FROM TBCurrency ORDER BY TransObjID"));
    const QString names = rows(QStringLiteral("SELECT TransObjID, ObjName FROM TBStdTransObject ORDER BY TransObjID"));
    // The raw form sends the bytes as given. They are GBK, while the header promises UTF-8, so the
    // Chinese names cannot be decoded as promised. The ASCII parts would read correctly either
    // way, which is why a numeric check alone would not notice.
    serveRaw(QStringLiteral("ExchangeRate"),
               gbk::encode(stringDoc(quote(QStringLiteral("泰铢"), QStringLiteral("THB"), QStringLiteral("0.2"))
                                     + quote(QStringLiteral("美元"), QStringLiteral("USD"), QStringLiteral("7.5")))),
               "text/xml; charset=utf-8");
    only(1);
    run(*frame);
    EXPECT_TRUE(logOf(*frame).contains(market::EncodingRefusedLine())) << logOf(*frame).toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT TransObjID, ChineseName, RMBPrice FROM TBCurrency ORDER BY TransObjID")), before);
    EXPECT_EQ(rows(QStringLiteral("SELECT TransObjID, ObjName FROM TBStdTransObject ORDER BY TransObjID")), names);
    // Even the USD record, whose symbol and price are plain ASCII, is not applied: the reply is
    // refused as a whole.
    EXPECT_EQ(frame->Tag, 0);
}

TEST_F(UpdateRate, WithNoOptionTheUpdateIsDisabled)
{
    // Clearing the last checked option must disable the button by itself, and checking any one
    // enables it again, without a run in between.
    only(-1);
    EXPECT_FALSE(frame->RzButtonUpdate->isEnabled());
    frame->Option(2)->setChecked(true);
    EXPECT_TRUE(frame->RzButtonUpdate->isEnabled());
}

// --- the weekly package ---------------------------------------------------------------------------

struct ZipEntry
{
    // Stored in the archive exactly as written. A trailing slash marks a folder, and the refusal
    // cases put names here that point outside the target.
    QString name;
    QByteArray data;
    // A Unix file mode including the type bits. The default is a regular file with rights 0644;
    // 040755 makes a folder and 0120777 a symbolic link, whose target is then the data.
    quint32 mode = 0100644;
};

// Writes the entries to File in list order and returns the bytes of the finished archive. An
// existing File is overwritten, so one name can serve several cases. An empty list gives an
// archive without entries.
QByteArray makeZip(const QString &File, const QList<ZipEntry> &Entries)
{
    QuaZip zip(File);
    zip.open(QuaZip::mdCreate);
    for (const ZipEntry &e : Entries) {
        QuaZipFile out(&zip);
        QuaZipNewInfo info(e.name);
        // In a zip made for Unix the mode sits in the upper 16 bits of the external attributes:
        // 0100644 is 0x81A4 and becomes 0x81A40000. Without it a link entry would look like an
        // ordinary file.
        info.externalAttr = e.mode << 16;
        out.open(QIODevice::WriteOnly, info);
        out.write(e.data);
        // An archive takes one open entry at a time, so each is closed before the next is begun.
        out.close();
    }
    // Closing writes the central directory. Read back any earlier, the file would not be a
    // complete archive.
    zip.close();
    return testenv::readAll(File);
}

// Adds an installed older package to the rate fixture. Every test starts with only the package
// option checked and a single page, old.htm, in the pages folder.
class InfoPackage : public UpdateRate
{
protected:
    void SetUp() override
    {
        UpdateRate::SetUp();
        if (HasFatalFailure())
            return;
        only(3);
        infoFolder = market::InfoFolder();
        QDir().mkpath(infoFolder);
        // The marker for all outcomes: it has to vanish when a package is accepted and to survive
        // when one is refused.
        testenv::writeAll(infoFolder + QStringLiteral("/old.htm"), "old");
    }
    // Publishes a package: first the descriptor, which names a date and an address, then the
    // archive at that address. Calling it again replaces both, which the loops and second runs
    // below rely on.
    void offer(const QByteArray &Zip, const QString &Date = QStringLiteral("2024-06-01 08:00:00"))
    {
        // The descriptor is plain text of key=value lines, not XML. Both values go through one arg
        // call, so a percent sign in the address cannot be taken for a placeholder.
        serve(QStringLiteral("/download/configure/configure_LS5"),
              QStringLiteral("InfoModiDate=%1\r\nInfoURL=%2\r\n").arg(Date, server.url(QStringLiteral("/info.zip"))));
        testenv::LocalWebServer::Page page{200, "OK", Zip, {}};
        page.contentType = "application/zip";
        server.pages.insert("/info.zip", page);
    }
    QString infoFolder;
};

// Covers the full path from the descriptor through the download to the unpacked pages, with a
// folder entry and a file inside it.
TEST_F(InfoPackage, ANewerPackageReplacesThePagesAndStoresItsDate)
{
    offer(makeZip(folder.file(QStringLiteral("p.zip")), {{QStringLiteral("index.htm"), "<html>new</html>"},
                                                         {QStringLiteral("img/"), QByteArray(), 040755},
                                                         {QStringLiteral("img/a.gif"), "GIF89a"}}));
    run(*frame);
    EXPECT_TRUE(logOf(*frame).contains(QStringLiteral("下载完毕"))) << logOf(*frame).toStdString();
    EXPECT_EQ(testenv::readAll(infoFolder + QStringLiteral("/index.htm")), QByteArray("<html>new</html>"));
    EXPECT_TRUE(QFile::exists(infoFolder + QStringLiteral("/img/a.gif")));
    // The package replaces the folder's content and is not merged into it.
    EXPECT_FALSE(QFile::exists(infoFolder + QStringLiteral("/old.htm")));
    // The stamp is the descriptor's date with its time, character for character, not the server
    // time used for the rates.
    EXPECT_EQ(ini().ReadString(QStringLiteral("OnlineUpdate"), QStringLiteral("InfoMagazine"), QString()),
              QStringLiteral("2024-06-01 08:00:00"));

    // The same date again: nothing to do.
    run(*frame);
    EXPECT_TRUE(logOf(*frame).contains(QStringLiteral("操作终止：周刊已经是最新版本")));
}

// Archives with one bad entry, an archive with none, and a download that fails must all end alike:
// the old page stays, no stamp is written and nothing appears elsewhere.
TEST_F(InfoPackage, ARefusedPackageLeavesTheOldPagesAndWritesNothingOutside)
{
    struct Case
    {
        const char *name;
        QList<ZipEntry> entries;
    };
    // In each of the first four cases a good index.htm comes before the bad entry. Unpacking
    // straight into the pages folder would therefore leave that page behind, and the check of the
    // folder's content would catch it.
    const Case cases[] = {
        {"parent folder", {{QStringLiteral("index.htm"), "x"}, {QStringLiteral("../x"), "escaped"}}},
        {"absolute path", {{QStringLiteral("index.htm"), "x"}, {folder.file(QStringLiteral("abs.htm")), "escaped"}}},
        {"backslash", {{QStringLiteral("index.htm"), "x"}, {QStringLiteral("a\\b"), "escaped"}}},
        {"link", {{QStringLiteral("index.htm"), "x"}, {QStringLiteral("link"), folder.path().toUtf8(), 0120777}}},
        {"empty", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        offer(makeZip(folder.file(QStringLiteral("bad.zip")), c.entries));
        run(*frame);
        EXPECT_TRUE(logOf(*frame).contains(QStringLiteral("操作终止：下载失败"))) << logOf(*frame).toStdString();
        // Only the old page may be there, so the valid entry of the refused archive is missing
        // too. This also leaves the state clean for the next case, which uses the same folder.
        EXPECT_EQ(QDir(infoFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("old.htm")});
        // Where ../x would land if the name were simply joined to the pages folder.
        EXPECT_FALSE(QFile::exists(QFileInfo(infoFolder).absolutePath() + QStringLiteral("/x")));
        EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("abs.htm"))));
        // The parent may hold nothing but the pages folder itself. This catches a working folder
        // or a set-aside copy that was left behind.
        EXPECT_EQ(QDir(QFileInfo(infoFolder).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("info")});
        EXPECT_EQ(ini().ReadString(QStringLiteral("OnlineUpdate"), QStringLiteral("InfoMagazine"), QString()), QString());
    }
    // A download that fails.
    offer(QByteArray());
    // The descriptor stays and still names the archive, but the address now answers nothing.
    server.pages.remove("/info.zip");
    run(*frame);
    EXPECT_TRUE(logOf(*frame).contains(QStringLiteral("操作终止：下载失败")));
    EXPECT_TRUE(QFile::exists(infoFolder + QStringLiteral("/old.htm")));
}

// Without a descriptor there is no date to compare and no package to refuse, so neither the
// up-to-date line nor a termination line may appear beside the one about missing data.
TEST_F(InfoPackage, WithoutADescriptorTheLogSaysOnlyThatNothingCame)
{
    run(*frame);
    const QString log = logOf(*frame);
    EXPECT_TRUE(log.contains(QStringLiteral("服务器没有返回数据！"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("周刊已经是最新版本"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("操作终止"))) << log.toStdString();
}

TEST_F(InfoPackage, ADescriptorDatedAfterTomorrowIsRefusedAndAStoredOneHoldsNothingBack)
{
    const QByteArray zip = makeZip(folder.file(QStringLiteral("p.zip")), {{QStringLiteral("index.htm"), "<html>new</html>"}});
    // The date is judged before the download: the archive is good and available, yet it must never
    // be requested.
    offer(zip, QStringLiteral("2100-01-01 00:00:00"));
    run(*frame);
    EXPECT_TRUE(logOf(*frame).contains(market::DateRefusedLine(QStringLiteral("2100-01-01 00:00:00")))) << logOf(*frame).toStdString();
    EXPECT_FALSE(requestLines().contains(QStringLiteral("GET /info.zip")));
    EXPECT_TRUE(QFile::exists(infoFolder + QStringLiteral("/old.htm")));
    EXPECT_EQ(ini().ReadString(QStringLiteral("OnlineUpdate"), QStringLiteral("InfoMagazine"), QString()), QString());

    // A date from the future that an earlier version stored does not block the next package.
    ini().WriteString(QStringLiteral("OnlineUpdate"), QStringLiteral("InfoMagazine"), QStringLiteral("2100-01-01 00:00:00"));
    // The default date 2024-06-01 is older than the stored 2100-01-01. A plain comparison would
    // call the pages up to date, so the stored date has to be disregarded when it lies in the
    // future.
    offer(zip);
    run(*frame);
    EXPECT_TRUE(logOf(*frame).contains(QStringLiteral("下载完毕"))) << logOf(*frame).toStdString();
    EXPECT_EQ(testenv::readAll(infoFolder + QStringLiteral("/index.htm")), QByteArray("<html>new</html>"));
    // The stamp moves back to the real package date, and later packages are compared with that.
    EXPECT_EQ(ini().ReadString(QStringLiteral("OnlineUpdate"), QStringLiteral("InfoMagazine"), QString()),
              QStringLiteral("2024-06-01 08:00:00"));
}

// A second local server takes the part of a foreign host. Its archive is valid, so only the
// address can be the ground for refusing it.
TEST_F(InfoPackage, APackageIsTakenFromTheServicesOwnHostOnly)
{
    testenv::LocalWebServer other;
    testenv::LocalWebServer::Page page{200, "OK",
                                       makeZip(folder.file(QStringLiteral("p.zip")), {{QStringLiteral("index.htm"), "<html>elsewhere</html>"}}),
                                       {}};
    page.contentType = "application/zip";
    other.pages.insert("/info.zip", page);
    serve(QStringLiteral("/download/configure/configure_LS5"),
          QStringLiteral("InfoModiDate=2024-06-01 08:00:00\r\nInfoURL=%1\r\n").arg(other.url(QStringLiteral("/info.zip"))));
    run(*frame);
    // Gives the event loop time to deliver a late request before the next check states that there
    // was none.
    testwait::pump(100);
    EXPECT_TRUE(other.requests.isEmpty());
    EXPECT_TRUE(logOf(*frame).contains(QStringLiteral("操作终止：下载失败"))) << logOf(*frame).toStdString();
    EXPECT_EQ(QDir(infoFolder).entryList(QDir::Files), QStringList{QStringLiteral("old.htm")});
    EXPECT_EQ(ini().ReadString(QStringLiteral("OnlineUpdate"), QStringLiteral("InfoMagazine"), QString()), QString());
}

// Another user who may write the installation's page folder: the weekly pages go to a folder of
// the user's alone, whatever they put under the pages' name there first, and nothing of theirs or of
// the user's elsewhere is written or removed through it.
struct InfoPlantedCase
{
    std::optional<testenv::Plant> What; // none: the name is free
    // The way in which others may write to the folder that holds the pages.
    testenv::SharedFolder Where;
};

// Builds the full product: for each kind of shared folder one case with a free name and one for
// every plant. With two folders and three plants, for example, that would be 2 x 4 = 8 cases.
std::vector<InfoPlantedCase> infoPlantedCases()
{
    std::vector<InfoPlantedCase> cases;
    for (testenv::SharedFolder f : testenv::AllSharedFolders) {
        cases.push_back({std::nullopt, f});
        for (testenv::Plant p : testenv::AllPlants)
            cases.push_back({p, f});
    }
    return cases;
}

// Gives each case a readable name such as Nothing_ followed by the folder kind. GoogleTest needs
// these names to be unique, and the test body reuses them in its failure messages.
std::string infoPlantedCaseName(const ::testing::TestParamInfo<InfoPlantedCase> &info)
{
    return std::string(info.param.What ? testenv::plantName(*info.param.What) : "Nothing") + "_"
           + testenv::sharedFolderName(info.param.Where);
}

// Adds the planted cases to the package fixture. The test body changes the folder above the pages,
// and TearDown gives it ordinary rights again before the base classes clean up.
class InfoPackagePlanted : public InfoPackage, public ::testing::WithParamInterface<InfoPlantedCase>
{
protected:
    void TearDown() override
    {
        // A test that stopped before it chose the folder leaves html empty, and then there is
        // nothing to restore.
        if (!html.isEmpty())
            ::chmod(QFile::encodeName(html).constData(), 0755);
        InfoPackage::TearDown();
    }
    // Set by the test body and read by TearDown, so it has to be a member rather than a local.
    QString html;
};

TEST_P(InfoPackagePlanted, TheWeeklyPagesGoWhereNobodyElseMayWrite)
{
    const InfoPlantedCase &c = GetParam();
    // The index is a filler: the naming function reads only the parameter.
    const std::string where = infoPlantedCaseName(::testing::TestParamInfo<InfoPlantedCase>(c, 0));
    // Files made during the test get no rights for group and others unless the code asks for them.
    // The former mask returns at the end of the scope.
    const testenv::ScopedUmask umask(077);
    testenv::Scene scene(folder.file(QStringLiteral("scene")));
    // A cleaned path has no trailing slash, so the name joined below has exactly one separator.
    html = QDir::cleanPath(Settings->GetHtmlPath());
    ASSERT_TRUE(QDir().mkpath(html));
    // The helper's fatal assertions end only the helper itself. This wrapper passes them on, so
    // the test does not go on with a folder that was not prepared.
    ASSERT_NO_FATAL_FAILURE(testenv::Scene::setFolder(html, c.Where));
    const QString planted = html + QStringLiteral("/info");
    if (c.What) {
        // The name may be taken by the folder the fixture made, so it is cleared before something
        // else is planted there.
        QDir(planted).removeRecursively();
        ASSERT_NO_FATAL_FAILURE(scene.plant(planted, *c.What));
    }
    offer(makeZip(folder.file(QStringLiteral("p.zip")), {{QStringLiteral("index.htm"), "<html>new</html>"}}));
    run(*frame);

    EXPECT_TRUE(logOf(*frame).contains(QStringLiteral("下载完毕"))) << where << ": " << logOf(*frame).toStdString();
    scene.expectNothingReachedOthers(where);
    // Asked again after the run, because the folder in use may now be another than the one the
    // fixture saw in SetUp.
    const QString pages = market::InfoFolder();
    QString why;
    // Being able to read the page is not enough: the folder it lies in has to pass the trust check
    // too, and why carries the reason into the message if it does not.
    EXPECT_TRUE(win::IsTrustedFolder(pages, &why)) << where << ": " << pages.toStdString() << ": " << why.toStdString();
    testenv::Scene::expectUsersOwnFile(pages + QStringLiteral("/index.htm"), "<html>new</html>", where);
}

// Registers one test for each case, under the names built above, so a single combination can be
// run by a filter.
INSTANTIATE_TEST_SUITE_P(Everywhere, InfoPackagePlanted, ::testing::ValuesIn(infoPlantedCases()), infoPlantedCaseName);

} // namespace
} // namespace markettest
