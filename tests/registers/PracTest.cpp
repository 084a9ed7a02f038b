// The household-goods catalogue (item and category dialogs, the value list page) and the goods
// register with its current-value dialog, on a book made from the template.
#include "DealFixture.h"

#include "PracDepDlg.h"
#include "PracDlg.h"
#include "PracList.h"
#include "PracRegister.h"
#include "PracTypeDlg.h"
#include "RegisterDialogs.h"

#include "HTMLNavigate.h"

#include "LsBrowseGrid.h"
#include "LsGridModel.h"
#include "PageTable.h"

#include "AcctDicAdapter.h"
#include "PracTrans.h"
#include "PriceMemory.h"
#include "TransObject.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

namespace prac_test {

using namespace registertest;
using registers::TPracDepDlgFm;
using registers::TPracDlg;
using registers::TPracListFm;
using registers::TPracRegisterFm;
using registers::TPracTypeDlg;

namespace {

// Matches the ID in the INSERT of SetUp, where 20 is written out, so the two have to change
// together. The trades are booked on this account and the register page is opened for it.
constexpr int Goods = 20;    // a goods account in yuan
constexpr int Appliances = 1; // "家用电器" of the template
constexpr int Furniture = 2;  // "家具家私"

// Each test gets its own goods account, dictionary adapters and price memory on top of the book
// that DealTest prepares. The helpers fill the catalogue through the program's own objects, and
// TearDown takes everything apart again.
class PracTest : public DealTest
{
protected:
    void SetUp() override
    {
        DealTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the code below would go on with a book that may not have been opened.
        if (HasFatalFailure())
            return;
        // The account is in the book before the dictionary tables and balances are built below, so
        // they start from data that already contains it.
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (20, '家里的东西', 11, 1)"));
        InstallDicAdapters();
        RebuildDicTables();
        InitAcctObjBalance();
        // The global price memory is swapped for an empty one, so prices remembered by one test
        // cannot reach the next. The old pointer is kept for TearDown.
        m_savedPrices = PriceMemory;
        PriceMemory = new TPriceMemory;
    }
    void TearDown() override
    {
        // The pages go first, while the price memory, the adapters and the book still exist. A
        // page that was never opened is a null pointer here, and deleting null does nothing.
        delete list.data();
        delete goods.data();
        // This frees the test's own object. Restoring the saved pointer first would destroy the
        // shared one instead.
        delete PriceMemory;
        PriceMemory = m_savedPrices;
        RemoveDicAdapters();
        DealTest::TearDown();
    }

    int addItem(const QString &Name, int Type, double Price)
    {
        TPracObject item;
        item.PracName = Name;
        item.SetPracType(Type);
        item.Value = Currency::fromDouble(Price);
        // Current and initial value start out equal, so a later difference between them comes from
        // what the test itself does.
        item.InitValue = item.Value;
        // EXPECT is needed here because gtest's ASSERT macros work only in functions returning
        // void. After a failed save the test runs on with whatever ID the item has.
        EXPECT_TRUE(item.Save());
        return item.ID;
    }
    // Buys or sells an item for cash. Quantity and Amount are positive for both directions; the
    // class alone tells a sale from a purchase. Quantity must not be 0, since the unit price is
    // divided by it.
    void trade(bool Sell, int Item, int Quantity, int Amount)
    {
        std::unique_ptr<TPracAssetBuy> t = Sell ? std::make_unique<TPracAssetSell>() : std::make_unique<TPracAssetBuy>();
        t->GoodsAcct = Goods;
        t->GoodsObj = Item;
        t->CashAcct = CashAcct;
        t->SetQuantity(Currency::fromUnits(Quantity));
        t->SetAmount(Currency::fromUnits(Amount));
        // The cast keeps the division from being an integer one. Three pieces for 3600 give a unit
        // price of 1200.
        t->Price = double(Amount) / Quantity;
        t->SetTransDate(today - 1);
        // A failure here ends this helper but not the calling test, which goes on without the
        // trade.
        ASSERT_TRUE(t->Save());
    }
    // Returns the query's result as trimmed text. The callers round to an integer inside the SQL,
    // so the comparison does not depend on how a floating-point value is printed.
    QString money(const QString &Sql)
    {
        return testenv::rowsText(*conn.GetConnection(), Sql).trimmed();
    }
    // The page is held by the fixture's pointer and deleted in TearDown. A second call in one test
    // would drop the first page without deleting it.
    TPracListFm *openList()
    {
        list = new TPracListFm;
        list->resize(800, 500);
        list->show();
        pump();
        return list;
    }
    TPracRegisterFm *openGoods()
    {
        goods = new TPracRegisterFm;
        // The account has to be set before the page is shown and refreshed, because the rows and
        // footer are those of this account.
        goods->PageId = Goods;
        goods->resize(1000, 600);
        goods->show();
        goods->RefreshData();
        pump();
        return goods;
    }
    // The text of the item grid's cell as the page shows it.
    QString shown(int Row, int Column) { return list->ShownText(Row, Column); }

