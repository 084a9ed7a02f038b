// The holdings table of a securities account: the scratch table's rows and the footer's totals.
#include "StockFixture.h"

#include "DealExport.h"
#include "DealForm.h"
#include "FileChooser.h"
#include "SecuAcctStat.h"
#include "SecuHoldingsTab.h"

#include "AcctObjBalance.h"
#include "DBAccess.h"
#include "LsBrowseGrid.h"
#include "PriceMemory.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

namespace secu_holdings_test {

using namespace entrytest;
using registers::TSecuHoldingsTab;

namespace {

constexpr int NewAcct = 13; // an A-share account of its own, RMB
// Nothing is bought in this account: the test that uses it gives it a cash balance and no
// securities, which is the empty-table case.
constexpr int CashOnly = 14;

// Each test gets a price memory and a holdings tab of its own. Prices reach the tab through the
// global PriceMemory pointer, so the fixture exchanges that pointer for the length of the test. A
// test books deals or balances first, then sets prices, then calls Refresh, and reads the result
// as displayed text.
class SecuHoldingsTest : public StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        if (HasFatalFailure())
            return;
        // The IDs written here must agree with NewAcct and CashOnly above. Both tables are filled
        // before RebuildDicTables so that the rebuilt dictionaries are made from data that
        // includes the two accounts.
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES "
                              "(13, '新开户', 8, 1), (14, '空账户', 8, 1)"));
        native(QStringLiteral("INSERT INTO TBSecurityAcct (AcctID, SecuAcctType) VALUES (13, 1), (14, 1)"));
        RebuildDicTables();
        m_savedPrices = PriceMemory;
        m_prices = std::make_unique<TPriceMemory>();
        // The global is a plain pointer and m_prices keeps the ownership. It is set before Load
        // and before the tab is made, so both already work with this test's prices.
        PriceMemory = m_prices.get();
        PriceMemory->Load();
        tab = std::make_unique<TSecuHoldingsTab>();
        tab->resize(900, 400);
    }
    void TearDown() override
    {
        // The tab goes first, while the price memory it was used with still exists. The old
        // pointer is put back before the base teardown and before the fixture's members are
        // destroyed, so the global does not outlive the object m_prices owns.
        tab.reset();
        PriceMemory = m_savedPrices;
        StockTest::TearDown();
    }
    // Stores a closing price in RMB dated today. It is a price for one unit, for a bond too: 0.99
    // here is shown as 99.0000 per 100 of face value.
    static void setPrice(int Object, double Price)
    {
        PriceMemory->PutPrice(Object, RMB, jetdate::today(), Currency::fromUnits(1), Currency::fromDouble(Price), false);
    }
    // The row of an object as the grid shows it, cells joined by "|"; empty when absent.
    QString shown(int Object)
    {
        const TExportGrid grid = ExportGridOf(tab->BrowseGrid);
        auto *model = tab->BrowseGrid->GridModel();
        for (int r = 0; r < model->rowCount(); ++r) {
            // A grid row carries no object ID that is read here, so the object's name is looked up
            // in the scratch table and compared with the first column. Two holdings with the same
            // name would both match, and the first row would be returned.
            if (value(QStringLiteral("select ObjName from _SecuAcctStat where ObjID=%1").arg(Object),
                      QStringLiteral("ObjName")) != grid.CellText(model->index(r, 0)))
                continue;
            QStringList cells;
            // The cells follow the order of the export columns, so the indexes used in the tests
            // (2 cost, 3 value, 4 gain, 6 average, 7 price, 8 break-even) shift if a column is
            // added or moved.
            for (const TExportColumn &c : grid.Columns)
                cells << grid.CellText(model->index(r, c.Column));
            return cells.join(QLatin1Char('|'));
        }
        return {};
    }
    // The first three figures are the value of the holdings, the cash and the account's total; the
    // fourth is the gain still open on the holdings.
    QString footer() const
    {
        return QStringList{tab->edt1->text(), tab->edt2->text(), tab->edt3->text(), tab->edt4->text(),
                           tab->edt5->text(), tab->edt6->text()}
            .join(QLatin1Char('|'));
    }

    std::unique_ptr<TSecuHoldingsTab> tab;

private:
    std::unique_ptr<TPriceMemory> m_prices;
    TPriceMemory *m_savedPrices = nullptr;
};

