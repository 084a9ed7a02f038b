// The gold register: a read-only list, the gold position above it through the holdings scratch
// table, the gold price kept on the overview, and the attributes with the password kept only in the
// secret store.
#include "DealFixture.h"

#include "GoldRegister.h"
#include "RegisterDialogs.h"

#include "FakeSecretStore.h"

#include "AcctDetail.h"
#include "PageTable.h"
#include "Price.h"
#include "PriceMemory.h"
#include "SecretStore.h"
#include "StockTrans.h"
#include "TransType.h"
#include "tvInspector.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace gold_register_test {

using namespace registertest;
using registers::TGoldRegisterFm;

namespace {

// Must match the ID in the SQL insert of SetUp; some tests also write 20 literally in their
// queries, so a new value has to be changed there too.
constexpr int GoldAcct = 20;

// Each test runs on its own gold account, secret store and price memory. The helpers book trades
// and prices through the same record classes the program uses, then read the page's widgets or the
// stored records back.
class GoldRegisterTest : public DealTest
{
protected:
    void SetUp() override
    {
        // A fatal assertion inside the base SetUp only leaves that function, hence the check
        // before anything is built on top of it.
        DealTest::SetUp();
        if (HasFatalFailure())
            return;
        SetSecretStore(&secrets);
        // PriceMemory is a global pointer. The old one is kept and a fresh object put in its
        // place, so a price remembered in one test can't reach the next; TearDown puts the old
        // pointer back.
        m_savedPrices = PriceMemory;
        m_prices = std::make_unique<TPriceMemory>();
        PriceMemory = m_prices.get();
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (20, '金库', 14, 1)"));
        // The account was inserted by raw SQL after the base fixture was set up, so the rebuild
        // has to come after the insert.
        RebuildDicTables();
    }
    void TearDown() override
    {
        // The page goes first, while the secret store and the price memory it may use are still
        // installed. The pointer is null when a test opened no page, and deleting null does
        // nothing.
        delete gold.data();
        SetSecretStore(nullptr);
        PriceMemory = m_savedPrices;
        DealTest::TearDown();
    }

    // PageId has to be set before RefreshData, which loads the page for that account. Call it once
    // per test: a second call would overwrite the pointer, and TearDown deletes only the page it
    // holds.
    TGoldRegisterFm *openGold()
    {
        gold = new TGoldRegisterFm;
        gold->PageId = GoldAcct;
        gold->resize(1000, 600);
        gold->show();
        gold->RefreshData();
        pump();
        return gold;
    }
    // Grams of gold bought (Buy) or sold for Amount on Day, paid from or into the account itself.
    int trade(bool Buy, qint64 Grams, double Amount, TDateTime Day)
    {
        std::unique_ptr<TStockTrans> t;
        if (Buy)
            t = std::make_unique<TGoldBuy>();
        else
            t = std::make_unique<TGoldSell>();
        t->SetSecuAcct(GoldAcct);
        // The unit price is derived from the total: 25000 for 100 grams gives 250. Grams must not
        // be zero.
        t->Price = Amount / double(Grams);
        t->SetQuantity(Currency::fromUnits(Grams));
        t->SetAmount(Currency::fromDouble(Amount));
        t->SetTransDate(Day);
        EXPECT_TRUE(t->Save()) << logText();
        return t->ID;
    }
    static void setGoldPrice(double Price)
    {
        // The record is loaded before it is changed, so saving alters only the price and keeps its
        // other fields.
        TGoldPrice p;
        p.LoadPrice();
        p.MessureQuant = Currency::fromDouble(Price);
        ASSERT_TRUE(p.Save());
    }
    static double storedGoldPrice()
    {
        // Reads through a new object, so the result doesn't depend on what the page shows in its
        // price box.
        TGoldPrice p;
        p.LoadPrice();
        return p.MessureQuant.toDouble();
    }
    QString figures() const
    {
        // The texts are joined in the order of Edits, and the tests rely on those positions: index
        // 0 is the quantity, 5 the cash, 7 the average. The bar can't be confused with the commas
        // that group thousands.
        QStringList list;
        for (QLineEdit *e : gold->Edits)
            list << e->text();
        return list.join(QLatin1Char('|'));
    }
    QTreeWidgetItem *attr(const char *Caption) const
    {
        // Only top-level rows are searched. An unknown caption records a test failure and gives
        // null, which typeAttr checks before using the row.
        for (int i = 0; i < gold->tvInspAttr->topLevelItemCount(); ++i)
            if (gold->tvInspAttr->topLevelItem(i)->text(TtvInspector::ColCaption) == QString::fromUtf8(Caption))
                return gold->tvInspAttr->topLevelItem(i);
        ADD_FAILURE() << Caption;
        return nullptr;
    }
    // Types Text into an attribute row as its editor would leave it; the password row through its own
    // editor, as the user does (it types blind and never starts from the secret).
    void typeAttr(const char *Caption, const QString &Text)
    {
        QTreeWidgetItem *row = attr(Caption);
        if (!row)
            return;
        gold->tvInspAttr->setCurrentItem(row, TtvInspector::ColValue);
        // An ordinary row is changed directly on the item, which makes the tree report the change
        // without opening an editor. A masked row has to go through the real editor, because its
        // text is not the value.
        if (TtvInspector::RowKind(row) != TtvInspector::rkMask) {
            row->setText(TtvInspector::ColValue, Text);
            pump();
            return;
        }
        gold->tvInspAttr->editItem(row, TtvInspector::ColValue);
        pump();
        // The tree creates the open editor as a child of its viewport, so it is looked up there
        // after the events have been processed.
        auto *editor = gold->tvInspAttr->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->echoMode(), QLineEdit::Password);
        EXPECT_NE(editor->text(), QStringLiteral("s3cret"));
        editor->setText(Text);
        // Return commits the editor's text; setText alone would leave it in the editor.
        QTest::keyClick(editor, Qt::Key_Return);
        pump();
    }
    QString kept()
    {
        // Asks the secret store through the account detail class, so it shows what was really kept
        // rather than the mask on the page.
        TAcctDetail d;
        d.RecallPassword(GoldAcct);
        return d.Password;
    }

