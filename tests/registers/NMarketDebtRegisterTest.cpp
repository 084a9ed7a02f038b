// The treasury-bond register: buy, sale, maturity, early-encashment and coupon rows typed into the
// grid with their amounts worked out from face amount, clean price, accrued interest and fee; the
// refusals; what each kind saves; the footer; the balance detail with shares, next coupon dates and
// maturity dates; the password row kept out of sight; and the page known by its class name.
#include "DealFixture.h"

#include "NMarketDebtRegister.h"
#include "RegisterDialogs.h"

#include "AcctDicAdapter.h"
#include "FakeSecretStore.h"
#include "MoneyPanel.h"
#include "PageTable.h"
#include "PieFrame.h"
#include "PriceMemory.h"
#include "SecretStore.h"
#include "StockTrans.h"
#include "TransType.h"
#include "tvInspector.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace n_market_debt_register_test {

using namespace registertest;
using registers::TDealRowState;
using registers::TNMarketDebtRegisterFm;

namespace {

// These three IDs are repeated as literals in the SQL of SetUp and of some tests; a change here
// has to be made there as well.
constexpr int DebtAcct = 20; // treasury bonds, RMB
constexpr int Bond3 = 200;   // coupons 15 March and 15 September, matures 2029-09-15
constexpr int Bond5 = 201;   // no coupon date

// Puts a treasury-bond account and two bonds into the book and replaces the secret store by a
// fake. Tests then save earlier deals with buy, open the page with openDebt, type into its grid or
// attribute list, and check both what is displayed and what reached the book.
class NMarketDebtRegisterTest : public DealTest
{
protected:
    void SetUp() override
    {
        DealTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // inserts below would run on a fixture that is not ready.
        if (HasFatalFailure())
            return;
        // Account type 9 is what makes this a treasury-bond account; the page lookup in the last
        // test asks for the same number.
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (20, '我的国债', 9, 1)"));
        native(QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES "
                              "(200, 5, '三年期 国债'), (201, 5, '五年期国债')"));
        // Bond3 gets two coupon dates and Bond5 gets NULL for both, which the balance detail has
        // to show as an empty next coupon.
        native(QStringLiteral("INSERT INTO TBDebtObject (TransObjID, DebtName, PubDate, EndDate, Rate, PayDate1, "
                              "PayDate2, PayType, CurrType) VALUES "
                              "(200, '三年期 国债', '2026-09-15', '2029-09-15', 2.5, '2026-03-15', '2026-09-15', 1, 1), "
                              "(201, '五年期国债', '2026-01-10', '2031-01-10', 3.0, NULL, NULL, 0, 1)"));
        // Adapters, dictionary tables and balances are set up after the inserts, because those
        // rows were written by plain SQL and not through the program's own classes.
        InstallDicAdapters();
        RebuildDicTables();
        FreeAcctObjBalance();
        InitAcctObjBalance();
        // The store in force is remembered before the fake takes its place, so that TearDown can
        // put it back.
        m_savedStore = GetSecretStore();
        SetSecretStore(&secrets);
        RegisterRegisterDialogs();
        boxes.clear();
    }
    void TearDown() override
    {
        // The page goes first, while the store, the adapters and the book it may use still exist.
        // The QPointer is null if the page is already gone, and deleting null does nothing. The
        // base class is torn down last.
        delete page.data();
        SetSecretStore(m_savedStore);
        RemoveDicAdapters();
        DealTest::TearDown();
    }

