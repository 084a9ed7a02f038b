// Realised profit history of one holding: the rows of its sales and dividends with their results,
// newest first, the total under the list, the decimals of funds and shares, and nothing of another
// account or another holding.
#include "SecuDlgFixture.h"

#include "HistoryProfit.h"

#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace history_profit_test {

using namespace entrytest;
using namespace secudlgtest;
// The securities fixture's accounts, where the fund fixture has accounts of the same names.
using secudlgtest::FundAcct;
using secudlgtest::StockAcct;

namespace {

// Writes finished transactions straight into the book's tables, opens the profit history dialog
// for one account and holding, and compares the texts it displays. The rows are supplied by SQL,
// so no save code shapes the figures. The dialog is then run, its texts are copied into a plain
// struct and it is closed, which lets the checks work on strings after it has gone. Transactions
// must be in the book before the dialog is shown.
class HistoryTest : public SecuDlgTest
{
protected:
    // A realised transaction: the object line (quantity, money value), the cash line and the result
    // line of Category on the object's account.
    void realised(int Id, int Kind, int Day, int Acct, int Object, double Price, double Quantity, double Money,
                  double Result, int Category = 22)
    {
        native(QStringLiteral("INSERT INTO TBTransaction (ID, TransType, TDate, AcctNo1, AcctNo2, AssetID1, Price) "
                              "VALUES (%1, %2, %3, %4, %5, %6, %7)")
                   .arg(Id)
                   .arg(Kind)
                   .arg(jetdate::encodeDate(2026, 3, Day))
                   .arg(Acct)
                   .arg(BankAcct)
                   .arg(Object)
                   .arg(Price));
        // Three lines make one sale: the holding goes out with minus quantity and minus Money, the
        // bank account takes in Money plus Result, and Result is booked under Category. With 1000
        // shares at 11.5, Money 10000 and Result 1500, the bank receives 11500, which is 1000
        // times 11.5.
        native(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, ESum) VALUES "
                              "(%1, %2, 20, %3, %4, %5), (%1, %6, 20, 1, %7, 0), (%1, %2, %8, 1, %9, 0)")
                   .arg(Id)
                   .arg(Acct)
                   .arg(Object)
                   .arg(-Quantity)
                   .arg(-Money)
                   .arg(BankAcct)
                   .arg(Money + Result)
                   .arg(Category)
                   .arg(Result));
    }
    struct Shown
    {
        QString band, footer;
        QStringList rows;
    };
    Shown show(int Acct, int Object)
    {
        Shown shown;
        // The handler is set before the dialog is opened, as it has to run while ShowHistoryProfit
        // is still at work; it fills shown by reference.
        whenModal<THistoryProfitFm>([&](THistoryProfitFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            EXPECT_FALSE(dialog->btnPrint->isVisible());
            shown.band = dialog->lblBand->text();
            shown.footer = dialog->lblFooter->text();
            for (int r = 0; r < dialog->tlHistory->topLevelItemCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < 6; ++c)
                    cells << dialog->tlHistory->topLevelItem(r)->text(c);
                // One string per row, cells parted by a bar, so a test can check the date at the
                // start and the figures at the end without naming the cells between.
                shown.rows << cells.join(QLatin1Char('|'));
            }
            shot(dialog, QStringLiteral("HistoryProfit%1").arg(Object));
            click(dialog, "btnOk");
        });
        ShowHistoryProfit(Acct, Object);
        return shown;
    }
};

TEST_F(HistoryTest, NothingRealisedShowsAnEmptyListAndZero)
{
    const Shown shown = show(StockAcct, Share);
    EXPECT_TRUE(shown.rows.isEmpty());
    EXPECT_EQ(shown.footer, QStringLiteral("盈亏合计: 0.00"));
    EXPECT_EQ(shown.band, QStringLiteral("股票账户 - 浦发银行 600000"));
}

TEST_F(HistoryTest, ShareSalesNewestFirstWithALossLoweringTheTotal)
{
    // The days 20, 10 and 2 belong to the IDs 502, 503 and 501, so a list ordered by ID in either
    // direction would fail the checks below.
    realised(501, 14, 2, StockAcct, Share, 11.5, 1000, 10000, 1500);
    realised(502, 14, 20, StockAcct, Share, 9.1234, 500, 4862, -300.5, 23);
    realised(503, 18, 10, StockAcct, Share, 0, 0, 0, 120, 24);
    realised(504, 14, 5, OtherStock, Share, 12, 100, 1000, 200); // another account
    realised(505, 14, 6, StockAcct, NewShare, 12, 100, 1000, 50); // another holding
    const Shown shown = show(StockAcct, Share);
    ASSERT_EQ(shown.rows.size(), 3);
    EXPECT_TRUE(shown.rows[0].startsWith(QStringLiteral("2026-03-20|")));
    EXPECT_TRUE(shown.rows[0].endsWith(QStringLiteral("|500|9.123|4,862.00|-300.50"))) << shown.rows[0].toStdString();
    EXPECT_TRUE(shown.rows[1].startsWith(QStringLiteral("2026-03-10|"))) << shown.rows[1].toStdString();
    EXPECT_TRUE(shown.rows[1].endsWith(QStringLiteral("|0|0.000|0.00|120.00"))) << shown.rows[1].toStdString();
    EXPECT_TRUE(shown.rows[2].endsWith(QStringLiteral("|1,000|11.500|10,000.00|1,500.00"))) << shown.rows[2].toStdString();
    // 1500 - 300.50 + 120 = 1319.50; the 200 of the other account and the 50 of the other holding
    // would show up here if they were counted.
    EXPECT_EQ(shown.footer, QStringLiteral("盈亏合计: 1,319.50"));
}

TEST_F(HistoryTest, FundQuantitiesShowTwoDecimalsAndPricesFour)
{
    realised(601, 30, 8, FundAcct, Fund, 1.0123, 1234.5, 1249.68, -10.25);
    const Shown shown = show(FundAcct, Fund);
    ASSERT_EQ(shown.rows.size(), 1);
    EXPECT_TRUE(shown.rows[0].endsWith(QStringLiteral("|1,234.50|1.0123|1,249.68|-10.25"))) << shown.rows[0].toStdString();
    EXPECT_EQ(shown.footer, QStringLiteral("盈亏合计: -10.25"));
    EXPECT_EQ(shown.band, QStringLiteral("基金账户 - 成长基金"));
}

TEST_F(HistoryTest, AnUnknownHoldingKeepsTheDefaultTitle)
{
    // No asset 999 is added here, so the dialog has no name to put in the band, yet it must still
    // open and list nothing.
    const Shown shown = show(StockAcct, 999);
    EXPECT_EQ(shown.band, QStringLiteral("股票名称"));
    EXPECT_TRUE(shown.rows.isEmpty());
}

} // namespace
} // namespace history_profit_test