    // QPointer turns null when its widget is destroyed elsewhere, so TearDown cannot delete a page
    // twice.
    QPointer<TPracListFm> list;
    QPointer<TPracRegisterFm> goods;

private:
    TPriceMemory *m_savedPrices = nullptr;
};

// --- catalogue ----------------------------------------------------------------------------------------

TEST_F(PracTest, AnItemNamedLikeAnotherIsRefusedItsOwnNameIsNot)
{
    const int tv = addItem(QStringLiteral("电视"), Appliances, 3000);
    const int fridge = addItem(QStringLiteral("冰箱"), Appliances, 2000);
    // The handler is handed over before the dialog is opened, because AddPracObj does not return
    // until the dialog has closed. The other dialog tests follow the same order.
    whenModal<TPracDlg>([](TPracDlg *d) {
        ASSERT_NE(d, nullptr);
        d->edName->setText(QStringLiteral("电视"));
        // The existing 电视 is an appliance and this one is furniture, so the refusal shows that
        // names are compared across categories.
        d->SelType->SetKey(Furniture);
        d->btnSaveExit->click();
    });
    EXPECT_EQ(TPracDlg::AddPracObj(), -1);
    EXPECT_EQ(lastBox(), QStringLiteral("物品名称电视已经存在"));
    boxes.clear();
    whenModal<TPracDlg>([](TPracDlg *d) {
        ASSERT_NE(d, nullptr);
        // The item keeps the name it already has, so the duplicate check must leave out the item
        // being edited.
        d->edName->setText(QStringLiteral("冰箱"));
        d->btnSaveExit->click();
    });
    EXPECT_EQ(TPracDlg::EditPracObj(fridge), fridge);
    EXPECT_TRUE(boxes.empty()) << lastBox();
    EXPECT_NE(tv, fridge);
}

TEST_F(PracTest, ANewItemStartsAtItsPriceAnEditChangesOnlyTheCurrentValue)
{
    whenModal<TPracDlg>([](TPracDlg *d) {
        ASSERT_NE(d, nullptr);
        d->edName->setText(QStringLiteral("洗衣机"));
        d->SelType->SetKey(Appliances);
        d->edPrice->setText(QStringLiteral("2500"));
        shot(d, QStringLiteral("TPracDlg"));
        d->btnSaveExit->click();
    });
    const int id = TPracDlg::AddPracObj();
    ASSERT_GT(id, 0);
    // Yields current value, initial value and measure ID in one string, the values in hundredths:
    // 2500 reads as 250000. After the edit to 1800 the first part becomes 180000 while the second
    // stays 250000.
    const QString values = QStringLiteral("SELECT CAST(ROUND(value*100) AS INTEGER) || '/' || CAST(ROUND(InitValue*100) AS "
                                          "INTEGER) || '/' || MessureObjID FROM TBPracObj WHERE TransObjID=%1")
                               .arg(id);
    EXPECT_EQ(money(values), QStringLiteral("250000/250000/1"));
    whenModal<TPracDlg>([](TPracDlg *d) {
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->edPrice->Value(), 2500);
        d->edPrice->setText(QStringLiteral("1800"));
        d->btnSaveExit->click();
    });
    EXPECT_EQ(TPracDlg::EditPracObj(id), id);
    EXPECT_EQ(money(values), QStringLiteral("180000/250000/1"));
}

TEST_F(PracTest, SaveAndNewTwiceThenCancelGivesTheSecondItem)
{
    int first = 0;
    whenModal<TPracDlg>([&](TPracDlg *d) {
        ASSERT_NE(d, nullptr);
        // The dialog stays open after each save, so the same window takes both items.
        for (const char16_t *name : {u"书桌", u"书柜"}) {
            d->edName->setText(QString::fromUtf16(name));
            d->SelType->SetKey(Furniture);
            d->edPrice->setText(QStringLiteral("600"));
            d->btnSaveNew->click();
            // Remembers the ID from the first pass; the second pass finds it non-zero and leaves
            // it alone.
            if (!first)
                first = d->LastId;
        }
        EXPECT_TRUE(d->edName->text().isEmpty());
        // Cancelling after a save does not undo it: AddPracObj returns the ID of the last stored
        // item, not the -1 of a dialog that stored nothing.
        d->btnCancel->click();
    });
    const int id = TPracDlg::AddPracObj();
    EXPECT_TRUE(boxes.empty()) << lastBox();
    EXPECT_GT(first, 0);
    EXPECT_GT(id, first);
    EXPECT_EQ(value(QStringLiteral("select PracName from TBPracObj where TransObjID=%1").arg(id), QStringLiteral("PracName")),
              QStringLiteral("书柜"));
}

TEST_F(PracTest, ACategoryNamedLikeAnotherIsRefused)
{
    whenModal<TPracTypeDlg>([](TPracTypeDlg *d) {
        ASSERT_NE(d, nullptr);
        d->edName->setText(QStringLiteral("家具家私"));
        d->btnSaveExit->click();
        // The refused name leaves the dialog open, so the same handler can type another one. That
        // is why exactly one message is expected below.
        EXPECT_TRUE(d->isVisible());
        d->edName->setText(QStringLiteral("厨具"));
        d->btnSaveExit->click();
    });
    const int id = TPracTypeDlg::AddPracType();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(lastBox(), QStringLiteral("分类名称家具家私已经存在"));
    EXPECT_EQ(value(QStringLiteral("select TypeName from TBPracType where ID=%1").arg(id), QStringLiteral("TypeName")),
              QStringLiteral("厨具"));
}

TEST_F(PracTest, TheListFiltersByCategoryAndGuardsTheFirstTwo)
{
    addItem(QStringLiteral("电视"), Appliances, 3000);
    // The odd price makes the cell show both the thousands separator and the padded second
    // decimal, 1,234.50.
    addItem(QStringLiteral("沙发"), Furniture, 1234.5);
    openList();
    shot(list, QStringLiteral("TPracListFm"));
    struct Case
    {
        int type;
        int rows;
        bool groupActions;
    };
    // Type 0 shows the items of all categories, hence two rows. Furniture comes last on purpose:
    // the cell checks after the loop read row 0 of that filter, which holds the sofa alone.
    for (const Case c : {Case{0, 2, false}, Case{Appliances, 1, false}, Case{Furniture, 1, true}}) {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(list->SelectCategory(c.type));
        pump();
        EXPECT_EQ(list->PracDetail->GridModel()->rowCount(), c.rows);
        EXPECT_EQ(list->actEditGroup->isEnabled(), c.groupActions);
        EXPECT_EQ(list->actDelGroup->isEnabled(), c.groupActions);
    }
    EXPECT_EQ(shown(0, 0), QStringLiteral("沙发|家具家私"));
    EXPECT_EQ(shown(0, 3), QStringLiteral("1,234.50"));
    EXPECT_EQ(shown(0, 1), QStringLiteral("人民币"));
}

TEST_F(PracTest, ACategoryInUseIsNotDeleted)
{
    native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (21, '房子', 7, 1)"));
    // No catalogue item belongs to category 3; an asset account alone refers to it, and that
    // already counts as being in use.
    native(QStringLiteral("INSERT INTO TBAssetAcct (AcctID, AssetType) VALUES (21, 3)"));
    openList();
    ASSERT_TRUE(list->SelectCategory(3));
    pump();
    list->actDelGroup->trigger();
    EXPECT_EQ(lastBox(), QStringLiteral("此物品分类已经被使用，不能删除！"));
    EXPECT_EQ(count(QStringLiteral("from TBPracType where ID=3")), 1);
}

// --- register -----------------------------------------------------------------------------------------

TEST_F(PracTest, TheFooterShowsTheCostAndTheEstimatedValue)
{
    // Three bought for 3600 and one sold for 1000 leave a cost of 2600, the sale's proceeds being
    // deducted rather than a share of the purchase price. The two remaining pieces at the current
    // value of 1100 make 2200.
    const int tv = addItem(QStringLiteral("电视"), Appliances, 1200);
    trade(false, tv, 3, 3600);
    trade(true, tv, 1, 1000);
    TPracObject item;
    ASSERT_TRUE(item.Load(tv));
    // 1100 differs from both the purchase price of 1200 and the sale price of 1000, so the
    // estimate can come only from the item's current value. It is stored before the register is
    // opened and reads it.
    item.Value = Currency::fromUnits(1100);
    ASSERT_TRUE(item.Save());
    openGoods();
    shot(goods, QStringLiteral("TPracRegisterFm"));
    // The grid paints its rows again once they are loaded (it stopped while they were read).
    EXPECT_TRUE(goods->DBGrid->updatesEnabled());
    EXPECT_EQ(goods->editsum->text(), QStringLiteral("2,600.00"));
    EXPECT_EQ(goods->editBaba->text(), QStringLiteral("2,200.00"));
    EXPECT_EQ(goods->LbAcctType->text(), QStringLiteral("账户类型：(人民币)家居物品"));
    ASSERT_EQ(goods->Rows.StoredCount(), 2);
    // The sale was entered with quantity 1; the register shows it with a minus sign.
    EXPECT_EQ(goods->DBGrid->RowModel()->CellText(1, goods->DBGrid->ColumnOf(QStringLiteral("Quantity"))), QStringLiteral("-1"));
    EXPECT_EQ(goods->DBGrid->RowModel()->CellText(0, goods->DBGrid->ColumnOf(QStringLiteral("TransObjectID"))),
              QStringLiteral("电视"));
    EXPECT_FALSE(goods->DBGrid->IsEditGrid());
}

TEST_F(PracTest, DepreciationOpensWithTheRowsItemOrNone)
{
    QList<int> opened;
    const auto saved = registers::PracDepDlgHook();
    // The hook stands in for the dialog and records its arguments. It captures a local list by
    // reference, so it must be put back before the test ends.
    registers::PracDepDlgHook() = [&](int Item, int Acct) {
        opened << Item << Acct;
        return false;
    };
    openGoods();
    goods->SetPage(0);
    goods->sbDepreciation->click(); // an empty grid opens nothing
    goods->SetPage(1);
    goods->sbDepreciation->click();
    registers::PracDepDlgHook() = saved;
    // One pair means one recorded call: the click on page 0 added nothing, and the one on page 1
    // passed -1 for no item together with the account.
    EXPECT_EQ(opened, (QList<int>{-1, Goods}));
}

TEST_F(PracTest, ANewCurrentValueIsSavedAndShownOrRefused)
{
    const int tv = addItem(QStringLiteral("电视"), Appliances, 1200);
    trade(false, tv, 2, 2400);
    // Nothing chosen: "保存" does nothing.
    whenModal<TPracDepDlgFm>([](TPracDepDlgFm *d) {
        ASSERT_NE(d, nullptr);
        // The traded item is offered but not preselected, because -1 was passed as the item.
        EXPECT_EQ(d->SelObject->currentIndex(), -1);
        EXPECT_EQ(d->SelObject->count(), 1);
        d->btnSave->click();
        EXPECT_TRUE(d->isVisible());
        d->btnCancel->click();
    });
    EXPECT_FALSE(registers::ShowPracDepDlg(-1, Goods));
    EXPECT_TRUE(boxes.empty()) << lastBox();

    const auto savedHook = TPracDepDlgFm::SaveHook();
    // Simulates a failed save without touching the book. The dialog must report the failure,
    // return false and leave the stored value at 1200.
    TPracDepDlgFm::SaveHook() = [](TPracObject &) { return false; };
    whenModal<TPracDepDlgFm>([](TPracDepDlgFm *d) {
        ASSERT_NE(d, nullptr);
        d->EdPrice->setText(QStringLiteral("900"));
        d->btnSave->click();
        d->btnCancel->click();
    });
    EXPECT_FALSE(registers::ShowPracDepDlg(tv, Goods));
    // The real save has to be back before the last round, which expects the value to be stored.
    TPracDepDlgFm::SaveHook() = savedHook;
    EXPECT_EQ(lastBox(), QStringLiteral("物品现价修改失败！"));
    EXPECT_EQ(money(QStringLiteral("SELECT CAST(ROUND(value) AS INTEGER) FROM TBPracObj WHERE TransObjID=%1").arg(tv)),
              QStringLiteral("1200"));

    boxes.clear();
    whenModal<TPracDepDlgFm>([](TPracDepDlgFm *d) {
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->SelObject->currentText(), QStringLiteral("电视"));
        EXPECT_EQ(d->lblOriginalPrice->text(), QStringLiteral("1,200.00"));
        shot(d, QStringLiteral("TPracDepDlgFm"));
        d->EdPrice->setText(QStringLiteral("900"));
        d->btnSave->click();
    });
    EXPECT_TRUE(registers::ShowPracDepDlg(tv, Goods));
    EXPECT_EQ(lastBox(), QStringLiteral("物品现价修改成功。"));
    openList();
    EXPECT_EQ(shown(0, 3), QStringLiteral("900.00"));
    openGoods();
    // Two pieces at the new value of 900.
    EXPECT_EQ(goods->editBaba->text(), QStringLiteral("1,800.00"));
}

