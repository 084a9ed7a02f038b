// The foreign-exchange register: currency trades typed into the grid with one signed rate whose
// sign is the quote direction, the amount filled from the other, the refusals, the post as a
// currency trade, the holdings in the exchange currency with their shares and pie, the attributes
// with the password kept only in the secret store, and the page known to the controller.
#include "DealFixture.h"

#include "ExchangeRegister.h"
#include "RegisterDialogs.h"

#include "EventWait.h"
#include "FakeSecretStore.h"
#include "GridKeys.h"

#include "AcctDetail.h"
#include "FillDropDown.h"
#include "PageTable.h"
#include "PieFrame.h"
#include "SecretStore.h"
#include "Transfer.h"
#include "TransType.h"
#include "tvInspector.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace exchange_register_test {

using namespace registertest;
using registers::TDealRowState;
using registers::TExchangeRegisterFm;

namespace {

// Fixture shared by the tests below: it holds one open register form, a fake secret store and a
// known dollar rate. The helpers work on the form in exch, so openExchange has to run before cell,
// type, overview or typeAttr; the attribute and holdings helpers also need overview first.
class ExchangeRegisterTest : public DealTest
{
protected:
    void SetUp() override
    {
        DealTest::SetUp();
        // A fatal failure inside the base SetUp only returns from that function, so it has to be
        // checked here before more is built on a book that is not ready.
        if (HasFatalFailure())
            return;
        SetSecretStore(&secrets);
        rates = std::make_unique<TKnownDollarRate>();
    }
    void TearDown() override
    {
        // The form goes first, while the rate, the secret store and the base fixture it may still
        // use are in place. A test that opened no form deletes a null pointer, which does nothing.
        delete exch.data();
        rates.reset();
        // The fake store is a member of this fixture, so the global pointer to it is cleared
        // before the member is destroyed.
        SetSecretStore(nullptr);
        DealTest::TearDown();
    }

    // Opens the form on the exchange account and lets pending events run. PageId has to be set
    // before RefreshData so that the refresh reads that account. Call it once per test: exch keeps
    // only the latest form, and TearDown deletes only that one.
    TExchangeRegisterFm *openExchange()
    {
        exch = new TExchangeRegisterFm;
        exch->PageId = ExchangeAcct;
        exch->resize(1000, 640);
        exch->show();
        exch->RefreshData();
        pump();
        return exch;
    }
    // The text the grid shows in the current row, formatted as the user sees it (1,000.00), not
    // the stored value. Use Rows.FloatValue where the sign of the rate matters, since the cell
    // hides it.
    QString cell(const char *Field) const
    {
        return exch->DBGrid->RowModel()->CellText(exch->Rows.CurrentRow(), exch->DBGrid->ColumnOf(QLatin1String(Field)));
    }
    // Drops the result of SetText, so a refused text passes silently here; a test about a refusal
    // calls Rows.SetText itself.
    void type(const char *Field, const char *Text) { exch->Rows.SetText(QLatin1String(Field), QString::fromUtf8(Text)); }
    // A new row selling dollars for yuan.
    void dollarsForYuan()
    {
        // A failure here leaves only this helper and the calling test runs on, so later failures
        // in the same test may be mere consequences of this one.
        ASSERT_EQ(exch->Rows.State(), TDealRowState::Insert);
        // The flag picks the side: false is the currency sold (AssetID1), true the currency bought
        // (AssetID2).
        exch->ChooseCurrency(false, USD);
        exch->ChooseCurrency(true, RMB);
    }
    // A stored trade of the exchange account.
    int trade(int Sold, double OutSum, int Bought, double InSum, double Price)
    {
        // Saves through the transaction class rather than the grid, so the form must be opened or
        // refreshed afterwards to show the trade. A failed save is reported, but the ID is
        // returned all the same.
        TCurrExchange t;
        t.SetAcct(ExchangeAcct);
        t.FromObject = Sold;
        t.ToObject = Bought;
        t.SetOutAmount(Currency::fromDouble(OutSum));
        t.InAmount = Currency::fromDouble(InSum);
        t.Price = Price;
        t.SetTransDate(day(2026, 12, 3));
        EXPECT_TRUE(t.Save()) << logText();
        return t.ID;
    }
    // The texts of one top-level row of the holdings tree, column by column. A row that does not
    // exist gives an empty list, whose value(n) is an empty string, so tests that expect an empty
    // cell check the row count first.
    QStringList treeRow(int Row) const
    {
        QStringList out;
        const QTreeWidgetItem *node = exch->dxTreeList->topLevelItem(Row);
        for (int c = 0; node && c < exch->dxTreeList->columnCount(); ++c)
            out << node->text(c);
        return out;
    }
    void overview()
    {
        // Tab 1 holds the holdings tree, the statistics and the attribute inspector; the pump lets
        // the page settle before it is read.
        exch->RzTabControl->setCurrentIndex(1);
        pump();
    }
    // Types into an attribute row through its editor, as the user does, and ends the edit.
    void typeAttr(int Row, const QString &Text)
    {
        QTreeWidgetItem *item = exch->AttrRow(Row);
        exch->tvInspAttr->setCurrentItem(item, TtvInspector::ColValue);
        exch->tvInspAttr->editItem(item, TtvInspector::ColValue);
        pump();
        // The inline editor is created by editItem as a child of the viewport, which is why it is
        // looked up only after the pump.
        auto *editor = exch->tvInspAttr->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        // Kept before the text is replaced, so that a test can check what the editor offered, such
        // as the password mask.
        editorText = editor->text();
        editor->setText(Text);
        QTest::keyClick(editor, Qt::Key_Return);
        pump();
    }
    QString attr(int Row) const { return exch->AttrRow(Row)->text(TtvInspector::ColValue); }
    // Recalls the password into a fresh object, so the answer comes from the store and not from
    // anything the form still holds.
    QString kept()
    {
        TAcctDetail d;
        d.RecallPassword(ExchangeAcct);
        return d.Password;
    }

