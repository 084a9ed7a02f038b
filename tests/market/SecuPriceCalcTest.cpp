// The target price calculator and the deposit rate table on the template book.
#include "MarketFixture.h"
#include "../common/PlainTextCheck.h"

#include "SavingRate.h"
#include "SecuPriceCalc.h"

#include "LsDropDownEdit.h"

#include "AcctKinds.h"
#include "BondCalc.h"
#include "DepositRate.h"
#include "TransObject.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace secu_price_calc_test {

using namespace markettest;
using namespace market;

namespace {

// Drives the price calculator and the deposit rate table through their dialogs and reads back the
// texts they show. A calculator test saves a security, hands its ID to Prepare, sets the inputs,
// calls BtnCalcClick and reads the opposite edit, while refusals are read from the boxes list.
// Expected returns are worked out with TBondCalc::CalcTradeFee, so fee rates are not repeated
// here. The rate table tests store their rates before FillRates and then read the cells of the two
// trees.
class PriceCalc : public MarketFixture
{
protected:
    // The ID is read after Save, and the calculator finds the security by it. A failed Save is
    // reported but does not stop the test, because an ASSERT cannot be used in a function that
    // returns a value.
    int addSecurity(const QString &Code, int Type)
    {
        TSecuritiesObj security;
        security.SecuCode = Code;
        security.SecuName = QStringLiteral("证券") + Code;
        security.SecuType = Type;
        EXPECT_TRUE(security.Save());
        return security.ID;
    }
    QStringList texts() const
    {
        QStringList t;
        for (const auto &b : boxes)
            t << b.text;
        return t;
    }
};

// A QLabel left to detect the format itself would take the tags as rich text and show an italic W.
TEST_F(PriceCalc, TheAccountsNameShowsAsTyped)
{
    TSecurityAcct acct;
    acct.Name = QStringLiteral("<i>W</i>");
    ASSERT_TRUE(acct.Save());
    TSecuPriceCalcFm calc;
    calc.Prepare(acct.ID, addSecurity(QStringLiteral("600000"), 2), 100, 1000);
    EXPECT_TRUE(plaintext::ShowsAsTyped(calc.lblAcctName, acct.Name));
}

// A 10% return on a cost of 10000 means 11000 left after fees, so the solved price for 1000 shares
// lies above 11 by the fee per share.
TEST_F(PriceCalc, TheSolvedPriceGivesBackTheTargetReturn)
{
    const int share = addSecurity(QStringLiteral("600000"), 2);
    TSecuPriceCalcFm dialog;
    dialog.Prepare(0, share, 1000, 10000);
    dialog.edtProfitRate->setText(QStringLiteral("10"));
    dialog.BtnCalcClick();
    ASSERT_TRUE(boxes.empty()) << texts().join(QLatin1Char('|')).toStdString();
    bool ok = false;
    const double price = dialog.edtSellPrice->text().toDouble(&ok);
    ASSERT_TRUE(ok) << dialog.edtSellPrice->text().toStdString();
    TBondCalc fees;
    double total = 0, commission = 0;
    fees.CalcTradeFee(share, 1000, price, total, commission, 0);
    EXPECT_NEAR((1000 * price - total - 10000) / 10000, 0.10, 0.001);

    // The other way round gives the return of that price.
    dialog.rbProfitRate->setChecked(true);
    dialog.edtSellPrice->setText(dialog.edtSellPrice->text());
    // The price was read before the direction changed, so the input does not depend on what the
    // switch left in the edit.
    dialog.edtSellPrice->setText(QString::number(price, 'f', 4));
    dialog.BtnCalcClick();
    EXPECT_NEAR(dialog.edtProfitRate->text().toDouble(), 10.0, 0.1);
}

TEST_F(PriceCalc, BadInputsAreRefusedByName)
{
    // Option 0 solves the price from a target return, option 1 the return from a price. Each row
    // spoils one input and expects the message naming that field. A return of -100 is refused,
    // though -99.9 is accepted in a later test; a quantity of 1.5 is refused because it is not
    // whole.
    const int share = addSecurity(QStringLiteral("600000"), 2);
    const struct
    {
        int option;
        const char *cost;
        const char *quantity;
        const char *value;
        const char *message;
    } cases[] = {
        {0, "10000", "1000", "-100", "请输入目标收益率！"},
        {0, "10000", "1000", "x", "请输入目标收益率！"},
        {0, "10000", "1000", "", "请输入目标收益率！"},
        {0, "0", "1000", "10", "请在持仓总成本中输入一个正数！"},
        {0, "10000", "1.5", "10", "请在持仓数量中输入一个正数！"},
        {1, "10000", "1000", "0", "请在卖出单价中输入一个正数！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        // The list is shared by all rows. Emptying it lets the comparison below prove that exactly
        // one box came up for this row.
        boxes.clear();
        TSecuPriceCalcFm dialog;
        dialog.Prepare(0, share, 0, 0);
        if (c.option == 1)
            dialog.rbProfitRate->setChecked(true);
        dialog.edtCost->setText(QString::fromLatin1(c.cost));
        dialog.edtQuantity->setText(QString::fromLatin1(c.quantity));
        (c.option == 0 ? dialog.edtProfitRate : dialog.edtSellPrice)->setText(QString::fromLatin1(c.value));
        dialog.BtnCalcClick();
        EXPECT_EQ(texts(), QStringList{QString::fromUtf8(c.message)});
        // A refused calculation must leave the placeholder in the result edit, not a number.
        EXPECT_EQ((c.option == 0 ? dialog.edtSellPrice : dialog.edtProfitRate)->text(), TSecuPriceCalcFm::Computed);
    }
    boxes.clear();
    // Cost and quantity are valid here, so the missing security is the one reason left for a
    // refusal.
    TSecuPriceCalcFm none;
    none.Prepare(0, 0, 1000, 10000);
    none.BtnCalcClick();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("请选择证券代码！")});
}

