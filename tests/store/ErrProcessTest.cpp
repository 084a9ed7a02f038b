/*
 * Checks what TErrProcess writes to its error log, byte for byte, and where a record goes when the
 * log in the program's folder cannot be used. The fixture puts that folder and XDG_DATA_HOME under
 * one temporary folder, so a test can read the main log and the fallback log without touching the
 * user's own. Logs are read back as raw bytes, then either compared as GBK with the times masked
 * or decoded and searched for single lines. The fallback tests put something in the log's way
 * before they write the first record.
 */
#include "ErrProcess.h"

#include "Gbk.h"
#include "PlantedNames.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
        // An unset variable and an empty one both read back as an empty array, so whether it was
        // set is kept apart for TearDown.
        m_hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        m_dataHome = qgetenv("XDG_DATA_HOME");
        // The fallback log's path follows this variable, so it must point into the temporary
        // folder before a test logs anything.
        qputenv("XDG_DATA_HOME", folder.file(QStringLiteral("xdg")).toLocal8Bit());
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("program")));
        TErrProcess::SetLogFolder(folder.file(QStringLiteral("program")));
    }
    void TearDown() override
    {
        // An empty folder name brings back the default, the folder of the program itself.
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
        // The pattern cannot match inside a two-byte GBK character: the second byte is 0x40 or
        // higher, above the digits, hyphen, colon and space a stamp is made of.
        static const QRegularExpression stamp(QStringLiteral("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}"));
        QString latin = QString::fromLatin1(bytes); // byte-preserving
        for (auto it = stamp.globalMatch(latin); it.hasNext();) {
            const QDateTime when = QDateTime::fromString(it.next().captured(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            // Two minutes of leeway either way, so that a slow run does not fail here.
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

// Overrides the virtual class name, so a test can tell whether the log takes the name from the
// object actually thrown.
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

    // A plain record is an empty line, the dashes, the time and the message. An exception record
    // goes on with the class name, an empty line and the details.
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
    // The log already has content here, which must survive: records are appended, and each brings
    // its own leading line break.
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
        // Thrown as the derived class but caught as std::exception, so the expected class name can
        // only come from the object itself.
        throw EOleTestError(QStringLiteral("找不到表"));
    } catch (const std::exception &e) {
        TErrProcess::WriteExceptionLog(e, QStringLiteral("SELECT 1"));
    }
    try {
        throw std::runtime_error("disk full");
    } catch (...) {
        // This overload is given no exception and takes the one being handled, so it works only
        // inside a catch block.
        TErrProcess::WriteExceptionLog(QStringLiteral("备份"));
    }
    TErrProcess::WriteExceptionLog(QStringLiteral("no exception is being handled")); // writes nothing

    const QString text = gbk::decode(testenv::readAll(logFile()));
    EXPECT_TRUE(text.contains(QStringLiteral("错误信息：找不到表\r\n错误对象：EOleException\r\n\r\n调试信息：SELECT 1\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("错误信息：disk full\r\n错误对象：Exception\r\n\r\n调试信息：备份\r\n")));
    // Two dash lines for three calls: the call made outside a handler added no record.
    EXPECT_EQ(text.count(QString(45, QLatin1Char('-'))), 2);
    EXPECT_STREQ(EOleTestError(QStringLiteral("表")).what(), "表");
}

// A text with line breaks or other control characters in any field stays on its field's line: it
// can never start a record of its own. Each character is written as a visible escape.
TEST_F(ErrorLog, ControlCharactersInAnyFieldCannotForgeARecord)
{
    // The text holds a complete record, so a line break left unescaped would give the log a second
    // dash line or time line.
    const QString forged = QStringLiteral("x\r\n\r\n") + QString(45, QLatin1Char('-')) + QStringLiteral("\r\n时间：2020-01-01 00:00:00\r\n错误信息：伪造");
    struct Case
    {
        const char *field;
        QString message, className, details;
    };
    const Case cases[] = {
        {"message", forged, QStringLiteral("EOleException"), QStringLiteral("SELECT 1")},
        {"class", QStringLiteral("m"), forged, QStringLiteral("SELECT 1")},
        {"details", QStringLiteral("m"), QStringLiteral("EOleException"), forged},
    };
    for (const Case &c : cases) {
        QFile::remove(logFile());
        TErrProcess::WriteExceptionLog(c.message, c.className, c.details);
        const QString text = gbk::decode(testenv::readAll(logFile()));
        // The pieces are an empty one, dashes, time, message, class, an empty one, details, and
        // the empty piece after the last line break: 8 in all.
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.size(), 8) << c.field; // seven lines and the end of the last
        EXPECT_EQ(lines.count(QString(45, QLatin1Char('-'))), 1) << c.field;
        EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^时间："))).size(), 1) << c.field;
        EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^错误信息："))).size(), 1) << c.field;
        EXPECT_TRUE(text.contains(QStringLiteral("x\\r\\n\\r\\n-----"))) << c.field;
    }

    QFile::remove(logFile());
    // Tab and line feed get their short escapes, other control characters below 0x100 two hex
    // digits, and U+2028 four. The backslash already in the text before the last n is written as
    // it is, not doubled.
    TErrProcess::WriteLog(QStringLiteral("a\tb") + QChar(0) + QChar(0x1B) + QChar(0x7F) + QChar(0x85) + QChar(0x2028)
                          + QStringLiteral("\n中\\n"));
    EXPECT_EQ(masked(testenv::readAll(logFile())), "\r\n" + Dashes + "\r\n" + gbkOf(u"时间：") + "<TIME>\r\n"
                                                        + gbkOf(u"错误信息：a\\tb\\x00\\x1B\\x7F\\x85\\u2028\\n中\\n")
                                                        + "\r\n");
}

// The log quotes statements and paths of the user's books: a new log is the owner's alone, in the
// program's folder and in the fallback folder alike.
TEST_F(ErrorLog, ANewLogIsReadableByItsOwnerOnly)
{
    TErrProcess::WriteLog(QStringLiteral("新日志"));
    // Qt reports the owner's rights and the current user's rights separately; both are the same
    // person here, so mode 0600 shows as four flags.
    EXPECT_EQ(QFileInfo(logFile()).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

    // The logger does not create a missing log folder. It goes to the fallback log instead, as the
    // next check requires.
    TErrProcess::SetLogFolder(folder.file(QStringLiteral("missing/folder")));
    TErrProcess::WriteLog(QStringLiteral("备用日志"));
    ASSERT_TRUE(QFileInfo::exists(fallbackFile()));
    EXPECT_EQ(QFileInfo(fallbackFile()).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

// Another user who may write the program's folder: what they put under the log's name first never
// receives a record (it goes to the fallback log of the user's own folder), and nothing of theirs
// lends its rights.
struct LogPlantedCase
{
    testenv::Plant What;
    testenv::SharedFolder Where;
};

class ErrorLogPlanted : public ErrorLog, public ::testing::WithParamInterface<LogPlantedCase>
{
};

TEST_P(ErrorLogPlanted, NoRecordFollowsANameAnotherUserPlanted)
{
    const LogPlantedCase &c = GetParam();
    const std::string where = std::string(testenv::plantName(c.What)) + " " + testenv::sharedFolderName(c.Where);
    const testenv::ScopedUmask umask(077);
    testenv::Scene scene(folder.file(QStringLiteral("scene")));
    const QString program = QFileInfo(logFile()).absolutePath();
    // A fatal failure in a helper ends only that helper, so the wrapper is needed to stop the test
    // before it logs.
    ASSERT_NO_FATAL_FAILURE(testenv::Scene::setFolder(program, c.Where));
    ASSERT_NO_FATAL_FAILURE(scene.plant(logFile(), c.What));

    EXPECT_NO_THROW(TErrProcess::WriteLog(QStringLiteral("记录")));

    scene.expectNothingReachedOthers(where);
    EXPECT_TRUE(gbk::decode(testenv::readAll(fallbackFile())).contains(QStringLiteral("错误信息：记录\r\n"))) << where;
    testenv::Scene::expectUsersOwnFile(fallbackFile(), "\r\n", where);
    ::chmod(QFile::encodeName(program).constData(), 0700);
}

std::vector<LogPlantedCase> logPlantedCases()
{
    std::vector<LogPlantedCase> cases;
    for (testenv::Plant p : testenv::AllPlants)
        for (testenv::SharedFolder f : testenv::AllSharedFolders)
            cases.push_back({p, f});
    return cases;
}

// Joined with an underscore, since GoogleTest does not accept spaces in the name of a
// parameterised test.
std::string logPlantedCaseName(const ::testing::TestParamInfo<LogPlantedCase> &info)
{
    return std::string(testenv::plantName(info.param.What)) + "_" + testenv::sharedFolderName(info.param.Where);
}

INSTANTIATE_TEST_SUITE_P(Everywhere, ErrorLogPlanted, ::testing::ValuesIn(logPlantedCases()), logPlantedCaseName);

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
    // Folders stand under both log names, so neither the main log nor the fallback can be opened
    // as a file.
    ASSERT_TRUE(QDir().mkpath(logFile()));
    ASSERT_TRUE(QDir().mkpath(fallbackFile()));
    EXPECT_NO_THROW(TErrProcess::WriteLog(QStringLiteral("goes to standard error")));
}

TEST(ErrorLogFolder, DefaultsToTheProgramFolder)
{
    // This test has no fixture, so it sets the default itself. It compares only the name and
    // writes nothing to the real folder.
    TErrProcess::SetLogFolder({});
    EXPECT_EQ(TErrProcess::LogFileName(), QCoreApplication::applicationDirPath() + QStringLiteral("/Ls4Log.txt"));
}
