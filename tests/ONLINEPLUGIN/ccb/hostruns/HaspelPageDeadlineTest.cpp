// Every page of the China Construction Bank plug-in's walk, the bank answering it with nothing, with a
// byte now and then, or with its refusal of a hurried request every time: the run ends within the
// request deadline of the page's whole answer (the deadline shortened once the page is asked for, the
// trickle far longer than it), asks for the page a bounded number of times, and says where and why:
// a page of the account walk ends the run with the plug-in's word, a page of a statement cuts that
// statement, which the import says; the account's rows read before that page are in the book, none after.
#include "ccb/HaspelRunFixture.h"

#include <QSettings>
#include <QStandardPaths>

#include <cctype>
#include <functional>
#include <string>

namespace haspel_page_deadline_test {
namespace {

using haspelrun::Payroll;

enum class TServer { Silent, Trickling, Repeating };

// How the stand-in trickles: a byte every TrickleMs (the bank was seen doing it every 2 s), the page's
// first bytes at once; the body padded so that it would take far longer than the deadline to come.
constexpr int TrickleMs = 100;
constexpr int ShortDeadline = 1500;
// A page is asked for at most this many times.
constexpr int MaxAsks = 3;

const QString Card = QStringLiteral("5240000011112222");
const QString TimedOut = QStringLiteral("银行网站长时间没有响应");
const QString Refused = QStringLiteral("两次提交时间间隔太短，请稍后提交！");

QString ended(const QString &Why, const QString &Where) { return Why + QStringLiteral("（") + Where + QStringLiteral("），本次联网已结束，请稍后重试。"); }
// A statement the bank did not give whole, as the import says it.
QString cut(const QString &Acct, const QString &Why) { return QStringLiteral("账户“%1”：交易明细没有下载完整（%2）").arg(Acct, Why); }

struct TPageRow
{
    const char *what;
    QString acct; // the account updated
    std::function<bool(const testenv::TlsRequest &)> page;
    int rows;        // the account's rows downloaded before the page
    QString silent;  // said when the page does not come (nothing, or a byte now and then)
    QString refused; // said when the bank refuses it every time; empty: the run goes on as ever
    int refusedRows = -1; // the rows then, when other than rows
};

bool code(const testenv::TlsRequest &R, const char *Code) { return R.Param("TXCODE") == Code; }
bool xml(const testenv::TlsRequest &R) { return R.Path == "/app/ccbMain"; }

const std::vector<TPageRow> &rows()
{
    static const std::vector<TPageRow> table = {
        {"the verify page", Payroll, [](const auto &R) { return code(R, "CLOGIN"); }, 0,
         QStringLiteral("附加码获取失败！") + TimedOut + QStringLiteral("\r\n是否重试？"),
         QStringLiteral("附加码获取失败！") + Refused + QStringLiteral("\r\n是否重试？")},
        {"the verify picture", Payroll, [](const auto &R) { return R.Path == "/app/fujiama.gif"; }, 0,
         QStringLiteral("附加码获取失败！") + TimedOut + QStringLiteral("\r\n是否重试？"), QString(), 3},
        {"the logon", Payroll, [](const auto &R) { return code(R, "100101"); }, 0,
         QStringLiteral("登录失败！") + TimedOut + QStringLiteral("\r\n是否重新登录？"),
         QStringLiteral("登录失败！") + Refused + QStringLiteral("\r\n是否重新登录？")},
        {"the account list", Payroll, [](const auto &R) { return xml(R) && code(R, "310102"); }, 0,
         ended(TimedOut, QStringLiteral("账户列表")), ended(Refused, QStringLiteral("账户列表"))},
        {"an account's refresh", Payroll, [](const auto &R) { return code(R, "310700") && R.Param("ACC_NO") == Payroll.toLatin1(); }, 0,
         ended(TimedOut, QStringLiteral("账户“建行工资卡”：账户刷新")), QString(), 3},
        {"an account's balance", Payroll, [](const auto &R) { return code(R, "310600") && R.Param("ACC_NO") == Payroll.toLatin1(); }, 0,
         ended(TimedOut, QStringLiteral("账户“建行工资卡”：余额")), ended(Refused, QStringLiteral("账户“建行工资卡”：余额"))},
        {"a card's sub-accounts", Payroll, [](const auto &R) { return code(R, "310600") && R.Param("ACC_NO").startsWith("6227"); }, 0,
         ended(TimedOut, QStringLiteral("账户“6227000055556666”：子账户")),
         ended(Refused, QStringLiteral("账户“6227000055556666”：子账户"))},
        {"the card list", Payroll, [](const auto &R) { return !xml(R) && code(R, "310102"); }, 0,
         ended(TimedOut, QStringLiteral("信用卡列表")), ended(Refused, QStringLiteral("信用卡列表"))},
        {"a card's balance", Payroll, [](const auto &R) { return code(R, "E30601"); }, 0,
         ended(TimedOut, QStringLiteral("账户“5240000011112222”：信用卡余额")),
         ended(Refused, QStringLiteral("账户“5240000011112222”：信用卡余额"))},
        {"statement page 1", Payroll, [](const auto &R) { return code(R, "310200") && R.Param("PAGE") == "1"; }, 0,
         cut(QStringLiteral("建行工资卡"), QStringLiteral("网银没有返回第1页")), cut(QStringLiteral("建行工资卡"), Refused)},
        {"statement page 2", Payroll, [](const auto &R) { return code(R, "310200") && R.Param("PAGE") == "2"; }, 1,
         cut(QStringLiteral("建行工资卡"), QStringLiteral("网银没有返回第2页")), cut(QStringLiteral("建行工资卡"), Refused)},
        {"the statement's last page", Payroll, [](const auto &R) { return code(R, "310200") && R.Param("PAGE") == "3"; }, 2,
         cut(QStringLiteral("建行工资卡"), QStringLiteral("网银没有返回第3页")), cut(QStringLiteral("建行工资卡"), Refused)},
        // A month that does not come is cut; the months after it still come (a refusal ends the card's months).
        {"a card's first statement", Card, [](const auto &R) { return code(R, "E30104") && R.Param("QUERY_DATE") == "6"; }, 3,
         cut(Card, QStringLiteral("网银没有返回第6期账单")), cut(Card, Refused), 0},
        {"a card's last statement", Card, [](const auto &R) { return code(R, "E30104") && R.Param("QUERY_DATE") == "1"; }, 0,
         cut(Card, QStringLiteral("网银没有返回第1期账单")), cut(Card, Refused)},
    };
    return table;
}

// Each row on a book of its own: the accounts created from the bank, then the row's account updated.
class HaspelPageDeadlineTest : public haspelrun::HaspelCreatedRunTest, public ::testing::WithParamInterface<int>
{
protected:
    // The account's rows downloaded from the bank (its adjustments left out).
    int downloaded(const QString &Acct)
    {
        return TemplateBookTest::count(QStringLiteral("from TBTransaction t, TBAcctDetail d where t.FIID='建行网银交易数据' "
                                                      "and t.AcctNo1=d.AcctID and d.AcctNo='%1'")
                                           .arg(Acct));
    }
    // What the plug-in and the import said, one text.
    QString said() const
    {
        QStringList texts = windows.messages;
        for (const exchangetest::Box &b : boxes)
            texts << b.text;
        return texts.join(QStringLiteral("\n--\n"));
    }

