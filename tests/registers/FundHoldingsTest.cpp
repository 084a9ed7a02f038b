// The holdings tab of an open-fund account: the scratch table's rows made from the investment
// survey's records (each fund under its own ID, names with commas and codes with quotes kept whole),
// sold-out funds left out, the footer's totals with the money of pending subscriptions and the
// realised gain, a refused row left out of the totals, the selection kept over a refill, and the
// tab in the register with its requests.
#include "DealFixture.h"

#include "DealExport.h"
#include "FileChooser.h"
#include "FundAcctStat.h"
#include "FundHoldingsTab.h"
#include "LocalQuoteService.h"
#include "OpenFundsRegister.h"
#include "FundQuota.h"

#include "AcctObjBalance.h"
#include "DBAccess.h"
#include "LsBrowseGrid.h"
#include "PageHost.h"
#include "PrintGR.h"
#include "PriceMemory.h"
#include "StockTrans.h"
#include "Subscription.h"
#include "TransType.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace fund_holdings_test {

using namespace registertest;
using registers::TFundHoldingsTab;
using registers::TOpenFundsRegisterFm;

namespace {

// These IDs appear again as literals in the SQL of SetUp, and the ID of Growth in the trigger of a
// later test.
constexpr int FundAcct = 10; // 我的基金, RMB
// A second account in the same book, there to show that a fill takes in one account and no other.
constexpr int OtherAcct = 11;
constexpr int Growth = 100;  // 519001 成长基金
constexpr int ValueFund = 101; // 519002 价值基金
constexpr int Probe = 200;   // the fund each case of the table makes

// Deals are saved through the program's own classes and net values are put into a copy of the
// shared price database. The tab is then refreshed for an account, and the tests read back the
// scratch table, the grid's cells and the footer as a user would see them.
class FundHoldingsTest : public DealTest
{
protected:
    void SetUp() override
    {
        DealTest::SetUp();
        if (HasFatalFailure())
            return;
        // Attached from a copy in the test's folder, so the prices a test inserts do not reach the
        // data file that other tests use.
        const QString shared = folder.file(QStringLiteral("lslink.mdb"));
        ASSERT_TRUE(testenv::copyWritable(testenv::dataDir() + QStringLiteral("/lslink.mdb"), shared));
        conn.GetConnection()->attach(shared, QStringLiteral("lslink"));
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (10, '我的基金', 10, 1),"
                              "(11, '另一基金账户', 10, 1)"));
        addFund(Growth, QStringLiteral("519001"), QStringLiteral("成长基金"));
        addFund(ValueFund, QStringLiteral("519002"), QStringLiteral("价值基金"));
        // The accounts and funds were inserted by plain SQL; the balances in memory are dropped
        // and built again so that they include them.
        FreeAcctObjBalance();
        InitAcctObjBalance();
        // A global of the program. Each test gets an empty one, so a price remembered in an
        // earlier test cannot value a fund here.
        m_savedPrices = PriceMemory;
        PriceMemory = new TPriceMemory;
        boxes.clear();
        tab = std::make_unique<TFundHoldingsTab>();
        tab->resize(900, 400);
    }
    void TearDown() override
    {
        // The tab and the page go before the price memory they may still use, and the program's
        // own one is back in place before the base fixture closes.
        tab.reset();
        delete fund.data();
        delete PriceMemory;
        PriceMemory = m_savedPrices;
        DealTest::TearDown();
    }

    // A fund is two rows under one ID, the general object and the open fund itself. The values are
    // bound, not written into the SQL, which lets a case use a code with a quote in it.
    void addFund(int Id, const QString &Code, const QString &ShortName)
    {
        jet::Statement object = conn.GetConnection()->prepare(
            QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES (?1, 4, ?2)"));
        object.bindInt(1, Id);
        object.bindText(2, ShortName);
        object.run();
        jet::Statement fundRow = conn.GetConnection()->prepare(
            QStringLiteral("INSERT INTO TBOpenFund (TransObjID, FullName, ShortName, SGRate, SHRate, Code, CurrType) "
                           "VALUES (?1, ?2, ?2, 0.015, 0.005, ?3, 1)"));
        fundRow.bindInt(1, Id);
        fundRow.bindText(2, ShortName);
        fundRow.bindText(3, Code);
        fundRow.run();
    }
    // The latest net value of a code in the shared price history.
    void netValue(const QString &Code, double Value)
    {
        // The history is keyed by the fund's code and not by its ID, so the code given here must
        // match the one passed to addFund.
        jet::Statement price = conn.GetConnection()->prepare(
            QStringLiteral("INSERT INTO lslink.TBSecuPrice (SecuCode, Pricedate, Price, ObjectQuant, CurrType, ObjType) "
                           "VALUES (?1, ?2, ?3, 1, 1, 4)"));
        price.bindText(1, Code);
        price.bindDouble(2, today - 1);
        price.bindDouble(3, Value);
        price.run();
    }
    // Units of Fund bought for Amount, paid from the account itself.
    void buy(int Fund, double Units, double Amount, int Acct = FundAcct)
    {
        TFundBuy deal;
        deal.SetSecuAcct(Acct);
        deal.ObjectID = Fund;
        // The price is derived from the amount, which leaves no fee in the deal: 1,000 units for
        // 1,015 make 1.015 a unit.
        deal.Price = Amount / Units;
        deal.SetQuantity(Currency::fromDouble(Units));
        deal.SetAmount(Currency::fromDouble(Amount));
        // Purchases lie ten days back, redemptions five and net values one. Units are therefore
        // held before they are sold, and a net value is newer than any of these deals.
        deal.SetTransDate(today - 10);
        EXPECT_TRUE(deal.Save()) << logText();
    }
    // Units of Fund redeemed for Amount, paid into the account itself.
    void redeem(int Fund, double Units, double Amount)
    {
        // Needs an earlier purchase of at least as many units in FundAcct, the one account it
        // works on.
        TFundSell deal;
        deal.SetSecuAcct(FundAcct);
        deal.ObjectID = Fund;
        deal.Price = Amount / Units;
        deal.SetQuantity(Currency::fromDouble(Units));
        deal.SetAmount(Currency::fromDouble(Amount));
        deal.SetTransDate(today - 5);
        EXPECT_TRUE(deal.Save()) << logText();
    }
    // The row of a fund as the grid shows it, cells joined by "|"; empty when absent.
    QString shown(int Fund)
    {
        // The grid has no ID column. The scratch table translates the ID into the name, which is
        // then looked for in the first column.
        const QString name =
            value(QStringLiteral("select ObjName from _FundAcctStat where ObjID=%1").arg(Fund), QStringLiteral("ObjName"));
        if (name.isEmpty())
            return {};
        // The cells are read the way the export reads them, so the text includes the formatting,
        // and the columns come in the export's order.
        const TExportGrid grid = ExportGridOf(tab->BrowseGrid);
        auto *model = tab->BrowseGrid->GridModel();
        for (int r = 0; r < model->rowCount(); ++r) {
            if (grid.CellText(model->index(r, 0)) != name)
                continue;
            QStringList cells;
            for (const TExportColumn &c : grid.Columns)
                cells << grid.CellText(model->index(r, c.Column));
            return cells.join(QLatin1Char('|'));
        }
        return {};
    }
    // In order: market value, available cash, total assets, floating gain, realised gain, and the
    // sum of the two gains.
    QString footer() const
    {
        return QStringList{tab->edt1->text(), tab->edt2->text(), tab->edt3->text(), tab->edt4->text(),
                           tab->edt5->text(), tab->edt6->text()}
            .join(QLatin1Char('|'));
    }
    // A press of the mouse on the grid's row Row.
    void pressRow(int Row)
    {
        // The position of a row is known once the view has been shown and laid out, so the events
        // are pumped before the rectangle is asked for.
        tab->show();
        pump();
        const QRect at = tab->BrowseGrid->visualRect(tab->BrowseGrid->GridModel()->index(Row, 0));
        // Item views take mouse events on their viewport, and visualRect answers in its
        // coordinates.
        QTest::mouseClick(tab->BrowseGrid->viewport(), Qt::LeftButton, {}, at.center());
    }

    std::unique_ptr<TFundHoldingsTab> tab;
    // A QPointer, because the page is made by a few tests only; TearDown deletes it when it is
    // there.
    QPointer<TOpenFundsRegisterFm> fund;

private:
    TPriceMemory *m_savedPrices = nullptr;
};

