// The bank's address from the plug-in's settings file; the pauses from the plug-ins' pacing.
#include "CcbSettings.h"
#include "Pacing.h"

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
    void TearDown() override
    {
        QFile::remove(ccbset::SettingsFile());
        QFile::remove(plugpace::PacingFile());
        plugpace::SetPacing(plugpace::TPacing());
    }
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

// The pauses between the bank's requests come from the plug-ins' pacing, with the override file laid
// over it; the plug-in's own settings file has no say in them.
TEST_F(CcbSettingsTest, PausesComeFromThePacingAndItsOverrideFile)
{
    EXPECT_EQ(plugpace::Pacing().RequestPause, 3000);
    EXPECT_EQ(plugpace::Pacing().AccountPause, 5000);
    EXPECT_EQ(plugpace::Pacing().StatementPause, 10000);
    write(QStringLiteral("Pacing/Account"), 1);
    EXPECT_EQ(plugpace::Pacing().AccountPause, 5000);

    plugpace::TPacing base;
    base.AccountPause = 7;
    base.StatementPause = 8;
    plugpace::SetPacing(base);
    struct Case
    {
        const char *key;
        QVariant value;
    };
    const Case written[] = {{"RequestPause", 1},        {"StatementPause", QStringLiteral("lots")},
                            {"AccountPause", -4},       {"CheckTries", 0},
                            {"NextPageTries", 3},       {"ScriptTimeout", QStringLiteral("86400001")},
                            {"KeyPause", QStringLiteral(" 0 ")}};
    {
        QSettings s(plugpace::PacingFile(), QSettings::IniFormat);
        for (const Case &c : written)
            s.setValue(QStringLiteral("Pacing/") + QLatin1String(c.key), c.value);
    }
    const plugpace::TPacing &p = plugpace::Pacing();
    EXPECT_EQ(p.RequestPause, 1);
    EXPECT_EQ(p.StatementPause, 8);  // no number: the base
    EXPECT_EQ(p.AccountPause, 7);    // negative: the base
    EXPECT_EQ(p.CheckTries, 40);     // a count needs one try at least
    EXPECT_EQ(p.NextPageTries, 3);
    EXPECT_EQ(p.ScriptTimeout, 10000); // over a day
    EXPECT_EQ(p.KeyPause, 0);

    // A changed file is read again; without it the base is back.
    {
        QSettings s(plugpace::PacingFile(), QSettings::IniFormat);
        s.setValue(QStringLiteral("Pacing/RequestPause"), 250);
    }
    EXPECT_EQ(plugpace::Pacing().RequestPause, 250);
    QFile::remove(plugpace::PacingFile());
    EXPECT_EQ(plugpace::Pacing().RequestPause, 3000);
    EXPECT_EQ(plugpace::Pacing().AccountPause, 7);
}

} // namespace
} // namespace ccbsettings_test