    // Opens the register on its deal grid, or on the balance detail when Page is 1. The account is
    // set before RefreshData, which loads by it. The fixture keeps ownership of the page returned,
    // so callers must not delete it.
    TNMarketDebtRegisterFm *openDebt(int Page = 0)
    {
        page = new TNMarketDebtRegisterFm;
        page->PageId = DebtAcct;
        page->resize(1000, 700);
        page->show();
        if (Page != 0)
            page->SetPage(Page);
        page->RefreshData();
        pump();
        return page;
    }
    // Face amount of Bond bought into the account for Cost, paid from the account itself.
    void buy(int Bond, double Face, double Cost)
    {
        TNMarketBondBuy deal;
        deal.SetSecuAcct(DebtAcct);
        deal.ObjectID = Bond;
        // The price is per 100 of face amount: 20000 paid for a face of 20000 gives 100. Face must
        // not be zero.
        deal.Price = Cost / Face * 100;
        deal.SetQuantity(Currency::fromDouble(Face));
        deal.SetAmount(Currency::fromDouble(Cost));
        // Dated from the fixture's day at the time of the call; a test that moves today afterwards
        // leaves this deal where it was.
        deal.SetTransDate(today - 10);
        EXPECT_TRUE(deal.Save()) << logText();
    }
    // Picks the entry of the cell menu by the kind stored in its data and hands it to CellAction
    // directly. A kind that the menu lacks is passed over silently.
    void action(int Kind)
    {
        for (QAction *a : page->pmCellAction->actions())
            if (a->data().toInt() == Kind)
                page->CellAction(a);
    }
    void type(const char *Field, const QString &Text) { page->Rows.SetText(QLatin1String(Field), Text); }
    // The text as the grid displays it in the current row, with thousands separators, and not the
    // stored value.
    QString cell(const char *Field) const
    {
        return page->DBGrid->RowModel()->CellText(page->Rows.CurrentRow(), page->DBGrid->ColumnOf(QLatin1String(Field)));
    }
    // A new row of Kind on Bond with face amount, clean price, accrued interest and fee typed.
    void typeRow(int Kind, int Bond, const char *Face, const char *Price, const char *Accrued, const char *Fee)
    {
        // The freshly opened grid must stand on a new row. A failure here leaves only this helper,
        // and the calling test goes on.
        ASSERT_EQ(page->Rows.State(), TDealRowState::Insert);
        // A kind of -1 or a bond of 0 leaves that choice unmade, which the refusal cases use.
        if (Kind > 0)
            action(Kind);
        if (Bond > 0)
            page->ChooseBond(Bond);
        // Typed in a fixed order with the fee last, so the amount read afterwards follows from all
        // four figures. The Commission field holds the accrued interest per 100 of face, not a
        // fee.
        type("Quantity", QLatin1String(Face));
        type("Price", QLatin1String(Price));
        type("Commission", QLatin1String(Accrued));
        type("TotalFee", QLatin1String(Fee));
    }
    // The chosen columns of one saved transaction as text, separated by bars, such as
    // 22|101.5|1.2|5.
    QString header(int TransId, const char *Fields)
    {
        return testenv::rowsText(*conn.GetConnection(),
                                 QStringLiteral("SELECT %1 FROM TBTransaction WHERE ID=%2").arg(QLatin1String(Fields)).arg(TransId))
            .trimmed();
    }
    // Finds a row of the balance detail by its exact name; null when there is none, so callers
    // assert before they use it.
    QTreeWidgetItem *treeRow(const QString &Name) const
    {
        const QList<QTreeWidgetItem *> found = page->dxTreeList->findItems(Name, Qt::MatchExactly, TNMarketDebtRegisterFm::ColName);
        return found.isEmpty() ? nullptr : found.first();
    }
    QTreeWidgetItem *attr(const char *Caption) const
    {
        for (int i = 0; i < page->tvInspAttr->topLevelItemCount(); ++i)
            if (page->tvInspAttr->topLevelItem(i)->text(0) == QString::fromUtf8(Caption))
                return page->tvInspAttr->topLevelItem(i);
        return nullptr;
    }
    // Types into an attribute row as its editor does when it closes.
    void editAttr(const char *Caption, const QString &Text)
    {
        QTreeWidgetItem *row = attr(Caption);
        ASSERT_NE(row, nullptr) << Caption;
        page->tvInspAttr->setCurrentItem(row);
        if (TtvInspector::RowKind(row) == TtvInspector::rkMask) {
            // As the row's editor does: the secret into its role, the mask on show.
            {
                // Either of the two calls below would emit itemChanged by itself, and the first
                // would do so before the mask is in place. The blocker holds them back until both
                // are done.
                const QSignalBlocker quiet(page->tvInspAttr);
                row->setData(TtvInspector::ColValue, TtvInspector::SecretRole, Text);
                row->setText(TtvInspector::ColValue, Text.isEmpty() ? QString() : QStringLiteral("******"));
            }
            // Emitted by hand once the blocker's scope has ended, since a blocked widget would
            // send nothing. The page thus sees a single change with secret and mask both set.
            emit page->tvInspAttr->itemChanged(row, TtvInspector::ColValue);
        } else {
            // For an ordinary row setText itself emits itemChanged, so no further signal is
            // needed.
            row->setText(TtvInspector::ColValue, Text);
        }
        pump();
    }
    // Built from the open database and the account, so a secret put into the fake under this key
    // is the one the page looks up.
    QString passwordKey() const { return AcctPasswordKey(CurrentConnection->GetDatabase(), DebtAcct, false); }

