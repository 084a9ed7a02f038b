// The bank's address from the driver's settings file, and the whole comparison of page addresses.
#include "FerrowSettings.h"
#include "FerrowStandIn.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace ferrowsettings_test {
namespace {

TEST(FerrowSettingsTest, OnlyAnHttpsAddressReplacesTheBanksOwn)
{
    ASSERT_EQ(icbc::SettingsFile(), ferrowsite::SettingsFile());
    ASSERT_FALSE(QFile::exists(icbc::SettingsFile()));
    const QString own = QStringLiteral("https://mybank.icbc.com.cn");
    EXPECT_EQ(icbc::BankBase(), own);
    EXPECT_EQ(icbc::LogonPageUrl(), own + QStringLiteral("/icbc/perbank/index2.jsp"));
    const struct
    {
        const char *value;
        const char *expected; // empty: the bank's own
    } cases[] = {{"https://127.0.0.1:4443", "https://127.0.0.1:4443"},
                 {"  https://bank.example/app/x?y=1#z ", "https://bank.example"},
                 {"http://127.0.0.1:8080", ""},
                 {"file:///etc/passwd", ""},
                 {"https://user:secret@bank.example", ""},
                 {"https://", ""},
                 {"not an address", ""},
                 {"", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        ferrowsite::BankAddress address(QString::fromLatin1(c.value));
        const QString expected = *c.expected ? QString::fromLatin1(c.expected) : own;
        EXPECT_EQ(icbc::BankBase(), expected);
        EXPECT_EQ(icbc::BankHost(), QUrl(expected).host());
        EXPECT_EQ(icbc::TimeoutPageUrl(), expected + QStringLiteral("/icbc/perbank/icbcerror.jsp"));
    }
    EXPECT_EQ(icbc::BankBase(), own);
}

TEST(FerrowSettingsTest, PagesAreComparedBySchemeHostPortAndPath)
{
    ferrowsite::BankAddress address(QStringLiteral("https://127.0.0.1:4443"));
    const QString logon = icbc::LogonPageUrl();
    const struct
    {
        const char *url;
        bool same;
    } cases[] = {{"https://127.0.0.1:4443/icbc/perbank/index2.jsp", true},
                 {"HTTPS://127.0.0.1:4443/ICBC/perbank/index2.jsp?x=1#top", true},
                 {"http://127.0.0.1:4443/icbc/perbank/index2.jsp", false},
                 {"https://127.0.0.1:4444/icbc/perbank/index2.jsp", false},
                 {"https://127.0.0.1/icbc/perbank/index2.jsp", false},
                 {"https://127.0.0.2:4443/icbc/perbank/index2.jsp", false},
                 {"https://127.0.0.1:4443/icbc/perbank/index2.jsp/more", false},
                 {"https://127.0.0.1:4443/other/icbc/perbank/index2.jsp", false}};
    for (const auto &c : cases)
        EXPECT_EQ(icbc::SamePage(QUrl(QString::fromLatin1(c.url)), logon), c.same) << c.url;
    // The https port written or not is the same page.
    EXPECT_TRUE(icbc::SamePage(QUrl(QStringLiteral("https://h.example:443/a")), QStringLiteral("https://h.example/a")));
}

} // namespace
} // namespace ferrowsettings_test
