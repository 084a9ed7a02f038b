// The securities register: buy, sell, bonus-share, dividend and maturity rows typed into the grid
// with their amounts and fees computed from the fee schedule, the refusals, the kind changed from the
// cell menu, the security lists, the cash of another account, the footer, and the overview's holdings
// tree with its break-even prices, the attributes with the password kept out of sight, and the page
// known to the controller by its class name.
#include "DealFixture.h"

#include "LocalQuoteService.h"
#include "SecurityQuota.h"
#include "SecurityQuotaObj.h"
#include "SecurityRegister.h"
#include "InvestingCenter.h"
#include "EditSecurityPrice.h"
#include "SecuHoldingsTab.h"
#include "SecuPriceCalc.h"
#include "LsDropDownEdit.h"
#include "RegisterDialogs.h"
#include "UserScript.h"

#include "AcctDicAdapter.h"
#include "AcctKinds.h"
#include "BondCalc.h"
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
#include <QLocale>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace security_register_test {

using namespace registertest;
using registers::TDealRowState;
using registers::TSecurityRegisterFm;

namespace {

// These ids are written out again as literals in the INSERT statements of SetUp, so a change here
// has to be made there too.
constexpr int SecuAcct = 10; // A shares, RMB
constexpr int Pufa = 100;    // 600000, Shanghai share: fee type 1
constexpr int Bond = 101;    // 010107, Shanghai bond
constexpr int Sfz = 102;     // 000001, Shenzhen share

// Builds one securities account with three securities and a known fee schedule, then lets each
// test work on it from two sides: buy, apply and price put data behind the register, while
// typeRow, action, type and cell drive and read the row being edited. Tests book first and call
// openSecu afterwards, because the form reads the book when it is refreshed.
class SecurityRegisterTest : public DealTest
{
protected:
    // The order matters: the rows go into the database first, then the dictionaries and the
    // balance cache are built anew over them, and only then are the global price memory and secret
    // store exchanged for ones of this test.
    void SetUp() override
    {
        DealTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so its outcome has to
        // be asked for here before the connection is used.
        if (HasFatalFailure())
            return;
        // The shared database is copied into the test's own folder because the fee schedule in it
        // is updated below; the copy in the data directory keeps its values for other tests.
        const QString shared = folder.file(QStringLiteral("lslink.mdb"));
        ASSERT_TRUE(testenv::copyWritable(testenv::dataDir() + QStringLiteral("/lslink.mdb"), shared));
        conn.GetConnection()->attach(shared, QStringLiteral("lslink"));
        // Fee type 1: commission 0.3 %, stamp duty 0.1 %, minimum commission 5, transfer fee 1.
        native(QStringLiteral("UPDATE lslink.TbTransFee SET (YJFL, YHSL, JSFL, JYGF, ZDYJ, GHF, FJF, JSFSX) = "
                              "(0.003, 0.001, 0, 0, 5, 1, 0, 0) WHERE Type=1"));
        // The account starts with no money, which is why the cash expected after a purchase is
        // negative throughout these tests.
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (10, '股票账户', 8, 1)"));
        native(QStringLiteral("INSERT INTO TBSecurityAcct (AcctID, SecuAcctType) VALUES (10, 1)"));
        native(QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES "
                              "(100, 3, '浦发银行'), (101, 3, '国债0107'), (102, 3, '深发展')"));
        native(QStringLiteral("INSERT INTO TBSecurities (TransObjID, SecuName, SecuCode, SecuType, CurrType) VALUES "
                              "(100, '浦发银行', '600000', 2, 1), (101, '国债0107', '010107', 4, 1), "
                              "(102, '深发展', '000001', 1, 1)"));
        // Dictionaries and balances are set up after the inserts above, so account 10 and
        // securities 100 to 102 are already in the tables when they are read.
        InstallDicAdapters();
        RebuildDicTables();
        FreeAcctObjBalance();
        InitAcctObjBalance();
        // PriceMemory is a global pointer. The test gets a fresh one, so a security has a closing
        // price only after price() was called for it; TearDown deletes it and puts the saved one
        // back.
        m_savedPrices = PriceMemory;
        PriceMemory = new TPriceMemory;
        m_savedStore = GetSecretStore();
        // Passwords go to the fake store, whose map the tests read and fill directly. The store is
        // a member of the fixture, so it lives until after TearDown has put the old one back.
        SetSecretStore(&secrets);
        RegisterRegisterDialogs();
        // Messages recorded during the set-up are dropped, so lastBox() and boxes.empty() speak
        // only of what the test itself caused.
        boxes.clear();
    }
    void TearDown() override
    {
        // The form goes first, while the price memory, the secret store and the dictionaries it
        // was opened with are still in place. The pointer is null when a test opened no form, and
        // deleting null does nothing.
        delete secu.data();
        SetSecretStore(m_savedStore);
        delete PriceMemory;
        PriceMemory = m_savedPrices;
        RemoveDicAdapters();
        DealTest::TearDown();
    }