    testenv::FakeSecretStore secrets;
    QPointer<TGoldRegisterFm> gold;

private:
    std::unique_ptr<TPriceMemory> m_prices;
    TPriceMemory *m_savedPrices = nullptr;
};

TEST_F(GoldRegisterTest, TheFooterShowsThePositionAtTheLatestPrice)
{
    // With 100 grams bought for 25,000 and a price of 260, the value is 26,000 and the floating
    // gain 1,000. The account paid for itself, so its cash is -25,000, and value plus cash gives
    // the total of 1,000.
    trade(true, 100, 25000, today - 5);
    setGoldPrice(260);
    openGold();
    // quantity, value, floating gain, cost, income, cash, total, average per gram
    shot(gold, QStringLiteral("gold-register"));
    EXPECT_EQ(figures(), QStringLiteral("100.00|26,000.00|1,000.00|25,000.00|0.00|-25,000.00|1,000.00|250.00"));
    // Negative cash is shown in red; the positive quantity serves as the counter-check.
    EXPECT_EQ(gold->Edits[5]->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_NE(gold->Edits[0]->palette().color(QPalette::Text), QColor(Qt::red));
    // The footer stands above the list.
    EXPECT_LT(gold->RzFooter->y(), gold->DBGrid->y());
    // The list: one row, nothing typed into it.
    ASSERT_EQ(gold->DBGrid->RowModel()->rowCount(), 1);
    EXPECT_FALSE(gold->DBGrid->IsEditGrid());
    auto *model = gold->DBGrid->RowModel();
    for (int c = 0; c < model->columnCount(); ++c)
        EXPECT_FALSE(model->flags(model->index(0, c)) & Qt::ItemIsEditable) << c;
    // Finds the column by field name, so the checks don't depend on the column order.
    auto cell = [this](const char *Field) {
        return gold->DBGrid->RowModel()->CellText(0, gold->DBGrid->ColumnOf(QLatin1String(Field)));
    };
    EXPECT_EQ(cell("Price"), QStringLiteral("250.000"));
    EXPECT_EQ(cell("Quantity"), QStringLiteral("100"));
    EXPECT_EQ(cell("AMT"), QStringLiteral("25,000.00"));
    EXPECT_EQ(cell("TransName"), QStringLiteral("黄金买入"));
}

TEST_F(GoldRegisterTest, AllSoldKeepsTheLastAverageAndTheIncomeFollowsThePeriod)
{
    trade(true, 100, 25000, day(2026, 11, 2));
    trade(false, 100, 26000, day(2026, 11, 20));
    setGoldPrice(260);
    openGold();
    // Both trades must fall in the chosen period before the income is read; the month view further
    // down leaves the sale out and shows 0.00.
    gold->miAll->trigger();
    pump();
    const QStringList all = figures().split(QLatin1Char('|'));
    EXPECT_EQ(all[0], QStringLiteral("0.00"));
    EXPECT_EQ(all[1], QStringLiteral("0.00"));
    EXPECT_EQ(all[3], QStringLiteral("0.00"));
    EXPECT_NE(all[4], QStringLiteral("0.00")); // the sale's realised gain
    // 26,000 received less 25,000 paid.
    EXPECT_EQ(all[5], QStringLiteral("1,000.00"));
    // Nothing held: the average keeps what it showed last (here nothing since the page opened).
    const QString average = all[7];
    gold->miMonth->trigger();
    pump();
    EXPECT_EQ(gold->Edits[4]->text(), QStringLiteral("0.00")); // no sale this month
    EXPECT_EQ(gold->Edits[7]->text(), average);

    // A position shown once, then sold: the average stays.
    trade(true, 10, 2500, today - 1);
    gold->RefreshData();
    pump();
    EXPECT_EQ(gold->Edits[7]->text(), QStringLiteral("250.00"));
    // Selling all 10 grams leaves no quantity to divide by, so the 250.00 from 2,500 / 10 must
    // survive the next refresh.
    trade(false, 10, 2600, today);
    gold->RefreshData();
    pump();
    EXPECT_EQ(gold->Edits[0]->text(), QStringLiteral("0.00"));
    EXPECT_EQ(gold->Edits[7]->text(), QStringLiteral("250.00"));
}

TEST_F(GoldRegisterTest, ThePriceIsSavedOnlyAboveZero)
{
    setGoldPrice(260);
    openGold();
    EXPECT_EQ(gold->edtPrice->text(), QStringLiteral("260.00"));
    // Zero, a negative number, text that isn't a number and an empty box are all refused alike:
    // one message, the box back at 260.00 and the stored price untouched.
    for (const char *typed : {"0", "-5", "abc", ""}) {
        SCOPED_TRACE(typed);
        boxes.clear();
        gold->edtPrice->setText(QString::fromUtf8(typed));
        gold->btnSave->click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.back().text, QStringLiteral("价格必须大于0"));
        EXPECT_EQ(boxes.back().flags & MB_ICONMASK, 0); // the plain box
        EXPECT_EQ(gold->edtPrice->text(), QStringLiteral("260.00"));
        EXPECT_DOUBLE_EQ(storedGoldPrice(), 260);
    }
    boxes.clear();
    // Three decimals on purpose: the box formats with two, so the stored value shows that the
    // price isn't rounded on saving.
    gold->edtPrice->setText(QStringLiteral("271.255"));
    gold->btnSave->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back().text, QStringLiteral("价格已保存。"));
    EXPECT_DOUBLE_EQ(storedGoldPrice(), 271.255);
}

