// The household-goods dialogs opened through the factory: typed categories and items created with
// the purchase, the values written back to the catalogue, the stock-take's change against the
// holding, a refused save leaving the catalogue as it was, and the rental income's plain refusals.
#include "EntryFixture.h"

#include "PracAssetDlg.h"

#include "AcctDicAdapter.h"

#include "TransType.h"
#include "tvDatetimePicker.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace prac_dlg_test {

using namespace entrytest;

namespace {

// Enters household purchases, sales, stock-takes and rental income through their dialogs and
// checks both the transaction and the catalogue of categories and items that a purchase writes to.
// The helpers enter, edit and buy queue the filling callback, open the dialog, press save and
// cancel if it is still open, so they return 1 for a saved entry and 2 for a refused one. The
// catalogue is then read with SQL and the holding from the balance cache. Goods lines count
// ten-thousandths of a piece, while itemField gives catalogue values in hundredths.
constexpr int Goods = 20; // a goods account in yuan
constexpr int House = 21; // a major asset in yuan

// Adds the two accounts to the book and keeps the steps around a dialog in one place, so a test
// states only what is typed and what must come of it.
class PracDlgTest : public EntryTest
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        if (HasFatalFailure())
            return;
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (20, '家里的东西', 11, 1), "
                              "(21, '房子', 7, 1)"));
        InstallDicAdapters();
        // The accounts were inserted by SQL, so the dictionaries are rebuilt for the dialogs to
        // find them, and the balance cache is started afterwards.
        RebuildDicTables();
        InitAcctObjBalance();
    }
    void TearDown() override
    {
        RemoveDicAdapters();
        EntryTest::TearDown();
    }

    // Opens a new entry of Kind, lets Fill type into it and presses save. Fill runs inside the
    // modal call, so it may write to the caller's locals by reference.
    int enter(int Kind, const std::function<void(QWidget *)> &Fill)
    {
        whenModal<TTransDlgFm>([&](TTransDlgFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            Fill(dialog);
            shot(dialog, QString::fromLatin1(dialog->metaObject()->className()));
            click(dialog, "btnSaveExit");
            // A refused save leaves the dialog up. Cancelling it ends the modal call and gives the
            // 2 that callers expect; after a successful save nothing is left to cancel.
            if (dialog->isVisible())
                click(dialog, "btnCancel");
        });
        // Rental income opens without an account, because its dialog has its own choices for the
        // asset and the money account, which the tests set themselves.
        return TTransDlgFm::NewTransaction(Kind, Kind == TTT_PracInc ? 0 : Goods, 0, 0);
    }
    // Works like enter on a stored entry. A Fill that changes nothing therefore saves the entry
    // again as the dialog shows it.
    int edit(int TransId, const std::function<void(QWidget *)> &Fill)
    {
        whenModal<TTransDlgFm>([&](TTransDlgFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            Fill(dialog);
            click(dialog, "btnSaveExit");
            if (dialog->isVisible())
                click(dialog, "btnCancel");
        });
        return TTransDlgFm::EditTransaction(TransId, 0);
    }
    // Sets only the text and picks no list row, which is how a new name is entered and how a
    // listed one can be typed again.
    static void typeIn(QWidget *Dialog, const char *Box, const QString &Text)
    {
        if (auto *b = child<QComboBox>(Dialog, Box))
            b->setEditText(Text);
    }
    static void choose(QWidget *Dialog, const char *Box, int Id)
    {
        auto *b = child<QComboBox>(Dialog, Box);
        if (!b)
            return;
        const int index = b->findData(Id);
        ASSERT_GE(index, 0) << Box << " " << Id;
        b->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
        // emitted by hand to let the dialog react as it would to a click.
        emit b->activated(index);
    }
    // A purchase of Quantity at Price (the amount typed too) of a listed or typed item.
    int buy(const QString &Item, const QString &Type, int Quantity, int Price)
    {
        return enter(TTT_PracAssetBuy, [&](QWidget *d) {
            // With an empty Type the category box is left as the dialog opened it.
            if (!Type.isEmpty())
                typeIn(d, "SelObjectClass", Type);
            typeIn(d, "SelObject", Item);
            setText(d, "edQuantity", QString::number(Quantity));
            setText(d, "EdPrice", QString::number(Price));
            setText(d, "edAmount", QString::number(Quantity * Price));
        });
    }
    // Gives 0 when the catalogue has no such item, which tests use to show that nothing was
    // created.
    int itemId(const QString &Name)
    {
        return value(QStringLiteral("select TransObjID from TBPracObj where PracName='%1'").arg(Name), QStringLiteral("TransObjID"))
            .toInt();
    }
    // Reads a money column as whole hundredths, so 300.00 compares as "30000" and no
    // floating-point text gets in the way. Name fills %1 and Field fills %2, although %2 stands
    // first in the statement.
    QString itemField(const QString &Name, const char *Field)
    {
        return testenv::rowsText(*conn.GetConnection(),
                                 QStringLiteral("SELECT CAST(ROUND(%2*100) AS INTEGER) FROM TBPracObj WHERE PracName='%1'")
                                     .arg(Name, QLatin1String(Field)))
            .trimmed();
    }
    QString goodsLine(int TransId)
    {
        return lineAmounts(TransId, Goods);
    }
};