    // Page 0 is the grid with its footer, 1 the overview with the holdings tree and attributes, 2
    // the holdings tab. The form belongs to the fixture and is deleted in TearDown; a second call
    // in one test would drop the only pointer to the first form.
    TSecurityRegisterFm *openSecu(int Page = 0)
    {
        secu = new TSecurityRegisterFm;
        // The account has to be set before the form is shown and refreshed, since the refresh
        // loads the rows of this account.
        secu->PageId = SecuAcct;
        secu->resize(1000, 700);
        secu->show();
        if (Page != 0)
            secu->SetPage(Page);
        secu->RefreshData();
        pump();
        return secu;
    }
    // Units of Object bought into the account for Cost in all, paid from the account itself; the
    // price stored as the purchase stores it, for a bond per 100 of face value.
    int buy(int Object, qint64 Units, double Cost)
    {
        TStockBuy deal;
        deal.SetSecuAcct(SecuAcct);
        deal.ObjectID = Object;
        // The fee and commission computed by the call are not put on the deal; only its return
        // value is used, as the factor from unit cost to stored price. Cost therefore stands for
        // the whole payment: 1000 shares for 10,000 lower the cash by exactly 10,000, without the
        // 41 a typed row would add.
        double fee = 0, commission = 0;
        deal.Price = Cost / double(Units)
                     * TBondCalc().CalcTradeFee(Object, double(Units), Cost / double(Units), fee, commission, SecuAcct);
        deal.SetQuantity(Currency::fromUnits(Units));
        deal.SetAmount(Currency::fromDouble(Cost));
        // Ten days back places these deals before the applications made by apply(), which are
        // dated yesterday.
        deal.SetTransDate(jetdate::today() - 10);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns the id.
        EXPECT_TRUE(deal.Save()) << logText();
        return deal.ID;
    }
    // An application for new shares of Amount, paid from the account itself and not answered yet.
    int apply(double Amount)
    {
        TStockOrderBuy order;
        order.SecuAcct = SecuAcct;
        order.ObjectID = Sfz;
        // The quantity is the same for every application; only Amount differs, and the tests look
        // at nothing but the money.
        order.Quantity = Currency::fromUnits(1000);
        order.SetAmount(Currency::fromDouble(Amount));
        order.SetTransDate(jetdate::today() - 1);
        EXPECT_TRUE(order.Save()) << logText();
        return order.ID;
    }
    void price(int Object, double Value)
    {
        // The price is per single unit, dated today. For a bond that means per 1 of face value:
        // 0.99 given here is shown as 99.0000 in the tree.
        PriceMemory->AddRecord({jetdate::today(), RMB, Currency::fromDouble(Value), Object, Currency::fromUnits(1)});
    }
    // Looks up the entry of the cell menu whose data is Kind and hands it to the form's handler
    // directly, without opening the menu. A kind that the menu does not hold changes nothing and
    // raises no failure here.
    void action(int Kind)
    {
        for (QAction *a : secu->pmCellAction->actions())
            if (a->data().toInt() == Kind)
                secu->CellAction(a);
    }
    // Sets the field through the row buffer and not through a cell editor; the walks at the end of
    // the file go through the real editors instead.
    void type(const char *Field, const QString &Text) { secu->Rows.SetText(QLatin1String(Field), Text); }
    // Gives the text as the grid displays it, with grouping and fixed decimals, so 10041 reads
    // "10,041.00". The stored values are read with header() instead.
    QString cell(const char *Field) const
    {
        return secu->DBGrid->RowModel()->CellText(secu->Rows.CurrentRow(), secu->DBGrid->ColumnOf(QLatin1String(Field)));
    }
    // A new row of Kind on Object with the quantity and price typed.
    void typeRow(int Kind, int Object, const char *Quantity, const char *Price)
    {
        // The register must stand on its new row, as it does right after openSecu(). A failure
        // here leaves only this helper, not the calling test.
        ASSERT_EQ(secu->Rows.State(), TDealRowState::Insert);
        // Kind and security come before the figures, so that when the price is typed last
        // everything the fees and the amount depend on is known.
        action(Kind);
        secu->ChooseSecurity(Object);
        type("Quantity", QLatin1String(Quantity));
        type("Price", QLatin1String(Price));
    }
    // Returns the chosen columns of the stored transaction joined by "|", in the order asked for,
    // for example "13|10|30|41".
    QString header(int TransId, const char *Fields)
    {
        return testenv::rowsText(*conn.GetConnection(),
                                 QStringLiteral("SELECT %1 FROM TBTransaction WHERE ID=%2").arg(QLatin1String(Fields)).arg(TransId))
            .trimmed();
    }
    // The texts of a row of the holdings tree by its first cell.
    QTreeWidgetItem *treeRow(const QString &Name) const
    {
        // Without the recursive flag only top-level rows are searched, by exact text in the name
        // column. The result is null when the name is not listed.
        const QList<QTreeWidgetItem *> found = secu->dxTreeList->findItems(Name, Qt::MatchExactly, TSecurityRegisterFm::ColName);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Finds an attribute by its caption among the top-level rows and returns null when there is
    // none. Tests fetch the row again after an edit instead of holding on to the pointer.
    QTreeWidgetItem *attr(const char *Caption) const
    {
        for (int i = 0; i < secu->tvInspAttr->topLevelItemCount(); ++i)
            if (secu->tvInspAttr->topLevelItem(i)->text(0) == QString::fromUtf8(Caption))
                return secu->tvInspAttr->topLevelItem(i);
        return nullptr;
    }
    // Types into an attribute row as its editor does when it closes.
    void editAttr(const char *Caption, const QString &Text)
    {
        QTreeWidgetItem *row = attr(Caption);
        ASSERT_NE(row, nullptr) << Caption;
        secu->tvInspAttr->setCurrentItem(row);
        // Changing the item's text is what triggers the save; the row is made current first, as it
        // would be while its editor is open. The password row is typed with typeAttr() instead.
        row->setText(TtvInspector::ColValue, Text);
        pump();
    }
    // Types through the row's own editor, as the user does (the password row's editor types blind).
    void typeAttr(const char *Caption, const QString &Text)
    {
        QTreeWidgetItem *row = attr(Caption);
        ASSERT_NE(row, nullptr) << Caption;
        // The value column has to be given here, as the editor is opened on that cell and not on
        // the caption.
        secu->tvInspAttr->setCurrentItem(row, TtvInspector::ColValue);
        secu->tvInspAttr->editItem(row, TtvInspector::ColValue);
        pump();
        // An item view creates its cell editors as children of its viewport, so the open editor is
        // found there.
        auto *editor = secu->tvInspAttr->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        // This expectation ties the helper to the password row: an ordinary attribute's editor
        // shows its text and would fail here.
        EXPECT_EQ(editor->echoMode(), QLineEdit::Password);
        EXPECT_NE(editor->text(), QStringLiteral("s3cret")); // the secret never reaches the editor
        editor->setText(Text);
        // Return makes the view commit the text and close the editor, so the change takes the same
        // way as a user's.
        QTest::keyClick(editor, Qt::Key_Return);
        pump();
    }
    // Worked out on each call from the current connection's database and the account, so that a
    // test and the form look under the same key in the store.
    QString passwordKey() const { return AcctPasswordKey(CurrentConnection->GetDatabase(), SecuAcct, false); }

    // A QPointer becomes null by itself if the form is destroyed elsewhere, which keeps the delete
    // in TearDown from running twice on one form.
    QPointer<TSecurityRegisterFm> secu;
    testenv::FakeSecretStore secrets;

private:
    TPriceMemory *m_savedPrices = nullptr;
    TSecretStore *m_savedStore = nullptr;
};

// --- the grid -------------------------------------------------------------------------------------

class SecurityOnRefusingDisk : public SecurityRegisterTest, public ::testing::WithParamInterface<testenv::DiskRefusal>
{
};

// Runs once for each way a disk can refuse. The function passed in only opens the register and
// types a complete, valid buy; it does not post, so a refusal cannot come from the row's contents.
TEST_P(SecurityOnRefusingDisk, TheRegisterSaysWhyAndTheBookKeepsItsRows)
{
    postOnRefusingDisk(GetParam(), [&] {
        openSecu();
        typeRow(TTT_StockBuy, Pufa, "1000", "10");
        return secu.data();
    });
}

// The name of the refusal becomes part of the test's name, and GoogleTest accepts only letters,
// digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Disks, SecurityOnRefusingDisk, ::testing::ValuesIn(testenv::DiskRefusals),
                         [](const auto &Info) { return std::string(Info.param.name); });

