// The gold dialogs opened through the factory on a book made from the template: what a purchase,
// a sale and a move in store, the gold price a new entry keeps (and what leaves it alone: an edited
// old entry, a move in at no cost, a refused save), and the refusals in the plain box.
#include "EntryFixture.h"

#include "GoldDlg.h"

#include "Price.h"
#include "StockTrans.h"
#include "TransType.h"

#include <gtest/gtest.h>

namespace gold_dlg_test {

using namespace entrytest;

namespace {

// Runs the four gold dialogs on a book with one added gold account and checks the stored deal, the
// stored gold price and the price cache in memory. The fixture puts its own price cache in place
// of the global one for the length of a test. trade and goldIn fill a dialog through enter, which
// saves, cancels whatever is still open and returns 1 for a saved entry or 2 for a cancelled one.
// Tests then compare the price from before and after, since a new purchase, sale or move in at a
// cost replaces it while other actions must leave it.
constexpr int Gold = 20; // a gold account in yuan

class GoldDlgTest : public EntryTest
{
protected:
    // The base class opens the book first. The account row is written straight into the table, so
    // the dictionary tables and balances are rebuilt afterwards to take it in. The global price
    // cache is swapped last, once the replacement has been loaded from this book.
    void SetUp() override
    {
        EntryTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure has
        // to be tested for here before the book is used.
        if (HasFatalFailure())
            return;
        // The literal ID 20 has to match the Gold constant, which the helpers pass to
        // NewTransaction.
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (20, '黄金账户', 14, 1)"));
        RebuildDicTables();
        InitAcctObjBalance();
        // The open book's price cache, which every price save keeps in step.
        m_savedPrices = PriceMemory;
        m_prices = std::make_unique<TPriceMemory>();
        m_prices->Load();
        PriceMemory = m_prices.get();
    }
    // The global pointer is put back before the test's cache is destroyed, so that it does not
    // point at freed memory while the base class tears down.
    void TearDown() override
    {
        PriceMemory = m_savedPrices;
        m_prices.reset();
        EntryTest::TearDown();
    }

