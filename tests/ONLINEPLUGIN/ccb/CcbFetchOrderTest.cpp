// Which requests the online user makes, in which order, with a fake bank.
#include "CCBParserUnt.h"
#include "CcbGetDataIntf.h"
#include "HaspelFixture.h"
#include "Pacing.h"

namespace ccbfetch_test {
namespace {

using namespace haspeltest;

struct Acct
{
    QString no, type;
};

class FakeBank : public ICCBGetData
{
public:
    QStringList calls;
    QList<Acct> list;
    QString failBalanceOf;
    int cardCount = 0;

    bool Logon(const QString &, const QString &, const QString &, TUserInfo *) override { return true; }
    bool QuerySubAccounts(TAcctInfo *A, TUserInfo *U) override
    {
        calls << QStringLiteral("sub ") + A->AcctNo;
        if (A->TypeCode != QLatin1String("91"))
            return false;
        for (const char *sign : {"1", "2"}) {
            auto s = std::make_unique<TAcctInfo>(U);
            s->IsSubAccount = true;
            s->TypeCode = QStringLiteral("13");
            s->AcctNo = A->AcctNo + QLatin1Char('-') + QLatin1String(sign);
            A->SubAccounts.push_back(std::move(s));
        }
        return true;
    }
    bool QueryBalance(TAcctInfo *A, TUserInfo *) override
    {
        calls << QStringLiteral("balance ") + A->AcctNo;
        if (A->AcctNo == failBalanceOf)
            throw ECcbError(QStringLiteral("信息提示\r"));
        return true;
    }
    bool QueryHistory(TAcctInfo *A, TUserInfo *, TDateTime, TDateTime) override
    {
        calls << QStringLiteral("history ") + A->AcctNo;
        return true;
    }
    bool QueryCardBalance(TAcctInfo *A, TUserInfo *) override
    {
        calls << QStringLiteral("cardbalance ") + A->AcctNo;
        return true;
    }
    bool QueryCardHistory(TAcctInfo *A, TUserInfo *, TDateTime, TDateTime) override
    {
        calls << QStringLiteral("cardhistory ") + A->AcctNo;
        return true;
    }
    bool QueryCardList(TBankInfo *B, TUserInfo *) override
    {
        calls << QStringLiteral("cards");
        for (int i = 0; i < cardCount; ++i) {
            TAcctInfo *a = B->AddAccount();
            a->TypeCode = QStringLiteral("11");
            a->AcctNo = QStringLiteral("C%1").arg(i);
        }
        return true;
    }
    bool QueryAcctList(TBankInfo *B, TUserInfo *) override
    {
        calls << QStringLiteral("list");
        for (const Acct &a : list) {
            TAcctInfo *x = B->AddAccount();
            x->AcctNo = a.no;
            x->TypeCode = a.type;
        }
        return true;
    }
    bool FetchVerifyImage(const QString &) override { return true; }
};

class CcbFetchOrderTest : public HaspelTest
{
protected:
    void SetUp() override
    {
        HaspelTest::SetUp();
        // The waits are counted, not waited: the pacing as shipped.
        plugpace::SetPacing(plugpace::TPacing());
        user.Bank = &fake;
        user.UserNo = UserNo;
        user.AddBank();
        user.Wait = [this](int Ms) {
            waits << Ms;
            return true;
        };
    }
    void TearDown() override
    {
        plugpace::SetPacing(plugpace::TPacing());
        HaspelTest::TearDown();
    }
    FakeBank fake;
    TUserInfo user;
    QList<int> waits;
};

TEST_F(CcbFetchOrderTest, CreatingAccountsFetchesEveryBalanceAndNoHistory)
{
    user.Operation = 1;
    fake.list = {{QStringLiteral("A1"), QStringLiteral("12")}, {QStringLiteral("A2"), QStringLiteral("14")}, {QStringLiteral("K"), QStringLiteral("91")}};
    fake.cardCount = 1;
    ASSERT_TRUE(user.FetchAccounts());
    EXPECT_EQ(fake.calls, (QStringList{QStringLiteral("list"), QStringLiteral("balance A1"), QStringLiteral("sub A2"),
                                       QStringLiteral("sub K"), QStringLiteral("cards"), QStringLiteral("cardbalance C0")}));
    for (const auto &a : user.Banks.Flat()) {
        EXPECT_TRUE(a->NeedGetBala()) << a->AcctNo.toStdString();
        EXPECT_FALSE(a->NeedGetTrans()) << a->AcctNo.toStdString();
    }
    // Pauses: the bank entry, each account, each sub-account, each account of the card walk.
    EXPECT_EQ(waits, (QList<int>{3000, 5000, 5000, 5000, 3000, 3000, 5000, 5000, 5000, 5000}));
}

TEST_F(CcbFetchOrderTest, ThePausesFollowThePacingOfTheMoment)
{
    user.Operation = 1;
    fake.list = {{QStringLiteral("A1"), QStringLiteral("12")}, {QStringLiteral("K"), QStringLiteral("91")}};
    plugpace::TPacing p;
    p.RequestPause = 11;
    p.AccountPause = 22;
    plugpace::SetPacing(p);
    // The pacing is read at each pause: a change during the walk counts from the next pause on.
    fake.cardCount = 1;
    user.Wait = [this](int Ms) {
        waits << Ms;
        if (fake.calls.contains(QStringLiteral("cards"))) {
            plugpace::TPacing later = plugpace::Pacing();
            later.AccountPause = 33;
            plugpace::SetPacing(later);
        }
        return true;
    };
    ASSERT_TRUE(user.FetchAccounts());
    EXPECT_EQ(waits, (QList<int>{11, 22, 22, 11, 11, 22, 33, 33}));
}

TEST_F(CcbFetchOrderTest, TheNetBankListSkipsOneCardAccountsButCountsTheirSubAccounts)
{
    user.Operation = 1;
    fake.list = {{QStringLiteral("K"), QStringLiteral("91")}};
    ASSERT_TRUE(user.FetchAccounts());
    EXPECT_EQ(user.Banks.Count(), 2);
    ASSERT_NE(user.Banks.Item(0), nullptr);
    EXPECT_EQ(user.Banks.Item(0)->GetAcctNo(), QStringLiteral("K-1"));
    EXPECT_EQ(user.Banks.Item(2), nullptr);
    EXPECT_THROW(user.Banks.Item(0)->FillResultAcct(*std::make_unique<TResultAcctInfo>()), std::runtime_error);
}

TEST_F(CcbFetchOrderTest, UpdatingAsksOnlyForTheAccountsOfTheRequest)
{
    user.Operation = 4;
    fake.list = {{QStringLiteral("A1"), QStringLiteral("12")}, {QStringLiteral("A2"), QStringLiteral("13")}};
    user.Scope.HasForm = true;
    user.Scope.Entries = {{UserNo, QStringLiteral("A2")}, {QStringLiteral("OTHER"), QStringLiteral("A1")}};
    ASSERT_TRUE(user.FetchAccounts());
    EXPECT_EQ(fake.calls, (QStringList{QStringLiteral("list"), QStringLiteral("balance A2"), QStringLiteral("cards")}));
    EXPECT_TRUE(user.Banks.Items[0]->Accounts[1]->NeedGetTrans());
    EXPECT_FALSE(user.Banks.Items[0]->Accounts[0]->NeedGetTrans());

    // Nothing in the request: nothing fetched.
    fake.calls.clear();
    user.Scope.Entries.clear();
    ASSERT_TRUE(user.FetchAccounts());
    EXPECT_EQ(fake.calls, (QStringList{QStringLiteral("list"), QStringLiteral("cards")}));
}

TEST_F(CcbFetchOrderTest, ARequestErrorKeepsWhatWasCollected)
{
    user.Operation = 1;
    fake.list = {{QStringLiteral("A1"), QStringLiteral("12")}, {QStringLiteral("A2"), QStringLiteral("12")}, {QStringLiteral("A3"), QStringLiteral("12")}};
    fake.failBalanceOf = QStringLiteral("A2");
    EXPECT_FALSE(user.FetchAccounts());
    EXPECT_EQ(fake.calls, (QStringList{QStringLiteral("list"), QStringLiteral("balance A1"), QStringLiteral("balance A2")}));
    EXPECT_EQ(user.Banks.Items[0]->Accounts.size(), 3u);
}

TEST_F(CcbFetchOrderTest, ACancelStopsTheWalk)
{
    user.Operation = 1;
    fake.list = {{QStringLiteral("A1"), QStringLiteral("12")}, {QStringLiteral("A2"), QStringLiteral("12")}};
    user.Wait = [this](int) {
        user.Cancelled = fake.calls.size() >= 2;
        return true;
    };
    user.FetchAccounts();
    EXPECT_EQ(fake.calls, (QStringList{QStringLiteral("list"), QStringLiteral("balance A1")}));
}

TEST_F(CcbFetchOrderTest, TypeCodesAndTransactionKinds)
{
    const struct
    {
        const char *code;
        const char16_t *name;
        int kind;
    } types[] = {{"11", u"信用卡", 3}, {"13", u"活期储蓄", 2}, {"22", u"定期储蓄一折通", 5}, {"31", u"零存整取", 5},
                 {"92", u"整存整取", 5}, {"91", u"一卡通", 0}, {"00", u"其他", 0}, {"77", u"", 0}};
    for (const auto &t : types) {
        EXPECT_EQ(AcctTypeShortName(QLatin1String(t.code)), QString::fromUtf16(t.name)) << t.code;
        EXPECT_EQ(BookKindOfType(QLatin1String(t.code)), t.kind) << t.code;
    }
    const struct
    {
        const char16_t *save;
        const char *code;
    } saves[] = {{u"贷记卡", "11"}, {u"定期一本通", "21"}, {u"一卡通活期", "91"}, {u"整存整取", "92"},
                 {u"零存整取", "31"}, {u"活期", "13"}, {u"外汇", "00"}};
    for (const auto &s : saves)
        EXPECT_EQ(TypeCodeOfSaveType(QString::fromUtf16(s.save)), QLatin1String(s.code));
    EXPECT_EQ(TTransInfo::TransKind(QStringLiteral("销户"), 1), 0);
    EXPECT_EQ(TTransInfo::TransKind(QStringLiteral("存款"), 0), 2);
    EXPECT_EQ(TTransInfo::TransKind(QStringLiteral("存款"), 1), 1);
    TTransInfo t;
    t.BalanceAfter = Currency::fromUnits(100);
    t.Amount = Currency::fromUnits(30);
    t.Direction = 1;
    EXPECT_EQ(t.BalanceBefore(), Currency::fromUnits(70));
    t.Direction = 0;
    EXPECT_EQ(t.BalanceBefore(), Currency::fromUnits(130));
}

} // namespace
} // namespace ccbfetch_test