    // A QPointer, because the page may be destroyed before TearDown; it then reads as null instead
    // of dangling.
    QPointer<TNMarketDebtRegisterFm> page;
    testenv::FakeSecretStore secrets;

private:
    TSecretStore *m_savedStore = nullptr;
};

// --- the amount while typing ------------------------------------------------------------------------

struct AmountCase
{
    const char *name;
    int kind;
    const char *price;
    const char *amount;
};

class BondAmountTest : public NMarketDebtRegisterTest, public ::testing::WithParamInterface<AmountCase>
{
};

// A holding of 20000 is bought first, so that the kinds which give up 10000 of face have something
// to take it from.
TEST_P(BondAmountTest, FaceTimesCleanPriceAndAccruedPerHundredWithTheFee)
{
    const AmountCase &c = GetParam();
    buy(Bond3, 20000, 20000);
    openDebt();
    typeRow(c.kind, Bond3, "10000", c.price, "1.2", "5");
    EXPECT_EQ(cell("AMT"), QString::fromUtf8(c.amount));
    EXPECT_EQ(cell("TransType"), TNMarketDebtRegisterFm::GetKindText(c.kind));
}

// The value is 10000 / 100 × (101.5 + 1.2) = 10270. A buy adds the fee of 5, a sale subtracts it
// and early encashment leaves it out. Maturity counts neither accrued interest nor fee: 10000 /
// 100 × 100 = 10000.
INSTANTIATE_TEST_SUITE_P(Rows, BondAmountTest,
                         ::testing::Values(AmountCase{"Buy", TTT_NMarketBondBuy, "101.5", "10,275.00"},
                                           AmountCase{"Sell", TTT_NMarketBondSell, "101.5", "10,265.00"},
                                           AmountCase{"EarlyEncashment", TTT_NMarketBondCashAhead, "101.5", "10,270.00"},
                                           AmountCase{"MaturityAtPar", TTT_NMarketBondMature, "100", "10,000.00"}),
                         [](const ::testing::TestParamInfo<AmountCase> &Info) { return std::string(Info.param.name); });

// A face of 100 at price 1 is worth 1.00, less the fee of 0.5 makes 0.50. A fee of 5 would give
// -4.00, so the amount keeps its last value while the fee itself is accepted.
TEST_F(NMarketDebtRegisterTest, ASaleWhoseFeeExceedsItsValueLeavesTheAmount)
{
    buy(Bond3, 20000, 20000);
    openDebt();
    typeRow(TTT_NMarketBondSell, Bond3, "100", "1", "0", "0.5");
    ASSERT_EQ(cell("AMT"), QStringLiteral("0.50"));
    type("TotalFee", QStringLiteral("5"));
    EXPECT_EQ(cell("AMT"), QStringLiteral("0.50"));
    // A text that is not a number leaves the fee as it was.
    type("TotalFee", QStringLiteral("abc"));
    EXPECT_DOUBLE_EQ(page->Rows.FloatValue(QStringLiteral("TotalFee")), 5);
}

TEST_F(NMarketDebtRegisterTest, ACouponIsTypedByHandAndNotRecomputed)
{
    buy(Bond3, 20000, 20000);
    openDebt();
    typeRow(TTT_NMarketInterest, Bond3, "10000", "101.5", "1.2", "5");
    // Face, price, accrued interest and fee are all typed, yet the amount stays empty for a
    // coupon. Once typed, it also survives a later change of the price.
    EXPECT_EQ(cell("AMT"), QString());
    type("AMT", QStringLiteral("250"));
    type("Price", QStringLiteral("99"));
    EXPECT_EQ(cell("AMT"), QStringLiteral("250.00"));
}

// --- posting ------------------------------------------------------------------------------------------

class BondOnRefusingDisk : public NMarketDebtRegisterTest, public ::testing::WithParamInterface<testenv::DiskRefusal>
{
};