// Worked through: 1000 at 10 make 10,000. Commission is 0.3 %, so 30, above the minimum of 5;
// stamp duty 0.1 % adds 10 and the transfer fee 1. Fees come to 41 and the payment to 10,041.
TEST_F(SecurityRegisterTest, ABuyTakesItsFeesFromTheScheduleAndPaysFromTheAccount)
{
    openSecu();
    typeRow(TTT_StockBuy, Pufa, "1000", "10");
    EXPECT_EQ(cell("Commission"), QStringLiteral("30.00"));
    EXPECT_EQ(cell("TotalFee"), QStringLiteral("41.00"));
    EXPECT_EQ(cell("AMT"), QStringLiteral("10,041.00"));
    EXPECT_EQ(cell("TransType"), QStringLiteral("买入证券"));

    ASSERT_TRUE(secu->Rows.Post()) << lastBox();
    const int id = lastTransId();
    // The database holds the plain numbers behind the formatted cells, with the kind stored as 13.
    EXPECT_EQ(header(id, "TransType, Price, Commission, TotalFee"), QStringLiteral("13|10|30|41"));
    // Posting has to update the balance cache at once: the units arrive in the account and the
    // full payment, fees included, leaves its cash.
    EXPECT_DOUBLE_EQ(cached(SecuAcct, Pufa), 1000);
    EXPECT_DOUBLE_EQ(cached(SecuAcct, RMB), -10041);
    EXPECT_EQ(secu->editsum->text(), QStringLiteral("-10,041.00"));
}

TEST_F(SecurityRegisterTest, AMaturityIsPricedPerHundredOfFaceValue)
{
    // Something has to be held before it can mature; the same 1000 units are redeemed below, so
    // the holding ends at exactly zero.
    buy(Bond, 1000, 980);
    openSecu();
    typeRow(TTT_StockBondMature, Bond, "1000", "100.5");
    // The price counts per 100 of face value: 1000 * 100.5 / 100 = 1,005.00. Taken per unit it
    // would come to 100,500.
    EXPECT_EQ(cell("AMT"), QStringLiteral("1,005.00"));
    ASSERT_TRUE(secu->Rows.Post()) << lastBox();
    EXPECT_EQ(header(lastTransId(), "TransType, Commission, TotalFee"), QStringLiteral("19|0|0"));
    EXPECT_DOUBLE_EQ(cached(SecuAcct, Bond), 0);
}

// More rows than the register reads at open: the last rows show the balance after every row before
// them, and a row posted afterwards carries it on.
TEST_F(SecurityRegisterTest, ALongAccountCarriesItsRunningBalanceToItsLastAndNewRows)
{
    // Each purchase costs one more than the one before, so every row has a different running
    // balance and a skipped or doubled row would show up in the last one.
    const int rows = 300;
    for (int i = 0; i < rows; ++i)
        buy(Pufa, 100, 1000 + i);
    // The sum of 1000 + i over all rows: 300 * 1000 + 300 * 299 / 2 = 344,850. The new row then
    // takes 10,041 more, which leaves -354,891.00.
    const double spent = rows * 1000.0 + rows * (rows - 1) / 2.0;
    openSecu();
    ASSERT_GE(secu->Rows.StoredCount(), rows);
    const int balance = secu->DBGrid->ColumnOf(QStringLiteral("Bala"));
    auto shown = [&](int Row) { return secu->DBGrid->RowModel()->CellText(Row, balance); };
    // All the purchases carry the same date, so this also expects rows of one day to stay in the
    // order they were booked.
    EXPECT_EQ(shown(0), QStringLiteral("-1,000.00"));
    // The English locale gives the comma grouping and two decimals that the grid's own texts have.
    EXPECT_EQ(shown(rows - 1), QLocale(QLocale::English).toString(-spent, 'f', 2));
    typeRow(TTT_StockBuy, Pufa, "1000", "10");
    ASSERT_TRUE(secu->Rows.Post()) << lastBox();
    EXPECT_EQ(shown(secu->Rows.CurrentRow()), QLocale(QLocale::English).toString(-spent - 10041, 'f', 2));
    EXPECT_EQ(secu->editsum->text(), QLocale(QLocale::English).toString(-spent - 10041, 'f', 2));
}

// One row that must be refused, and the message expected for it. An object of 0 means that no
// security is chosen; an empty amount means that the amount cell is left alone, which is not the
// same as typing "0".
struct RefusalCase
{
    const char *name;
    int kind; // -1: none chosen
    int object;
    const char *quantity, *price, *amount;
    const char *message;
};

class SecurityRefusalTest : public SecurityRegisterTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(SecurityRefusalTest, ARowThatIsNotATradeStaysInEditing)
{
    const RefusalCase &c = GetParam();
    openSecu();
    // Counted after opening, so the comparison below covers only what the refused post might have
    // written.
    const int before = bookCount();
    if (c.kind > 0)
        action(c.kind);
    if (c.object > 0)
        secu->ChooseSecurity(c.object);
    type("Quantity", QLatin1String(c.quantity));
    type("Price", QLatin1String(c.price));
    // The amount is typed last, after quantity and price, so that it is the typed value that
    // stands when the row is posted.
    if (*c.amount)
        type("AMT", QLatin1String(c.amount));
    EXPECT_FALSE(secu->Rows.Post());
    EXPECT_EQ(lastBox(), QString::fromUtf8(c.message));
    // A refusal must leave the row in editing so that the user can correct it, with nothing
    // written to the book.
    EXPECT_EQ(secu->Rows.State(), TDealRowState::Insert);
    EXPECT_EQ(bookCount(), before);
}