    // The row's account updated, the bank answering the row's page as Server does.
    void runRow(TServer Server)
    {
        const TPageRow &row = rows().at(size_t(GetParam()));
        int asked = 0;
        bank.server.HoldWhen = [&](const testenv::TlsRequest &R) {
            if (!row.page(R))
                return false;
            // The page is asked for: from now on the run may wait for it no longer than this.
            if (++asked == 1)
                bankrun::setPacing("RequestDeadline", ShortDeadline);
            return Server == TServer::Silent;
        };
        if (Server == TServer::Trickling)
            bank.Alter = [&](const testenv::TlsRequest &R, testenv::TlsReply &Reply) {
                if (!row.page(R))
                    return;
                Reply.Body += QByteArray(4096, ' ');
                Reply.DripMs = TrickleMs;
                Reply.DripAfter = qMin<qsizetype>(64, Reply.Body.size());
            };
        if (Server == TServer::Repeating)
            bank.RefuseWhen = row.page;
        run(TPluginList::OptUpdateAccount, row.acct);
        bank.server.HoldWhen = {};
        bank.server.Release();
        EXPECT_GE(asked, 1) << "the run came to the page";
        EXPECT_LE(asked, MaxAsks);
        const bool refused = Server == TServer::Repeating;
        const QString words = refused ? row.refused : row.silent;
        if (words.isEmpty())
            EXPECT_TRUE(said().isEmpty()) << said().toStdString();
        else
            EXPECT_TRUE(said().contains(words)) << said().toStdString();
        EXPECT_EQ(downloaded(row.acct), refused && row.refusedRows >= 0 ? row.refusedRows : row.rows) << said().toStdString();
    }
};

class HaspelSilentPageTest : public HaspelPageDeadlineTest
{
};
class HaspelTricklingPageTest : public HaspelPageDeadlineTest
{
};
class HaspelRefusedPageTest : public HaspelPageDeadlineTest
{
};

TEST_P(HaspelSilentPageTest, EndsTheRunAndIsSaid) { runRow(TServer::Silent); }
TEST_P(HaspelTricklingPageTest, EndsTheRunAndIsSaid) { runRow(TServer::Trickling); }
TEST_P(HaspelRefusedPageTest, IsSaid) { runRow(TServer::Repeating); }

// The network's own time-out of a silent transfer and the request deadline are one limit, as in the
// shipped pacing: when the network gives up first (the deadline here raised once the account list was
// sent, the network's limit set when it was), the run still ends with the bank's time-out words.
TEST_F(HaspelPageDeadlineTest, AnAccountListTheNetworkGivesUpOnIsSaidAsATimeOut)
{
    constexpr int Limit = 4000;
    bankrun::setPacing("RequestDeadline", Limit);
    bool held = false;
    bank.server.HoldWhen = [&](const testenv::TlsRequest &R) {
        if (!xml(R) || !code(R, "310102"))
            return false;
        if (!held)
            bankrun::setPacing("RequestDeadline", 60 * Limit);
        return held = true;
    };
    run(TPluginList::OptUpdateAccount, Payroll);
    bank.server.HoldWhen = {};
    bank.server.Release();
    EXPECT_TRUE(held);
    EXPECT_TRUE(said().contains(ended(TimedOut, QStringLiteral("账户列表")))) << said().toStdString();
    EXPECT_EQ(downloaded(Payroll), 0);
}

// The row's page as a test name.
std::string rowName(const ::testing::TestParamInfo<int> &Info)
{
    std::string name;
    bool upper = true;
    for (const char *c = rows().at(size_t(Info.param)).what; *c; ++c) {
        if (*c == '\'')
            continue;
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            name += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        } else
            upper = true;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Pages, HaspelSilentPageTest, ::testing::Range(0, int(rows().size())), rowName);
INSTANTIATE_TEST_SUITE_P(Pages, HaspelTricklingPageTest, ::testing::Range(0, int(rows().size())), rowName);
INSTANTIATE_TEST_SUITE_P(Pages, HaspelRefusedPageTest, ::testing::Range(0, int(rows().size())), rowName);

} // namespace
} // namespace haspel_page_deadline_test