// --- the rows -------------------------------------------------------------------------------------

struct RowCase
{
    const char *name;
    const char *code, *shortName;
    double units, amount;
    double price; // 0: no net value in the shared history
    // Name with code, units, cost, market value, gain, cost per unit, net value and gain in
    // percent, joined by "|".
    const char *row;
};

class FundHoldingRowTest : public FundHoldingsTest, public ::testing::WithParamInterface<RowCase>
{};

TEST_P(FundHoldingRowTest, TheRowShowsTheSurveysFiguresUnderTheFundsOwnID)
{
    const RowCase &c = GetParam();
    addFund(Probe, QString::fromUtf8(c.code), QString::fromUtf8(c.shortName));
    // The single deal of the case. Its price per unit is also what the fund is valued at when no
    // net value is given.
    buy(Probe, c.units, c.amount);
    if (c.price > 0)
        netValue(QString::fromUtf8(c.code), c.price);
    tab->Refresh(FundAcct);
    EXPECT_EQ(count(QStringLiteral("from _FundAcctStat")), 1);
    // The row carries the fund's own ID, which the requests of the tab pass on later; a running
    // number would open the wrong fund.
    EXPECT_EQ(value(QStringLiteral("select ObjID from _FundAcctStat"), QStringLiteral("ObjID")).toInt(), Probe);
    EXPECT_EQ(shown(Probe), QString::fromUtf8(c.row));
    // The tab says which fund is valued at its latest deal.
    EXPECT_EQ(tab->lblDealtPrice->isHidden(), c.price > 0);
    if (c.price <= 0)
        EXPECT_EQ(tab->lblDealtPrice->text(),
                  QStringLiteral("按最近成交价计：%1 %2").arg(QString::fromUtf8(c.code), QString::fromUtf8(c.shortName)));
    EXPECT_TRUE(tab->CanPrint());
    EXPECT_TRUE(tab->btnHistoryProfit->isEnabled());
    // A fund without a net value is an ordinary case and must not leave an error in the log.
    EXPECT_TRUE(logRecords() == 0) << logText();
}