// One purchase of a new item in a new category must leave one more category, an item that points
// to it, and the goods line. Both catalogue values take the price of 300.
TEST_F(PracDlgTest, ATypedCategoryAndItemAreCreatedWithThePurchase)
{
    const int types = count(QStringLiteral("from TBPracType"));
    EXPECT_EQ(buy(QStringLiteral("电饭锅"), QStringLiteral("厨房用品"), 2, 300), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(count(QStringLiteral("from TBPracType")), types + 1);
    const QString type = value(QStringLiteral("select ID from TBPracType where TypeName='厨房用品'"), QStringLiteral("ID"));
    ASSERT_FALSE(type.isEmpty());
    const int item = itemId(QStringLiteral("电饭锅"));
    ASSERT_GT(item, 0);
    EXPECT_EQ(value(QStringLiteral("select Type from TBPracObj where TransObjID=%1").arg(item), QStringLiteral("Type")), type);
    EXPECT_EQ(itemField(QStringLiteral("电饭锅"), "value"), QStringLiteral("30000"));
    EXPECT_EQ(itemField(QStringLiteral("电饭锅"), "InitValue"), QStringLiteral("30000"));
    EXPECT_EQ(value(QStringLiteral("select MessureObjID from TBPracObj where TransObjID=%1").arg(item), QStringLiteral("MessureObjID")),
              QStringLiteral("1"));
    const int id = lastTransId();
    EXPECT_EQ(value(QStringLiteral("select TransType from TBTransaction where ID=%1").arg(id), QStringLiteral("TransType")),
              QStringLiteral("39"));
    // Two pieces at 10,000 raw units each.
    EXPECT_EQ(goodsLine(id), QStringLiteral("20000"));
    EXPECT_DOUBLE_EQ(cached(Goods, item), 2);
}

// Typed names hold what the catalogue keeps (50 GBK bytes an item, 20 a category): a long name
// typed twice is one item whose holding is not split.
TEST_F(PracDlgTest, TypedNamesAreKeptToTheCataloguesBytes)
{
    // These characters take two bytes each in GBK, so 30 of them exceed the 50 bytes of an item
    // name and are cut to 25, and the 15 below exceed the 20 bytes of a category and are cut to
    // 10.
    const QString longItem = QString(30, QChar(0x7535));     // 电: 60 bytes
    const QString longType = QString(15, QChar(0x53A8));     // 厨: 30 bytes
    QString shownItem, shownType;
    EXPECT_EQ(enter(TTT_PracAssetBuy, [&](QWidget *d) {
                  typeIn(d, "SelObjectClass", longType);
                  typeIn(d, "SelObject", longItem);
                  // Read straight after typing and before any save, so the cut must already show
                  // in the box and not happen only when the name is written.
                  shownType = child<QComboBox>(d, "SelObjectClass")->currentText();
                  shownItem = child<QComboBox>(d, "SelObject")->currentText();
                  setText(d, "edQuantity", QStringLiteral("2"));
                  setText(d, "EdPrice", QStringLiteral("10"));
                  setText(d, "edAmount", QStringLiteral("20"));
              }),
              1);
    EXPECT_EQ(shownItem, longItem.left(25));
    EXPECT_EQ(shownType, longType.left(10));
    // Types the full names again. If the lookup used the uncut text it would miss the stored name
    // and create a second item; found as one, the holding is 2 + 3 = 5.
    EXPECT_EQ(buy(longItem, longType, 3, 10), 1);
    EXPECT_EQ(count(QStringLiteral("from TBPracObj where PracName='%1'").arg(longItem.left(25))), 1);
    EXPECT_EQ(count(QStringLiteral("from TBPracType where TypeName='%1'").arg(longType.left(10))), 1);
    EXPECT_DOUBLE_EQ(cached(Goods, itemId(longItem.left(25))), 5);
}

// A fractional count of whole pieces is refused before any amount is worked out from it.
TEST_F(PracDlgTest, AFractionalQuantityIsRefused)
{
    const int before = count(QStringLiteral("from TBTransaction"));
    // 949.56 * 15.90 is 15098.00 when rounded to cents, so amount and price agree and the fraction
    // of a piece is the only fault left to name.
    enter(TTT_PracAssetBuy, [&](QWidget *d) {
        typeIn(d, "SelObjectClass", QStringLiteral("家电"));
        typeIn(d, "SelObject", QStringLiteral("台灯"));
        setText(d, "edQuantity", QStringLiteral("949.56"));
        setText(d, "EdPrice", QStringLiteral("15.90"));
        setText(d, "edAmount", QStringLiteral("15098.00"));
    });
    EXPECT_EQ(lastBox(), QStringLiteral("购买数量必须是整数。"));
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), before);
}