TEST_P(BondOnRefusingDisk, TheRegisterSaysWhyAndTheBookKeepsItsRows)
{
    // The lambda opens the page and types the row but does not post it; it hands the page over to
    // the helper.
    postOnRefusingDisk(GetParam(), [&] {
        openDebt();
        typeRow(TTT_NMarketBondBuy, Bond3, "10000", "101.5", "1.2", "5");
        return page.data();
    });
}

INSTANTIATE_TEST_SUITE_P(Disks, BondOnRefusingDisk, ::testing::ValuesIn(testenv::DiskRefusals),
                         [](const auto &Info) { return std::string(Info.param.name); });

TEST_F(NMarketDebtRegisterTest, ABuyRowSavesItsPricesAndPaysFromTheAccount)
{
    openDebt();
    // No earlier purchase here, so the balances come from this row alone: 10000 of face, and cash
    // of -(10000 / 100 × 102.7 + 5) = -10275.
    typeRow(TTT_NMarketBondBuy, Bond3, "10000", "101.5", "1.2", "5");
    ASSERT_TRUE(page->Rows.Post()) << lastBox();
    const int id = lastTransId();
    EXPECT_EQ(header(id, "TransType, Price, Commission, TotalFee"), QStringLiteral("22|101.5|1.2|5"));
    EXPECT_DOUBLE_EQ(cached(DebtAcct, Bond3), 10000);
    EXPECT_DOUBLE_EQ(cached(DebtAcct, RMB), -10275);
}

// The earlier purchase left the bond account with cash of -20000, and that figure must not move.
// The proceeds of 10265 appear in the bank account, while the face falls from 20000 to 10000.
TEST_F(NMarketDebtRegisterTest, ASalePaidIntoAnotherAccountLeavesThisAccountsCash)
{
    buy(Bond3, 20000, 20000);
    openDebt();
    typeRow(TTT_NMarketBondSell, Bond3, "10000", "101.5", "1.2", "5");
    page->Rows.SetValue(QStringLiteral("XX"), BankAcct);
    page->Rows.SetValue(QStringLiteral("CAcct"), BankAcct);
    ASSERT_TRUE(page->Rows.Post()) << lastBox();
    EXPECT_DOUBLE_EQ(cached(DebtAcct, Bond3), 10000);
    EXPECT_DOUBLE_EQ(cached(DebtAcct, RMB), -20000);
    EXPECT_DOUBLE_EQ(cached(BankAcct, RMB), 10265);
}

// One kind with the fields it saves and its effect on an account that already holds 20000 of face.
struct SavedCase
{
    const char *name;
    int kind;
    const char *fields; // TransType, Price, Commission, TotalFee as saved
    // The face remaining after the row, and the cash it brings in, counted from the -20000 that
    // the purchase left.
    double faceLeft, cash;
};

class BondSavedTest : public NMarketDebtRegisterTest, public ::testing::WithParamInterface<SavedCase>
{
};

TEST_P(BondSavedTest, EachKindKeepsOnlyItsOwnFields)
{
    const SavedCase &c = GetParam();
    buy(Bond3, 20000, 20000);
    openDebt();
    typeRow(c.kind, Bond3, "10000", "100", "1.2", "5");
    // The amount of a coupon is not worked out from the other fields, so it has to be typed before
    // posting.
    if (c.kind == TTT_NMarketInterest)
        type("AMT", QStringLiteral("300"));
    ASSERT_TRUE(page->Rows.Post()) << lastBox();
    EXPECT_EQ(header(lastTransId(), "TransType, Price, Commission, TotalFee"), QString::fromUtf8(c.fields));
    EXPECT_DOUBLE_EQ(cached(DebtAcct, Bond3), c.faceLeft);
    EXPECT_DOUBLE_EQ(cached(DebtAcct, RMB), -20000 + c.cash);
}

// All three rows are typed with accrued interest 1.2 and fee 5, but a kind saves 0 for what it
// does not use. Early encashment keeps the accrued interest and so pays 10000 / 100 × 101.2 =
// 10120; maturity drops it and pays 10000.
INSTANTIATE_TEST_SUITE_P(
    Rows, BondSavedTest,
    ::testing::Values(SavedCase{"CouponMovesNoFace", TTT_NMarketInterest, "26|0|0|0", 20000, 300},
                      SavedCase{"MaturityWithoutAccruedOrFee", TTT_NMarketBondMature, "24|100|0|0", 10000, 10000},
                      SavedCase{"EarlyEncashmentWithoutFee", TTT_NMarketBondCashAhead, "25|100|1.2|0", 10000, 10120}),
    [](const ::testing::TestParamInfo<SavedCase> &Info) { return std::string(Info.param.name); });