// The comma case: 2,400 / 2,000 = 1.2 a unit, worth 2,000 × 1.5 = 3,000, so the gain is 600 or 25
// %. The quote case shows a loss: 300 units bought at 1.1 and valued at 1.0 lose 30 of 330, which
// is -9.09 %. Both names also prove that separators inside a text do not split the row.
INSTANTIATE_TEST_SUITE_P(
    Funds, FundHoldingRowTest,
    ::testing::Values(
        // (1.2 - 1.015) / 1.015 = 18.2266 %
        RowCase{"Priced", "519009", "稳健基金", 1000, 1015, 1.2,
                "519009 稳健基金|1000|1,015.00|1,200.00|185.00|1.0150|1.2000|18.23"},
        // Without a net value the fund is worth its latest deal (1.015), never 1 a unit.
        RowCase{"NoNetValueCountsItsLatestDeal", "519009", "稳健基金", 1000, 1015, 0,
                "519009 稳健基金|1000|1,015.00|1,015.00|0.00|1.0150|1.0150|0.00"},
        RowCase{"CodeAndShortName", "000001", "ABCD", 500, 500, 1.1, "000001 ABCD|500|500.00|550.00|50.00|1.0000|1.1000|10.00"},
        RowCase{"CommaInTheShortName", "519010", "价值,成长", 2000, 2400, 1.5,
                "519010 价值,成长|2000|2,400.00|3,000.00|600.00|1.2000|1.5000|25.00"},
        RowCase{"QuoteInTheCode", "519\"11", "红利基金", 300, 330, 1.0,
                "519\"11 红利基金|300|330.00|300.00|-30.00|1.1000|1.0000|-9.09"}),
    [](const ::testing::TestParamInfo<RowCase> &Info) { return std::string(Info.param.name); });