    // Opens a new entry of Kind on the gold account, lets Fill set it up, saves and exits (a dialog
    // left open is cancelled): the dialog's result.
    int enter(int Kind, const std::function<void(QWidget *)> &Fill)
    {
        // Asks for the base dialog class, so the same helper serves all four kinds. Setting the
        // handler comes before NewTransaction, which blocks until the dialog closes.
        whenModal<TTransDlgFm>([&](TTransDlgFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            Fill(dialog);
            shot(dialog, QString::fromLatin1(dialog->metaObject()->className()));
            click(dialog, "btnSaveExit");
            // A refused save keeps the dialog open; cancelling it ends the modal loop and turns
            // the result into 2.
            if (dialog->isVisible())
                click(dialog, "btnCancel");
        });
        return TTransDlgFm::NewTransaction(Kind, Gold, 0, 0);
    }
    int trade(int Kind, const char *Price, const char *Weight, const char *Fee, QString *Total = nullptr)
    {
        return enter(Kind, [&](QWidget *d) {
            setText(d, "edtPrice", QString::fromLatin1(Price));
            setText(d, "edtQuality", QString::fromLatin1(Weight));
            setText(d, "edtFee", QString::fromLatin1(Fee));
            setKey(d, "edtOpenCapitalAcct", BankAcct);
            // Read while the dialog is still open and before the save, because it no longer exists
            // once enter returns.
            if (Total)
                *Total = child<QLineEdit>(d, "edtSum")->text();
        });
    }
    int goldIn(const char *Weight, const char *Cost)
    {
        return enter(TTT_GoldIn, [&](QWidget *d) {
            setText(d, "edtQuality", QString::fromLatin1(Weight));
            setText(d, "edtCost", QString::fromLatin1(Cost));
        });
    }
    // The stored gold price; 0 when none is stored.
    double goldPrice()
    {
        TGoldPrice price;
        return price.LoadPrice() ? price.MessureQuant.toDouble() : 0;
    }
    void storePrice(int Units)
    {
        TGoldPrice price;
        price.MessureQuant = Currency::fromUnits(Units);
        ASSERT_TRUE(price.Save());
    }
    QString field(const QString &Sql, const char *Name) { return value(Sql, QString::fromLatin1(Name)); }
    double cachedPrice() { return PriceMemory->GetRate(TGoldPrice().ObjectID, 1); }

private:
    std::unique_ptr<TPriceMemory> m_prices;
    TPriceMemory *m_savedPrices = nullptr;
};

// 10 grams at 250 plus a fee of 5 cost 2,505.00. The bank line holds it as -25050000 because
// amounts are kept in ten-thousandths and the money leaves. The price kept is the 250 typed, not
// the 250.50 a gram that the fee would make it.
TEST_F(GoldDlgTest, APurchaseStoresTheDealAndKeepsItsPrice)
{
    QString total;
    ASSERT_EQ(trade(TTT_GoldBuy, "250", "10", "5", &total), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(total, QStringLiteral("2505.00"));
    const int id = lastTransId();
    EXPECT_EQ(field(QStringLiteral("select TransType from TBTransaction where ID=%1").arg(id), "TransType"), QStringLiteral("55"));
    EXPECT_EQ(lineAmounts(id, BankAcct), QStringLiteral("-25050000"));
    EXPECT_DOUBLE_EQ(goldPrice(), 250);
    EXPECT_DOUBLE_EQ(cachedPrice(), 250);

    TGoldBuy stored;
    ASSERT_TRUE(stored.Load(id));
    EXPECT_EQ(stored.Quantity, Currency::fromRaw(100000));
    EXPECT_EQ(stored.TotalFee, Currency::fromRaw(50000));
    EXPECT_EQ(stored.GetAmount(), Currency::fromUnits(2505));
    EXPECT_EQ(stored.SecuAcct, Gold);
    EXPECT_DOUBLE_EQ(stored.Price, 250);

    // The edit dialog shows what was stored.
    QStringList shown;
    // Opening the entry again checks the way back from the record to the fields. The texts are
    // collected inside the handler and compared after the dialog has closed; the last one is the
    // key of the paying account.
    whenModal<TGoldBuyDlgFm>([&](TGoldBuyDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        shown << dialog->edtPrice->text() << dialog->edtQuality->text() << dialog->edtFee->text() << dialog->edtSum->text()
              << QString::number(dialog->edtOpenCapitalAcct->Key());
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(id, 0), 2);
    EXPECT_EQ(shown, (QStringList{"250.00", "10.00", "5.00", "2505.00", "2"}));
}

// A sale subtracts the fee where a purchase adds it: 10 x 260 - 5 = 2,595.00. The weight is stored
// negative. The purchase beforehand provides the gold and leaves a price of 250, so 260 at the end
// can only come from the sale.
TEST_F(GoldDlgTest, ASaleTakesTheFeeOffAndKeepsItsPrice)
{
    ASSERT_EQ(trade(TTT_GoldBuy, "250", "20", "0"), 1);
    QString total;
    ASSERT_EQ(trade(TTT_GoldSell, "260", "10", "5", &total), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(total, QStringLiteral("2595.00"));
    TGoldSell stored;
    ASSERT_TRUE(stored.Load(lastTransId()));
    EXPECT_EQ(stored.GetAmount(), Currency::fromUnits(2595));
    EXPECT_EQ(stored.Quantity, Currency::fromRaw(-100000));
    EXPECT_EQ(stored.CashAcct, BankAcct);
    EXPECT_DOUBLE_EQ(goldPrice(), 260);
}

// A move in derives the price from cost over weight: 4800 / 20 = 240 replaces the stored 250. At
// no cost the same division would give 0 and wipe out the price, so the second move in must leave
// 240 standing.
TEST_F(GoldDlgTest, GoldInSetsTheCostPerGramUnlessItCostNothing)
{
    storePrice(250);
    ASSERT_EQ(goldIn("20", "4800"), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_DOUBLE_EQ(goldPrice(), 240);
    EXPECT_EQ(field(QStringLiteral("select TransType from TBTransaction where ID=%1").arg(lastTransId()), "TransType"), QStringLiteral("53"));

    ASSERT_EQ(goldIn("5", "0"), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_DOUBLE_EQ(goldPrice(), 240);
}

// Moving 5 of 20 grams out leaves 15 in the cached balance. The entry has no price of its own, so
// the 240 set by the move in stays.
TEST_F(GoldDlgTest, GoldOutMovesTheWeightWithoutPrice)
{
    ASSERT_EQ(goldIn("20", "4800"), 1);
    ASSERT_EQ(enter(TTT_GoldOut, [](QWidget *d) { setText(d, "edtQuality", QStringLiteral("5")); }), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    const int id = lastTransId();
    EXPECT_EQ(field(QStringLiteral("select TransType from TBTransaction where ID=%1").arg(id), "TransType"), QStringLiteral("54"));
    EXPECT_DOUBLE_EQ(goldPrice(), 240);
    EXPECT_DOUBLE_EQ(cached(Gold, TGoldPrice().ObjectID), 15);
}

// Only a new entry sets the gold price. Here the price has moved on to 300 since the purchase;
// saving the old entry with a fee of 6 changes its bank line to -2,506.00 but must not bring back
// 250.
TEST_F(GoldDlgTest, AnEditedOldPurchaseLeavesTheCurrentPrice)
{
    ASSERT_EQ(trade(TTT_GoldBuy, "250", "10", "5"), 1);
    const int id = lastTransId();
    storePrice(300);
    whenModal<TGoldBuyDlgFm>([&](TGoldBuyDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        setText(dialog, "edtFee", QStringLiteral("6"));
        click(dialog, "btnSaveExit");
        if (dialog->isVisible())
            click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(id, 0), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(lineAmounts(id, BankAcct), QStringLiteral("-25060000"));
    EXPECT_DOUBLE_EQ(goldPrice(), 300);
}

// A save the book refuses, before the entry is stored or when the price itself cannot be written,
// stores nothing and leaves the price.
TEST_F(GoldDlgTest, ARefusedSaveLeavesThePrice)
{
    storePrice(250);
    // The first table refuses the entry itself, the second the price written along with it. In the
    // second case the entry must be undone as well, which the comparison of the whole book shows.
    for (const char *table : {"TBTransaction", "TBStdPrice"}) {
        SCOPED_TRACE(table);
        // The trigger aborts any insert into the table, so the save fails inside the database and
        // not in one of the dialog's own checks.
        native(QStringLiteral("CREATE TRIGGER refuse_gold BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                   .arg(QLatin1String(table)));
        const QString before = bookState();
        boxes.clear();
        EXPECT_EQ(trade(TTT_GoldBuy, "270", "10", "5"), 2);
        EXPECT_EQ(lastBox(), QStringLiteral("保存失败"));
        EXPECT_EQ(bookState(), before);
        EXPECT_DOUBLE_EQ(goldPrice(), 250);
        // The cache must not run ahead of the book: 270 was typed, but both still say 250. The
        // next check does the same for the balance, which must not count the 10 grams.
        EXPECT_DOUBLE_EQ(cachedPrice(), 250);
        EXPECT_DOUBLE_EQ(cached(Gold, TGoldPrice().ObjectID), 0);
        // The next round creates a trigger of the same name, so this one has to go first.
        native(QStringLiteral("DROP TRIGGER refuse_gold"));
    }
}

// One refusal per row: the kind, the edits typed (name=text), and the message ("" when saved).
struct GoldCase
{
    const char *name;
    int kind;
    // Field name and text pairs, typed in the order given; fields not named keep what the dialog
    // put there.
    std::vector<std::pair<const char *, const char *>> edits;
    // The account to pay from, or 0 to leave the dialog's own choice alone.
    int money;
    const char *message;
};

class GoldRefusalTest : public GoldDlgTest, public ::testing::WithParamInterface<GoldCase>
{
};

// A row with a message must be cancelled with the book unchanged and the message shown in a box
// with just an OK button. A row without one must be saved with no box at all, and returns before
// the refusal checks.
TEST_P(GoldRefusalTest, RefusesInThePlainBoxOrSaves)
{
    const GoldCase &c = GetParam();
    const QString before = bookState();
    const int result = enter(c.kind, [&](QWidget *d) {
        for (const auto &[name, text] : c.edits)
            setText(d, name, QString::fromUtf8(text));
        if (c.money)
            setKey(d, "edtOpenCapitalAcct", c.money);
    });
    if (!*c.message) {
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
        return;
    }
    EXPECT_EQ(result, 2);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, QString::fromUtf8(c.message));
    EXPECT_EQ(boxes.back().flags, MB_OK);
    EXPECT_EQ(bookState(), before);
}

// Rows aimed at one field give the others usable values, so the expected message can come only
// from that field. PaidInDollars has a valid price and weight and fails because a gold account in
// yuan cannot be paid for from a dollar account.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoldRefusalTest,
    ::testing::Values(
        GoldCase{"BuyPriceZero", TTT_GoldBuy, {{"edtPrice", "0"}, {"edtQuality", "10"}}, 0, "买入价格不能为零和负数"},
        GoldCase{"BuyPriceEmpty", TTT_GoldBuy, {{"edtPrice", ""}, {"edtQuality", "10"}}, 0, "请输入买入价格"},
        GoldCase{"SellWeightZero", TTT_GoldSell, {{"edtPrice", "260"}, {"edtQuality", "0"}}, 0, "卖出量不能为零和负数"},
        GoldCase{"SellWeightEmpty", TTT_GoldSell, {{"edtPrice", "260"}, {"edtQuality", ""}}, 0, "请输入卖出量"},
        GoldCase{"FeeEmpty", TTT_GoldBuy, {{"edtPrice", "250"}, {"edtQuality", "10"}, {"edtFee", ""}}, 0, "请输入手续费"},
        GoldCase{"FeeNegative", TTT_GoldBuy, {{"edtPrice", "250"}, {"edtQuality", "10"}, {"edtFee", "-1"}}, 0, "手续费不能为负数"},
        GoldCase{"FeeZero", TTT_GoldBuy, {{"edtPrice", "250"}, {"edtQuality", "10"}, {"edtFee", "0"}}, BankAcct, ""},
        GoldCase{"PaidInDollars", TTT_GoldBuy, {{"edtPrice", "250"}, {"edtQuality", "10"}}, DollarAcct, "账户的币种不一样，不能保存"},
        GoldCase{"InWeightEmpty", TTT_GoldIn, {{"edtQuality", ""}}, 0, "请输入划入重量"},
        GoldCase{"InCostNegative", TTT_GoldIn, {{"edtQuality", "10"}, {"edtCost", "-1"}}, 0, "划入成本不能为负数"},
        GoldCase{"InCostEmpty", TTT_GoldIn, {{"edtQuality", "10"}, {"edtCost", ""}}, 0, "请输入划入成本"},
        GoldCase{"OutWeightZero", TTT_GoldOut, {{"edtQuality", "0"}}, 0, "划出重量不能为零和负数"}),
    [](const auto &info) { return std::string(info.param.name); });

// Without a gold account chosen every dialog asks for one.
// A disk that refuses the book's write, for every gold dialog: it says why, keeps what was typed,
// and the gold price stays as it was.
TEST_F(GoldDlgTest, ARefusedDiskSaysWhyForEveryKind)
{
    // 50 grams for 12,000 give a price of 240 and enough stock for the sale and the move out of 10
    // grams. The deals below would set 250 or 260, so a price that slipped through a refused save
    // would differ from 240.
    ASSERT_EQ(goldIn("50", "12000"), 1);
    const double price = goldPrice();
    // Builds the steps shared by purchase and sale. The returned lambda outlives this call, but it
    // copies only a pointer to a string literal, which lasts for the whole program.
    const auto trading = [](const char *Price) {
        return [Price](TTransDlgFm *d) {
            setText(d, "edtPrice", QString::fromLatin1(Price));
            setText(d, "edtQuality", QStringLiteral("10"));
            setText(d, "edtFee", QStringLiteral("5"));
            setKey(d, "edtOpenCapitalAcct", BankAcct);
        };
    };
    expectEveryRefusedSaveSaysWhy({
        {"Buy", TTT_GoldBuy, Gold, trading("250")},
        {"Sell", TTT_GoldSell, Gold, trading("260")},
        {"In", TTT_GoldIn, Gold,
         [](TTransDlgFm *d) {
             setText(d, "edtQuality", QStringLiteral("10"));
             setText(d, "edtCost", QStringLiteral("2600"));
         }},
        {"Out", TTT_GoldOut, Gold, [](TTransDlgFm *d) { setText(d, "edtQuality", QStringLiteral("10")); }},
    },
        [&] { EXPECT_DOUBLE_EQ(goldPrice(), price); });
}

// Opens the dialogs with account 0 instead of going through enter, which passes the gold account.
// Nothing else is filled in either, so the first box shows that the account is checked ahead of
// price, weight and cost.
TEST_F(GoldDlgTest, EachDialogAsksForAGoldAccount)
{
    for (int kind : {TTT_GoldIn, TTT_GoldOut, TTT_GoldBuy, TTT_GoldSell}) {
        SCOPED_TRACE(kind);
        // Boxes pile up over the loop; clearing them makes front() the first message of this kind
        // and not of the one before.
        boxes.clear();
        whenModal<TTransDlgFm>([&](TTransDlgFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            click(dialog, "btnSaveExit");
            if (dialog->isVisible())
                click(dialog, "btnCancel");
        });
        EXPECT_EQ(TTransDlgFm::NewTransaction(kind, 0, 0, 0), 2);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.front().text, QStringLiteral("请选择一个黄金账户"));
        EXPECT_EQ(boxes.front().flags, MB_OK);
    }
}

} // namespace
} // namespace gold_dlg_test