TEST_F(PracDlgTest, AllGoodsIsNoCategoryForATypedItem)
{
    const QString before = bookState();
    EXPECT_EQ(enter(TTT_PracAssetBuy, [&](QWidget *d) {
                  // Picks the row with ID 0, which stands for all goods. It serves to browse items
                  // but cannot be the category of a new one, so the save must ask for a category.
                  choose(d, "SelObjectClass", 0);
                  typeIn(d, "SelObject", QStringLiteral("新电视"));
                  setText(d, "edQuantity", QStringLiteral("1"));
                  setText(d, "EdPrice", QStringLiteral("100"));
                  setText(d, "edAmount", QStringLiteral("100"));
              }),
              2);
    EXPECT_EQ(lastBox(), QStringLiteral("请选择或输入物品种类名称"));
    EXPECT_EQ(bookState(), before);
    EXPECT_EQ(itemId(QStringLiteral("新电视")), 0);
}

// Leaving the price computes 3 * 1200 = 3600.00. After 3500 is typed over it, leaving the price
// again without a change must not bring 3600 back. The text stays "3500" without decimals, because
// the amount edit itself is never left.
TEST_F(PracDlgTest, PriceAndQuantityGiveTheAmountOnLeavingTheEdit)
{
    QString amount, typedStays;
    enter(TTT_PracAssetBuy, [&](QWidget *d) {
        setText(d, "edQuantity", QStringLiteral("3"));
        leave(child<QWidget>(d, "edQuantity"));
        setText(d, "EdPrice", QStringLiteral("1200"));
        leave(child<QWidget>(d, "EdPrice"));
        amount = child<QLineEdit>(d, "edAmount")->text();
        setText(d, "edAmount", QStringLiteral("3500"));
        leave(child<QWidget>(d, "EdPrice"));
        typedStays = child<QLineEdit>(d, "edAmount")->text();
        click(d, "btnCancel");
    });
    EXPECT_EQ(amount, QStringLiteral("3600.00"));
    EXPECT_EQ(typedStays, QStringLiteral("3500"));
}