// The fund has transactions and a realised gain of 100, but no units are left, so neither the
// table nor the grid lists it.
TEST_F(FundHoldingsTest, ASoldOutFundIsNotListed)
{
    buy(Growth, 1000, 1000);
    redeem(Growth, 1000, 1100);
    buy(ValueFund, 100, 100);
    tab->Refresh(FundAcct);
    EXPECT_EQ(shown(Growth), QString());
    EXPECT_EQ(count(QStringLiteral("from _FundAcctStat")), 1);
    EXPECT_EQ(tab->BrowseGrid->GridModel()->rowCount(), 1);
}

TEST_F(FundHoldingsTest, NoFundsLeaveTheTableEmptyAndTheRequestsOff)
{
    // The account has a history but holds nothing, which is a stricter case than an account
    // without any deals.
    buy(Growth, 1000, 1000);
    redeem(Growth, 1000, 1100);
    // Made before the refresh, since a spy records only what is emitted after it exists.
    QSignalSpy changed(tab.get(), &TFundHoldingsTab::HoldingsChanged);
    tab->Refresh(FundAcct);
    EXPECT_EQ(tab->BrowseGrid->GridModel()->rowCount(), 0);
    EXPECT_FALSE(tab->CanPrint());
    EXPECT_FALSE(tab->btnHistoryProfit->isEnabled());
    EXPECT_FALSE(tab->miHistoryProfit->isEnabled());
    EXPECT_EQ(tab->SelectedObjID(), 0);
    // One signal for one refresh; its argument says whether there are holdings, and the register
    // can switch its buttons by it.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_FALSE(changed.at(0).at(0).toBool());
    QSignalSpy sells(tab.get(), &TFundHoldingsTab::SellRequested);
    // Triggered from code, past the disabled look of the menu: without a selected fund no request
    // may go out.
    tab->miSell->trigger();
    EXPECT_TRUE(sells.isEmpty());
}

// --- the footer -----------------------------------------------------------------------------------

// Cash 20,000; 1000 units bought for 1,015, 500 of them redeemed for 650 (realised 650 - 507.50 =
// 142.50); 500 left at 507.50, worth 600 at 1.2 (floating 92.50); 5,000 in a pending subscription.
TEST_F(FundHoldingsTest, TheFooterSetsThePendingSubscriptionApartAndAddsTheRealisedGain)
{
    addTrans(FundAcct, 20000, day(2026, 1, 1));
    buy(Growth, 1000, 1015);
    redeem(Growth, 500, 650);
    netValue(QStringLiteral("519001"), 1.2);
    // The order freezes 5,000. The money leaves the available cash (19,635 - 5,000 = 14,635) but
    // stays in the total: 600 + 14,635 + 5,000 = 20,235.
    TFundOrderBuy order;
    order.SecuAcct = FundAcct;
    order.ObjectID = ValueFund;
    order.Quantity = Currency::fromUnits(1000);
    order.SetAmount(Currency::fromDouble(5000));
    order.SetTransDate(today - 1);
    ASSERT_TRUE(order.Save()) << logText();
    tab->Refresh(FundAcct);
    // After half the units are redeemed the cost per unit stays 1.015, so the remaining 500 cost
    // 507.50.
    EXPECT_EQ(shown(Growth), QStringLiteral("519001 成长基金|500|507.50|600.00|92.50|1.0150|1.2000|18.23"));
    // Cash 20,000 - 1,015 + 650 = 19,635 of which 5,000 is frozen.
    EXPECT_EQ(footer(), QStringLiteral("600.00|14,635.00|20,235.00|92.50|142.50|235.00"));
    EXPECT_EQ(tab->lblInfo->text(), QStringLiteral("资金账户：(人民币)我的基金"));
    // The same realised gain as in the footer, asked from the function directly.
    EXPECT_DOUBLE_EQ(registers::FundRealizedTotal(FundAcct), 142.5);
}