// The item's price and the current value read as every amount does: a text that is no amount, a
// negative price or one beyond the money range is refused by the field's name, the focus on it, the
// dialog open, and nothing stored.
TEST_F(PracTest, PricesThatAreNoAmountAreRefusedByName)
{
    struct Case
    {
        const char *typed;
        const char *message;
    };
    // 1e309 exceeds the range of a double, and NaN and inf are words a plain number conversion may
    // accept, so all three must be caught as non-numbers. The twenty-digit value is a valid number
    // but breaks the money limit.
    const Case bad[] = {
        {"abc", "现价必须是数字，请重新输入。"},
        {"1e309", "现价必须是数字，请重新输入。"},
        {"NaN", "现价必须是数字，请重新输入。"},
        {"inf", "现价必须是数字，请重新输入。"},
        {"-5", "现价不能是负数。"},
        {"12345678901234567890", "现价超出了允许的范围（绝对值不能超过 999,999,999,999.99）。"},
    };
    const int items = count(QStringLiteral("from TBPracObj"));
    for (const Case &c : bad) {
        boxes.clear();
        bool open = false;
        QString focus;
        whenModal<TPracDlg>([&](TPracDlg *d) {
            ASSERT_NE(d, nullptr);
            d->edName->setText(QStringLiteral("台灯"));
            d->SelType->SetKey(Appliances);
            d->edPrice->setText(QString::fromLatin1(c.typed));
            d->btnSaveExit->click();
            // Visibility and focus are read before Cancel, as closing the dialog would change the
            // answer.
            open = d->isVisible();
            if (QWidget *w = d->focusWidget())
                focus = w->objectName();
            d->btnCancel->click();
        });
        TPracDlg::AddPracObj();
        EXPECT_TRUE(open) << c.typed;
        EXPECT_EQ(lastBox(), QString::fromUtf8(c.message)) << c.typed;
        EXPECT_EQ(focus, QStringLiteral("edPrice")) << c.typed;
        EXPECT_EQ(count(QStringLiteral("from TBPracObj")), items) << c.typed;
    }

    const int tv = addItem(QStringLiteral("电视"), Appliances, 1200);
    trade(false, tv, 2, 2400);
    QList<Case> current(std::begin(bad), std::end(bad));
    // Empty and blank texts are added for the current-value dialog, which has a separate message
    // for a missing price.
    current << Case{"", "请输入现价。"} << Case{"   ", "请输入现价。"};
    for (const Case &c : current) {
        boxes.clear();
        bool open = false;
        QString focus;
        whenModal<TPracDepDlgFm>([&](TPracDepDlgFm *d) {
            ASSERT_NE(d, nullptr);
            d->EdPrice->setText(QString::fromLatin1(c.typed));
            d->btnSave->click();
            open = d->isVisible();
            if (QWidget *w = d->focusWidget())
                focus = w->objectName();
            d->btnCancel->click();
        });
        EXPECT_FALSE(registers::ShowPracDepDlg(tv, Goods)) << c.typed;
        EXPECT_TRUE(open) << c.typed;
        EXPECT_EQ(lastBox(), QString::fromUtf8(c.message)) << c.typed;
        EXPECT_EQ(focus, QStringLiteral("EdPrice")) << c.typed;
        EXPECT_EQ(money(QStringLiteral("SELECT CAST(ROUND(value) AS INTEGER) FROM TBPracObj WHERE TransObjID=%1").arg(tv)),
                  QStringLiteral("1200"))
            << c.typed;
    }
}