TEST_F(PracDlgTest, ANewPurchaseSetsBothValuesAnEditedOneOnlyTheCurrent)
{
    ASSERT_EQ(buy(QStringLiteral("沙发"), QStringLiteral("家具"), 1, 1000), 1);
    const int first = lastTransId();
    const int item = itemId(QStringLiteral("沙发"));
    EXPECT_EQ(enter(TTT_PracAssetBuy, [&](QWidget *d) {
                  choose(d, "SelObject", item);
                  setText(d, "edQuantity", QStringLiteral("1"));
                  setText(d, "EdPrice", QStringLiteral("1500"));
                  setText(d, "edAmount", QStringLiteral("1500"));
              }),
              1);
    // The second purchase, a new one, overwrites both values with 1500 and reuses the item instead
    // of adding another.
    EXPECT_EQ(itemField(QStringLiteral("沙发"), "value"), QStringLiteral("150000"));
    EXPECT_EQ(itemField(QStringLiteral("沙发"), "InitValue"), QStringLiteral("150000"));
    EXPECT_EQ(count(QStringLiteral("from TBPracObj where PracName='沙发'")), 1);
    // Editing the first entry to 800 moves the current value, although a later purchase has set it
    // to 1500. The initial value stays at 1500, as only a new purchase may set it.
    EXPECT_EQ(edit(first, [](QWidget *d) { setText(d, "EdPrice", QStringLiteral("800")); }), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(itemField(QStringLiteral("沙发"), "value"), QStringLiteral("80000"));
    EXPECT_EQ(itemField(QStringLiteral("沙发"), "InitValue"), QStringLiteral("150000"));
}

TEST_F(PracDlgTest, AStockTakeStoresTheChangeAgainstTheHolding)
{
    ASSERT_EQ(buy(QStringLiteral("椅子"), QStringLiteral("家具"), 5, 100), 1);
    const int item = itemId(QStringLiteral("椅子"));
    // Hides the fixture's count inside this test: here it enters a stock-take with the given
    // number of chairs and returns the dialog's result.
    auto count = [&](const QString &Counted) {
        return enter(TTT_PracInOut, [&](QWidget *d) {
            choose(d, "SelObject", item);
            setText(d, "EdPrice", QStringLiteral("80"));
            setText(d, "edQuantity", Counted);
        });
    };
    EXPECT_EQ(count(QStringLiteral("2")), 1);
    // The line stores the difference and not the count: 2 counted against 5 held is -3, and the
    // count of 0 below against the remaining 2 is -2. The price of 80 reaches the current value
    // only; the initial one keeps the purchase's 100.
    EXPECT_EQ(goodsLine(lastTransId()), QStringLiteral("-30000"));
    EXPECT_EQ(itemField(QStringLiteral("椅子"), "value"), QStringLiteral("8000"));
    EXPECT_EQ(itemField(QStringLiteral("椅子"), "InitValue"), QStringLiteral("10000"));
    // Zero is a valid count, unlike a missing one, and clears the holding.
    EXPECT_EQ(count(QStringLiteral("0")), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(goodsLine(lastTransId()), QStringLiteral("-20000"));
    EXPECT_DOUBLE_EQ(cached(Goods, item), 0);
}

// A stock-take keeps what was counted: chairs bought later in the book, dated before the count,
// change its difference, never the count its dialog shows when it is opened again, and saving it
// unchanged keeps both.
TEST_F(PracDlgTest, AStockTakeKeepsItsCountWhenAnEarlierPurchaseIsTypedLater)
{
    ASSERT_EQ(buy(QStringLiteral("椅子"), QStringLiteral("家具"), 10, 100), 1);
    const int item = itemId(QStringLiteral("椅子"));
    ASSERT_EQ(enter(TTT_PracInOut,
                    [&](QWidget *d) {
                        choose(d, "SelObject", item);
                        setText(d, "EdPrice", QStringLiteral("100"));
                        setText(d, "edQuantity", QStringLiteral("8"));
                    }),
              1);
    const int take = lastTransId();
    EXPECT_EQ(goodsLine(take), QStringLiteral("-20000"));
    ASSERT_EQ(enter(TTT_PracAssetBuy,
                    [&](QWidget *d) {
                        // Dated two days back, this purchase falls before the stock-take in the
                        // book although it is entered after it.
                        child<TLsDatetimePicker>(d, "edTransDate")->SetDate(jetdate::today() - 2);
                        choose(d, "SelObject", item);
                        setText(d, "edQuantity", QStringLiteral("5"));
                        setText(d, "EdPrice", QStringLiteral("100"));
                        setText(d, "edAmount", QStringLiteral("500"));
                    }),
              1);
    // The five chairs raise what was held before the count from 10 to 15, so the difference
    // becomes 8 - 15 = -7 in place of -2, and the holding after the count stays 8.
    EXPECT_EQ(goodsLine(take), QStringLiteral("-70000"));
    EXPECT_DOUBLE_EQ(cached(Goods, item), 8);
    QString shown;
    // Saves without a change. If the dialog showed a count worked out from the old difference of
    // -2, it would read 13 here and this save would store it.
    EXPECT_EQ(edit(take, [&](QWidget *d) { shown = child<QLineEdit>(d, "edQuantity")->text(); }), 1);
    EXPECT_EQ(shown.toDouble(), 8.0) << shown.toStdString();
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(goodsLine(take), QStringLiteral("-70000"));
    EXPECT_DOUBLE_EQ(cached(Goods, item), 8);
}

// Categories and items are written as part of saving a purchase, so a purchase that fails must
// take them back. This is checked once with new names and once with a listed item.
TEST_F(PracDlgTest, ARefusedPurchaseLeavesTheCatalogueAsItWas)
{
    ASSERT_EQ(buy(QStringLiteral("台灯"), QStringLiteral("灯具"), 1, 50), 1);
    const int lamp = itemId(QStringLiteral("台灯"));
    // Makes the database refuse new transactions. It has to come after the lamp purchase, which
    // must still succeed, and it lets the test fail the save late, beyond the dialog's own checks.
    native(QStringLiteral("CREATE TRIGGER refuse_goods BEFORE INSERT ON TBTransaction BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const int types = count(QStringLiteral("from TBPracType"));
    const int items = count(QStringLiteral("from TBPracObj"));
    EXPECT_EQ(buy(QStringLiteral("吊灯"), QStringLiteral("新灯具"), 1, 400), 2);
    EXPECT_EQ(lastBox(), QStringLiteral("保存失败"));
    EXPECT_EQ(count(QStringLiteral("from TBPracType")), types);
    EXPECT_EQ(count(QStringLiteral("from TBPracObj")), items);
    EXPECT_EQ(count(QStringLiteral("from TBStdTransObject where ObjName='吊灯'")), 0);
    EXPECT_EQ(enter(TTT_PracAssetBuy, [&](QWidget *d) {
                  choose(d, "SelObject", lamp);
                  setText(d, "edQuantity", QStringLiteral("1"));
                  setText(d, "EdPrice", QStringLiteral("70"));
                  setText(d, "edAmount", QStringLiteral("70"));
              }),
              2);
    // The refused price of 70 must reach neither the catalogue nor the remembered price, both of
    // which stay at 50. Without a price memory the second check compares 50 with itself.
    EXPECT_EQ(itemField(QStringLiteral("台灯"), "value"), QStringLiteral("5000"));
    EXPECT_DOUBLE_EQ(PriceMemory ? PriceMemory->GetRate(lamp, RMB) : 50, 50);
}

// A disk that refuses the book's write, for each goods kind: the dialog says why and keeps what was
// typed.
TEST_F(PracDlgTest, ARefusedDiskSaysWhyForEveryKind)
{
    // The stock-take below needs an item that is already listed, so the chairs are bought while
    // the disk still accepts writes.
    ASSERT_EQ(buy(QStringLiteral("椅子"), QStringLiteral("家具"), 5, 100), 1);
    const int item = itemId(QStringLiteral("椅子"));
    expectEveryRefusedSaveSaysWhy({
        {"Buy", TTT_PracAssetBuy, Goods,
         [](TTransDlgFm *d) {
             typeIn(d, "SelObjectClass", QStringLiteral("家具"));
             typeIn(d, "SelObject", QStringLiteral("书桌"));
             setText(d, "edQuantity", QStringLiteral("1"));
             setText(d, "EdPrice", QStringLiteral("300"));
             setText(d, "edAmount", QStringLiteral("300"));
         }},
        {"StockTake", TTT_PracInOut, Goods,
         [item](TTransDlgFm *d) {
             choose(d, "SelObject", item);
             setText(d, "EdPrice", QStringLiteral("80"));
             setText(d, "edQuantity", QStringLiteral("4"));
         }},
        {"Rent", TTT_PracInc, 0,
         [](TTransDlgFm *d) {
             setKey(d, "selAssetAcct", House);
             setKey(d, "selCashAcct", CashAcct);
             setText(d, "edAmount", QStringLiteral("1500"));
         }},
    });
}

// An amount of 0 is accepted for rent, while a missing money account is refused. The second entry
// has a valid amount, so the account alone decides.
TEST_F(PracDlgTest, RentalIncomeTakesZeroAndRefusesInThePlainBox)
{
    EXPECT_EQ(enter(TTT_PracInc, [](QWidget *d) {
                  setKey(d, "selAssetAcct", House);
                  setKey(d, "selCashAcct", CashAcct);
                  setText(d, "edAmount", QStringLiteral("0"));
              }),
              1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    const int id = lastTransId();
    EXPECT_EQ(value(QStringLiteral("select TransType from TBTransaction where ID=%1").arg(id), QStringLiteral("TransType")),
              QStringLiteral("57"));
    EXPECT_EQ(enter(TTT_PracInc, [](QWidget *d) {
                  setKey(d, "selAssetAcct", House);
                  setKey(d, "selCashAcct", 0);
                  setText(d, "edAmount", QStringLiteral("500"));
              }),
              2);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, QStringLiteral("请选择一个资金账户"));
    // Compares the flags as a whole, so a box that also asks for an icon or a second button would
    // fail.
    EXPECT_EQ(boxes.back().flags, MB_OK);
    // The newest entry is still the first one, so the refused rent stored nothing.
    EXPECT_EQ(lastTransId(), id);
}

TEST_F(PracDlgTest, ASaleTakesTheGoodsOutAndPaysTheMoneyIn)
{
    ASSERT_EQ(buy(QStringLiteral("冰箱"), QStringLiteral("电器"), 2, 2000), 1);
    const int item = itemId(QStringLiteral("冰箱"));
    EXPECT_EQ(enter(TTT_PracAssetSell, [&](QWidget *d) {
                  // The sale's item box takes setKey, as the account boxes do, where the purchase
                  // needs choose or typeIn for a box that also accepts new names.
                  setKey(d, "SelObject", item);
                  setKey(d, "SelAcct", CashAcct);
                  setText(d, "edQuantity", QStringLiteral("1"));
                  setText(d, "EdPrice", QStringLiteral("1500"));
                  setText(d, "edAmount", QStringLiteral("1500"));
              }),
              1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    const int id = lastTransId();
    // One of the two pieces leaves as -10000, and 1500 arrives on the money account as 15000000,
    // both in raw units of a ten-thousandth.
    EXPECT_EQ(goodsLine(id), QStringLiteral("-10000"));
    EXPECT_EQ(lineAmounts(id, CashAcct), QStringLiteral("15000000"));
    // The sale leaves the catalogue alone.
    EXPECT_EQ(itemField(QStringLiteral("冰箱"), "value"), QStringLiteral("200000"));
}

} // namespace
} // namespace prac_dlg_test