TEST_F(GoldRegisterTest, TheToolbarOpensTheGoldDialogsOfThisAccount)
{
    QList<QList<int>> calls;
    // The hook is shared by all registers and the lambda refers to a local list, so the old hook
    // is put back before the test ends.
    auto saved = registers::TDealFm::NewTransactionHook();
    registers::TDealFm::NewTransactionHook() = [&](int Kind, int Acct, int Object, quint8) {
        calls << QList<int>{Kind, Acct, Object};
        return 0;
    };
    openGold();
    EXPECT_TRUE(gold->sbBuy->isVisibleTo(gold));
    EXPECT_FALSE(gold->sbAppend->isVisibleTo(gold));
    gold->sbBuy->click();
    gold->sbSell->click();
    for (QAction *a : gold->pmNewTrans->actions())
        a->trigger();
    registers::TDealFm::NewTransactionHook() = saved;
    // First the buy and sell buttons, then the menu actions in menu order: 53 and 54 move gold in
    // and out, 4 is the money transfer and 0 the balance adjustment. The middle number is this
    // page's account.
    EXPECT_EQ(calls, (QList<QList<int>>{{55, GoldAcct, 0}, {56, GoldAcct, 0}, {53, GoldAcct, 0}, {54, GoldAcct, 0},
                                        {4, GoldAcct, 0}, {0, GoldAcct, 0}}));
    QStringList captions;
    for (QAction *a : gold->pmNewTrans->actions())
        captions << a->text();
    EXPECT_EQ(captions.join(QLatin1Char(',')), QStringLiteral("划入黄金,划出黄金,资金转账,资金余额调整"));
}