// The texts to type and the message expected. An empty amount means that none is typed, and a bond
// of 0 that none is chosen.
struct RefusalCase
{
    const char *name;
    int kind; // -1: none chosen
    int bond;
    const char *face, *price, *accrued, *fee, *amount;
    const char *message;
};

class BondRefusalTest : public NMarketDebtRegisterTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(BondRefusalTest, ARowThatIsNotADealStaysInEditing)
{
    const RefusalCase &c = GetParam();
    buy(Bond3, 20000, 20000);
    openDebt();
    // Counted after the purchase that prepares the holding, so only a row written by the refused
    // post would change it.
    const int before = bookCount();
    typeRow(c.kind, c.bond, c.face, c.price, c.accrued, c.fee);
    if (*c.amount)
        type("AMT", QLatin1String(c.amount));
    EXPECT_FALSE(page->Rows.Post());
    EXPECT_EQ(lastBox(), QString::fromUtf8(c.message));
    // The row is still in its insert state after the refusal, so what was typed can be corrected
    // and posted again.
    EXPECT_EQ(page->Rows.State(), TDealRowState::Insert);
    EXPECT_EQ(bookCount(), before);
}

// A missing kind and a missing bond have messages of their own. Negative fees, negative accrued
// interest, zero face and zero price share one message, and a coupon of zero is refused for its
// amount.
INSTANTIATE_TEST_SUITE_P(
    Rows, BondRefusalTest,
    ::testing::Values(RefusalCase{"NoKind", -1, Bond3, "100", "100", "0", "0", "", "请选择交易活动！"},
                      RefusalCase{"NoBond", TTT_NMarketBondBuy, 0, "100", "100", "0", "0", "", "请选择债券代码！"},
                      RefusalCase{"BuyWithNegativeFee", TTT_NMarketBondBuy, Bond3, "10000", "101.5", "1.2", "-1", "",
                                  "请输入正确的债券交易记录！"},
                      RefusalCase{"SaleWithoutFace", TTT_NMarketBondSell, Bond3, "0", "101.5", "0", "0", "",
                                  "请输入正确的债券交易记录！"},
                      RefusalCase{"MaturityWithoutPrice", TTT_NMarketBondMature, Bond3, "100", "0", "0", "0", "",
                                  "请输入正确的债券交易记录！"},
                      RefusalCase{"EarlyWithNegativeAccrued", TTT_NMarketBondCashAhead, Bond3, "100", "100", "-1", "0", "",
                                  "请输入正确的债券交易记录！"},
                      RefusalCase{"CouponOfNothing", TTT_NMarketInterest, Bond3, "0", "0", "0", "0", "0",
                                  "请输入正确的金额！"}),
    [](const ::testing::TestParamInfo<RefusalCase> &Info) { return std::string(Info.param.name); });

TEST_F(NMarketDebtRegisterTest, TheCellMenuTypesOnlyBondKindsAndListsHeldBondsForASale)
{
    buy(Bond3, 20000, 20000);
    openDebt();
    // Collects the bond IDs attached to the entries of the selection list, which is filled anew by
    // every FillRowBondList call.
    auto keys = [this] {
        QList<int> list;
        for (int i = 0; i < page->SelBond->Items()->Count(); ++i)
            list << page->SelBond->Items()->Objects(i);
        return list;
    };
    action(TTT_NMarketBondSell);
    EXPECT_EQ(page->Rows.IntValue(QStringLiteral("TransType")), TTT_NMarketBondSell);
    // Only Bond3 has been bought, so a sale must not offer Bond5; the list for a buy offers it
    // although none is held.
    page->FillRowBondList(TTT_NMarketBondSell);
    EXPECT_TRUE(keys().contains(Bond3));
    EXPECT_FALSE(keys().contains(Bond5));
    page->FillRowBondList(TTT_NMarketBondBuy);
    EXPECT_TRUE(keys().contains(Bond5));
}

// --- footer and overview ----------------------------------------------------------------------------