TEST_F(FundHoldingsTest, ARowTheBookRefusesIsLeftOutOfTheTableAndTheTotals)
{
    buy(Growth, 1000, 1000);
    buy(ValueFund, 2000, 2000);
    netValue(QStringLiteral("519001"), 1.5);
    netValue(QStringLiteral("519002"), 1.1);
    TLsQuery q;
    // The trigger below needs the table to exist. The fill is then called directly, on the very
    // table that carries the trigger.
    ASSERT_TRUE(registers::CreateFundAcctStat(q));
    native(QStringLiteral("CREATE TRIGGER refuse_growth BEFORE INSERT ON _FundAcctStat WHEN NEW.ObjID=100 "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const registers::TFundAcctStatTotals totals = registers::FillFundAcctStat(FundAcct, 1);
    EXPECT_EQ(totals.Rows, 1);
    // 2,000 units at 1.1, with a gain of 200. The refused fund would have added 1,500 to the value
    // and 500 to the gain, so totals summed up before the insert would show here.
    EXPECT_DOUBLE_EQ(totals.MarketTotal, 2200);
    EXPECT_DOUBLE_EQ(totals.PALTotal, 200);
    EXPECT_EQ(count(QStringLiteral("from _FundAcctStat")), 1);
    EXPECT_EQ(value(QStringLiteral("select ObjID from _FundAcctStat"), QStringLiteral("ObjID")).toInt(), ValueFund);
    EXPECT_GT(logRecords(), 0); // the refusal is logged
}

// --- the table and the grid -----------------------------------------------------------------------

TEST_F(FundHoldingsTest, ADroppedTableIsMadeAgainAndEachFillHoldsOneAccount)
{
    buy(Growth, 1000, 1000);
    buy(ValueFund, 100, 100);
    // The same fund in another account: a fill that mixed the accounts would show 400 units in one
    // of them.
    buy(ValueFund, 300, 300, OtherAcct);
    native(QStringLiteral("DROP TABLE IF EXISTS _FundAcctStat"));
    QStringList tables;
    // Makes sure that the table is really gone, or the refresh would have nothing to make again.
    ASSERT_FALSE(TableExists(CurrentConnection, QStringLiteral("_FundAcctStat"), &tables));
    tab->Refresh(FundAcct);
    EXPECT_TRUE(TableExists(CurrentConnection, QStringLiteral("_FundAcctStat"), &tables));
    EXPECT_EQ(count(QStringLiteral("from _FundAcctStat")), 2);
    tab->Refresh(OtherAcct);
    // The two rows of the first account are gone: a fill replaces the content and does not add to
    // it.
    EXPECT_EQ(count(QStringLiteral("from _FundAcctStat")), 1);
    EXPECT_EQ(shown(ValueFund), QStringLiteral("519002 价值基金|300|300.00|300.00|0.00|1.0000|1.0000|0.00"));
}

TEST_F(FundHoldingsTest, TheSelectedFundStaysSelectedAndTheRequestsCarryIt)
{
    buy(Growth, 1000, 1000);
    buy(ValueFund, 500, 500);
    tab->Refresh(FundAcct);
    ASSERT_EQ(tab->BrowseGrid->GridModel()->rowCount(), 2);
    // Chosen with the mouse as a user does, and the second row on purpose, because a selection
    // falling back to the first row would otherwise go unnoticed.
    pressRow(1);
    const int chosen = tab->SelectedObjID();
    EXPECT_EQ(chosen, ValueFund); // sorted by name: 519001 before 519002
    // The refill replaces the rows behind the grid, so the selection has to be found again by the
    // fund.
    tab->Refresh(FundAcct);
    EXPECT_EQ(tab->SelectedObjID(), chosen);
    EXPECT_EQ(tab->BrowseGrid->currentIndex().row(), 1);
    shot(tab.get(), QStringLiteral("fund-holdings-tab"));

    QSignalSpy sells(tab.get(), &TFundHoldingsTab::SellRequested);
    QSignalSpy history(tab.get(), &TFundHoldingsTab::HistoryProfitRequested);
    // The menu decides on its entries when it is about to open. Emitting the signal runs that step
    // without a popup on the screen.
    emit tab->pmHoldFund->aboutToShow();
    EXPECT_TRUE(tab->miSell->isVisible());
    EXPECT_TRUE(tab->miHistoryProfit->isVisible());
    tab->miSell->trigger();
    tab->miHistoryProfit->trigger();
    ASSERT_EQ(sells.size(), 1);
    EXPECT_EQ(sells.at(0).at(0).toInt(), chosen);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.at(0).at(0).toInt(), chosen);

    // A press below the rows hides the fund's entries and redeems nothing.
    QTest::mouseClick(tab->BrowseGrid->viewport(), Qt::LeftButton, {},
                      QPoint(10, tab->BrowseGrid->viewport()->height() - 5));
    emit tab->pmHoldFund->aboutToShow();
    EXPECT_FALSE(tab->miSell->isVisible());
    // Triggered although it is hidden: the request itself has to check for a fund, and the count
    // stays at the one from before.
    tab->miSell->trigger();
    EXPECT_EQ(sells.size(), 1);
}

TEST_F(FundHoldingsTest, TheExportProposesTheAccountsHoldingsNameForToday)
{
    buy(Growth, 1000, 1000);
    tab->Refresh(FundAcct);
    QList<TFileChoice> choices;
    const QString target = folder.file(QStringLiteral("holdings.xlsx"));
    // Answers the file dialog and notes what was proposed, so no window opens.
    SetFileChooser([&](const TFileChoice &Choice) {
        choices << Choice;
        return target;
    });
    tab->SaveToXls(QStringLiteral("我的基金"));
    // The chooser is global and refers to variables of this test, so it is taken away as soon as
    // the export is done.
    SetFileChooser({});
    ASSERT_EQ(choices.size(), 1);
    // The proposal is made of the account's name, the word for holdings and the fixture's fixed
    // day; Folder carries this file name.
    EXPECT_EQ(choices[0].Folder, QStringLiteral("我的基金_持仓_2026-12-14.xlsx"));
    EXPECT_TRUE(QFile::exists(target));
}

TEST_F(FundHoldingsTest, ThePrintIsTitledWithTheAccountAndToday)
{
    buy(Growth, 1000, 1015);
    tab->Refresh(FundAcct);
    const QString pdf = folder.file(QStringLiteral("holdings.pdf"));
    // One printer is shared by the whole program; its settings are changed here and put back
    // below.
    QPrinter *printer = Printer();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    // A printer name and an accepted dialog, so that the print runs through on a machine without a
    // printer and without waiting for a user.
    SetPrinterListSource([] { return QStringList{QStringLiteral("Office")}; });
    SetPrintDialogHook([](QPrinter *) { return true; });
    tab->Print(QStringLiteral("我的基金"));
    // The hooks are removed before the first assertion that could leave the test early.
    SetPrintDialogHook({});
    SetPrinterListSource({});
    printer->setOutputFileName(QString()); // the program's printer again for the tests that follow
    printer->setOutputFormat(QPrinter::NativeFormat);
    QProcess run;
    // The text is extracted by an external program, which must be installed: if it cannot start,
    // waitForFinished returns false and the test fails. The last argument sends the text to
    // standard output.
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(run.waitForFinished(30000));
    const QString text = QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("我的基金 - 基金持仓"))) << text;
    EXPECT_TRUE(text.contains(QStringLiteral("2026年12月14日"))) << text;
    EXPECT_TRUE(text.contains(QStringLiteral("519001 成长基金"))) << text;
}