// Bond prices are quoted per hundred: 1000 units at 100 bring 1000, equal to the cost, and the
// return is just the fee as a negative percentage. Valuing each unit at 100 would give about 9900%
// instead.
TEST_F(PriceCalc, ABondSoldAtOneHundredValuesEachUnitAtOne)
{
    const int bond = addSecurity(QStringLiteral("010107"), 4);
    TSecuPriceCalcFm dialog;
    dialog.Prepare(0, bond, 1000, 1000);
    dialog.rbProfitRate->setChecked(true);
    dialog.edtSellPrice->setText(QStringLiteral("100"));
    dialog.BtnCalcClick();
    TBondCalc fees;
    double total = 0, commission = 0;
    fees.CalcTradeFee(bond, 1000, 100, total, commission, 0);
    EXPECT_NEAR(dialog.edtProfitRate->text().toDouble(), -total / 1000 * 100, 1e-4);
}

TEST_F(PriceCalc, ChangesShowComputedAgainAndLettersAreDropped)
{
    const int share = addSecurity(QStringLiteral("600000"), 2);
    TSecuPriceCalcFm dialog;
    dialog.Prepare(0, share, 1000, 10000);
    dialog.edtProfitRate->setText(QStringLiteral("10"));
    dialog.BtnCalcClick();
    // Without a real result at this point, the checks for the placeholder below would pass without
    // proving anything.
    ASSERT_NE(dialog.edtSellPrice->text(), TSecuPriceCalcFm::Computed);
    dialog.edtProfitRate->setText(QStringLiteral("12"));
    EXPECT_EQ(dialog.edtSellPrice->text(), TSecuPriceCalcFm::Computed);
    dialog.BtnCalcClick();
    dialog.edtCost->setText(QStringLiteral("9000"));
    EXPECT_EQ(dialog.edtSellPrice->text(), TSecuPriceCalcFm::Computed);

    for (QLineEdit *edit : {dialog.edtCost, dialog.edtQuantity, dialog.edtProfitRate}) {
        edit->setText(QStringLiteral("12"));
        // The keys must land after "12": the letters vanish and the point and 5 are appended,
        // giving "12.5". The quantity edit takes the point as well; a fraction there is refused on
        // calculation.
        edit->setCursorPosition(2);
        QTest::keyClicks(edit, QStringLiteral("ab"));
        QTest::keyClick(edit, Qt::Key_Period);
        QTest::keyClick(edit, Qt::Key_5);
        EXPECT_EQ(edit->text(), QStringLiteral("12.5")) << edit->objectName().toStdString();
    }
}

// A return of -99.9% on 3000 leaves 3 after fees. At a price of about 0.008 the 1000 shares bring
// 8, of which the fee takes about 5.
TEST_F(PriceCalc, FeesBeyondTheFirstBracketStillGiveTheRightPrice)
{
    // Almost all of 3,000 lost: the minimum commission puts the answer (about 0.008) above the
    // first upper bound of the search (0.006), which used to come back as the price.
    const int share = addSecurity(QStringLiteral("600000"), 2);
    TSecuPriceCalcFm dialog;
    dialog.Prepare(0, share, 1000, 3000);
    dialog.edtProfitRate->setText(QStringLiteral("-99.9"));
    dialog.BtnCalcClick();
    ASSERT_TRUE(boxes.empty()) << texts().join(QLatin1Char('|')).toStdString();
    const double price = dialog.edtSellPrice->text().toDouble();
    // 0.0065 lies between the first upper bound and the true answer, so a search that stops at the
    // bound fails here.
    EXPECT_GT(price, 0.0065);
    TBondCalc fees;
    double total = 0, commission = 0;
    fees.CalcTradeFee(share, 1000, price, total, commission, 0);
    // The price is shown to four places: 1,000 shares move the proceeds by at most 0.05.
    EXPECT_NEAR(1000 * price - total, 3.0, 0.05) << "price " << price << " fee " << total;
}