// The fees add up to 41.00 and are reckoned on the cost price, not on today's 11.00. That gives
// the gain after fees, 1,000 - 41 = 959.00, and the break-even price, 10 + 41 / 1000 = 10.0410.
TEST_F(SecuHoldingsTest, AShareShowsValueGainsAverageAndTheBreakEvenPriceAfterTheSaleFees)
{
    buy(NewAcct, Pufa, 1000, 10); // cost 10,000.00, paid from the account's own cash
    setPrice(Pufa, 11);
    tab->Refresh(NewAcct);
    // The sale of 1000 at 10.00 costs 30.00 commission, 10.00 stamp duty and 1.00 transfer fee.
    EXPECT_EQ(shown(Pufa), QStringLiteral("浦发银行|1000|10,000.00|11,000.00|1,000.00|959.00|10.0000|11.0000|10.0410|10.00"));
    // The account had no cash before the purchase, so paying for it leaves -10,000.00, and the
    // total is 11,000 - 10,000 = 1,000.00.
    EXPECT_EQ(footer(), QStringLiteral("11,000.00|-10,000.00|1,000.00|1,000.00|0.00|1,000.00"));
    EXPECT_EQ(tab->lblInfo->text(), QStringLiteral("资金账户：(人民币)新开户"));
    EXPECT_EQ(tab->BrowseGrid->GridModel()->rowCount(), 1);
    EXPECT_TRUE(tab->CanPrint());
    EXPECT_TRUE(tab->btnHistoryProfit->isEnabled());
}

// A share with no closing price is worth what it was last dealt at, never 1 a unit, on the holdings
// tab, its footer and the account's balance; the tab names it under "按最近成交价计：".
TEST_F(SecuHoldingsTest, AShareWithoutAClosingPriceIsValuedAtItsLatestDealAndSaysSo)
{
    buy(NewAcct, Pufa, 1000, 10);
    // The whole holding takes the latest price, not each lot its own: 1,500 x 12 = 18,000 against
    // a cost of 10,000 + 6,000 = 16,000, a gain of 2,000.
    buy(NewAcct, Pufa, 500, 12); // the latest deal: 1,500 held at 12.00
    tab->Refresh(NewAcct);
    const QStringList cells = shown(Pufa).split(QLatin1Char('|'));
    ASSERT_EQ(cells.size(), 10);
    EXPECT_EQ(cells[3], QStringLiteral("18,000.00"));
    EXPECT_EQ(cells[7], QStringLiteral("12.0000"));
    EXPECT_EQ(footer(), QStringLiteral("18,000.00|-16,000.00|2,000.00|2,000.00|0.00|2,000.00"));
    // isHidden is asked instead of isVisible because the tab is normally not shown here, and a
    // child of an unshown widget is never visible.
    EXPECT_FALSE(tab->lblDealtPrice->isHidden());
    EXPECT_EQ(tab->lblDealtPrice->text(), QStringLiteral("按最近成交价计：浦发银行"));
    if (const QString keep = qEnvironmentVariable("LARKSPEND_GRAB_DIR"); !keep.isEmpty()) {
        tab->show(); // a picture for a person to look at
        pump();
        tab->grab().save(keep + QStringLiteral("/secu-holdings-dealt.png"));
    }
    ASSERT_TRUE(AcctObjBalance);
    EXPECT_NEAR(AcctObjBalance->GetAcctBalance(NewAcct, true), 2000, 1e-6);

    // Once it has a closing price, that price counts and the note goes.
    setPrice(Pufa, 11);
    tab->Refresh(NewAcct);
    // 1,500 x 11 = 16,500, which less the 16,000 paid leaves the balance of 500 checked below.
    EXPECT_EQ(shown(Pufa).split(QLatin1Char('|')).value(3), QStringLiteral("16,500.00"));
    EXPECT_TRUE(tab->lblDealtPrice->isHidden());
    EXPECT_NEAR(AcctObjBalance->GetAcctBalance(NewAcct, true), 500, 1e-6);
}

TEST_F(SecuHoldingsTest, ABondIsPricedPer100OfFaceValue)
{
    buy(NewAcct, Bond, 10000, 98); // face value 10,000 for 9,800.00
    setPrice(Bond, 0.99);
    tab->Refresh(NewAcct);
    const QStringList cells = shown(Bond).split(QLatin1Char('|'));
    ASSERT_EQ(cells.size(), 10);
    EXPECT_EQ(cells[2], QStringLiteral("9,800.00"));
    EXPECT_EQ(cells[3], QStringLiteral("9,900.00"));
    EXPECT_EQ(cells[4], QStringLiteral("100.00"));
    EXPECT_EQ(cells[6], QStringLiteral("98.0000"));
    EXPECT_EQ(cells[7], QStringLiteral("99.0000"));
    // Selling 9,800.00 of bonds: commission 1.96 (0.02 %) and the transfer fee 10.00 (1 per 1000
    // units) = 11.96, per 100 of face value 0.1196.
    EXPECT_EQ(cells[8], QStringLiteral("98.1196"));
    // 98 + 0.1196 = 98.1196. The function is called directly as well, so the cell and the
    // calculation are held to the same figure.
    EXPECT_DOUBLE_EQ(registers::SecuBreakEvenPrice(Bond, 4, 9800, 10000, NewAcct), 98.1196);
}

