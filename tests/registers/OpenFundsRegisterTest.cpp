// The open-fund register: subscription, redemption, dividend and reinvestment rows typed into the
// grid, the redemption's amount from the fund's fee rate, the fees stored from the typed amounts,
// the subscription confirmation only on a new-fund subscription, the footer and overview setting
// apart the money of pending subscriptions, the funds tree and pie, the attributes with the password
// kept out of sight, and the page known to the controller by its class name.
#include "DealFixture.h"
#include "EditSecurityPrice.h"

#include "OpenFundsRegister.h"
#include "RegisterDialogs.h"

#include "AcctDicAdapter.h"
#include "FakeSecretStore.h"
#include "MoneyPanel.h"
#include "PageTable.h"
#include "PieFrame.h"
#include "PriceMemory.h"
#include "SecretStore.h"
#include "StockTrans.h"
#include "Subscription.h"
#include "TransType.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace open_funds_register_test {

using namespace registertest;
using registers::TDealRowState;
using registers::TOpenFundsRegisterFm;

namespace {

// The account's ID; its AcctType in SetUp happens to be 10 as well, so the two are easily mixed
// up.
constexpr int FundAcct = 10; // 我的基金, RMB
constexpr int Growth = 100;  // subscription 1.5 %, redemption 0.5 %
constexpr int ValueFund = 101;

// Adds a fund account, two funds, a price memory and a secret store of its own to the deal
// fixture. Tests put their deals and prices in first and then call openFund, since the page shows
// what its refresh finds.
class OpenFundsRegisterTest : public DealTest
{
protected:
    void SetUp() override
    {
        DealTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the inserts would run on a half-made fixture.
        if (HasFatalFailure())
            return;
        // The account and funds are written before the dictionary tables are rebuilt and the
        // balances set up again below, so both start from a book that already holds them.
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (10, '我的基金', 10, 1)"));
        native(QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES "
                              "(100, 4, '成长基金'), (101, 4, '价值基金')"));
        // Rates are stored as fractions, 0.005 for 0.5 %, whereas the grid's rate column takes
        // percent.
        native(QStringLiteral("INSERT INTO TBOpenFund (TransObjID, FullName, ShortName, SGRate, SHRate, Code, CurrType) "
                              "VALUES (100, '某某成长混合型基金', '成长基金', 0.015, 0.005, '519001', 1),"
                              "(101, '某某价值基金', '价值基金', 0.012, 0.005, '519002', 1)"));
        InstallDicAdapters();
        RebuildDicTables();
        FreeAcctObjBalance();
        InitAcctObjBalance();
        // Price memory and secret store are globals. The former ones are kept aside and put back
        // by TearDown, so no price or password passes between tests.
        m_savedPrices = PriceMemory;
        PriceMemory = new TPriceMemory;
        m_savedStore = GetSecretStore();
        SetSecretStore(&secrets);
        RegisterRegisterDialogs();
        // Drops messages from the setup, so that lastBox() speaks of the test's own steps.
        boxes.clear();
    }
    void TearDown() override
    {
        // The page goes first, while the store, prices and adapters it was opened with are still
        // in place. The pointer is null when a test opened no page, and deleting null does
        // nothing.
        delete fund.data();
        // The fake store is a member of this fixture, so the global must stop pointing at it
        // before the fixture is destroyed.
        SetSecretStore(m_savedStore);
        delete PriceMemory;
        PriceMemory = m_savedPrices;
        RemoveDicAdapters();
        DealTest::TearDown();
    }

