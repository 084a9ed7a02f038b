// The plug-in logs: size limit at opening, one banner pair per call, no secret in either log.
#include "Gbk.h"
#include "LogUtils.h"
#include "PluginFrame.h"
#include "ResultXmlUnt.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace logutils_test {
namespace {

// Exercises the plug-in log through real files in a temporary folder and reads them back as bytes.
// The fixture points pluglog at that folder before each test; a test then opens the log with
// InitLog, or lets plugframe::DoOnline run a whole call, and looks at the plain file and its Err
// twin. The log is state shared by the whole process, so it is closed before its files are judged
// and released after each test.
class LogUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pluglog::SetLogFolder(dir.path());
    }
    void TearDown() override
    {
        // A test that stops halfway leaves the log open. It is closed first and only then loses
        // its folder, because the temporary directory is deleted together with the fixture.
        pluglog::CloseLog();
        pluglog::SetLogFolder(QString());
    }
    QByteArray read(const QString &Name)
    {
        QFile f(dir.filePath(Name));
        // A file that cannot be opened reads as empty, so a check that some text is absent means
        // something only beside one that finds text in the same file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QString &Name, qint64 Size)
    {
        QFile f(dir.filePath(Name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The run of x marks old content: a test sees from the first bytes whether the log was
        // appended to or begun again. Opening with WriteOnly truncates, so each case starts at
        // exactly Size bytes.
        f.write(QByteArray(Size, 'x'));
    }
    QTemporaryDir dir;
};

TEST_F(LogUtilsTest, ALogAtTheLimitStartsAnewOneByteLessIsAppendedTo)
{
    // Size is judged at opening only. A file of SizeLimit - 1 bytes is kept although its first
    // banner takes it past the limit; one of exactly SizeLimit bytes is already replaced.
    const struct
    {
        qint64 size;
        bool kept;
    } cases[] = {{pluglog::SizeLimit, false}, {pluglog::SizeLimit - 1, true}, {pluglog::SizeLimit + 5, false}};
    for (const auto &c : cases) {
        write(QStringLiteral("Size.log"), c.size);
        write(QStringLiteral("SizeErr.log"), c.size);
        pluglog::InitLog(QStringLiteral("Size"));
        pluglog::Log(QStringLiteral("step"));
        pluglog::CloseLog();
        for (const char *name : {"Size.log", "SizeErr.log"}) {
            const QByteArray text = read(QString::fromLatin1(name));
            EXPECT_EQ(text.startsWith("xxxx"), c.kept) << name << ' ' << c.size;
            EXPECT_TRUE(text.contains("Starts At [")) << name;
        }
    }
    // Masks out the read bits of group and others; both must be clear.
    EXPECT_EQ(QFile(dir.filePath(QStringLiteral("Size.log"))).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
}

TEST_F(LogUtilsTest, LinesCarryTimeAndThreadAndNoLongNumbers)
{
    pluglog::InitLog(QStringLiteral("Lines"));
    // The 16 digits must come out as four asterisks and the last four digits, 6222020000001234 as
    // ****1234, with the text around them unchanged.
    pluglog::Log(QStringLiteral("卡号 6222020000001234 查询"));
    QThread *worker = QThread::create([] { pluglog::LogErr(QStringLiteral("from a worker")); });
    worker->start();
    // The worker has to finish before CloseLog, since a line logged after closing is dropped.
    worker->wait();
    delete worker;
    pluglog::CloseLog();
    const QString trace = gbk::decode(read(QStringLiteral("Lines.log")));
    EXPECT_TRUE(trace.contains(QStringLiteral("] 卡号 ****1234 查询\r\n"))) << trace.toStdString();
    EXPECT_FALSE(trace.contains(QStringLiteral("62220200")));
    EXPECT_TRUE(trace.contains(QStringLiteral("==================== Log Ends At [")));
    const QString errors = gbk::decode(read(QStringLiteral("LinesErr.log")));
    EXPECT_TRUE(errors.contains(QStringLiteral(") ")) && errors.contains(QStringLiteral("] ($")));
    EXPECT_TRUE(errors.contains(QStringLiteral("   from a worker")));
    EXPECT_TRUE(errors.contains(QStringLiteral("==================== ErrorLog Starts At [")));
    // Not open: nothing is written and nothing fails.
    pluglog::Log(QStringLiteral("lost"));
    EXPECT_FALSE(gbk::decode(read(QStringLiteral("Lines.log"))).contains(QStringLiteral("lost")));
}

TEST_F(LogUtilsTest, TwoCallsGiveTwoBannerPairsAndKeepSecretsOut)
{
    TPluginDescriptor d;
    d.LogName = QStringLiteral("Ferrow");
    d.ID = 4;
    // Plays the part of a bank driver: it puts a card number and a balance into the result, both
    // of which must then be missing from the logs.
    d.Run = [](TOnlineCall &Call) {
        TResultAcctInfo acct;
        acct.Name = QStringLiteral("工资卡");
        acct.AcctNo = acct.CardNo = QStringLiteral("6222020000001234");
        acct.OnlineBala = Currency::fromUnits(98765);
        acct.WriteTo(Call.Result);
        return true;
    };
    // The XML declares GB2312, so the text is encoded to match before its bytes are passed on.
    const QByteArray sysInfo = gbk::encode(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<SysInfo><AcctList><AcctInfo Name=\"工资卡\" "
        "AcctNo=\"6222020000001234\" Pass=\"Hunter2Secret\"/></AcctList></SysInfo>"));
    const TLoginInfo login{"C0000000123", "6222020000001234", nullptr};
    for (int i = 0; i < 2; ++i) {
        const QString result = gbk::decode(QByteArray(plugframe::DoOnline(d, nullptr, &login, sysInfo.constData(), 1)));
        EXPECT_TRUE(result.contains(QStringLiteral("6222020000001234")));
        // The result never carries a password.
        EXPECT_FALSE(result.contains(QStringLiteral("Hunter2Secret")));
    }
    for (const char *name : {"Ferrow.log", "FerrowErr.log"}) {
        const QString text = gbk::decode(read(QString::fromLatin1(name)));
        // Both calls write to the same small file, so the second appends and the two pairs of
        // banners stand one after the other.
        EXPECT_EQ(text.count(QStringLiteral("Starts At [")), 2) << name;
        EXPECT_EQ(text.count(QStringLiteral("Ends At [")), 2) << name;
        for (const char *secret : {"6222020000001234", "Hunter2Secret", "98765", "C0000000123"})
            EXPECT_FALSE(text.contains(QString::fromLatin1(secret))) << name << ' ' << secret;
    }
}

} // namespace
} // namespace logutils_test
