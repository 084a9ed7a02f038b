#include "ErrProcess.h"

#include "Gbk.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The log in a folder of the test's own, the user's data folder in another.
class ErrorLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        m_dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", folder.file(QStringLiteral("xdg")).toLocal8Bit());
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("program")));
        TErrProcess::SetLogFolder(folder.file(QStringLiteral("program")));
    }
    void TearDown() override
    {
        TErrProcess::SetLogFolder({});
        if (m_hadDataHome)
            qputenv("XDG_DATA_HOME", m_dataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    QString logFile() const { return folder.file(QStringLiteral("program/Ls4Log.txt")); }
    QString fallbackFile() const { return folder.file(QStringLiteral("xdg/Larkspend/Ls4Log.txt")); }

    // The file's bytes with every time stamp replaced by <TIME>; each stamp must be about now.
    static QByteArray masked(const QByteArray &bytes)
    {
        static const QRegularExpression stamp(QStringLiteral("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}"));
        QString latin = QString::fromLatin1(bytes); // byte-preserving
        for (auto it = stamp.globalMatch(latin); it.hasNext();) {
            const QDateTime when = QDateTime::fromString(it.next().captured(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            EXPECT_LE(qAbs(when.secsTo(QDateTime::currentDateTime())), 120);
        }
        latin.replace(stamp, QStringLiteral("<TIME>"));
        return latin.toLatin1();
    }

    static QByteArray gbkOf(const char16_t *text) { return gbk::encode(QString::fromUtf16(text)); }

    testenv::TempFolder folder;

private:
    bool m_hadDataHome = false;
    QByteArray m_dataHome;
};

const QByteArray Dashes(45, '-');

class EOleTestError : public ELsError
{
public:
    using ELsError::ELsError;
    QString className() const override { return QStringLiteral("EOleException"); }
};

} // namespace

TEST_F(ErrorLog, RecordsAreGbkLinesWithCrLfAppended)
{
    TErrProcess::WriteLog(QStringLiteral("该交易ID不存在"));
    TErrProcess::WriteExceptionLog(QStringLiteral("语法错误 (操作符丢失)"), QStringLiteral("EOleException"),
                                   QStringLiteral("SELECT * FROM TBPerson WHERE Name=\"张三\""));

    const QByteArray expected = "\r\n" + Dashes + "\r\n" + gbkOf(u"时间：") + "<TIME>\r\n"
                                + gbkOf(u"错误信息：该交易ID不存在") + "\r\n"
                                + "\r\n" + Dashes + "\r\n" + gbkOf(u"时间：") + "<TIME>\r\n"
                                + gbkOf(u"错误信息：语法错误 (操作符丢失)") + "\r\n"
                                + gbkOf(u"错误对象：EOleException") + "\r\n"
                                + "\r\n"
                                + gbkOf(u"调试信息：SELECT * FROM TBPerson WHERE Name=\"张三\"") + "\r\n";
    const QByteArray bytes = testenv::readAll(logFile());
    EXPECT_EQ(masked(bytes), expected);
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
}

TEST_F(ErrorLog, TwoPlainRecordsInARow)
{
    testenv::writeAll(logFile(), "earlier\r\n");
    TErrProcess::WriteLog(QStringLiteral("第一条"));
    TErrProcess::WriteLog(QStringLiteral("second"));
    const QByteArray record1 = "\r\n" + Dashes + "\r\n" + gbkOf(u"时间：") + "<TIME>\r\n" + gbkOf(u"错误信息：第一条") + "\r\n";
    const QByteArray record2 = "\r\n" + Dashes + "\r\n" + gbkOf(u"时间：") + "<TIME>\r\n" + gbkOf(u"错误信息：second") + "\r\n";
    EXPECT_EQ(masked(testenv::readAll(logFile())), "earlier\r\n" + record1 + record2);
}

TEST_F(ErrorLog, ExceptionsNameTheirClass)
{
    try {
        throw EOleTestError(QStringLiteral("找不到表"));
    } catch (const std::exception &e) {
        TErrProcess::WriteExceptionLog(e, QStringLiteral("SELECT 1"));
    }
    try {
        throw std::runtime_error("disk full");
    } catch (...) {
        TErrProcess::WriteExceptionLog(QStringLiteral("备份"));
    }
    TErrProcess::WriteExceptionLog(QStringLiteral("no exception is being handled")); // writes nothing

    const QString text = gbk::decode(testenv::readAll(logFile()));
    EXPECT_TRUE(text.contains(QStringLiteral("错误信息：找不到表\r\n错误对象：EOleException\r\n\r\n调试信息：SELECT 1\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("错误信息：disk full\r\n错误对象：Exception\r\n\r\n调试信息：备份\r\n")));
    EXPECT_EQ(text.count(QString(45, QLatin1Char('-'))), 2);
    EXPECT_STREQ(EOleTestError(QStringLiteral("表")).what(), "表");
}

TEST_F(ErrorLog, FallsBackToTheUserDataFolderWhenTheProgramFolderIsReadOnly)
{
    // A folder in the way of the log file: it cannot be opened for appending.
    ASSERT_TRUE(QDir().mkpath(logFile()));
    EXPECT_EQ(TErrProcess::FallbackLogFileName(), fallbackFile());
    EXPECT_NO_THROW(TErrProcess::WriteLog(QStringLiteral("只读的安装目录")));
    EXPECT_NO_THROW(TErrProcess::WriteExceptionLog(QStringLiteral("m"), QStringLiteral("EOleException"), QStringLiteral("d")));

    const QString text = gbk::decode(testenv::readAll(fallbackFile()));
    EXPECT_TRUE(text.startsWith(QStringLiteral("\r\n") + QString(45, QLatin1Char('-'))));
    EXPECT_TRUE(text.contains(QStringLiteral("错误信息：只读的安装目录\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("错误对象：EOleException\r\n")));
}

TEST_F(ErrorLog, NothingWritableStillDoesNotThrow)
{
    ASSERT_TRUE(QDir().mkpath(logFile()));
    ASSERT_TRUE(QDir().mkpath(fallbackFile()));
    EXPECT_NO_THROW(TErrProcess::WriteLog(QStringLiteral("goes to standard error")));
}

TEST(ErrorLogFolder, DefaultsToTheProgramFolder)
{
    TErrProcess::SetLogFolder({});
    EXPECT_EQ(TErrProcess::LogFileName(), QCoreApplication::applicationDirPath() + QStringLiteral("/Ls4Log.txt"));
}