// --- in the register ------------------------------------------------------------------------------

TEST_F(FundHoldingsTest, TheRegistersThirdTabListsTheFundsAndItsBuyAndRedeemPresetTheSelectedOne)
{
    buy(Growth, 1000, 1015);
    buy(ValueFund, 500, 500);
    netValue(QStringLiteral("519001"), 1.2);
    QList<QList<int>> opened;
    // This fixture does not save the hook by itself, so the test keeps the old one. Its own refers
    // to a local list and must not outlive the test.
    auto saved = registers::TDealFm::NewTransactionHook();
    registers::TDealFm::NewTransactionHook() = [&](int Kind, int Acct, int Object, quint8) {
        opened << QList<int>{Kind, Acct, Object};
        return 0;
    };
    fund = new TOpenFundsRegisterFm;
    fund->PageId = FundAcct;
    fund->resize(1000, 700);
    fund->show();
    // The third tab, counted from 0. It is chosen before the refresh, so the page fills the
    // holdings.
    fund->SetPage(2);
    fund->RefreshData();
    pump();
    EXPECT_TRUE(fund->RzTabControl->isTabVisible(2));
    ASSERT_EQ(fund->Holdings->BrowseGrid->GridModel()->rowCount(), 2);
    EXPECT_TRUE(fund->GetCanPrint());
    EXPECT_TRUE(fund->sbSearch->isEnabled());
    EXPECT_TRUE(fund->btnHistoryProfit->isEnabled());
    EXPECT_FALSE(fund->sbFundQuota->isHidden());
    // 1,000 × 1.2 for the fund with a net value, plus 500 at its latest deal of 1.0 for the other.
    EXPECT_EQ(fund->Holdings->edt1->text(), QStringLiteral("1,700.00"));
    shot(fund, QStringLiteral("fund-register-holdings"));

    // Rows are sorted by name, so the first one is the fund with the code 519001.
    fund->Holdings->BrowseGrid->setCurrentIndex(fund->Holdings->BrowseGrid->GridModel()->index(0, 0));
    ASSERT_EQ(fund->HoldingObjID(), Growth);
    fund->sbApp->click();
    fund->sbRedeem->click();
    // The request the tab's own menu sends; the register must turn it into the same redemption as
    // its button.
    emit fund->Holdings->SellRequested(Growth);
    // The other activities name no fund.
    for (QAction *a : fund->pmOther->actions())
        if (a->data().toInt() == TTT_FundInterest || a->data().toInt() == TTT_FundOrderBuy)
            fund->OtherMenuClick(a);
    registers::TDealFm::NewTransactionHook() = saved;
    // The two last entries are opened in the order in which the menu lists them, and both carry 0
    // for the object even though a fund is selected.
    const QList<QList<int>> expected = {{TTT_FundBuy, FundAcct, Growth},
                                        {TTT_FundSell, FundAcct, Growth},
                                        {TTT_FundSell, FundAcct, Growth},
                                        {TTT_FundInterest, FundAcct, 0},
                                        {TTT_FundOrderBuy, FundAcct, 0}};
    EXPECT_EQ(opened, expected);

    // On the transactions tab nothing is preset.
    fund->SetPage(0);
    EXPECT_EQ(fund->HoldingObjID(), 0);

    // The page makes its scratch table again when it was dropped.
    native(QStringLiteral("DROP TABLE _FundAcctStat"));
    QStringList tables;
    EXPECT_TRUE(fund->EnsureStatTable());
    EXPECT_TRUE(TableExists(CurrentConnection, QStringLiteral("_FundAcctStat"), &tables));
    // Nothing has been redeemed in this test, so there is no realised gain.
    EXPECT_DOUBLE_EQ(fund->GetRealizedTotal(), 0);
}

