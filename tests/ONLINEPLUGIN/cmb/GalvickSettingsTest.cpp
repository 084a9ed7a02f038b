// Where the plug-in goes, as its setting file says: the bank's server, the statement file's host name
// and the help page, each refused for the built-in one unless it is what the key asks for.
#include "CMBParseUnt.h"
#include "GalvickSettings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace galvicksettings_test {
namespace {

const QString Bank = QStringLiteral("https://pbsz.ebank.cmbchina.com");
const QString Help = QStringLiteral("https://www.tovrin.com.cn/larkspend/onlinehelp/plugin/galvick.htm");

class GalvickSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        m_config = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", m_config); }
    void write(const QString &Key, const QString &Value)
    {
        QFile::remove(cmb::SettingsFile());
        QDir().mkpath(dir.filePath(QStringLiteral("Larkspend")));
        QSettings s(cmb::SettingsFile(), QSettings::IniFormat);
        s.setValue(Key, Value);
    }

    QTemporaryDir dir;

private:
    QByteArray m_config;
};

TEST_F(GalvickSettingsTest, WithoutTheFileThePluginGoesToTheBankOverHttps)
{
    EXPECT_EQ(cmb::SettingsFile(), dir.path() + QStringLiteral("/Larkspend/Galvick.ini"));
    EXPECT_EQ(cmb::BankAddress(), Bank);
    EXPECT_EQ(cmb::LoginUrl(), Bank + QStringLiteral("/Galvick_GenShell/UI/GenShellPC/Login/Login.aspx"));
    EXPECT_EQ(cmb::StatementHost(), QStringLiteral("cmbchina.com"));
    EXPECT_EQ(cmb::HelpUrl(), Help);
}

TEST_F(GalvickSettingsTest, EachAddressIsTakenOnlyWhenItIsHttps)
{
    struct Case
    {
        const char *key;
        const char *value;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"Bank/Address", "https://127.0.0.1:4443", QStringLiteral("https://127.0.0.1:4443")},
        {"Bank/Address", " https://stand-in.example/any/path?x=1#y ", QStringLiteral("https://stand-in.example")},
        {"Bank/Address", "http://127.0.0.1:8080", Bank},
        {"Bank/Address", "ftp://stand-in.example", Bank},
        {"Bank/Address", "https://", Bank},
        {"Bank/Address", "https://user:secret@stand-in.example", Bank},
        {"Bank/Address", "stand-in.example", Bank},
        {"Bank/Address", "javascript:alert(1)", Bank},
        {"Help/Address", "https://help.example/galvick.htm", QStringLiteral("https://help.example/galvick.htm")},
        {"Help/Address", "http://help.example/galvick.htm", Help},
        {"Help/Address", "file:///etc/passwd", Help},
        {"Bank/StatementHost", "stand-in.example", QStringLiteral("stand-in.example")},
        {"Bank/StatementHost", "cmb", QStringLiteral("cmbchina.com")},
        {"Bank/StatementHost", "a b.example", QStringLiteral("cmbchina.com")},
        {"Bank/StatementHost", "https://stand-in.example", QStringLiteral("cmbchina.com")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        write(QLatin1String(c.key), QLatin1String(c.value));
        const QString key = QLatin1String(c.key);
        const QString got = key == QLatin1String("Bank/Address") ? cmb::BankAddress()
                            : key == QLatin1String("Help/Address") ? cmb::HelpUrl()
                                                                   : cmb::StatementHost();
        EXPECT_EQ(got, c.expected);
    }
    // The login page follows the server.
    write(QStringLiteral("Bank/Address"), QStringLiteral("https://127.0.0.1:4443/other"));
    EXPECT_EQ(cmb::LoginUrl(), QStringLiteral("https://127.0.0.1:4443/Galvick_GenShell/UI/GenShellPC/Login/Login.aspx"));
}

TEST_F(GalvickSettingsTest, AStatementFileMustNameTheHostOfTheSettings)
{
    QFile fixture(QStringLiteral(LARKSPEND_TEST_DATA "/files/statement.txt"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    QByteArray text = fixture.readAll();
    text.replace("www.cmbchina.com", "www.stand-in.example");
    const QString file = dir.filePath(QStringLiteral("statement.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    EXPECT_FALSE(Tcmb(file, {}, {}, {}, nullptr, nullptr).IsStatement());
    write(QStringLiteral("Bank/StatementHost"), QStringLiteral("stand-in.example"));
    EXPECT_TRUE(Tcmb(file, {}, {}, {}, nullptr, nullptr).IsStatement());
}

} // namespace
} // namespace galvicksettings_test