// The second case leaves security, quantity and price all unset and expects the message about the
// security, which fixes the order of the checks: the security is asked for before any figure is
// judged.
INSTANTIATE_TEST_SUITE_P(
    Rows, SecurityRefusalTest,
    ::testing::Values(RefusalCase{"NoKind", -1, Pufa, "100", "10", "", "请选择交易活动！"},
                      RefusalCase{"NoSecurityBeforeAnyAmount", TTT_StockBuy, 0, "0", "0", "", "请选择证券代码！"},
                      RefusalCase{"BonusOfNothing", TTT_StockDivid, Pufa, "0", "0", "", "送股数量不能为零或负数！"},
                      RefusalCase{"DividendOfNothing", TTT_StockInterest, Pufa, "0", "0", "0", "金额不能为零或负数！"},
                      RefusalCase{"BuyWithoutPrice", TTT_StockBuy, Pufa, "100", "0", "", "请输入正确的证券交易记录！"},
                      RefusalCase{"NewIssueWithoutQuantity", TTT_StockBuyNew, Pufa, "0", "5", "", "请输入正确的证券交易记录！"}),
    [](const ::testing::TestParamInfo<RefusalCase> &Info) { return std::string(Info.param.name); });

TEST_F(SecurityRegisterTest, ABuyRowTurnedIntoADividendPostsWithoutQuantityPriceAndFees)
{
    // Brings the cash to -10,000 and gives the 1000 units that the later checks compare with.
    buy(Pufa, 1000, 10000);
    openSecu();
    typeRow(TTT_StockBuy, Pufa, "1000", "10");
    ASSERT_EQ(cell("TotalFee"), QStringLiteral("41.00"));
    // The kind changes after quantity, price and fees are already in the row. The test does not
    // clear them, so it is the register that has to keep them out of the posted dividend.
    action(TTT_StockInterest);
    EXPECT_EQ(secu->Rows.IntValue(QStringLiteral("TransType")), TTT_StockInterest);
    EXPECT_EQ(cell("TransType"), QStringLiteral("红利"));
    type("AMT", QStringLiteral("200"));
    ASSERT_TRUE(secu->Rows.Post()) << lastBox();
    // Price, commission and fees are stored as zero although the row held 10, 30 and 41 before its
    // kind was changed.
    EXPECT_EQ(header(lastTransId(), "TransType, Price, Commission, TotalFee"), QStringLiteral("18|0|0|0"));
    EXPECT_DOUBLE_EQ(cached(SecuAcct, Pufa), 1000);         // no units moved
    EXPECT_DOUBLE_EQ(cached(SecuAcct, RMB), -10000 + 200); // the dividend came in
}

TEST_F(SecurityRegisterTest, ASellRowListsTheHeldSecuritiesAndABuyRowAllOfThem)
{
    buy(Pufa, 1000, 10000);
    openSecu();
    // Reads the object ids behind the entries of the security list, so the checks do not depend on
    // how the entries are worded.
    auto keys = [this] {
        QList<int> list;
        for (int i = 0; i < secu->SelSecu->Items()->Count(); ++i)
            list << secu->SelSecu->Items()->Objects(i);
        return list;
    };
    action(TTT_StockSell);
    // The list is filled for the kind passed in, so it has to be filled again after each change
    // before it is read. Only Pufa is held here, so Sfz must be missing.
    secu->FillSecuList(TTT_StockSell);
    EXPECT_TRUE(keys().contains(Pufa));
    EXPECT_FALSE(keys().contains(Sfz));
    // The row's own security stays listed even when nothing of it is held.
    secu->ChooseSecurity(Sfz);
    secu->FillSecuList(TTT_StockSell);
    EXPECT_TRUE(keys().contains(Sfz));
    secu->FillSecuList(TTT_StockBuy);
    EXPECT_TRUE(keys().contains(Pufa));
    EXPECT_TRUE(keys().contains(Sfz));
}

TEST_F(SecurityRegisterTest, SubscriptionConfirmationOnlyOnAnApplication)
{
    const int bought = buy(Pufa, 100, 1000);
    const int order = apply(5000);
    openSecu();
    // Moving to a row is enough to change the button: on an application it is enabled with the
    // text of the confirmation, on a plain purchase it is disabled.
    ASSERT_TRUE(secu->Rows.Locate(QStringLiteral("ID"), order));
    EXPECT_TRUE(secu->sbSecurityQuota->isEnabled());
    EXPECT_EQ(secu->sbSecurityQuota->text(), QStringLiteral("申购确认"));
    ASSERT_TRUE(secu->Rows.Locate(QStringLiteral("ID"), bought));
    EXPECT_FALSE(secu->sbSecurityQuota->isEnabled());
    // Other kinds are read-only rows: the cell menu leaves their kind alone.
    ASSERT_TRUE(secu->Rows.Locate(QStringLiteral("ID"), order));
    // The handler is called directly, so the kind must be protected by the register itself and not
    // merely by a menu that cannot be opened.
    action(TTT_StockBuy);
    EXPECT_EQ(secu->Rows.IntValue(QStringLiteral("TransType")), TTT_StockOrderBuy);
}

// The payment of 10,041 is booked on the bank account while the 1000 units still arrive in the
// securities account. The footer shows this account's own cash, which therefore stays at zero.
TEST_F(SecurityRegisterTest, ABuyPaidFromAnotherAccountLeavesThisAccountsCash)
{
    openSecu();
    typeRow(TTT_StockBuy, Pufa, "1000", "10");
    secu->Rows.SetValue(QStringLiteral("XX"), BankAcct);
    secu->Rows.SetValue(QStringLiteral("CAcct"), BankAcct);
    ASSERT_TRUE(secu->Rows.Post()) << lastBox();
    EXPECT_DOUBLE_EQ(cached(SecuAcct, RMB), 0);
    EXPECT_DOUBLE_EQ(cached(BankAcct, RMB), -10041);
    EXPECT_DOUBLE_EQ(cached(SecuAcct, Pufa), 1000);
    EXPECT_EQ(secu->editsum->text(), QStringLiteral("0.00"));
}