// A bond bought as the purchase stores it (98 per 100 of face value) and never priced since is worth
// its deal: 0.98 a unit of face value.
TEST_F(SecuHoldingsTest, ABondWithoutAClosingPriceIsValuedAtItsDealPer100OfFaceValue)
{
    // The deal is quoted per 100 while closing prices are per unit, so the fallback has to divide
    // by 100. Without that the 10,000 of face value would show as 980,000 and not 9,800.
    buy(NewAcct, Bond, 10000, 98);
    tab->Refresh(NewAcct);
    const QStringList cells = shown(Bond).split(QLatin1Char('|'));
    ASSERT_EQ(cells.size(), 10);
    EXPECT_EQ(cells[3], QStringLiteral("9,800.00"));
    EXPECT_EQ(cells[6], QStringLiteral("98.0000"));
    EXPECT_EQ(cells[7], QStringLiteral("98.0000"));
    EXPECT_EQ(tab->lblDealtPrice->text(), QStringLiteral("按最近成交价计：国债0107"));
}

TEST_F(SecuHoldingsTest, ANegativeQuantityHasNoAverageFeeOrBreakEvenPrice)
{
    // The balance is changed directly, with no deal behind it, to get a holding of -100 units at a
    // cost of -800.
    AcctObjBalance->ChangeBalance(NewAcct, Sfz, jetdate::today() - 1, -100, -800);
    setPrice(Sfz, 9);
    tab->Refresh(NewAcct);
    // Value -900 against cost -800: a floating loss of 100 and no selling fee.
    EXPECT_EQ(shown(Sfz), QStringLiteral("深发展|-100|-800.00|-900.00|-100.00|-100.00|0.0000|9.0000|0.0000|0.00"));
    // Dividing the two negatives would give a plausible 8.00 a unit; a negative quantity must
    // yield 0 instead.
    EXPECT_EQ(registers::SecuBreakEvenPrice(Sfz, 1, -800, -100, NewAcct), 0);
}

TEST_F(SecuHoldingsTest, AnUnfinishedApplicationLowersTheCashButNotTheTotal)
{
    buy(NewAcct, Pufa, 1000, 10);
    // A price equal to the cost keeps all gains at zero, so only the cash and the total can move
    // the footer.
    setPrice(Pufa, 10);
    AcctObjBalance->ChangeBalance(NewAcct, RMB, jetdate::today() - 1, 20000);
    native(QStringLiteral("INSERT INTO TBTransaction (TransType, TDate, AcctNo2, Sum2, TransBID) VALUES (61, %1, 13, -3000, 77)")
               .arg(jetdate::today() - 1));
    tab->Refresh(NewAcct);
    // Cash is 20,000 - 10,000 - 3,000 = 7,000. The total still counts the 3,000 tied up in the
    // application: 10,000 + 7,000 + 3,000 = 20,000.
    EXPECT_EQ(footer(), QStringLiteral("10,000.00|7,000.00|20,000.00|0.00|0.00|0.00"));
}