    // Page 0 is the grid and 1 the overview. Call it once in a test: a second call would replace
    // the pointer, and TearDown deletes just the page it points to.
    TOpenFundsRegisterFm *openFund(int Page = 0)
    {
        fund = new TOpenFundsRegisterFm;
        fund->PageId = FundAcct;
        fund->resize(1000, 700);
        fund->show();
        // The page is chosen before the refresh, so the refresh runs with the page under test in
        // front.
        if (Page != 0)
            fund->SetPage(Page);
        fund->RefreshData();
        pump();
        return fund;
    }
    // Units of Fund bought at Price, paid from the account itself, without fees.
    int buy(int Fund, double Units, double Price)
    {
        TFundBuy deal;
        deal.SetSecuAcct(FundAcct);
        deal.ObjectID = Fund;
        deal.Price = Price;
        deal.SetQuantity(Currency::fromDouble(Units));
        // The amount is exactly units times price, which leaves no difference that could count as
        // a fee.
        deal.SetAmount(Currency::fromDouble(Units * Price));
        deal.SetTransDate(jetdate::today() - 10);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function returning int. The log is printed to show why a save failed.
        EXPECT_TRUE(deal.Save()) << logText();
        return deal.ID;
    }
    // A new-fund subscription of Amount, paid from the account itself and not confirmed yet.
    int subscribe(double Amount)
    {
        TFundOrderBuy order;
        order.SecuAcct = FundAcct;
        order.ObjectID = ValueFund;
        // The units are fixed, as the tests using this look at the money alone.
        order.Quantity = Currency::fromUnits(1000);
        order.SetAmount(Currency::fromDouble(Amount));
        order.SetTransDate(jetdate::today() - 1);
        EXPECT_TRUE(order.Save()) << logText();
        return order.ID;
    }
    // Records today's RMB price of a fund. Call it before openFund, so that the first refresh
    // already finds it.
    void price(int Object, double Value)
    {
        PriceMemory->AddRecord({jetdate::today(), RMB, Currency::fromDouble(Value), Object, Currency::fromUnits(1)});
    }
    // Chooses a kind through the cell menu's action without opening the menu. The kind is matched
    // by the action's data; if no action has it, nothing happens, so tests check the row
    // afterwards.
    void action(int Kind)
    {
        for (QAction *a : fund->pmCellAction->actions())
            if (a->data().toInt() == Kind)
                fund->CellAction(a);
    }
    // Goes in as text and is parsed like typed input, unlike SetValue, which takes the value
    // itself.
    void type(const char *Field, const QString &Text) { fund->Rows.SetText(QLatin1String(Field), Text); }
    // The text as the grid displays it, such as "1,194.00", not the raw value of the row.
    QString cell(const char *Field) const
    {
        return fund->DBGrid->RowModel()->CellText(fund->Rows.CurrentRow(), fund->DBGrid->ColumnOf(QLatin1String(Field)));
    }
    // A new row of Kind on Fund with the rate, units and net value typed.
    void typeRow(int Kind, int Fund, const char *Rate, const char *Quantity, const char *Price)
    {
        // Works on a new row only. A failure here ends this helper but not the calling test.
        ASSERT_EQ(fund->Rows.State(), TDealRowState::Insert);
        action(Kind);
        // The fund is chosen before the rate is set, so the rate of the case is the last one
        // written.
        fund->ChooseFund(Fund);
        // The rate goes in as a number: the register's query gives the column an integer type, so
        // typed decimals would not parse (see the report on the fund register).
        fund->Rows.SetValue(QStringLiteral("Commission"), QString::fromLatin1(Rate).toDouble());
        type("Quantity", QLatin1String(Quantity));
        type("Price", QLatin1String(Price));
    }
    // Reads the stored transaction straight from the database, past the page. Several fields come
    // back joined by a bar, as in "29|15".
    QString header(int TransId, const char *Fields)
    {
        return testenv::rowsText(*conn.GetConnection(),
                                 QStringLiteral("SELECT %1 FROM TBTransaction WHERE ID=%2").arg(QLatin1String(Fields)).arg(TransId))
            .trimmed();
    }
    // Searches the top-level rows by exact name and gives null when there is none.
    QTreeWidgetItem *treeRow(const QString &Name) const
    {
        const QList<QTreeWidgetItem *> found =
            fund->dxTreeList->findItems(Name, Qt::MatchExactly, TOpenFundsRegisterFm::ColName);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Finds an attribute row by its caption among the top-level rows; null when it is missing.
    QTreeWidgetItem *attr(const char *Caption) const
    {
        for (int i = 0; i < fund->tvInspAttr->topLevelItemCount(); ++i)
            if (fund->tvInspAttr->topLevelItem(i)->text(0) == QString::fromUtf8(Caption))
                return fund->tvInspAttr->topLevelItem(i);
        return nullptr;
    }
    void editAttr(const char *Caption, const QString &Text)
    {
        QTreeWidgetItem *row = attr(Caption);
        ASSERT_NE(row, nullptr) << Caption;
        // The row is made current first, as it would be under a user's edit. Setting the text then
        // emits itemChanged, which is how the page learns of the new value.
        fund->tvInspAttr->setCurrentItem(row);
        row->setText(TtvInspector::ColValue, Text);
        pump();
        pump();
    }
    // Types a secret into the password row as its masked editor does when it closes.
    void editSecret(const QString &Text)
    {
        QTreeWidgetItem *row = attr("密码");
        ASSERT_NE(row, nullptr);
        fund->tvInspAttr->setCurrentItem(row);
        {
            // Each of the two writes would emit itemChanged by itself, and the page would see the
            // new secret beside the old display text. Signals are held back until both are in,
            // then a single one is sent by hand.
            const QSignalBlocker quiet(fund->tvInspAttr);
            row->setData(TtvInspector::ColValue, TtvInspector::SecretRole, Text);
            // The mask has six stars whatever the length of the secret; an empty secret shows
            // nothing.
            row->setText(TtvInspector::ColValue, Text.isEmpty() ? QString() : QStringLiteral("******"));
        }
        emit fund->tvInspAttr->itemChanged(row, TtvInspector::ColValue);
        pump();
        pump();
    }
    // The key under which the tests place and look up the password. It is made from the database
    // and the account, so it is worked out after the connection exists.
    QString passwordKey() const { return AcctPasswordKey(CurrentConnection->GetDatabase(), FundAcct, false); }

    // Becomes null by itself if the page is destroyed elsewhere, so TearDown cannot delete it
    // twice.
    QPointer<TOpenFundsRegisterFm> fund;
    testenv::FakeSecretStore secrets;

private:
    // The globals that SetUp displaced, held here for TearDown.
    TPriceMemory *m_savedPrices = nullptr;
    TSecretStore *m_savedStore = nullptr;
};

// --- the grid -------------------------------------------------------------------------------------

struct RedeemCase
{
    const char *name;
    // Typed values; the rate is in percent, and "0" stands for no rate of the row's own.
    const char *rate, *quantity, *price;
    const char *amount; // the net proceeds shown
};

class FundRedeemTest : public OpenFundsRegisterTest, public ::testing::WithParamInterface<RedeemCase>
{
};

// No amount is typed: the register has to work it out from units, net value and rate while the row
// is still being edited.
TEST_P(FundRedeemTest, TheRedemptionNetsTheFeeRoundedToCents)
{
    const RedeemCase &c = GetParam();
    // Holds 5,000 units, enough to cover the largest redemption of the table, 1,234.
    buy(Growth, 5000, 1.0);
    openFund();
    typeRow(TTT_FundSell, Growth, c.rate, c.quantity, c.price);
    EXPECT_EQ(cell("TransType"), QStringLiteral("基金赎回"));
    EXPECT_EQ(cell("AMT"), QString::fromUtf8(c.amount));
    ASSERT_TRUE(fund->Rows.Post()) << lastBox();
    // 30 is the stored number of a redemption.
    EXPECT_EQ(header(lastTransId(), "TransType"), QStringLiteral("30"));
}

// Net proceeds are units times price less the fee. With no rate the fund's 0.5 % applies: 1,200
// less 6 is 1,194. At 1.5 % the fee is 18, leaving 1,182. For 1,234 units at 1 the fee is 6.17,
// leaving 1,227.83.
INSTANTIATE_TEST_SUITE_P(
    Rows, FundRedeemTest,
    ::testing::Values(RedeemCase{"NoRateTakesTheFundsRate", "0", "1000", "1.2", "1,194.00"},
                      RedeemCase{"TypedRate", "1.5", "1000", "1.2", "1,182.00"},
                      RedeemCase{"FeeToCents", "0.5", "1234", "1", "1,227.83"}),
    [](const ::testing::TestParamInfo<RedeemCase> &Info) { return std::string(Info.param.name); });

class FundOnRefusingDisk : public OpenFundsRegisterTest, public ::testing::WithParamInterface<testenv::DiskRefusal>
{
};

TEST_P(FundOnRefusingDisk, TheRegisterSaysWhyAndTheBookKeepsItsRows)
{
    // The callback opens the page and fills a valid subscription, 1,000 plus 1.5 % making 1,015,
    // but does not post it, so that the row itself gives no ground for a refusal.
    postOnRefusingDisk(GetParam(), [&] {
        openFund();
        typeRow(TTT_FundBuy, Growth, "1.5", "1000", "1.0");
        type("AMT", QStringLiteral("1015"));
        return fund.data();
    });
}

INSTANTIATE_TEST_SUITE_P(Disks, FundOnRefusingDisk, ::testing::ValuesIn(testenv::DiskRefusals),
                         [](const auto &Info) { return std::string(Info.param.name); });

// The stored fee is the gap between typed amount and units times price, whichever way the money
// goes: 1,015 - 1,000 = 15 when buying, 1,000 - 995 = 5 when redeeming.
TEST_F(OpenFundsRegisterTest, TheFeeIsWhatSeparatesTheTypedAmountFromTheUnitsWorth)
{
    buy(Growth, 2000, 1.0);
    openFund();
    typeRow(TTT_FundBuy, Growth, "1.5", "1000", "1.0");
    type("AMT", QStringLiteral("1015"));
    ASSERT_TRUE(fund->Rows.Post()) << lastBox();
    EXPECT_EQ(header(lastTransId(), "TransType, TotalFee"), QStringLiteral("29|15"));

    // After a post the register may or may not stand on a fresh row; typeRow insists on one, so it
    // is added only when needed.
    if (fund->Rows.State() != TDealRowState::Insert)
        fund->Rows.Append();
    typeRow(TTT_FundSell, Growth, "0.5", "1000", "1.0");
    type("AMT", QStringLiteral("995"));
    ASSERT_TRUE(fund->Rows.Post()) << lastBox();
    EXPECT_EQ(header(lastTransId(), "TransType, TotalFee"), QStringLiteral("30|5"));
    // 2,000 units held, 1,000 bought and 1,000 redeemed leave 2,000. The cash line below uses the
    // typed amounts, so the fees are already in them and must not be taken again.
    EXPECT_DOUBLE_EQ(cached(FundAcct, Growth), 2000);
    EXPECT_DOUBLE_EQ(cached(FundAcct, RMB), -2000 - 1015 + 995);
}

TEST_F(OpenFundsRegisterTest, ACashDividendSavesNoPriceUnitsOrRate)
{
    buy(Growth, 1000, 1.0);
    openFund();
    // Rate, units and price are filled in on purpose: the zeros found later then show that saving
    // cleared them, not that they were never given.
    typeRow(TTT_FundInterest, Growth, "2", "300", "1.1");
    type("AMT", QStringLiteral("50"));
    ASSERT_TRUE(fund->Rows.Post()) << lastBox();
    EXPECT_EQ(header(lastTransId(), "TransType, Price, Commission, Sum1"), QStringLiteral("31|0|0|0"));
    // A cash dividend moves money alone: the units stay at 1,000 and the account gains 50.
    EXPECT_DOUBLE_EQ(cached(FundAcct, Growth), 1000);
    EXPECT_DOUBLE_EQ(cached(FundAcct, RMB), -1000 + 50);
}

// A row to be refused, with the message it must bring up.
struct RefusalCase
{
    const char *name;
    int kind; // -1: none chosen
    // 0 leaves the fund unchosen.
    int object;
    const char *rate, *quantity, *price, *amount;
    const char *message;
};

class FundRefusalTest : public OpenFundsRegisterTest, public ::testing::WithParamInterface<RefusalCase>
{
};

// Posting must fail with the right message, leave the row in insert state for correction and add
// nothing to the book.
TEST_P(FundRefusalTest, ARowThatIsNotATradeStaysInEditing)
{
    const RefusalCase &c = GetParam();
    openFund();
    const int before = bookCount();
    if (c.kind > 0)
        action(c.kind);
    if (c.object > 0)
        fund->ChooseFund(c.object);
    // Typed as text here, which works because the rates in this table are whole numbers; typeRow
    // has to set its rate as a number.
    type("Commission", QLatin1String(c.rate));
    type("Quantity", QLatin1String(c.quantity));
    type("Price", QLatin1String(c.price));
    type("AMT", QLatin1String(c.amount));
    EXPECT_FALSE(fund->Rows.Post());
    EXPECT_EQ(lastBox(), QString::fromUtf8(c.message));
    EXPECT_EQ(fund->Rows.State(), TDealRowState::Insert);
    EXPECT_EQ(bookCount(), before);
}

// The cases also fix which check speaks. A dividend with everything at zero is refused for its
// amount, not its missing units, while a reinvestment with an amount but no units is refused as a
// wrong record.
INSTANTIATE_TEST_SUITE_P(
    Rows, FundRefusalTest,
    ::testing::Values(RefusalCase{"NoKind", -1, Growth, "0", "100", "1", "100", "请选择交易活动！"},
                      RefusalCase{"NoFund", TTT_FundBuy, 0, "0", "100", "1", "100", "请选择基金代码！"},
                      RefusalCase{"NegativeRate", TTT_FundBuy, Growth, "-1", "100", "1", "100", "请输入正确的基金交易记录！"},
                      RefusalCase{"SubscriptionWithoutPrice", TTT_FundBuy, Growth, "0", "100", "0", "100",
                                  "请输入正确的基金交易记录！"},
                      RefusalCase{"DividendOfNothing", TTT_FundInterest, Growth, "0", "0", "0", "0", "金额不能为零或负数！"},
                      RefusalCase{"ReinvestmentWithoutUnits", TTT_FundReInvest, Growth, "0", "0", "1", "100",
                                  "请输入正确的基金交易记录！"}),
    [](const ::testing::TestParamInfo<RefusalCase> &Info) { return std::string(Info.param.name); });

TEST_F(OpenFundsRegisterTest, SubscriptionConfirmationOnlyOnANewFundSubscription)
{
    const int bought = buy(Growth, 100, 1.0);
    const int order = subscribe(5000);
    openFund();
    // The button follows the current row, so it is tested by moving from the pending order to the
    // ordinary purchase.
    ASSERT_TRUE(fund->Rows.Locate(QStringLiteral("ID"), order));
    EXPECT_TRUE(fund->btnSign->isEnabled());
    ASSERT_TRUE(fund->Rows.Locate(QStringLiteral("ID"), bought));
    EXPECT_FALSE(fund->btnSign->isEnabled());
    // Other kinds are read-only rows: the cell menu leaves their kind alone.
    ASSERT_TRUE(fund->Rows.Locate(QStringLiteral("ID"), order));
    // Choosing another kind on the saved order must change nothing; otherwise a pending
    // subscription would turn into a plain purchase.
    action(TTT_FundBuy);
    EXPECT_EQ(fund->Rows.IntValue(QStringLiteral("TransType")), TTT_FundOrderBuy);
}

TEST_F(OpenFundsRegisterTest, PendingSubscriptionsAreSetApartAndCountedOnce)
{
    // 20,000 paid in with 5,000 tied up in the subscription: 15,000 is free, 5,000 frozen, and the
    // two add up to 20,000 again. Taking the pending sum off twice would show 10,000 free.
    addTrans(FundAcct, 20000, day(2026, 1, 1));
    subscribe(5000);
    openFund();
    EXPECT_EQ(fund->LbAcctType->text(), QStringLiteral("账户类型：(人民币)基金"));
    EXPECT_EQ(fund->editsum->text(), QStringLiteral("15,000.00"));
    EXPECT_EQ(fund->EditFrozenCapital->text(), QStringLiteral("5,000.00"));
    EXPECT_EQ(fund->editBaba->text(), QStringLiteral("20,000.00"));
    // The same open page is switched to the overview, whose cash row must agree with the footer's
    // free money.
    fund->SetPage(1);
    fund->RefreshData();
    pump();
    EXPECT_EQ(fund->StateCashRow->text(TtvInspector::ColValue), QStringLiteral("15,000.00"));
    EXPECT_EQ(fund->StateCashRow->text(TtvInspector::ColCaption), QStringLiteral("资金余额(人民币)"));
}

// --- the overview ---------------------------------------------------------------------------------

TEST_F(OpenFundsRegisterTest, TheFundsTreeShowsValueAndShare)
{
    buy(Growth, 1000, 1.0);
    buy(ValueFund, 3000, 1.0);
    // Only the first fund gets a price. The other, bought at 1.0 and without a quote here, still
    // counts at the 3,000 paid for it.
    price(Growth, 1.2);
    openFund(1);
    EXPECT_EQ(fund->mpAccountDetail->Title(), QStringLiteral("持仓基金组合(人民币)"));
    QTreeWidgetItem *row = treeRow(QStringLiteral("成长基金"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(TOpenFundsRegisterFm::ColQuantity), QStringLiteral("1000"));
    EXPECT_EQ(row->text(TOpenFundsRegisterFm::ColCost), QStringLiteral("1,000.00"));
    EXPECT_EQ(row->text(TOpenFundsRegisterFm::ColValue), QStringLiteral("1,200.00"));
    // The share is taken of the funds' value, not of the whole account: 1,200 of 4,200 is 28.57 %.
    EXPECT_EQ(row->text(TOpenFundsRegisterFm::ColShare), QStringLiteral("28.57"));
    QTreeWidgetItem *total = treeRow(QStringLiteral("基金合计"));
    EXPECT_EQ(total->text(TOpenFundsRegisterFm::ColCost), QStringLiteral("4,000.00"));
    EXPECT_EQ(total->text(TOpenFundsRegisterFm::ColValue), QStringLiteral("4,200.00"));
    // The purchases were paid from an account without any deposit, so its cash is -4,000 and the
    // account total is 4,200 - 4,000 = 200.
    EXPECT_EQ(treeRow(QStringLiteral("账户资金"))->text(TOpenFundsRegisterFm::ColValue), QStringLiteral("-4,000.00"));
    EXPECT_EQ(treeRow(QStringLiteral("账户总计"))->text(TOpenFundsRegisterFm::ColValue), QStringLiteral("200.00"));
    EXPECT_FALSE(fund->Pie->isHidden());
    // One slice for each fund; the cash and total rows are left out.
    EXPECT_EQ(fund->Pie->DataList.size(), 2);
}

TEST_F(OpenFundsRegisterTest, CashOnlyShowsNoFundsAndNoPie)
{
    addTrans(FundAcct, 500, day(2026, 1, 1));
    openFund(1);
    // With no fund held, three rows remain in the tree, the funds total among them.
    EXPECT_EQ(fund->dxTreeList->topLevelItemCount(), 3);
    EXPECT_EQ(treeRow(QStringLiteral("基金合计"))->text(TOpenFundsRegisterFm::ColValue), QStringLiteral("0.00"));
    // The total's share stays at 100 although its value is zero, a case where dividing value by
    // total would have no result.
    EXPECT_EQ(treeRow(QStringLiteral("基金合计"))->text(TOpenFundsRegisterFm::ColShare), QStringLiteral("100.00"));
    EXPECT_TRUE(fund->Pie->isHidden());
}

TEST_F(OpenFundsRegisterTest, ThePasswordIsNeverShownAndOnlyItsOwnRowReplacesIt)
{
    // The details row has an empty password column while the password itself lies in the secret
    // store, so the stars on the page can come only from the store.
    native(QStringLiteral("INSERT INTO TBAcctDetail (AcctID, AcctNo, Password) VALUES (10, '', '')"));
    secrets.secrets.insert(passwordKey(), QStringLiteral("s3cret"));
    openFund(1);
    EXPECT_EQ(attr("密码")->text(TtvInspector::ColValue), QStringLiteral("******"));
    EXPECT_EQ(attr("账户币种")->text(TtvInspector::ColValue), QStringLiteral("人民币"));

    // Both kinds of quote are in the number, so it survives only if the save handles them inside
    // the SQL. Saving this row must not write the displayed stars back as the password either.
    editAttr("账号", QStringLiteral("12\"3'4"));
    EXPECT_EQ(secrets.secrets.value(passwordKey()), QStringLiteral("s3cret"));
    EXPECT_EQ(value(QStringLiteral("select AcctNo from TBAcctDetail where AcctID=10"), QStringLiteral("AcctNo")),
              QStringLiteral("12\"3'4"));
    // The book's own column stays empty: the secret is not copied into the database.
    EXPECT_EQ(value(QStringLiteral("select Password from TBAcctDetail where AcctID=10"), QStringLiteral("Password")),
              QString());

    editSecret(QStringLiteral("n3w"));
    EXPECT_EQ(secrets.secrets.value(passwordKey()), QStringLiteral("n3w"));
    EXPECT_EQ(attr("密码")->text(TtvInspector::ColValue), QStringLiteral("******"));

    // Clearing the row removes the entry altogether instead of keeping an empty password.
    editSecret(QString());
    EXPECT_FALSE(secrets.secrets.contains(passwordKey()));
}

TEST_F(OpenFundsRegisterTest, AKeptPasswordOfAnAccountWithoutDetailsRowSurvivesOtherEdits)
{
    // Makes sure of the starting point: the edit below has to create the details row, not update
    // one.
    ASSERT_EQ(count(QStringLiteral("from TBAcctDetail where AcctID=10")), 0);
    secrets.secrets.insert(passwordKey(), QStringLiteral("s3cret"));
    openFund(1);
    EXPECT_EQ(attr("密码")->text(TtvInspector::ColValue), QStringLiteral("******"));
    editAttr("账号", QStringLiteral("1234"));
    EXPECT_EQ(value(QStringLiteral("select AcctNo from TBAcctDetail where AcctID=10"), QStringLiteral("AcctNo")),
              QStringLiteral("1234"));
    // Creating the row must not be taken for a new account without a password, which would wipe
    // the one kept.
    EXPECT_EQ(secrets.secrets.value(passwordKey()), QStringLiteral("s3cret"));
}

TEST_F(OpenFundsRegisterTest, TheNameMustBeGivenAndUnique)
{
    openFund(1);
    // Blanks alone count as no name.
    editAttr("账户名称", QStringLiteral("  "));
    EXPECT_EQ(lastBox(), QStringLiteral("账户名称不能为空！"));
    // This name belongs to another account already in the book, so it is refused as a duplicate.
    editAttr("账户名称", QStringLiteral("现金"));
    EXPECT_EQ(lastBox(), QStringLiteral("账户名称不能与已有账户重名！"));
    // Neither refused edit may have reached the database.
    EXPECT_EQ(value(QStringLiteral("select Name from TBStdAcct where ID=10"), QStringLiteral("Name")),
              QStringLiteral("我的基金"));
}

TEST_F(OpenFundsRegisterTest, ThePageIsKnownByItsClassNameForKindTen)
{
    // The 10 here is the account kind, not the account's ID.
    EXPECT_EQ(pagetable::GetRegisterFormName(10, QString()), QStringLiteral("TOpenFundsRegisterFm"));
    const auto make = pagetable::FindPageClass(QStringLiteral("TOpenFundsRegisterFm"));
    ASSERT_TRUE(make);
    // The page made by the factory belongs to the caller; the unique_ptr frees it at the end of
    // the test.
    std::unique_ptr<TChildForm> page(make());
    auto *register_ = qobject_cast<TOpenFundsRegisterFm *>(page.get());
    ASSERT_NE(register_, nullptr);
    EXPECT_EQ(page->windowTitle(), QStringLiteral("基金交易明细"));
    // The kinds are joined in menu order without separators, so the check covers their sequence as
    // well as their presence.
    QStringList kinds;
    for (QAction *a : register_->pmOther->actions())
        if (!a->isSeparator())
            kinds << a->data().toString();
    EXPECT_EQ(kinds.join(QLatin1Char(',')), QStringLiteral("27,28,31,32,69,-1,4,0,52,60"));
}

TEST_F(OpenFundsRegisterTest, TheAddNetValueButtonOpensThePriceEntryForAFund)
{
    openFund();
    QString caption, label;
    // The timer has to be set before the click: the dialog is modal and holds up the click until
    // it closes, so the callback runs in the dialog's own event loop, reads its texts and closes
    // it. Had no such dialog opened, both strings would stay empty and the checks below would
    // fail.
    QTimer::singleShot(0, [&] {
        if (auto *dialog = qobject_cast<market::TEditSecurityPriceFm *>(QApplication::activeModalWidget())) {
            caption = dialog->windowTitle();
            label = dialog->RzLabelPrice->text();
            dialog->reject();
        }
    });
    fund->RzBitBtn1->click();
    EXPECT_EQ(caption, QStringLiteral("添加基金净值"));
    EXPECT_EQ(label, QStringLiteral("净值"));
}

} // namespace
} // namespace open_funds_register_test