    testenv::FakeSecretStore secrets;
    std::unique_ptr<TKnownDollarRate> rates;
    // A QPointer, so it turns null if the form is destroyed by something other than TearDown, and
    // the delete there stays harmless.
    QPointer<TExchangeRegisterFm> exch;
    QString editorText;
};

// --- typing a trade ---------------------------------------------------------------------------------

struct TypingCase
{
    const char *name;
    bool flip;          // "报价方式" clicked after the rate was typed
    const char *first;  // field typed first and its text
    const char *firstText;
    const char *second; // nullptr: nothing more
    const char *secondText;
    // Expected cell texts, with thousands separators, and the label of the quote direction.
    const char *outShown, *inShown, *quote;
    // The rate as saved, with its sign: negative when the quote is reversed, although the grid
    // shows it without the sign.
    double storedPrice;
};

class ExchangeTypingTest : public ExchangeRegisterTest, public ::testing::WithParamInterface<TypingCase>
{
};

// The currencies and the rate go in before the amounts, because an amount is filled from the rate
// and direction that stand when the other one is typed. The row is then posted and loaded again to
// compare the stored trade with what the grid showed.
TEST_P(ExchangeTypingTest, TheRateAndOneAmountFillTheOtherInTheQuoteDirection)
{
    const TypingCase &c = GetParam();
    openExchange();
    dollarsForYuan();
    type("Price", "7.8");
    if (c.flip)
        exch->FlipQuote();
    // The same text with or without the flip: the direction is seen in quoteName only.
    EXPECT_EQ(cell("Price"), QStringLiteral("7.8000"));
    type(c.first, c.firstText);
    if (c.second)
        type(c.second, c.secondText);
    EXPECT_EQ(cell("OutSum"), QString::fromUtf8(c.outShown));
    EXPECT_EQ(cell("InSum"), QString::fromUtf8(c.inShown));
    EXPECT_EQ(cell("quoteName"), QString::fromUtf8(c.quote));
    shot(exch, QStringLiteral("exchange-grid-") + QLatin1String(c.name));

    ASSERT_TRUE(exch->Rows.Post()) << lastBox();
    EXPECT_TRUE(boxes.empty()) << lastBox();
    // The posted row carries the ID of its new transaction, which is what lets the trade be loaded
    // back from the book.
    const int id = exch->Rows.Value(QStringLiteral("ID")).toInt();
    ASSERT_GT(id, 0);
    TCurrExchange stored;
    ASSERT_TRUE(stored.Load(id));
    EXPECT_EQ(int(stored.Category.TransType), TTT_CurrExchange);
    EXPECT_DOUBLE_EQ(stored.Price, c.storedPrice);
    EXPECT_EQ(stored.FromAcct, ExchangeAcct);
    EXPECT_EQ(stored.ToAcct, ExchangeAcct);
    EXPECT_EQ(stored.FromObject, USD);
    EXPECT_EQ(stored.ToObject, RMB);
    // The grouping commas are taken out of the expected text, and the stored sum is rounded to two
    // decimals to match it.
    EXPECT_EQ(QString::number(stored.GetOutAmount().toDouble(), 'f', 2), QString::fromUtf8(c.outShown).remove(QLatin1Char(',')));
    EXPECT_EQ(QString::number(stored.InAmount.toDouble(), 'f', 2), QString::fromUtf8(c.inShown).remove(QLatin1Char(',')));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ExchangeTypingTest,
    ::testing::Values(
        TypingCase{"SoldTimesRate", false, "OutSum", "1000", nullptr, nullptr, "1,000.00", "7,800.00", "美元/人民币", 7.8},
        TypingCase{"ReversedQuoteDivides", true, "OutSum", "1000", nullptr, nullptr, "1,000.00", "128.21", "人民币/美元", -7.8},
        TypingCase{"BoughtFirstFillsSold", false, "InSum", "7800", nullptr, nullptr, "1,000.00", "7,800.00", "美元/人民币", 7.8},
        TypingCase{"BothTypedStay", false, "InSum", "7000", "OutSum", "1000", "1,000.00", "7,000.00", "美元/人民币", 7.8}),
    [](const auto &Info) { return std::string(Info.param.name); });

// A whole trade typed into the grid with the keyboard only: the date, both currencies chosen in
// their boxes (opened by Alt+Down, searched by their initials, taken with Enter), the rate and the
// amount sold; Enter posts it.
TEST_F(ExchangeRegisterTest, ATradeIsTypedAndPostedWithKeysOnly)
{
    openExchange();
    // The key presses go to the focused grid, so the window is made active before the focus is
    // set.
    exch->activateWindow();
    QApplication::setActiveWindow(exch);
    auto *g = exch->DBGrid;
    g->setFocus();
    pump();
    const int row = exch->Rows.CurrentRow();
    // Builds a fresh index at each call, so none is kept across the edits that change the model.
    const auto at = [&](const char *Field) { return g->model()->index(row, g->ColumnOf(QLatin1String(Field))); };
    ASSERT_EQ(g->currentIndex(), at("Transdate"));
    typeKeys(g, QStringLiteral("2026-12-09"));
    press(g, Qt::Key_Tab); // on to the kind, which is shown only
    press(g, Qt::Key_Tab);
    pump();
    ASSERT_EQ(g->currentIndex(), at("AssetID1"));
    // Each pass starts on its currency cell and ends with Tab, so the first lands on AssetID2 and
    // the second on the quote direction, which is tabbed past after the loop.
    for (const auto &[field, initials] : {std::pair{"AssetID1", "my"}, std::pair{"AssetID2", "rmb"}}) {
        ASSERT_EQ(g->currentIndex(), at(field));
        bool seen = false;
        // Set up before Alt+Down opens the box, so that the handler is waiting for it. The
        // initials are copied into the lambda, which therefore does not depend on the loop's
        // bindings.
        const auto boxWait = inBox([initials = QString::fromLatin1(initials)](TPopupWindow *Box) { boxKeys(Box, initials); }, &seen);
        press(g, Qt::Key_Down, Qt::AltModifier);
        // Both conditions are needed: before the box appears there is no current popup either, so
        // without seen the wait could end too early.
        ASSERT_TRUE(testwait::waitFor([&] { return seen && !TPopupWindow::Current(); })) << field;
        pump();
        press(g, Qt::Key_Tab);
        pump();
    }
    EXPECT_EQ(exch->Rows.IntValue(QStringLiteral("AssetID1")), USD);
    EXPECT_EQ(exch->Rows.IntValue(QStringLiteral("AssetID2")), RMB);
    press(g, Qt::Key_Tab); // past the quote direction
    pump();
    ASSERT_EQ(g->currentIndex(), at("Price"));
    typeKeys(g, QStringLiteral("7.5"));
    press(g, Qt::Key_Tab);
    pump();
    ASSERT_EQ(g->currentIndex(), at("OutSum"));
    typeKeys(g, QStringLiteral("100"));
    // Counted just before Enter, so the check that follows proves that this one key press stored
    // exactly one transaction.
    const int before = bookCount();
    press(g, Qt::Key_Return);
    pump();
    EXPECT_TRUE(boxes.empty()) << lastBox();
    ASSERT_EQ(bookCount(), before + 1);
    TCurrExchange stored;
    ASSERT_TRUE(stored.Load(lastTransId()));
    EXPECT_EQ(stored.FromObject, USD);
    EXPECT_EQ(stored.ToObject, RMB);
    EXPECT_DOUBLE_EQ(stored.Price, 7.5);
    EXPECT_EQ(QString::number(stored.GetOutAmount().toDouble(), 'f', 2), QStringLiteral("100.00"));
    // The amount bought was never typed: it is 100 × 7.5 = 750.00, filled from the rate.
    EXPECT_EQ(QString::number(stored.InAmount.toDouble(), 'f', 2), QStringLiteral("750.00"));
    // The date is a number whose fraction is the time of day; floor drops it so that only the day
    // is compared.
    EXPECT_EQ(std::floor(stored.TDate), day(2026, 12, 9));
}

// No rate is typed in this test: the 7.8 comes from the known dollar rate once both currencies are
// chosen. In the second half yuan is sold for dollars with the quote reversed, so the price is
// still yuan per dollar, held as -7.8, and the label names the bought currency first.
TEST_F(ExchangeRegisterTest, ACurrencyChoiceSuggestsTheKnownRateInTheRowsDirection)
{
    openExchange();
    dollarsForYuan();
    EXPECT_EQ(cell("Price"), QStringLiteral("7.8000"));
    EXPECT_DOUBLE_EQ(exch->Rows.FloatValue(QStringLiteral("Price")), 7.8);
    // Reversed, then yuan sold for dollars: the rate is what one dollar costs in yuan.
    exch->FlipQuote();
    exch->ChooseCurrency(true, 0); // no choice: nothing changes
    exch->ChooseCurrency(false, RMB);
    exch->ChooseCurrency(true, USD);
    EXPECT_DOUBLE_EQ(exch->Rows.FloatValue(QStringLiteral("Price")), -7.8);
    EXPECT_EQ(cell("quoteName"), QStringLiteral("美元/人民币"));
}

// The typed figure sets only the size of the rate, and the sign stays with the chosen direction.
// After the flip, 8 is held as -8. A typed -3 neither turns the direction nor changes the size,
// and text that is no number is refused with the old rate kept.
TEST_F(ExchangeRegisterTest, ATypedRateKeepsTheChosenDirectionAndANegativeOneIsIgnored)
{
    openExchange();
    dollarsForYuan();
    exch->FlipQuote();
    type("Price", "8");
    EXPECT_DOUBLE_EQ(exch->Rows.FloatValue(QStringLiteral("Price")), -8);
    type("Price", "-3");
    EXPECT_DOUBLE_EQ(exch->Rows.FloatValue(QStringLiteral("Price")), -8);
    EXPECT_EQ(cell("Price"), QStringLiteral("8.0000"));
    EXPECT_FALSE(exch->Rows.SetText(QStringLiteral("Price"), QStringLiteral("abc")));
    EXPECT_DOUBLE_EQ(exch->Rows.FloatValue(QStringLiteral("Price")), -8);
}

struct RefusalCase
{
    const char *name;
    // The currency bought; 0 leaves it unchosen.
    int bought;
    const char *price;
};

class ExchangeRefusalTest : public ExchangeRegisterTest, public ::testing::WithParamInterface<RefusalCase>
{
};

// Each case spoils one thing only. Both amounts are typed, so a missing amount cannot be the
// reason for the refusal.
TEST_P(ExchangeRefusalTest, AnIncompleteTradeIsRefusedAndNothingIsStored)
{
    const RefusalCase &c = GetParam();
    openExchange();
    exch->ChooseCurrency(false, USD);
    if (c.bought > 0)
        exch->ChooseCurrency(true, c.bought);
    // Typed after the currencies, since choosing them suggests a rate of its own that would
    // otherwise take the place of the zero.
    type("Price", c.price);
    type("OutSum", "1000");
    type("InSum", "7800");
    const int before = bookCount();
    EXPECT_FALSE(exch->Rows.Post());
    EXPECT_EQ(lastBox(), QStringLiteral("请输入正确的外汇交易记录！"));
    EXPECT_EQ(bookCount(), before);
    // The row is still a new, unposted one, so the user can correct it and post again.
    EXPECT_EQ(exch->Rows.State(), TDealRowState::Insert);
}

INSTANTIATE_TEST_SUITE_P(Rows, ExchangeRefusalTest,
                         ::testing::Values(RefusalCase{"RateZero", RMB, "0"}, RefusalCase{"NoBoughtCurrency", 0, "7.8"}),
                         [](const auto &Info) { return std::string(Info.param.name); });

class ExchangeOnRefusingDisk : public ExchangeRegisterTest, public ::testing::WithParamInterface<testenv::DiskRefusal>
{
};

TEST_P(ExchangeOnRefusingDisk, TheRegisterSaysWhyAndTheBookKeepsItsRows)
{
    // The lambda only prepares a complete trade, leaves it unposted and hands back the form; the
    // post and the checks belong to the shared helper, which runs once for each kind of refusal.
    postOnRefusingDisk(GetParam(), [&] {
        openExchange();
        dollarsForYuan();
        type("Price", "7.8");
        type("OutSum", "1000");
        return exch.data();
    });
}

INSTANTIATE_TEST_SUITE_P(Disks, ExchangeOnRefusingDisk, ::testing::ValuesIn(testenv::DiskRefusals),
                         [](const auto &Info) { return std::string(Info.param.name); });

// An income and a trade lie in the same account, in date order: row 0 is the income, row 1 the
// trade. The income cannot be edited here, and flipping the quote on it must not start an edit.
TEST_F(ExchangeRegisterTest, OnlyCurrencyTradesAreTypedIntoTheGrid)
{
    addTrans(ExchangeAcct, 500, day(2026, 12, 1)); // an income: kind 1
    trade(RMB, 78, USD, 10, 7.8);
    openExchange();
    exch->Rows.MoveTo(0);
    EXPECT_FALSE(exch->RowChanged());
    exch->FlipQuote();
    EXPECT_NE(exch->Rows.State(), TDealRowState::Edit);
    exch->Rows.MoveTo(1);
    EXPECT_TRUE(exch->RowChanged());
    // With a positive rate the label names the sold currency first, here yuan; the amounts play no
    // part in it.
    EXPECT_EQ(cell("quoteName"), QStringLiteral("人民币/美元"));
    EXPECT_EQ(cell("AssetID1"), GetCurrencyName(RMB));
    EXPECT_EQ(cell("OutSum"), QStringLiteral("78.00"));
    EXPECT_EQ(cell("InSum"), QStringLiteral("10.00"));
}

// --- holdings -----------------------------------------------------------------------------------------

TEST_F(ExchangeRegisterTest, HoldingsShowTheirValueInTheExchangeCurrencyAndTheirShares)
{
    // 7800 yuan come in and 3900 of them buy 500 dollars. The 3900 left are worth 3900 / 7.8 = 500
    // dollars, so the two holdings have 50.00 percent each of a total of 1,000.00.
    addTrans(ExchangeAcct, 7800, day(2026, 12, 1));
    trade(RMB, 3900, USD, 500, 7.8);
    openExchange();
    overview();
    shot(exch, QStringLiteral("exchange-overview"));
    const QString usd = GetCurrencyName(USD);
    EXPECT_EQ(exch->RzLabelCost->text(), QStringLiteral("折合") + usd);
    // Two currencies and the total row, which comes last.
    ASSERT_EQ(exch->dxTreeList->topLevelItemCount(), 3);
    QStringList names{treeRow(0).value(0), treeRow(1).value(0)};
    names.sort();
    EXPECT_EQ(treeRow(0).mid(1), (QStringList{treeRow(0).value(1), QStringLiteral("500.00"), QStringLiteral("50.00")}));
    EXPECT_EQ(treeRow(1).mid(2), (QStringList{QStringLiteral("500.00"), QStringLiteral("50.00")}));
    EXPECT_EQ(treeRow(2), (QStringList{QStringLiteral("总计"), QString(), QStringLiteral("1,000.00"), QStringLiteral("100.00")}));
    EXPECT_EQ(exch->StatRow(TExchangeRegisterFm::srBalance)->text(TtvInspector::ColCaption),
              QStringLiteral("资金余额(") + usd + QLatin1Char(')'));
    EXPECT_EQ(exch->StatRow(TExchangeRegisterFm::srBalance)->text(TtvInspector::ColValue), QStringLiteral("1,000.00"));
    EXPECT_TRUE(exch->PieFrame->isVisible());
    EXPECT_EQ(exch->PieFrame->Slices().size(), 2);
}

// After the trade the account holds 8580 yuan, worth 1,100 dollars, and -100 dollars: together
// 1,000.00. Shares of a sum with a negative part would mislead, so both currency rows leave them
// blank, while the total row still says 100.00.
TEST_F(ExchangeRegisterTest, ACurrencyHeldNegativeSuppressesEveryPercentage)
{
    addTrans(ExchangeAcct, 7800, day(2026, 12, 1));
    trade(USD, 100, RMB, 780, 7.8); // dollars sold that the account never had
    openExchange();
    overview();
    // Has to be an ASSERT: a missing row would also read as an empty percentage and let the loop
    // pass.
    ASSERT_EQ(exch->dxTreeList->topLevelItemCount(), 3);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(treeRow(r).value(TExchangeRegisterFm::PercentColumn), QString()) << treeRow(r).join(QLatin1Char('|'));
    EXPECT_EQ(treeRow(2), (QStringList{QStringLiteral("总计"), QString(), QStringLiteral("1,000.00"), QStringLiteral("100.00")}));
}

// With nothing held, the total row stands alone at 0.00 and still shows 100.00 percent, while the
// pie and the footer are hidden.
TEST_F(ExchangeRegisterTest, AnEmptyAccountShowsOnlyTheTotalAndNoPie)
{
    openExchange();
    overview();
    shot(exch, QStringLiteral("exchange-empty"));
    ASSERT_EQ(exch->dxTreeList->topLevelItemCount(), 1);
    EXPECT_EQ(treeRow(0), (QStringList{QStringLiteral("总计"), QString(), QStringLiteral("0.00"), QStringLiteral("100.00")}));
    EXPECT_FALSE(exch->PieFrame->isVisible());
    EXPECT_FALSE(exch->RzFooter->isVisible());
}

// --- attributes ---------------------------------------------------------------------------------------

TEST_F(ExchangeRegisterTest, ThePasswordRowNeverShowsTheSecretAndOnlyItsOwnEditReplacesIt)
{
    // The password is stored before the form opens, so the form meets an existing secret. The SQL
    // below names the account by the literal 4, which has to stay equal to ExchangeAcct.
    TAcctDetail d;
    d.Password = QStringLiteral("s3cret");
    ASSERT_TRUE(d.StorePassword(ExchangeAcct));
    openExchange();
    overview();
    EXPECT_EQ(attr(TExchangeRegisterFm::arName), QStringLiteral("外汇账户"));
    EXPECT_EQ(attr(TExchangeRegisterFm::arPassword), QStringLiteral("******"));

    typeAttr(TExchangeRegisterFm::arContact, QStringLiteral("王经理"));
    EXPECT_TRUE(boxes.empty()) << lastBox();
    // Saving another attribute must neither write the mask over the secret nor clear it.
    EXPECT_EQ(kept(), QStringLiteral("s3cret"));
    EXPECT_EQ(value(QStringLiteral("select * from TBAcctDetail where AcctID=4"), QStringLiteral("Contact")), QStringLiteral("王经理"));
    // The table's own Password column stays empty; the secret is kept in the store alone.
    EXPECT_EQ(value(QStringLiteral("select * from TBAcctDetail where AcctID=4"), QStringLiteral("Password")), QString());

    // Ending the edit with the mask unchanged counts as no change; otherwise the six stars would
    // become the password.
    typeAttr(TExchangeRegisterFm::arPassword, QStringLiteral("******"));
    EXPECT_EQ(editorText, QStringLiteral("******"));
    EXPECT_EQ(kept(), QStringLiteral("s3cret"));
    typeAttr(TExchangeRegisterFm::arPassword, QStringLiteral("n3w"));
    EXPECT_EQ(kept(), QStringLiteral("n3w"));
    // Still six stars for a password of three characters, so the mask does not give away its
    // length.
    EXPECT_EQ(attr(TExchangeRegisterFm::arPassword), QStringLiteral("******"));
    // An emptied field, unlike the untouched mask, does remove the stored password.
    typeAttr(TExchangeRegisterFm::arPassword, QString());
    EXPECT_EQ(kept(), QString());
}

TEST_F(ExchangeRegisterTest, TheNameMustBeGivenAndUnique)
{
    openExchange();
    overview();
    // Spaces alone count as an empty name.
    typeAttr(TExchangeRegisterFm::arName, QStringLiteral("  "));
    EXPECT_EQ(lastBox(), QStringLiteral("账户名称不能为空！"));
    typeAttr(TExchangeRegisterFm::arName, QStringLiteral("现金"));
    EXPECT_EQ(lastBox(), QStringLiteral("账户名称已经存在！"));
    EXPECT_EQ(TStdAcct::GetAcctName(ExchangeAcct), QStringLiteral("外汇账户"));
    // The two refusals above left their messages here; without clearing them the check for no
    // message after a good name would fail.
    boxes.clear();
    typeAttr(TExchangeRegisterFm::arName, QStringLiteral("外汇二号"));
    EXPECT_TRUE(boxes.empty()) << lastBox();
    EXPECT_EQ(TStdAcct::GetAcctName(ExchangeAcct), QStringLiteral("外汇二号"));
    typeAttr(TExchangeRegisterFm::arRate, QStringLiteral("1.5"));
    EXPECT_TRUE(boxes.empty()) << lastBox();
    EXPECT_EQ(value(QStringLiteral("select * from TBAcctDetail where AcctID=4"), QStringLiteral("Rate")).toDouble(), 1.5);
}

TEST_F(ExchangeRegisterTest, TheToolbarOpensTheDialogsOfItsKindsAndTheControllerFindsThePage)
{
    QList<int> kinds;
    auto saved = registers::TDealFm::NewTransactionHook();
    // Replaces the dialog opener, so the clicks record the kind asked for and no modal dialog
    // blocks the test. The 2 is the result a cancelled dialog gives.
    registers::TDealFm::NewTransactionHook() = [&kinds](int Kind, int, int, quint8) {
        kinds << Kind;
        return 2;
    };
    openExchange();
    for (QToolButton *b : {exch->sbAppend, exch->sbAdjust, exch->sbCharge, exch->sbTransport})
        b->click();
    // The hook is shared by the whole program and the lambda refers to the local kinds, so the
    // saved one is put back before this test ends.
    registers::TDealFm::NewTransactionHook() = saved;
    // In the order of the clicks: append asks for 5, adjust for 0, charge for 6 and transport for
    // 4.
    EXPECT_EQ(kinds, (QList<int>{5, 0, 6, 4}));

    // The page class can be looked up by name only once the register forms are registered.
    RegisterRegisterDialogs();
    EXPECT_EQ(pagetable::GetRegisterFormName(12, QString()), QStringLiteral("TExchangeRegisterFm"));
    const auto make = pagetable::FindPageClass(QStringLiteral("TExchangeRegisterFm"));
    ASSERT_TRUE(make);
    // The factory's page has no other owner, so the unique_ptr deletes it; it is a second form,
    // apart from the one in exch.
    std::unique_ptr<TChildForm> page(make());
    EXPECT_NE(qobject_cast<TExchangeRegisterFm *>(page.get()), nullptr);
}

} // namespace
} // namespace exchange_register_test