TEST_F(NMarketDebtRegisterTest, TheFooterTotalsBondsAndCash)
{
    buy(Bond3, 10000, 10000);
    addTrans(DebtAcct, 30000, today - 5);
    openDebt();
    EXPECT_EQ(page->LbAcctType->text(), QStringLiteral("账户类型：(人民币)国债"));
    // Cash is the 30000 paid in less the 10000 spent on the bond.
    EXPECT_EQ(page->editsum->text(), QStringLiteral("20,000.00"));
    EXPECT_EQ(page->editFrozenCapital->text(), QStringLiteral("0.00"));
    // The market value is read back instead of being fixed as a number. The English locale accepts
    // the thousands separators, and a text that cannot be read gives 0, which the next check
    // catches.
    const double market = QLocale(QLocale::English).toDouble(page->EditEXp->text());
    EXPECT_GT(market, 0);
    EXPECT_DOUBLE_EQ(QLocale(QLocale::English).toDouble(page->editBaba->text()), market + 20000);
}

TEST_F(NMarketDebtRegisterTest, TheBalanceDetailNamesEachBondsNextCouponAndMaturity)
{
    buy(Bond3, 10000, 10000);
    buy(Bond5, 5000, 5000);
    addTrans(DebtAcct, 30000, today - 5);
    // The day after Bond3's March coupon, so the next one is 15 September. It is moved only after
    // the deals are saved, and before the page is opened.
    today = day(2026, 3, 16);
    openDebt(1);
    QTreeWidgetItem *bond3 = treeRow(QStringLiteral("三年期 国债"));
    ASSERT_NE(bond3, nullptr);
    EXPECT_EQ(bond3->text(TNMarketDebtRegisterFm::ColNextPay), QStringLiteral("09月15日"));
    EXPECT_EQ(bond3->text(TNMarketDebtRegisterFm::ColMaturity), QStringLiteral("2029-09-15"));
    QTreeWidgetItem *bond5 = treeRow(QStringLiteral("五年期国债"));
    ASSERT_NE(bond5, nullptr);
    EXPECT_EQ(bond5->text(TNMarketDebtRegisterFm::ColNextPay), QString());
    QTreeWidgetItem *cash = treeRow(QStringLiteral("账户资金"));
    QTreeWidgetItem *total = treeRow(QStringLiteral("总计"));
    ASSERT_NE(cash, nullptr);
    ASSERT_NE(total, nullptr);
    // 30000 paid in, less 10000 and 5000 for the two bonds.
    EXPECT_EQ(cash->text(TNMarketDebtRegisterFm::ColBalance), QStringLiteral("15,000.00"));
    EXPECT_FALSE(cash->text(TNMarketDebtRegisterFm::ColShare).isEmpty());
    EXPECT_EQ(total->text(TNMarketDebtRegisterFm::ColShare), QStringLiteral("100"));
    EXPECT_EQ(page->dxTreeList->indexOfTopLevelItem(cash), 0);
    EXPECT_EQ(page->mpAccountDetail->Title(), QStringLiteral("余额明细(人民币)"));
    EXPECT_FALSE(page->Pie->isHidden());
}

// Both rows exist but their share cells have to stay blank, and the negative cash is shown in red.
TEST_F(NMarketDebtRegisterTest, ANegativeCashBalanceLeavesEveryShareEmpty)
{
    buy(Bond3, 10000, 10000); // paid from the account itself: cash -10,000
    openDebt(1);
    ASSERT_NE(treeRow(QStringLiteral("账户资金")), nullptr);
    for (const char *name : {"账户资金", "三年期 国债"})
        EXPECT_EQ(treeRow(QString::fromUtf8(name))->text(TNMarketDebtRegisterFm::ColShare), QString()) << name;
    EXPECT_EQ(treeRow(QStringLiteral("账户资金"))->foreground(TNMarketDebtRegisterFm::ColBalance).color(), QColor(Qt::red));
}