TEST_F(FundHoldingsTest, TheNetValueButtonOpensTheQuoteWindowOfTheChosenFund)
{
    buy(Growth, 1000, 1015);
    buy(ValueFund, 500, 500);
    // Started before the page is made, as the window shows quotes; it lives until the end of the
    // test.
    LocalQuoteService service;
    ASSERT_TRUE(service.Active());
    boxes.clear(); // the settings' own notice about this test installation
    fund = new TOpenFundsRegisterFm;
    fund->PageId = FundAcct;
    fund->resize(1000, 700);
    fund->show();
    fund->SetPage(2);
    fund->RefreshData();
    pump();
    // The second row, so that a window which simply took the first fund would be found out.
    fund->Holdings->BrowseGrid->setCurrentIndex(fund->Holdings->BrowseGrid->GridModel()->index(1, 0));
    const int chosen = fund->HoldingObjID();
    ASSERT_GT(chosen, 0);
    // No fund has this ID, so the comparison fails if the window never opens.
    int shown = -1;
    QString title;
    // The click below does not return while the window is modal. The timer is therefore set first;
    // it fires inside the window's own event loop, reads what is needed and closes it.
    QTimer::singleShot(0, [&] {
        if (auto *window = qobject_cast<market::TFundQuotaFM *>(QApplication::activeModalWidget())) {
            shown = window->ObjectId();
            title = window->windowTitle();
            // Ends the modal loop, which lets the click return.
            window->reject();
        }
    });
    fund->sbFundQuota->click();
    EXPECT_EQ(shown, chosen);
    EXPECT_EQ(title, QStringLiteral("基金行情"));
    EXPECT_TRUE(boxes.empty());
}

} // namespace
} // namespace fund_holdings_test