TEST_F(PracTest, TheControllerKnowsThePages)
{
    // Fills the page table and must come before the lookups below.
    RegisterRegisterDialogs();
    EXPECT_EQ(pagetable::GetRegisterFormName(11, QString()), QStringLiteral("TPracRegisterFm"));
    for (const char *name : {"TPracRegisterFm", "TPracListFm"}) {
        const auto make = pagetable::FindPageClass(QLatin1String(name));
        ASSERT_TRUE(make) << name;
        std::unique_ptr<TChildForm> page(make());
        // Qt's class name includes the namespace, while the page table is searched by the bare
        // name.
        EXPECT_EQ(page->metaObject()->className(), QByteArray("registers::") + name);
    }
}

TEST_F(PracTest, ThePagesLinkOpensTheItemDialogForANewItem)
{
    RegisterRegisterDialogs();
    bool opened = false;
    whenModal<TPracDlg>([&](TPracDlg *d) {
        opened = d != nullptr;
        // The dialog is cancelled so that ExecuteLink can return; the link still counts as handled
        // and gives 1.
        if (d)
            d->CancelExitClick();
    });
    EXPECT_EQ(THTMLNavigate().ExecuteLink(QStringLiteral("$_AddPrac")), 1);
    EXPECT_TRUE(opened);
}

} // namespace
} // namespace prac_test