TEST_F(SecuHoldingsTest, CashAloneLeavesTheTableEmptyAndTheHistoryOff)
{
    AcctObjBalance->ChangeBalance(CashOnly, RMB, jetdate::today() - 1, 500);
    // The spy has to exist before Refresh, since the signal is sent during that call; its argument
    // is false when there are no holdings.
    QSignalSpy changed(tab.get(), &TSecuHoldingsTab::HoldingsChanged);
    tab->Refresh(CashOnly);
    EXPECT_EQ(tab->BrowseGrid->GridModel()->rowCount(), 0);
    EXPECT_FALSE(tab->CanPrint());
    EXPECT_FALSE(tab->btnHistoryProfit->isEnabled());
    EXPECT_FALSE(tab->miHistoryProfit->isEnabled());
    EXPECT_EQ(tab->SelectedObjID(), 0);
    EXPECT_EQ(footer(), QStringLiteral("0.00|500.00|500.00|0.00|0.00|0.00"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_FALSE(changed.at(0).at(0).toBool());
    // Nothing to search, sell or export from.
    QSignalSpy sells(tab.get(), &TSecuHoldingsTab::SellRequested);
    tab->miSell->trigger();
    EXPECT_TRUE(sells.isEmpty());
}

TEST_F(SecuHoldingsTest, TheScratchTableIsMadeAgainAndRefilledForTheLastAccount)
{
    native(QStringLiteral("DROP TABLE IF EXISTS _SecuAcctStat"));
    // The && stops at a missing table, so the count is not run against a table that was just
    // dropped.
    EXPECT_FALSE(TableExists(CurrentConnection, QStringLiteral("_SecuAcctStat"), nullptr) &&
                 count(QStringLiteral("from _SecuAcctStat")) >= 0);
    tab->Refresh(StockAcct);
    QStringList names;
    EXPECT_TRUE(TableExists(CurrentConnection, QStringLiteral("_SecuAcctStat"), &names));
    EXPECT_EQ(count(QStringLiteral("from _SecuAcctStat")), 5); // the fixture's five holdings
    buy(NewAcct, Pufa, 100, 10);
    tab->Refresh(NewAcct);
    // One row, not six: a refresh replaces the rows of the account shown before.
    EXPECT_EQ(count(QStringLiteral("from _SecuAcctStat")), 1);
    EXPECT_EQ(tab->BrowseGrid->GridModel()->rowCount(), 1);
}

TEST_F(SecuHoldingsTest, TheSelectedHoldingStaysSelectedAndTheRequestsCarryIt)
{
    buy(NewAcct, Pufa, 1000, 10);
    buy(NewAcct, Sfz, 500, 8);
    tab->Refresh(NewAcct);
    tab->show();
    shot(tab.get(), QStringLiteral("holdings-tab"));
    ASSERT_EQ(tab->BrowseGrid->GridModel()->rowCount(), 2);
    // The second row is chosen because a refresh that merely fell back to the first row would then
    // be noticed.
    tab->BrowseGrid->setCurrentIndex(tab->BrowseGrid->GridModel()->index(1, 0));
    const int chosen = tab->SelectedObjID();
    ASSERT_GT(chosen, 0);
    tab->Refresh(NewAcct);
    EXPECT_EQ(tab->SelectedObjID(), chosen);
    EXPECT_EQ(tab->BrowseGrid->currentIndex().row(), 1);

    QSignalSpy sells(tab.get(), &TSecuHoldingsTab::SellRequested);
    QSignalSpy calcs(tab.get(), &TSecuHoldingsTab::CalcPriceRequested);
    QSignalSpy history(tab.get(), &TSecuHoldingsTab::HistoryProfitRequested);
    tab->miSell->trigger();
    tab->miCalcPrice->trigger();
    tab->btnHistoryProfit->click();
    ASSERT_EQ(sells.size(), 1);
    EXPECT_EQ(sells.at(0).at(0).toInt(), chosen);
    ASSERT_EQ(calcs.size(), 1);
    EXPECT_EQ(calcs.at(0).at(0).toInt(), chosen);
    // The test does not rely on the order of the two rows: the expected quantity and cost follow
    // from whichever holding was chosen, 1000 for 10,000 or 500 at 8 for 4,000.
    EXPECT_EQ(calcs.at(0).at(1).toLongLong(), chosen == Pufa ? 1000 : 500);
    EXPECT_DOUBLE_EQ(calcs.at(0).at(2).toDouble(), chosen == Pufa ? 10000 : 4000);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.at(0).at(0).toInt(), chosen);
    // The grid's menu shows its items only over a holding.
    emit tab->pmHoldSecurity->aboutToShow();
    EXPECT_TRUE(tab->miSell->isVisible());
}

TEST_F(SecuHoldingsTest, TheExportProposesTheAccountsHoldingsNameForToday)
{
    buy(NewAcct, Pufa, 1000, 10);
    tab->Refresh(NewAcct);
    QList<TFileChoice> choices;
    const QString target = folder.file(QStringLiteral("holdings.xlsx"));
    // The chooser stands in for the file dialog: it records what was proposed and answers with a
    // path in the test's folder. It refers to local variables, so it must be taken out again
    // before the test returns.
    SetFileChooser([&](const TFileChoice &Choice) {
        choices << Choice;
        return target;
    });
    tab->SaveToXls(QStringLiteral("新开户"));
    SetFileChooser({});
    ASSERT_EQ(choices.size(), 1);
    // The expected date comes from the register form's own source of today, so the name is not
    // compared with a different clock.
    const QDate today = jetdate::toDate(registers::TDealFm::TodaySource()());
    EXPECT_EQ(choices[0].Folder, QStringLiteral("新开户_持仓_") + today.toString(QStringLiteral("yyyy-MM-dd")) +
                                     QStringLiteral(".xlsx"));
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_TRUE(boxes.empty());
}

} // namespace
} // namespace secu_holdings_test