TEST_F(SecurityRegisterTest, TheFooterSetsApartTheMoneyOfUnfinishedApplications)
{
    buy(Pufa, 1000, 10000);
    price(Pufa, 11);
    apply(3000);
    openSecu();
    EXPECT_EQ(secu->LbAcctType->text(), QStringLiteral("账户类型：(人民币)股票"));
    // Market value of the holding: 1000 units at today's price of 11.
    EXPECT_EQ(secu->EditEXp->text(), QStringLiteral("11,000.00"));
    EXPECT_EQ(secu->EditFrozenCapital->text(), QStringLiteral("3,000.00"));
    // The account paid 10,000 and 3,000 from no cash: -13,000, of which 3,000 are tied up.
    EXPECT_EQ(secu->editsum->text(), QStringLiteral("-13,000.00"));
    // Holdings plus cash plus the money tied up: 11,000 - 13,000 + 3,000 = 1,000. Without adding
    // the tied-up part back, an open application would look like a loss.
    EXPECT_EQ(secu->editBaba->text(), QStringLiteral("1,000.00"));
}

// --- the overview ---------------------------------------------------------------------------------

TEST_F(SecurityRegisterTest, TheHoldingsTreeShowsValueGainAndBreakEvenPrice)
{
    buy(Pufa, 1000, 10000);
    price(Pufa, 11);
    openSecu(1);
    QTreeWidgetItem *row = treeRow(QStringLiteral("浦发银行"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(TSecurityRegisterFm::ColQuantity), QStringLiteral("1,000"));
    // Cost is what was paid, 10,000, and the gain is the value of 11,000 less that cost.
    EXPECT_EQ(row->text(TSecurityRegisterFm::ColCost), QStringLiteral("10,000.00"));
    EXPECT_EQ(row->text(TSecurityRegisterFm::ColValue), QStringLiteral("11,000.00"));
    EXPECT_EQ(row->text(TSecurityRegisterFm::ColGain), QStringLiteral("1,000.00"));
    EXPECT_EQ(row->text(TSecurityRegisterFm::ColPrice), QStringLiteral("11.0000"));
    // The sale of 1000 at the average 10.00 costs 41.00 in fees.
    EXPECT_EQ(row->text(TSecurityRegisterFm::ColBreakEven), QStringLiteral("10.0410"));
    // The share is measured among the securities only; the one holding makes up all of it,
    // whatever the cash is.
    EXPECT_EQ(row->text(TSecurityRegisterFm::ColShare), QStringLiteral("100.00"));
    EXPECT_EQ(treeRow(QStringLiteral("账户资金"))->text(TSecurityRegisterFm::ColValue), QStringLiteral("-10,000.00"));
    EXPECT_EQ(treeRow(QStringLiteral("证券合计"))->text(TSecurityRegisterFm::ColGain), QStringLiteral("1,000.00"));
    // Securities and cash together: 11,000 - 10,000 = 1,000.
    EXPECT_EQ(treeRow(QStringLiteral("账户总计"))->text(TSecurityRegisterFm::ColValue), QStringLiteral("1,000.00"));
    EXPECT_EQ(secu->mpAccountDetail->Title(), QStringLiteral("持仓证券组合(人民币)"));
    EXPECT_FALSE(secu->Pie->isHidden());
    // One slice for the one security; the cash gets no slice of its own.
    EXPECT_EQ(secu->Pie->DataList.size(), 1);
}

// A share that has no closing price is worth what it was last dealt at, never 1 a unit: in the
// holdings tree (which says so), the footer and the investing center's account row.
TEST_F(SecurityRegisterTest, AShareNeverPricedIsValuedAtItsLatestDeal)
{
    buy(Pufa, 1000, 10000);
    buy(Pufa, 500, 6000); // the latest deal, at 12.00
    openSecu(1);
    QTreeWidgetItem *row = treeRow(QStringLiteral("浦发银行"));
    ASSERT_NE(row, nullptr);
    // Both purchases carry the same date, so the latest is the one booked last, at 6000 / 500 =
    // 12. All 1500 units are valued at it, giving 18,000, and with 16,000 paid the account total
    // is 2,000.
    EXPECT_EQ(row->text(TSecurityRegisterFm::ColPrice), QStringLiteral("12.0000"));
    EXPECT_EQ(row->text(TSecurityRegisterFm::ColValue), QStringLiteral("18,000.00"));
    EXPECT_EQ(row->toolTip(TSecurityRegisterFm::ColPrice), QStringLiteral("按最近成交价计"));
    EXPECT_EQ(treeRow(QStringLiteral("账户总计"))->text(TSecurityRegisterFm::ColValue), QStringLiteral("2,000.00"));
    // Only the page is changed, without another refresh, so the footer has to be right from the
    // switch alone.
    secu->SetPage(0); // the register's footer
    pump();
    EXPECT_EQ(secu->EditEXp->text(), QStringLiteral("18,000.00"));
    EXPECT_EQ(secu->editBaba->text(), QStringLiteral("2,000.00"));

    // A second window over the same book, to show that both value the share alike. It is a local
    // object and so is gone before TearDown removes the price memory.
    TInvestingCenterFm center;
    center.resize(900, 900);
    center.EnsureSetUp();
    center.show();
    center.RefreshData();
    pump();
    QString shown;
    // Accounts are the second level of the tree, below their groups, with the name in column 1 and
    // the value in column 3. If the account is not found the text stays empty and the check below
    // fails.
    for (int i = 0; i < center.TreeAcct->topLevelItemCount(); ++i)
        for (int k = 0; k < center.TreeAcct->topLevelItem(i)->childCount(); ++k)
            if (center.TreeAcct->topLevelItem(i)->child(k)->text(1).trimmed() == QStringLiteral("股票账户"))
                shown = center.TreeAcct->topLevelItem(i)->child(k)->text(3);
    EXPECT_EQ(shown, QStringLiteral("2,000.00"));

    // A closing price takes over, and the tree no longer speaks of the deal.
    price(Pufa, 11);
    // Back to the overview and refreshed, because the new price was put into the memory behind the
    // form's back. The row is looked up again, since a refresh may build new items.
    secu->SetPage(1);
    secu->RefreshData();
    pump();
    row = treeRow(QStringLiteral("浦发银行"));
    ASSERT_NE(row, nullptr);
    // All 1500 units at the closing price of 11 make 16,500, in place of the 18,000 by the latest
    // deal.
    EXPECT_EQ(row->text(TSecurityRegisterFm::ColValue), QStringLiteral("16,500.00"));
    EXPECT_TRUE(row->toolTip(TSecurityRegisterFm::ColPrice).isEmpty());
}

TEST_F(SecurityRegisterTest, ABondShowsItsPricesPerHundredOfFaceValue)
{
    // Bought at 0.98 a unit, which is 98 per 100 of face value, and priced at 0.99. Price and
    // break-even are shown per 100, while the value stays 10,000 * 0.99 = 9,900.
    buy(Bond, 10000, 9800);
    price(Bond, 0.99);
    openSecu(1);
    QTreeWidgetItem *row = treeRow(QStringLiteral("国债0107"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(TSecurityRegisterFm::ColPrice), QStringLiteral("99.0000"));
    EXPECT_EQ(row->text(TSecurityRegisterFm::ColValue), QStringLiteral("9,900.00"));
    // A range and not an exact figure: the break-even is the cost of 98 plus the selling fees,
    // which may add less than 0.1 per 100, that is less than 10 on the 10,000 units.
    EXPECT_GE(row->text(TSecurityRegisterFm::ColBreakEven).toDouble(), 98.0);
    EXPECT_LT(row->text(TSecurityRegisterFm::ColBreakEven).toDouble(), 98.1);
}

TEST_F(SecurityRegisterTest, ANegativeHoldingHasNoBreakEvenPrice)
{
    // Written straight into the balance cache with no deal behind it. The tree must show zero as
    // break-even instead of a figure calculated from negative numbers.
    AcctObjBalance->ChangeBalance(SecuAcct, Sfz, jetdate::today() - 1, -100, -800);
    openSecu(1);
    QTreeWidgetItem *row = treeRow(QStringLiteral("深发展"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(TSecurityRegisterFm::ColBreakEven), QStringLiteral("0.0000"));
}

TEST_F(SecurityRegisterTest, AnApplicationLowersTheCashOfTheTree)
{
    addTrans(CashAcct, 1, day(2026, 1, 1)); // another account's money is not listed
    addTrans(SecuAcct, 5000, day(2026, 1, 1));
    apply(3000);
    openSecu(1);
    // 5,000 less the 3,000 paid for the application.
    EXPECT_EQ(treeRow(QStringLiteral("账户资金"))->text(TSecurityRegisterFm::ColValue), QStringLiteral("2,000.00"));
    // The total stays at 2,000 as well: unlike the footer's result, the tree does not add the
    // money of an open application back.
    EXPECT_EQ(treeRow(QStringLiteral("账户总计"))->text(TSecurityRegisterFm::ColValue), QStringLiteral("2,000.00"));
    EXPECT_EQ(secu->StateCashRow->text(TtvInspector::ColCaption), QStringLiteral("资金余额(人民币)"));
}

TEST_F(SecurityRegisterTest, CashOnlyShowsNoPieAndZeroHoldings)
{
    // Money comes in as an ordinary income record, so the account has cash but has never dealt in
    // a security.
    TIncExp t;
    t.SetCategory(Windfall);
    t.SetAcctID(SecuAcct);
    t.SetSum(Currency::fromUnits(500));
    t.SetTransDate(day(2026, 1, 1));
    ASSERT_TRUE(t.Save());
    openSecu(1);
    // Cash, securities subtotal and account total are listed even when nothing is held; a holding
    // would add a row of its own.
    EXPECT_EQ(secu->dxTreeList->topLevelItemCount(), 3);
    EXPECT_EQ(treeRow(QStringLiteral("账户资金"))->text(TSecurityRegisterFm::ColValue), QStringLiteral("500.00"));
    EXPECT_EQ(treeRow(QStringLiteral("证券合计"))->text(TSecurityRegisterFm::ColValue), QStringLiteral("0.00"));
    EXPECT_EQ(treeRow(QStringLiteral("账户总计"))->text(TSecurityRegisterFm::ColValue), QStringLiteral("500.00"));
    EXPECT_TRUE(secu->Pie->isHidden());
    EXPECT_EQ(secu->StateCashRow->text(TtvInspector::ColValue), QStringLiteral("500.00"));
}

TEST_F(SecurityRegisterTest, ThePasswordIsNeverShownAndOnlyItsOwnRowReplacesIt)
{
    // The details row exists with an empty password column; the password itself is kept only in
    // the secret store, and the column is expected to stay empty after a save.
    native(QStringLiteral("INSERT INTO TBAcctDetail (AcctID, AcctNo, Password) VALUES (10, '', '')"));
    secrets.secrets.insert(passwordKey(), QStringLiteral("s3cret"));
    openSecu(1);
    // The stars have a fixed length of six that matches the length of this password by chance;
    // "n3w" further down is shown with the same six.
    EXPECT_EQ(attr("密码")->text(TtvInspector::ColValue), QStringLiteral("******"));
    EXPECT_EQ(attr("证券种类")->text(TtvInspector::ColValue), QStringLiteral("A股证券账户"));
    EXPECT_EQ(attr("账户币种")->text(TtvInspector::ColValue), QStringLiteral("人民币"));

    // Another row's edit keeps the password; quotes in the typed texts are kept as typed.
    editAttr("账号", QStringLiteral("12\"3'4"));
    pump();
    EXPECT_EQ(secrets.secrets.value(passwordKey()), QStringLiteral("s3cret"));
    EXPECT_EQ(value(QStringLiteral("select AcctNo from TBAcctDetail where AcctID=10"), QStringLiteral("AcctNo")),
              QStringLiteral("12\"3'4"));
    EXPECT_EQ(value(QStringLiteral("select Password from TBAcctDetail where AcctID=10"), QStringLiteral("Password")),
              QString());

    typeAttr("密码", QStringLiteral("n3w"));
    pump();
    EXPECT_EQ(secrets.secrets.value(passwordKey()), QStringLiteral("n3w"));
    EXPECT_EQ(attr("密码")->text(TtvInspector::ColValue), QStringLiteral("******"));

    // Confirming an empty editor removes the entry from the store, not merely its text, and the
    // stars disappear with it.
    typeAttr("密码", QString());
    pump();
    EXPECT_FALSE(secrets.secrets.contains(passwordKey()));
    EXPECT_EQ(attr("密码")->text(TtvInspector::ColValue), QString());
}

// Kept for an account without a details row: shown as kept, and another row's save keeps it.
TEST_F(SecurityRegisterTest, AKeptPasswordOfAnAccountWithoutDetailsRowSurvivesOtherEdits)
{
    // Makes sure that the case is the intended one: the fixture adds no details row, so the edit
    // below has to create it.
    ASSERT_EQ(count(QStringLiteral("from TBAcctDetail where AcctID=10")), 0);
    secrets.secrets.insert(passwordKey(), QStringLiteral("s3cret"));
    openSecu(1);
    EXPECT_EQ(attr("密码")->text(TtvInspector::ColValue), QStringLiteral("******"));
    // Saving the account number creates the details row. The password was never part of it, and
    // the save must not take its absence for a password that was cleared.
    editAttr("账号", QStringLiteral("1234"));
    pump();
    EXPECT_EQ(value(QStringLiteral("select AcctNo from TBAcctDetail where AcctID=10"), QStringLiteral("AcctNo")),
              QStringLiteral("1234"));
    EXPECT_EQ(secrets.secrets.value(passwordKey()), QStringLiteral("s3cret"));
}

TEST_F(SecurityRegisterTest, TheNameMustBeGivenAndUnique)
{
    openSecu(1);
    // Blanks alone count as an empty name.
    editAttr("账户名称", QStringLiteral("  "));
    EXPECT_EQ(lastBox(), QStringLiteral("账户名称不能为空！"));
    editAttr("账户名称", QStringLiteral("现金"));
    EXPECT_EQ(lastBox(), QStringLiteral("账户名称不能与已有账户重名！"));
    // Read after both refusals, so neither the blank nor the duplicate name has reached the table.
    EXPECT_EQ(value(QStringLiteral("select Name from TBStdAcct where ID=10"), QStringLiteral("Name")),
              QStringLiteral("股票账户"));
    // The blanks around an accepted name are cut off before it is stored.
    editAttr("账户名称", QStringLiteral(" 长线账户 "));
    EXPECT_EQ(value(QStringLiteral("select Name from TBStdAcct where ID=10"), QStringLiteral("Name")),
              QStringLiteral("长线账户"));
}

TEST_F(SecurityRegisterTest, TheCashAccountIsChosenFromItsListAndTheAccountItselfMeansNone)
{
    openSecu(1);
    QTreeWidgetItem *row = attr("资金账户");
    ASSERT_NE(row, nullptr);
    // The choices are kept on the value cell under a role of their own; the editor is not needed
    // to read them.
    const QStringList picks = row->data(TtvInspector::ColValue, TtvInspector::PickTextsRole).toStringList();
    ASSERT_FALSE(picks.isEmpty());
    // The account itself heads the list and is shown while no other cash account is chosen.
    EXPECT_EQ(picks.first(), QStringLiteral("股票账户"));
    EXPECT_EQ(row->text(TtvInspector::ColValue), QStringLiteral("股票账户"));
    ASSERT_TRUE(picks.contains(QStringLiteral("工资卡")));
    EXPECT_FALSE(picks.contains(QStringLiteral("美元现金"))); // another currency
    // The name is picked, but the id of the account is what gets stored.
    editAttr("资金账户", QStringLiteral("工资卡"));
    EXPECT_EQ(value(QStringLiteral("select CAcct from TBStdAcct where ID=10"), QStringLiteral("CAcct")).toInt(), BankAcct);
}

TEST_F(SecurityRegisterTest, ThePageIsKnownByItsClassNameForKindEight)
{
    // Kind 8 is the account type given to the account in SetUp. The class name is the link between
    // the two lookups, so renaming the class means changing the page table as well.
    EXPECT_EQ(pagetable::GetRegisterFormName(8, QString()), QStringLiteral("TSecurityRegisterFm"));
    const auto make = pagetable::FindPageClass(QStringLiteral("TSecurityRegisterFm"));
    ASSERT_TRUE(make);
    // The factory hands over a bare page that no account was set for; the title and the menu must
    // be there from construction.
    std::unique_ptr<TChildForm> page(make());
    EXPECT_NE(qobject_cast<TSecurityRegisterFm *>(page.get()), nullptr);
    EXPECT_EQ(page->windowTitle(), QStringLiteral("股票交易明细"));
    QStringList kinds;
    for (QAction *a : page->findChild<QMenu *>(QStringLiteral("pmNewTrans"))->actions())
        kinds << a->data().toString();
    // Fixes both the kinds offered for a new row and their order. An action without data, such as
    // a separator, would appear here as an empty entry between two commas.
    EXPECT_EQ(kinds.join(QLatin1Char(',')), QStringLiteral("11,12,15,16,17,18,19,52,4,0,61,64,65"));
}

TEST_F(SecurityRegisterTest, TheHoldingsQuoteButtonOpensTheQuoteWindowOfTheChosenSecurity)
{
    buy(Pufa, 1000, 10000);
    LocalQuoteService service;
    ASSERT_TRUE(service.Active());
    boxes.clear(); // the settings' own notice about this test installation
    openSecu(2);
    EXPECT_EQ(secu->sbSecurityQuota->text(), QStringLiteral("该股行情"));
    // The button works on the current row of the holdings grid, so the row has to be made current
    // before the click.
    secu->Holdings->BrowseGrid->setCurrentIndex(secu->Holdings->BrowseGrid->GridModel()->index(0, 0));
    ASSERT_EQ(secu->HoldingObjID(), Pufa);
    int shown = -1;
    QString caption;
    // Set before the click, because the click runs the modal window's own event loop and returns
    // only once that window is closed. The timer fires inside that loop, reads the window and
    // closes it.
    QTimer::singleShot(0, [&] {
        if (auto *window = qobject_cast<market::TSecurityQuotaFM *>(QApplication::activeModalWidget())) {
            shown = window->ObjectId();
            caption = window->QuotaPanel() ? window->QuotaPanel()->Caption() : QString();
            window->reject();
        }
    });
    secu->sbSecurityQuota->click();
    EXPECT_EQ(shown, Pufa);
    EXPECT_EQ(caption, QStringLiteral("浦发银行(600000)"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SecurityRegisterTest, TheAddValueButtonOpensThePriceEntryForASecurity)
{
    openSecu();
    QString caption;
    // Keeps three outcomes apart: -1 when the dialog was not reached, 0 when the code field is
    // hidden and 1 when it is visible.
    int kindKeys = -1;
    QTimer::singleShot(0, [&] {
        if (auto *dialog = qobject_cast<market::TEditSecurityPriceFm *>(QApplication::activeModalWidget())) {
            caption = dialog->windowTitle();
            kindKeys = dialog->selCode->isVisible() ? 1 : 0;
            dialog->reject();
        }
    });
    secu->RzBitBtn1->click();
    EXPECT_EQ(caption, QStringLiteral("添加证券价格"));
    EXPECT_EQ(kindKeys, 1);
}

TEST_F(SecurityRegisterTest, TheHoldingsCalculatorOpensPresetWithTheHolding)
{
    buy(Pufa, 1000, 10000);
    openSecu(2);
    secu->Holdings->BrowseGrid->setCurrentIndex(secu->Holdings->BrowseGrid->GridModel()->index(0, 0));
    ASSERT_EQ(secu->HoldingObjID(), Pufa);
    // Listens in on the request that the holdings tab sends to the form, so the dialog's contents
    // can be compared with what was asked for.
    QSignalSpy asked(secu->Holdings, &registers::TSecuHoldingsTab::CalcPriceRequested);
    QString account, quantity, cost;
    int security = -1;
    QTimer::singleShot(0, [&] {
        if (auto *dialog = qobject_cast<market::TSecuPriceCalcFm *>(QApplication::activeModalWidget())) {
            account = dialog->lblAcctName->text();
            security = dialog->ddlSecurity->Key();
            quantity = dialog->edtQuantity->text();
            cost = dialog->edtCost->text();
            dialog->reject();
        }
    });
    // Returns only after the dialog is closed by the timer set above, so the local texts are
    // filled when they are checked.
    secu->Holdings->miCalcPrice->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(account, QStringLiteral("股票账户"));
    EXPECT_EQ(security, Pufa);
    EXPECT_EQ(quantity, QStringLiteral("1000"));
    // The cost is compared with the third argument of the signal at two decimals, which checks the
    // handing over without fixing how the tab works the cost out.
    EXPECT_EQ(cost, QString::asprintf("%.2f", asked.at(0).at(2).toDouble()));
}

// --- keys and clicks on the grid, with the boxes opening and closing in between ---------------------

// A walk of keys and clicks on the new row (TUserScript::Script) and the book after it: the stored
// buy rows' "TransType|Quantity|Price" in ID order beside the one bought before, or nothing new.
struct SecuWalk
{
    const char *name;
    const char *steps;
    const char *posted; // "" when nothing is posted
};

// GoogleTest finds this by argument lookup and prints the walk's name in its messages instead of
// the raw bytes of the struct.
void PrintTo(const SecuWalk &W, std::ostream *Os) { *Os << W.name; }

class SecurityGridWalks : public SecurityRegisterTest, public ::testing::WithParamInterface<SecuWalk>
{
};

TEST_P(SecurityGridWalks, TheProgramStaysUpAndTheBookHoldsWhatWasPosted)
{
    const SecuWalk &walk = GetParam();
    // An earlier deal puts a stored row above the new one, and the count taken next includes it.
    buy(Pufa, 1000, 10000);
    const int before = bookCount();
    openSecu();
    // Key events go to the widget that has the focus, so the window is activated and the grid
    // focused before the first step.
    secu->activateWindow();
    QApplication::setActiveWindow(secu);
    secu->DBGrid->setFocus();
    pump();
    // Created before the walk, so that it is already watching while the editors open and close.
    TStrayEditorWatch watch;
    TUserScript user(secu->DBGrid, [this](const QString &Field) { return secu->DBGrid->ColumnOf(Field); });
    // The steps name fields, and the function given to the player turns each into its grid column.
    // The script is read in first and played only if it could be understood.
    ASSERT_TRUE(user.Script(QString::fromLatin1(walk.steps)));
    EXPECT_TRUE(user.Run()) << "a box was left open";
    pump();
    EXPECT_TRUE(TStrayEditorWatch::warnings().isEmpty()) << TStrayEditorWatch::Text();
    EXPECT_TRUE(boxes.empty()) << lastBox();
    // For these walks an unchanged number of transactions is the whole expectation; there is no
    // new row to read.
    if (!*walk.posted) {
        EXPECT_EQ(bookCount(), before) << lastBox();
        return;
    }
    ASSERT_EQ(bookCount(), before + 1) << lastBox();
    // The quantity is taken from the statement line of the security itself, not of the cash, and
    // without its sign. The text puts quantity before price although the walks type the price
    // first.
    EXPECT_EQ(testenv::rowsText(*conn.GetConnection(),
                                QStringLiteral("SELECT TransType, ABS(s.Amount), t.Price FROM TBTransaction t JOIN TBStatement s "
                                               "ON s.TransId=t.ID AND s.TransObjectID=%1 WHERE t.ID=%2")
                                    .arg(Pufa)
                                    .arg(lastTransId()))
                  .trimmed(),
              QString::fromLatin1(walk.posted));
}

// The walks start in the date cell and reach kind, security, price and quantity from there. In the
// first, Return in the quantity cell posts the row as 200 at 10. In the last, Return is pressed
// after a click back to the price, the quantity of 100 must have been kept, and the Escape after
// it must not undo the stored row.
INSTANTIATE_TEST_SUITE_P(
    Rows, SecurityGridWalks,
    ::testing::Values(
        SecuWalk{"KeysOnly", "c:TransDate k:Tab t:0 k:Tab t:pfyh k:Ret k:Tab t:10 k:Tab t:200 k:Ret", "13|200|10"},
        SecuWalk{"EscapedAtTheEnd", "c:TransDate k:Tab t:0 k:Tab t:pfyh k:Ret k:Tab t:10 k:Tab t:200 k:Esc k:Esc", ""},
        SecuWalk{"SecurityBoxClosedByClicks", "c:TransDate k:Tab t:0 k:Tab t:p c:Price c:Quantity t:5 k:Esc k:Esc k:Esc", ""},
        SecuWalk{"CodeTypedAheadOfTheBox",
                 "c:TransDate k:Tab t:0 k:Tab q:pfyh k:Ret c:Price t:10 k:Tab t:300 k:Ret", "13|300|10"},
        SecuWalk{"BoxReopenedAndEscaped", "c:TransDate k:Tab t:0 k:Tab t:pfyh k:Ret t:p k:Esc c:Price t:10 k:Tab t:100 k:Ret",
                 "13|100|10"},
        SecuWalk{"ClickBackAndEnter",
                 "c:TransDate k:Tab t:0 k:Tab t:pfyh k:Ret c:Price t:10 k:Tab t:100 c:Price k:Ret k:Esc", "13|100|10"}),
    [](const ::testing::TestParamInfo<SecuWalk> &I) { return std::string(I.param.name); });

} // namespace
} // namespace security_register_test
