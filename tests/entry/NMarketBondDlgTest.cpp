// The treasury-bond dialogs: the live amount from face value, price, accrued interest and fee, the
// fee shift that keeps an amount typed by hand, the refusals, the bond lists that keep the edited
// bond, and what a saved entry holds.
#include "EntryFixture.h"

#include "EntryDialogs.h"
#include "NMarketBondDlg.h"

#include "AcctDicAdapter.h"
#include "BalaAdjust.h"
#include "StockTrans.h"
#include "TransType.h"

#include <gtest/gtest.h>

namespace n_market_bond_dlg_test {

using namespace entrytest;

namespace {

// Opens the treasury-bond dialogs through TTransDlgFm, fills them from a callback that runs while
// the dialog is modal, then checks the message boxes, the stored entry and the cached holding. The
// callback is handed to whenModal before the opening call, because that call returns only once the
// dialog has closed: 1 after a save that closes it, 2 after a cancel. The tests start from one
// book, prepared in SetUp, in which one bond account holds 20,000 of face value, so an expected
// holding is that figure plus or minus what the test enters. Raw money and quantities count
// ten-thousandths of a unit.
constexpr int BondAcct = 20;      // RMB, linked to the pay card
constexpr int OtherBondAcct = 21; // RMB, no linked account, holds nothing
constexpr int Savings = 200;      // held in BondAcct
constexpr int NewIssue = 201;     // never held
constexpr int DollarBond = 202;   // a USD bond

// Prepares the bond accounts, the bonds and the opening holding, and supplies the helpers that
// read and drive the dialog's edits and lists. Tests rely on an empty box list at their start, so
// a box found later comes from the test itself.
class NMarketBondDlgTest : public EntryTest
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure has
        // to be asked for here before the book is used.
        if (HasFatalFailure())
            return;
        RegisterEntryDialogs();
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, cacct, CurrType) VALUES "
                              "(20, '国债账户', 9, 2, 1), (21, '第二国债账户', 9, 0, 1)"));
        // The three bonds share object type 5 and differ in their currency, given in the next
        // insert. That leaves currency as the only thing that can keep the dollar bond out of a
        // yuan account's list.
        native(QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES "
                              "(200, 5, '凭证式国债'), (201, 5, '新发国债'), (202, 5, '美元国债')"));
        native(QStringLiteral("INSERT INTO TBDebtObject (TransObjID, DebtName, Rate, CurrType) VALUES "
                              "(200, '凭证式国债', 3.5, 1), (201, '新发国债', 3.8, 1), (202, '美元国债', 2.0, 2)"));
        InstallDicAdapters();
        // The rows above went in as plain SQL, so the dictionaries and the balance cache are built
        // again afterwards; otherwise they would still describe the book without these accounts
        // and bonds.
        RebuildDicTables();
        FreeAcctObjBalance();
        InitAcctObjBalance();
        // The opening holding: 20,000 of face value at 100 per 100 costs 20,000. It is dated ten
        // days back so that entries dated today find the bond already held.
        TNMarketBondBuy deal;
        deal.SetSecuAcct(BondAcct);
        deal.ObjectID = Savings;
        deal.Price = 100;
        deal.SetQuantity(Currency::fromUnits(20000));
        deal.SetAmount(Currency::fromUnits(20000));
        deal.SetTransDate(jetdate::today() - 10);
        ASSERT_TRUE(deal.Save());
        pump();
        // Whatever the preparation put on the box list is dropped, since many tests take an empty
        // list as proof that a save raised no complaint.
        boxes.clear();
    }
    void TearDown() override
    {
        RemoveDicAdapters();
        EntryTest::TearDown();
    }

    // Loads an entry and hands it over as T, or gives null when the ID yields nothing or an entry
    // of another class. Callers assert on the result before they read it.
    template <class T>
    std::unique_ptr<T> stored(int Id)
    {
        std::unique_ptr<TStdTransaction> loaded = TStdTransaction::LoadByID(Id, 0);
        T *typed = dynamic_cast<T *>(loaded.get());
        // Ownership moves only after the cast has succeeded. With a failed cast, loaded keeps the
        // object and frees it on return; releasing it first would leak it.
        if (typed)
            (void)loaded.release();
        return std::unique_ptr<T>(typed);
    }
    static QString text(QWidget *Dialog, const char *Name)
    {
        auto *e = child<QLineEdit>(Dialog, Name);
        return e ? e->text() : QString();
    }
    // Collects the IDs a list offers, in list order. Rows whose ID is zero or negative are
    // skipped, so an empty result means no real choice rather than no rows.
    static QList<int> keys(shell::TLsDropDownList *List)
    {
        QList<int> list;
        for (int i = 0; i < List->Items()->Count(); ++i)
            if (List->Items()->Objects(i) > 0)
                list << List->Items()->Objects(i);
        return list;
    }
    // Types the figures the way the user leaves each edit.
    static void type(QWidget *Dialog, const char *Name, const char *Value)
    {
        // Read as Latin-1, so Value must stay plain ASCII. The leave that follows matters: the
        // amount is computed when an edit is left, and setText alone does not stand for that.
        setText(Dialog, Name, QString::fromLatin1(Value));
        if (auto *e = child<QLineEdit>(Dialog, Name))
            leave(e);
    }
    // Sends the focus event straight to the edit, so the dialog's focus handling runs without the
    // test window having to be active.
    static void enter(QWidget *Dialog, const char *Name)
    {
        QFocusEvent in(QEvent::FocusIn);
        if (auto *e = child<QLineEdit>(Dialog, Name))
            QCoreApplication::sendEvent(e, &in);
    }
};