// Starts from an empty HbRate, so the rates shown are those a test stores itself.
class RateTable : public MarketFixture
{
protected:
    void SetUp() override
    {
        MarketFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone. Without this check
        // the DELETE would run on a book that may not be open.
        if (HasFatalFailure())
            return;
        native(QStringLiteral("DELETE FROM HbRate"));
    }
    // The row must exist, as topLevelItem returns null past the end.
    static QString cell(QTreeWidget *Tree, int Row, int Column) { return Tree->topLevelItem(Row)->text(Column); }
};

TEST_F(RateTable, AnEmptyTableShowsTheFixedTextsOnly)
{
    TSavingRateFm dialog;
    dialog.FillRates();
    ASSERT_EQ(dialog.dxTreeList1->topLevelItemCount(), 26);
    EXPECT_EQ(cell(dialog.dxTreeList1, 0, 0), QStringLiteral("活期储蓄"));
    EXPECT_EQ(cell(dialog.dxTreeList1, 20, 1), QStringLiteral("两年至三年期"));
    // With no rates stored the cells stay blank; the dash appears for a missing rate once others
    // exist.
    for (int r = 0; r < 26; ++r)
        EXPECT_TRUE(cell(dialog.dxTreeList1, r, 2).isEmpty()) << r;
    EXPECT_EQ(dialog.dxTreeList2->topLevelItemCount(), 1); // the heading row alone
}

TEST_F(RateTable, RatesShowAsPercentAndMissingOnesAsDash)
{
    ASSERT_TRUE(SetSavingRate(1, 2, 0, 7200));
    ASSERT_TRUE(SetSavingRate(1, 10, 12, 22500));
    // Rates are stored as percent times 10000, so 22500 shows as 2.25. Row 20 must repeat the 2.25
    // stored under 12; picking up this 99999 instead would show.
    ASSERT_TRUE(SetSavingRate(1, 10, 24, 99999));
    ASSERT_TRUE(SetSavingRate(2, 40, 12, 15000));
    TSavingRateFm dialog;
    dialog.FillRates();
    EXPECT_EQ(cell(dialog.dxTreeList1, 0, 2), QStringLiteral("0.72"));
    EXPECT_EQ(cell(dialog.dxTreeList1, 19, 2), QStringLiteral("2.25"));
    EXPECT_EQ(cell(dialog.dxTreeList1, 20, 2), QStringLiteral("2.25"));
    EXPECT_EQ(cell(dialog.dxTreeList1, 1, 2), QStringLiteral("-"));
    // Row 0 is the heading, so two currencies need three rows. The Hong Kong dollar is listed
    // although no rate was stored for it.
    ASSERT_GE(dialog.dxTreeList2->topLevelItemCount(), 3);
    EXPECT_EQ(cell(dialog.dxTreeList2, 1, 0), QStringLiteral("美元"));
    EXPECT_EQ(cell(dialog.dxTreeList2, 1, 5), QStringLiteral("1.5"));
    EXPECT_EQ(cell(dialog.dxTreeList2, 1, 1), QStringLiteral("-"));
    EXPECT_EQ(cell(dialog.dxTreeList2, 2, 0), QStringLiteral("港元"));

    // The second group follows the book's currencies.
    const bool hasPound = count(QStringLiteral("FROM TBCurrency WHERE ChineseName LIKE '英镑%'")) > 0;
    native(QStringLiteral("UPDATE TBCurrency SET ChineseName='其它货币' WHERE ChineseName LIKE '英镑%'"));
    // A second dialog is filled after the rename, while the first keeps its earlier rows for the
    // comparison below.
    TSavingRateFm without;
    without.FillRates();
    for (int r = 0; r < without.dxTreeList2->topLevelItemCount(); ++r)
        EXPECT_NE(cell(without.dxTreeList2, r, 0), QStringLiteral("英镑"));
    if (hasPound) {
        bool shown = false;
        for (int r = 0; r < dialog.dxTreeList2->topLevelItemCount(); ++r)
            shown = shown || cell(dialog.dxTreeList2, r, 0) == QStringLiteral("英镑");
        EXPECT_TRUE(shown);
    }
}

} // namespace
} // namespace secu_price_calc_test