TEST_F(GoldRegisterTest, ThePasswordRowNeverShowsTheSecretAndOnlyItsOwnEditReplacesIt)
{
    TAcctDetail d;
    d.Password = QStringLiteral("s3cret");
    // Stored before the page opens, so the page loads an account that already has a password.
    ASSERT_TRUE(d.StorePassword(GoldAcct));
    openGold();
    gold->SetPage(1);
    pump();
    QStringList rows;
    for (int i = 0; i < gold->tvInspAttr->topLevelItemCount(); ++i)
        rows << gold->tvInspAttr->topLevelItem(i)->text(TtvInspector::ColCaption);
    shot(gold, QStringLiteral("gold-overview"));
    EXPECT_EQ(rows.join(QLatin1Char(',')), QStringLiteral("账户名称,账户说明,账户所有人,资金账户,开户机构,联系人,电话,密码,备注"));
    EXPECT_EQ(attr("密码")->text(TtvInspector::ColValue), TGoldRegisterFm::PasswordMask);

    typeAttr("联系人", QStringLiteral("王经理"));
    typeAttr("电话", QStringLiteral("010-1234"));
    EXPECT_TRUE(boxes.empty()) << lastBox();
    // Saving other attributes must not write the mask back as the password, nor clear it.
    EXPECT_EQ(kept(), QStringLiteral("s3cret"));
    TAcctDetail stored;
    ASSERT_TRUE(stored.LoadRow(GoldAcct));
    EXPECT_EQ(stored.Contact, QStringLiteral("王经理"));
    EXPECT_EQ(stored.Tele, QStringLiteral("010-1234"));
    // The database column stays empty even though a password is kept.
    EXPECT_EQ(value(QStringLiteral("select Password from TBAcctDetail where AcctID=20"), QStringLiteral("Password")), QString());

    typeAttr("密码", QStringLiteral("n3w"));
    EXPECT_EQ(kept(), QStringLiteral("n3w"));
    pump();
    EXPECT_EQ(attr("密码")->text(TtvInspector::ColValue), TGoldRegisterFm::PasswordMask);
    // An empty entry removes the password, and the row then shows nothing instead of the mask, so
    // a mask means that one is kept.
    typeAttr("密码", QString());
    EXPECT_EQ(kept(), QString());
    EXPECT_EQ(attr("密码")->text(TtvInspector::ColValue), QString());
}

TEST_F(GoldRegisterTest, TheNameMustBeGivenAndUnique)
{
    openGold();
    gold->SetPage(1);
    pump();
    // Blanks alone count as no name.
    typeAttr("账户名称", QStringLiteral("  "));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, QStringLiteral("账户名称不能为空！"));
    typeAttr("账户名称", QStringLiteral("现金"));
    EXPECT_EQ(boxes.back().text, QStringLiteral("账户名称不能与已有账户重名！"));
    // Read back after both refusals: neither attempt may have changed the stored name.
    EXPECT_EQ(TStdAcct::GetAcctName(GoldAcct), QStringLiteral("金库"));
    boxes.clear();
    typeAttr("账户名称", QStringLiteral("金库二号"));
    EXPECT_TRUE(boxes.empty()) << lastBox();
    EXPECT_EQ(TStdAcct::GetAcctName(GoldAcct), QStringLiteral("金库二号"));
}

TEST_F(GoldRegisterTest, TheCashAccountRowPicksFromMoneyAccountsOfTheCurrency)
{
    openGold();
    gold->SetPage(1);
    pump();
    const QStringList picks = attr("资金账户")->data(TtvInspector::ColValue, TtvInspector::PickTextsRole).toStringList();
    ASSERT_FALSE(picks.isEmpty());
    // The account itself comes first in the list, meaning that it holds its own cash.
    EXPECT_EQ(picks.first(), QStringLiteral("金库"));
    EXPECT_TRUE(picks.contains(QStringLiteral("工资卡")));
    EXPECT_FALSE(picks.contains(QStringLiteral("美元现金"))); // another currency
    typeAttr("资金账户", QStringLiteral("工资卡"));
    EXPECT_EQ(value(QStringLiteral("select CAcct from TBStdAcct where ID=20"), QStringLiteral("CAcct")).toInt(), BankAcct);
    typeAttr("资金账户", QStringLiteral("金库"));
    // Picking the account itself stores 0, not its own ID 20.
    EXPECT_EQ(value(QStringLiteral("select CAcct from TBStdAcct where ID=20"), QStringLiteral("CAcct")).toInt(), 0);
}

TEST_F(GoldRegisterTest, TheControllerFindsThePageForGoldAccounts)
{
    // The page classes have to be registered before one can be looked up by name.
    RegisterRegisterDialogs();
    EXPECT_EQ(pagetable::GetRegisterFormName(14, QString()), QStringLiteral("TGoldRegisterFm"));
    const auto make = pagetable::FindPageClass(QStringLiteral("TGoldRegisterFm"));
    ASSERT_TRUE(make);
    // The factory returns a raw pointer that the caller owns.
    std::unique_ptr<TChildForm> page(make());
    EXPECT_NE(qobject_cast<TGoldRegisterFm *>(page.get()), nullptr);
}

} // namespace
} // namespace gold_register_test
