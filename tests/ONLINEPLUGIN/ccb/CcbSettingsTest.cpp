// The bank's address and the pauses from the plug-in's settings file.
#include "CcbSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

namespace ccbsettings_test {
namespace {

class CcbSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { QDir().mkpath(QFileInfo(ccbset::SettingsFile()).path()); }
    void TearDown() override { QFile::remove(ccbset::SettingsFile()); }
    void write(const QString &Key, const QVariant &Value)
    {
        QSettings s(ccbset::SettingsFile(), QSettings::IniFormat);
        s.setValue(Key, Value);
    }
};

TEST_F(CcbSettingsTest, OnlyAnHttpsAddressReplacesTheBuiltInOne)
{
    const QString builtIn = ccbset::BankBase();
    EXPECT_TRUE(builtIn.startsWith(QStringLiteral("https://")));
    const struct
    {
        const char *value;
        bool taken;
        const char *expected;
    } cases[] = {{"https://127.0.0.1:4443", true, "https://127.0.0.1:4443"},
                 {"https://bank.example/app/x?y=1", true, "https://bank.example"},
                 {"http://127.0.0.1:8080", false, ""},
                 {"file:///etc/passwd", false, ""},
                 {"not an address", false, ""}};
    for (const auto &c : cases) {
        write(QStringLiteral("Bank/Address"), QLatin1String(c.value));
        EXPECT_EQ(ccbset::BankBase(), c.taken ? QLatin1String(c.expected) : builtIn) << c.value;
    }
}

TEST_F(CcbSettingsTest, PausesFallBackOnDamagedValues)
{
    EXPECT_EQ(ccbset::Pauses().Account, 5000);
    write(QStringLiteral("Pacing/Account"), 1);
    write(QStringLiteral("Pacing/Statement"), QStringLiteral("lots"));
    write(QStringLiteral("Pacing/SubAccount"), -4);
    const ccbset::TPauses p = ccbset::Pauses();
    EXPECT_EQ(p.Account, 1);
    EXPECT_EQ(p.Statement, 10000);
    EXPECT_EQ(p.SubAccount, 3000);
    EXPECT_EQ(p.BankEntry, 3000);
}

} // namespace
} // namespace ccbsettings_test