TEST_F(NMarketDebtRegisterTest, ThePasswordIsNeverShownAndOnlyItsOwnRowReplacesIt)
{
    native(QStringLiteral("INSERT INTO TBAcctDetail (AcctID, AcctNo, Password) VALUES (20, '', '')"));
    // Put into the store before the page opens, because the mask on the password row tells that a
    // secret was found.
    secrets.secrets.insert(passwordKey(), QStringLiteral("s3cret"));
    openDebt(1);
    QStringList captions;
    for (int i = 0; i < page->tvInspAttr->topLevelItemCount(); ++i)
        captions << page->tvInspAttr->topLevelItem(i)->text(0);
    EXPECT_EQ(captions.join(QLatin1Char(',')),
              QStringLiteral("账户名称,账户说明,账号,金融机构,资金账户,联系人,电话,账户所有人,账户币种,密码,备注"));
    EXPECT_EQ(attr("密码")->text(TtvInspector::ColValue), QStringLiteral("******"));

    // Another row's edit keeps the password, and the book's column stays empty.
    editAttr("账号", QStringLiteral("12\"3'4"));
    EXPECT_EQ(secrets.secrets.value(passwordKey()), QStringLiteral("s3cret"));
    EXPECT_EQ(value(QStringLiteral("select AcctNo from TBAcctDetail where AcctID=20"), QStringLiteral("AcctNo")),
              QStringLiteral("12\"3'4"));
    // The secret lives in the store only; saving another attribute must not copy it into the
    // book's column.
    EXPECT_EQ(value(QStringLiteral("select Password from TBAcctDetail where AcctID=20"), QStringLiteral("Password")),
              QString());

    editAttr("密码", QStringLiteral("n3w"));
    EXPECT_EQ(secrets.secrets.value(passwordKey()), QStringLiteral("n3w"));
    EXPECT_EQ(attr("密码")->text(TtvInspector::ColValue), QStringLiteral("******"));

    // Emptying the row removes the entry from the store instead of keeping an empty secret, and
    // the mask disappears with it.
    editAttr("密码", QString());
    EXPECT_FALSE(secrets.secrets.contains(passwordKey()));
    EXPECT_EQ(attr("密码")->text(TtvInspector::ColValue), QString());
}

TEST_F(NMarketDebtRegisterTest, AKeptPasswordOfAnAccountWithoutDetailsRowSurvivesOtherEdits)
{
    // The case depends on there being no details row at the start; the first edit has to create it
    // without losing the stored password.
    ASSERT_EQ(count(QStringLiteral("from TBAcctDetail where AcctID=20")), 0);
    secrets.secrets.insert(passwordKey(), QStringLiteral("s3cret"));
    openDebt(1);
    EXPECT_EQ(attr("密码")->text(TtvInspector::ColValue), QStringLiteral("******"));
    editAttr("账号", QStringLiteral("1234"));
    pump();
    EXPECT_EQ(value(QStringLiteral("select AcctNo from TBAcctDetail where AcctID=20"), QStringLiteral("AcctNo")),
              QStringLiteral("1234"));
    EXPECT_EQ(secrets.secrets.value(passwordKey()), QStringLiteral("s3cret"));
}

TEST_F(NMarketDebtRegisterTest, ThePageIsKnownByItsClassNameAndKeepsItsCaption)
{
    // 9 is the account type that SetUp gives to the bond account.
    EXPECT_EQ(pagetable::GetRegisterFormName(9, QString()), QStringLiteral("TNMarketDebtRegisterFm"));
    const auto make = pagetable::FindPageClass(QStringLiteral("TNMarketDebtRegisterFm"));
    // The lookup returns a function that creates the page. It is checked before the call, since
    // calling an empty one would end the test run.
    ASSERT_TRUE(make);
    std::unique_ptr<TChildForm> made(make());
    // The function returns the base class, so the cast is what proves that the right page was
    // made.
    EXPECT_NE(qobject_cast<TNMarketDebtRegisterFm *>(made.get()), nullptr);
    openDebt();
    EXPECT_EQ(page->windowTitle(), QStringLiteral("国债交易明细"));
    EXPECT_EQ(page->sbAppend->text(), QStringLiteral("其它活动"));
    QStringList kinds;
    for (QAction *a : page->pmOther->actions())
        if (!a->isSeparator())
            kinds << QString::number(a->data().toInt());
    // 24, 25 and 26 are maturity, early encashment and coupon, as in the saved rows above; the buy
    // kind, 22, is not in this menu.
    EXPECT_EQ(kinds.join(QLatin1Char(',')), QStringLiteral("20,21,24,25,26,4,0"));
}

} // namespace
} // namespace n_market_debt_register_test