// --- the live amount ----------------------------------------------------------------------------

struct AmountCase
{
    // Doubles as the test's name suffix and the screenshot's name, so it may hold only letters,
    // digits and underscores and must be unique in the suite.
    const char *name;
    int kind;
    const char *price;
    const char *interest; // nullptr: the dialog has no accrued-interest edit
    const char *face;
    const char *fee;      // nullptr: no fee edit
    const char *amount;
};

// Runs the same sequence of edits for the kinds whose amount is derived: (price + interest) * face
// / 100, with the fee added for a purchase and taken off for a sale.
class BondAmountTest : public NMarketBondDlgTest, public ::testing::WithParamInterface<AmountCase>
{
};

TEST_P(BondAmountTest, FollowsTheFiguresWhenAnEditIsLeft)
{
    const AmountCase c = GetParam();
    QString amount;
    // The lambda writes to locals of the test, which is sound because they outlive the modal call
    // below. An ASSERT inside it leaves only the lambda, so the checks after the dialog still run.
    whenModal<TNMarketBondDlgFm>([&](TNMarketBondDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        if (c.fee)
            type(dialog, "edFee", c.fee);
        type(dialog, "edPrice", c.price);
        if (c.interest)
            type(dialog, "edInterest", c.interest);
        // The face value comes last, so the amount read next is the one worked out from the
        // complete set of figures.
        type(dialog, "edQuantity", c.face);
        amount = text(dialog, "edCashSum");
        // Once an amount has been computed from valid figures, the flag must be down; text that is
        // no number leaves it up, as TextThatIsNoNumberStopsTheComputation checks.
        EXPECT_FALSE(dialog->AmountDirty);
        shot(dialog, QString::fromLatin1(c.name));
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(c.kind, BondAcct, Savings, 0), 2);
    EXPECT_EQ(amount, QString::fromLatin1(c.amount));
}

// Buy: (99.5 + 1.2) * 10000 / 100 = 10070, plus the fee of 5 gives 10075; Sell takes the 5 off and
// gives 10065. SellBelowFee: 1 * 100 / 100 - 5 = -4, so the live amount may go negative and only
// the save refuses it. CashAhead: (98.5 + 2.3) * 50 = 5040.
INSTANTIATE_TEST_SUITE_P(Kinds, BondAmountTest,
                         ::testing::Values(AmountCase{"Buy", TTT_NMarketBondBuy, "99.5", "1.2", "10000", "5", "10075.00"},
                                           AmountCase{"Sell", TTT_NMarketBondSell, "99.5", "1.2", "10000", "5", "10065.00"},
                                           AmountCase{"SellBelowFee", TTT_NMarketBondSell, "1", "0", "100", "5", "-4.00"},
                                           AmountCase{"Mature", TTT_NMarketBondMature, "100", nullptr, "5000", nullptr, "5000.00"},
                                           AmountCase{"CashAhead", TTT_NMarketBondCashAhead, "98.5", "2.3", "5000", nullptr,
                                                      "5040.00"}),
                         [](const auto &Info) { return std::string(Info.param.name); });

// A fee change shifts an amount typed by hand by the difference instead of computing it anew.
TEST_F(NMarketBondDlgTest, AFeeChangeKeepsAHandTypedAmount)
{
    // Computed from the figures, the amounts would be 10078 and 10062 with a fee of 8. The
    // expected 10003 and 9997 are the typed 10000 moved by 8 - 5 = 3, up for a purchase and down
    // for a sale, which tells the shift from a new computation.
    for (const auto &[kind, expected] : {std::pair{TTT_NMarketBondBuy, "10003.00"}, std::pair{TTT_NMarketBondSell, "9997.00"}}) {
        SCOPED_TRACE(kind);
        QString amount, untouched;
        whenModal<TNMarketBondDlgFm>([&](TNMarketBondDlgFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            enter(dialog, "edFee");
            type(dialog, "edFee", "5");
            type(dialog, "edPrice", "99.5");
            type(dialog, "edInterest", "1.2");
            type(dialog, "edQuantity", "10000");
            // Overwrites the computed 10075 or 10065 and so makes the amount a hand-typed one. It
            // must follow the other figures, because leaving those edits computes the amount
            // again.
            type(dialog, "edCashSum", "10000");
            // Passing through the fee without a change leaves the amount.
            enter(dialog, "edFee");
            leave(child<QLineEdit>(dialog, "edFee"));
            untouched = text(dialog, "edCashSum");
            enter(dialog, "edFee");
            // The fee found on entering the edit is the base of the shift, so it must be 5 here
            // and not the value from before the first fee was typed.
            EXPECT_EQ(dialog->FeeOnEnter, Currency::fromUnits(5));
            type(dialog, "edFee", "8");
            amount = text(dialog, "edCashSum");
            click(dialog, "btnCancel");
        });
        EXPECT_EQ(TTransDlgFm::NewTransaction(kind, BondAcct, Savings, 0), 2);
        EXPECT_EQ(untouched, QStringLiteral("10000.00"));
        EXPECT_EQ(amount, QString::fromLatin1(expected));
    }
}

// Price 100 on 1000 of face gives 1000.00. The unreadable interest typed next must neither clear
// that amount nor count as zero and pass for a fresh result, so the figure stays and the dirty
// flag goes up.
TEST_F(NMarketBondDlgTest, TextThatIsNoNumberStopsTheComputation)
{
    QString amount;
    bool dirty = false;
    whenModal<TNMarketBondDlgFm>([&](TNMarketBondDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        type(dialog, "edPrice", "100");
        type(dialog, "edQuantity", "1000");
        type(dialog, "edInterest", "abc");
        amount = text(dialog, "edCashSum");
        dirty = dialog->AmountDirty;
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_NMarketBondBuy, BondAcct, Savings, 0), 2);
    EXPECT_EQ(amount, QStringLiteral("1000.00"));
    EXPECT_TRUE(dirty);
}

// --- refusals -----------------------------------------------------------------------------------

struct RefusalCase
{
    const char *name;
    int kind;
    // Pairs of edit name and UTF-8 text, filled in the order given. Edits not named keep what the
    // dialog opened with.
    std::vector<std::pair<const char *, const char *>> texts;
    const char *message;
};

class BondRefusalTest : public NMarketBondDlgTest, public ::testing::WithParamInterface<RefusalCase>
{
};

// Fills the dialog, tries to save, and expects the given message, a dialog still open and a book
// identical to the one before.
TEST_P(BondRefusalTest, NamesTheFaultAndSavesNothing)
{
    const RefusalCase c = GetParam();
    const QString before = bookState();
    whenModal<TNMarketBondDlgFm>([&](TNMarketBondDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        // The edits are filled without being left, so no live computation replaces an amount that
        // a case sets on purpose.
        for (const auto &[name, value] : c.texts)
            setText(dialog, name, QString::fromUtf8(value));
        click(dialog, "btnSaveExit");
        EXPECT_TRUE(dialog->isVisible());
        // The refused save leaves the dialog open, so without this cancel the modal call would not
        // return.
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(c.kind, BondAcct, Savings, 0), 2);
    EXPECT_EQ(lastBox(), QString::fromUtf8(c.message));
    EXPECT_EQ(bookState(), before);
}

// A case fills the figures around the faulty one with acceptable values where another refusal
// could otherwise come first. SellEmptyFee, for example, gives price, face and amount, so the
// blank fee is what gets named. Its single space also shows that blanks count as empty. The
// wording differs by kind: a transfer in speaks of 面值, a transfer out and a sale of 总面值.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BondRefusalTest,
    ::testing::Values(
        RefusalCase{"SellFeeAboveValue", TTT_NMarketBondSell,
                    {{"edPrice", "1"}, {"edInterest", "0"}, {"edQuantity", "100"}, {"edFee", "5"}, {"edCashSum", "-4"}},
                    "金额不能为零和负数"},
        RefusalCase{"BuyNegativeFee", TTT_NMarketBondBuy,
                    {{"edPrice", "100"}, {"edInterest", "0"}, {"edQuantity", "100"}, {"edFee", "-1"}, {"edCashSum", "99"}},
                    "总费用不能为负数"},
        RefusalCase{"BuyZeroPrice", TTT_NMarketBondBuy, {{"edPrice", "0"}}, "全价不能为零和负数"},
        RefusalCase{"BuyEmptyPrice", TTT_NMarketBondBuy, {{"edPrice", ""}}, "请输入全价"},
        RefusalCase{"BuyNegativeInterest", TTT_NMarketBondBuy, {{"edPrice", "100"}, {"edInterest", "-0.1"}}, "应计利息不能为负数"},
        RefusalCase{"SellZeroFace", TTT_NMarketBondSell, {{"edPrice", "100"}, {"edQuantity", "0"}}, "总面值不能为零和负数"},
        RefusalCase{"SellEmptyFee", TTT_NMarketBondSell,
                    {{"edPrice", "100"}, {"edQuantity", "100"}, {"edCashSum", "100"}, {"edFee", " "}}, "请输入总费用"},
        RefusalCase{"InZeroFace", TTT_NMarketBondIn, {{"edQuantity", "0"}}, "面值不能为零或负数"},
        RefusalCase{"InEmptyFace", TTT_NMarketBondIn, {{"edQuantity", ""}}, "请输入面值"},
        RefusalCase{"InNegativeCost", TTT_NMarketBondIn, {{"edQuantity", "100"}, {"edCost", "-1"}}, "成本金额不能为负数"},
        RefusalCase{"OutZeroFace", TTT_NMarketBondOut, {{"edQuantity", "0"}}, "总面值不能为零和负数"},
        RefusalCase{"InterestZero", TTT_NMarketInterest, {{"edInterSum", "0"}}, "金额不能为零和负数"},
        RefusalCase{"MatureNegative", TTT_NMarketBondMature,
                    {{"edPrice", "100"}, {"edQuantity", "100"}, {"edCashSum", "-1"}}, "金额不能为负数"},
        RefusalCase{"CashAheadEmptyInterest", TTT_NMarketBondCashAhead, {{"edPrice", "100"}, {"edInterest", ""}},
                    "请输入应计利息"}),
    [](const auto &Info) { return std::string(Info.param.name); });

// With no account chosen, the bond list must be empty and must not offer to add a bond either, and
// a save asks for the account first.
TEST_F(NMarketBondDlgTest, WithoutABondAccountNothingCanBeChosen)
{
    QList<int> offered;
    bool addNew = true;
    whenModal<TNMarketBondDlgFm>([&](TNMarketBondDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        offered = keys(dialog->selCode());
        addNew = bool(dialog->selCode()->OnAddNew);
        click(dialog, "btnSaveExit");
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_NMarketBondBuy, 0, 0, 0), 2);
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_FALSE(addNew);
    EXPECT_EQ(lastBox(), QStringLiteral("请选择一个债券账户"));
}

// --- what is saved ------------------------------------------------------------------------------

// A disk that refuses the book's write: the bond purchase says why and keeps what was typed.
TEST_F(NMarketBondDlgTest, ARefusedDiskSaysWhy)
{
    // Fills in a complete and valid purchase, so the only reason left for a refusal is the failed
    // write.
    expectEveryRefusedSaveSaysWhy({{"Purchase", TTT_NMarketBondBuy, BondAcct,
        [](TTransDlgFm *dialog) {
            setKey(dialog, "selFundAcct", CashAcct);
            type(dialog, "edFee", "5");
            type(dialog, "edPrice", "99.5");
            type(dialog, "edInterest", "1.2");
            type(dialog, "edQuantity", "10000");
        }, Savings}});
}

// Saves the figures of the Buy case and follows them into the stored fields, the money line and
// the holding, then opens the entry again to see the same figures come back.
TEST_F(NMarketBondDlgTest, ASavedPurchaseKeepsTheAccruedInterestInTheCommission)
{
    whenModal<TNMarketBondDlgFm>([&](TNMarketBondDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        setKey(dialog, "selFundAcct", CashAcct);
        type(dialog, "edFee", "5");
        type(dialog, "edPrice", "99.5");
        type(dialog, "edInterest", "1.2");
        type(dialog, "edQuantity", "10000");
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_NMarketBondBuy, BondAcct, Savings, 0), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    auto deal = stored<TStockTrans>(lastTransId());
    ASSERT_NE(deal, nullptr);
    EXPECT_EQ(deal->Category.TransType, TTT_NMarketBondBuy);
    // The commission field holds the accrued interest per 100 of face, 1.2 as 12000 raw, not the
    // interest on the whole deal, which would be 120. Reading it as a total would be wrong by a
    // factor of face / 100.
    EXPECT_EQ(deal->Commission.raw, 12000);
    EXPECT_EQ(deal->Quantity.raw, 100000000);
    // A purchase is stored as money out: -(10070 + 5) = -10075. The fee is already inside this
    // amount and is kept once more in TotalFee.
    EXPECT_EQ(deal->Amount.raw, -100750000);
    EXPECT_EQ(deal->TotalFee.raw, 50000);
    EXPECT_DOUBLE_EQ(deal->Price, 99.5);
    EXPECT_EQ(deal->CashAcct, CashAcct);
    EXPECT_EQ(lineAmounts(deal->ID, CashAcct), QStringLiteral("-100750000"));
    // The opening 20,000 plus the 10,000 just bought.
    EXPECT_DOUBLE_EQ(cached(BondAcct, Savings), 30000);

    // Editing shows what was stored.
    QStringList shown;
    whenModal<TNMarketBondDlgFm>([&](TNMarketBondDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        for (const char *name : {"edPrice", "edInterest", "edQuantity", "edFee", "edCashSum"})
            shown << text(dialog, name);
        shown << QString::number(dialog->selFundAcct()->Key()) << QString::number(dialog->selCode()->Key());
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(deal->ID, 0), 2);
    // The minus sign is storage only, so the edit shows 10075.00. Prices come back with three
    // decimals, the other figures with two.
    EXPECT_EQ(shown, (QStringList{"99.500", "1.20", "10000.00", "5.00", "10075.00", QString::number(CashAcct),
                                  QString::number(Savings)}));
}

// The money list of a yuan bond account offers the foreign-exchange account but not the dollar
// account, and a sale booked on the former goes through without a message. The holding falls from
// 20,000 to 19,000.
TEST_F(NMarketBondDlgTest, AForeignExchangeMoneyAccountPassesTheCurrencyCheck)
{
    QList<int> offered;
    whenModal<TNMarketBondDlgFm>([&](TNMarketBondDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        offered = keys(dialog->selFundAcct());
        setKey(dialog, "selFundAcct", ExchangeAcct);
        setText(dialog, "edPrice", QStringLiteral("100"));
        setText(dialog, "edInterest", QStringLiteral("0"));
        setText(dialog, "edQuantity", QStringLiteral("1000"));
        setText(dialog, "edCashSum", QStringLiteral("1000"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_NMarketBondSell, BondAcct, Savings, 0), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_TRUE(offered.contains(ExchangeAcct));
    EXPECT_TRUE(offered.contains(BankAcct));
    EXPECT_FALSE(offered.contains(DollarAcct));
    auto deal = stored<TStockTrans>(lastTransId());
    ASSERT_NE(deal, nullptr);
    EXPECT_EQ(deal->CashAcct, ExchangeAcct);
    EXPECT_DOUBLE_EQ(cached(BondAcct, Savings), 19000);
}

// A zero cost is valid here, while InNegativeCost above is refused. The account holds nothing, yet
// the list shows both yuan bonds, because a transfer in may bring a bond never held; the dollar
// bond stays out.
TEST_F(NMarketBondDlgTest, ATransferInAtNoCostIsAcceptedAndMayNameAnyBond)
{
    QList<int> offered;
    whenModal<TNMarketBondDlgFm>([&](TNMarketBondDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        offered = keys(dialog->selCode());
        EXPECT_TRUE(bool(dialog->selCode()->OnAddNew));
        setKey(dialog, "selCode", NewIssue);
        setText(dialog, "edQuantity", QStringLiteral("3000"));
        setText(dialog, "edCost", QStringLiteral("0"));
        shot(dialog, QStringLiteral("NMarketBondIn"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_NMarketBondIn, OtherBondAcct, 0, 0), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(offered, (QList<int>{Savings, NewIssue}));
    auto moved = stored<TAcctBalaAdjust>(lastTransId());
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->AcctID, OtherBondAcct);
    EXPECT_EQ(moved->ObjectID, NewIssue);
    EXPECT_EQ(moved->Quantity, Currency::fromUnits(3000));
    EXPECT_DOUBLE_EQ(cached(OtherBondAcct, NewIssue), 3000);
}

// The list is narrowed to what the account holds, so NewIssue is missing. The user types a
// positive 5000 and the sign is turned on saving: 20,000 - 5,000 leaves 15,000.
TEST_F(NMarketBondDlgTest, ATransferOutOffersOnlyHeldBondsAndStoresANegativeQuantity)
{
    QList<int> offered;
    whenModal<TNMarketBondDlgFm>([&](TNMarketBondDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        offered = keys(dialog->selCode());
        setKey(dialog, "selCode", Savings);
        setText(dialog, "edQuantity", QStringLiteral("5000"));
        shot(dialog, QStringLiteral("NMarketBondOut"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_NMarketBondOut, BondAcct, 0, 0), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(offered, (QList<int>{Savings}));
    auto moved = stored<TAcctBalaAdjust>(lastTransId());
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->Quantity, -Currency::fromUnits(5000));
    EXPECT_DOUBLE_EQ(cached(BondAcct, Savings), 15000);
}

// An entry whose bond was sold out in full still lists and selects it, but only on its own account.
TEST_F(NMarketBondDlgTest, EditingKeepsTheEditedBondOnItsOwnAccount)
{
    whenModal<TNMarketBondDlgFm>([&](TNMarketBondDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        setKey(dialog, "selFundAcct", BankAcct);
        setText(dialog, "edPrice", QStringLiteral("100"));
        setText(dialog, "edQuantity", QStringLiteral("20000"));
        setText(dialog, "edCashSum", QStringLiteral("20000"));
        click(dialog, "btnSaveExit");
    });
    // Redeems the full 20,000, so from here on the holding alone would no longer put the bond on
    // the list.
    ASSERT_EQ(TTransDlgFm::NewTransaction(TTT_NMarketBondMature, BondAcct, Savings, 0), 1);
    ASSERT_TRUE(boxes.empty()) << lastBox().toStdString();
    const int id = lastTransId();
    EXPECT_DOUBLE_EQ(cached(BondAcct, Savings), 0);

    QList<int> own, other, back;
    int chosen = 0;
    whenModal<TNMarketBondDlgFm>([&](TNMarketBondDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        own = keys(dialog->selCode());
        chosen = dialog->selCode()->Key();
        dialog->selAcct()->SetKey(OtherBondAcct);
        // Called directly to stand for the user closing the account list, which is the moment the
        // bond list is filled for the new account.
        dialog->selAcctCloseUp();
        other = keys(dialog->selCode());
        dialog->selAcct()->SetKey(BondAcct);
        dialog->selAcctCloseUp();
        // Switching back must bring the bond back, so the dialog has to remember the entry's own
        // account and not just add the bond once on opening.
        back = keys(dialog->selCode());
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(id, 0), 2);
    EXPECT_EQ(own, (QList<int>{Savings}));
    EXPECT_EQ(chosen, Savings);
    EXPECT_TRUE(other.isEmpty());
    EXPECT_EQ(back, (QList<int>{Savings}));
}

// Interest has no quantity; without a money account it lands on the bond account's linked account.
TEST_F(NMarketBondDlgTest, InterestBooksOnTheLinkedAccountWithoutAMoneyAccount)
{
    whenModal<TNMarketBondDlgFm>([&](TNMarketBondDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        setText(dialog, "edInterSum", QStringLiteral("350"));
        shot(dialog, QStringLiteral("NMarketBondInterest"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_NMarketInterest, BondAcct, Savings, 0), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    auto deal = stored<TStockTrans>(lastTransId());
    ASSERT_NE(deal, nullptr);
    EXPECT_EQ(deal->Quantity, Currency());
    EXPECT_EQ(deal->Amount, Currency::fromUnits(350));
    EXPECT_EQ(lineAmounts(deal->ID, BankAcct), QStringLiteral("3500000"));
    EXPECT_DOUBLE_EQ(cached(BondAcct, Savings), 20000);
}

TEST_F(NMarketBondDlgTest, AnEarlyEncashmentStoresTheInterestAndTheNextEntryStartsLikeIt)
{
    QStringList next;
    whenModal<TNMarketBondDlgFm>([&](TNMarketBondDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        setKey(dialog, "selFundAcct", BankAcct);
        type(dialog, "edPrice", "98.5");
        type(dialog, "edInterest", "2.3");
        type(dialog, "edQuantity", "5000");
        shot(dialog, QStringLiteral("NMarketBondCashAhead"));
        // Save-and-new stores the entry but keeps the dialog open, so the values read next belong
        // to the following entry: money account and bond are kept, the figures go back to zero.
        click(dialog, "btnSaveNew");
        next << QString::number(dialog->selFundAcct()->Key()) << QString::number(dialog->selCode()->Key());
        for (const char *name : {"edPrice", "edInterest", "edQuantity", "edCashSum"})
            next << text(dialog, name);
        click(dialog, "btnCancel");
    });
    // The result is 2 although an entry was stored, because the dialog was finally closed by a
    // cancel.
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_NMarketBondCashAhead, BondAcct, Savings, 0), 2);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(next, (QStringList{QString::number(BankAcct), QString::number(Savings), "0.000", "0.00", "0.00", "0.00"}));
    auto deal = stored<TStockTrans>(lastTransId());
    ASSERT_NE(deal, nullptr);
    EXPECT_EQ(deal->Category.TransType, TTT_NMarketBondCashAhead);
    // 2.3 of interest per 100 of face, kept in the commission field as with a purchase. The amount
    // is (98.5 + 2.3) * 5000 / 100 = 5040, positive because money comes in.
    EXPECT_EQ(deal->Commission, Currency::fromRaw(23000));
    EXPECT_EQ(deal->Quantity, -Currency::fromUnits(5000));
    EXPECT_EQ(deal->Amount, Currency::fromUnits(5040));
    EXPECT_DOUBLE_EQ(cached(BondAcct, Savings), 15000);
}

} // namespace
} // namespace n_market_bond_dlg_test
