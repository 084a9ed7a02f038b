// The investing center on a book made from the template: the kind rows of the enabled investment
// kinds with their accounts and the grand total, the month's figures from the summary lines, and
// the portfolio pie over held securities and funds.
#include "CenterBook.h"

#include "HomeCharts.h"
#include "InvestCharts.h"
#include "InvestingCenter.h"
#include "LsChart.h"

#include "AcctObjBalance.h"
#include "BussAccountUT.h"
#include "StdAcct.h"

#include "tvScrollBox.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

namespace investing_center_test {

using namespace centertest;

namespace {

// Builds a book with accounts, prices and lines, makes a center on it and reads the widgets. The
// order is the same throughout: write the rows, reload the caches, then make or refresh the
// center, because the figures come from the caches.
class InvestingCenterTest : public CenterBook
{
protected:
    void SetUp() override
    {
        CenterBook::SetUp();
        if (HasFatalFailure())
            return;
        InstallCenterChartHooks();
    }
    void TearDown() override
    {
        // The source is static and would otherwise carry this test's lines into the next one.
        TInvestingCenterFm::SummarySource() = nullptr;
        CenterBook::TearDown();
    }
    // Summary lines handed to the center instead of the finance model's.
    void summary(const QStringList &Lines)
    {
        // The lines are captured by value, so the source still works after the caller's list is
        // gone.
        TInvestingCenterFm::SummarySource() = [Lines](QStringList &Out) { Out = Lines; };
    }
    static QStringList figures(TInvestingCenterFm *C)
    {
        QStringList cells;
        for (int r = 0; r < 3; ++r)
            for (int c = 1; c < 6; c += 2)
                cells << C->dxTreeListSY->topLevelItem(r)->text(c);
        return cells;
    }
};

TEST_F(InvestingCenterTest, EnabledKindsListTheirAccountsAndTheTotalIsTheirSum)
{
    // Bit n enables kind n. 0xFFFE sets kinds 1 to 15, and clearing bit 10 gives 0xFBFE, so the
    // fund account below belongs to a kind that is switched off.
    Settings->SetUseAcctTypes(TAcctTypeSet(0xFFFE & ~(1u << 10)));
    // One dollar is worth 7 of the base currency from now on.
    exec(QStringLiteral("delete from TBStdPrice where ObjectID=2 and MessureObjectID=1"));
    // The older quotes were deleted first, so 7 is the only rate whatever their dates were.
    addPrice(2, 7);
    const int stock = addAccount(QStringLiteral("证券甲"), 8);
    const int forex = addAccount(QStringLiteral("美元理财"), 12, 2);
    const int fund = addAccount(QStringLiteral("基金乙"), 10);
    const int cash = addAccount(QStringLiteral("钱包"), 1);
    addLine(stock, 1, 1000, today());
    addLine(forex, 2, 200, today());
    // The 500 in the disabled kind and the 80 in the wallet must both stay out; counted in, the
    // total would be 2,980 instead of 2,400.
    addLine(fund, 1, 500, today());
    addLine(cash, 1, 80, today());
    // Must follow the last line written and precede the center, which takes its balances from the
    // caches.
    reloadCaches();
    auto c = makeCenter<TInvestingCenterFm>();

    QStringList roots;
    QStringList listed;
    for (int i = 0; i < c->TreeAcct->topLevelItemCount(); ++i) {
        QTreeWidgetItem *root = c->TreeAcct->topLevelItem(i);
        roots << root->text(1).trimmed();
        for (int k = 0; k < root->childCount(); ++k)
            listed << root->child(k)->text(1).trimmed();
    }
    // Kinds without an account still have their row; only the disabled fund kind is missing.
    EXPECT_EQ(roots, (QStringList{QStringLiteral("股票"), QStringLiteral("国债"), QStringLiteral("外汇交易"),
                                  QStringLiteral("黄金交易"), QStringLiteral("银行理财产品")}));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("证券甲"), QStringLiteral("美元理财")}));
    // The account row shows its own currency; the kind row and the total the base currency.
    EXPECT_EQ(c->TreeAcct->topLevelItem(2)->child(0)->text(3), QStringLiteral("200.00"));
    // 200 at a rate of 7.
    EXPECT_EQ(c->TreeAcct->topLevelItem(2)->text(3), QStringLiteral("1,400.00"));
    EXPECT_DOUBLE_EQ(c->GrandTotal, 1000 + 200 * 7);
    EXPECT_EQ(c->RzLabelAllSum->text(), QStringLiteral("2,400.00"));
    EXPECT_TRUE(c->RzLabelAll->text().startsWith(QStringLiteral("按")));
}

TEST_F(InvestingCenterTest, WithoutAccountsOnlyTheKindRowsRemain)
{
    // All kinds are on, so the fund row joins the five of the test above and makes six.
    Settings->SetUseAcctTypes(TAcctTypeSet(0xFFFE));
    auto c = makeCenter<TInvestingCenterFm>();
    // isHidden asks whether the section itself was hidden, which does not depend on the window
    // being shown.
    EXPECT_TRUE(c->MpSY->isHidden());
    EXPECT_TRUE(c->mpProperty->isHidden());
    EXPECT_FALSE(c->miSY->isVisible());
    EXPECT_FALSE(c->mpAccounts->isHidden());
    EXPECT_EQ(c->TreeAcct->topLevelItemCount(), 6);
    EXPECT_TRUE(c->mpDesc->isHidden());
}

TEST_F(InvestingCenterTest, FiguresFollowTheEightSummaryLines)
{
    // One investment account is needed, since without any the month's section is hidden.
    addAccount(QStringLiteral("证券甲"), 8);
    reloadCaches();
    // Eight different values, so a figure in the wrong cell shows up.
    summary({QStringLiteral("100.5"), QStringLiteral("-20"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
             QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
    auto c = makeCenter<TInvestingCenterFm>();
    ASSERT_FALSE(c->MpSY->isHidden());
    // Row by row: stock, fund, bond and exchange figures in their fixed cells.
    EXPECT_EQ(figures(c.get()), (QStringList{QStringLiteral("100.50"), QStringLiteral("4.00"), QStringLiteral("7.00"),
                                             QStringLiteral("-20.00"), QStringLiteral("5.00"), QStringLiteral("8.00"),
                                             QStringLiteral("3.00"), QStringLiteral("6.00"), QString()}));
    EXPECT_EQ(c->LbActu->text(), QStringLiteral("96.50")); // 100.5 - 20 + 4 + 5 + 7
    EXPECT_EQ(c->LbPAL->text(), QStringLiteral("9.00"));   // 3 + 6
    // 96.50 + 9.00 + 8: the eighth line counts in this total but in neither of the two sums before
    // it.
    EXPECT_EQ(c->LbProfit->text(), QStringLiteral("113.50"));
    // One negative line does not colour the total; only its own sign does.
    EXPECT_FALSE(hasRed(c->LbProfit->grab().toImage()));
    EXPECT_TRUE(c->MpSY->Title().startsWith(QStringLiteral("本月投资损益(")));

    // A line that is not a number reads 0; a negative total is red.
    summary({QStringLiteral("abc"), QStringLiteral("-20"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
             QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")});
    // The same page is refreshed, so the figures of the first summary must be replaced. The total
    // is 0 - 20 + 1 = -19.
    c->RefreshIncomePanel();
    EXPECT_EQ(figures(c.get()).first(), QStringLiteral("0.00"));
    EXPECT_EQ(c->LbProfit->text(), QStringLiteral("-19.00"));
    EXPECT_TRUE(hasRed(c->LbProfit->grab().toImage()));
    EXPECT_TRUE(hasRed(c->dxTreeListSY->grab().toImage()));

    // Seven lines (or nine) leave every figure as it was.
    const QStringList before = figures(c.get());
    // Only exactly eight lines are taken. Seven fives would give a total of 35, so a partial
    // update could not pass unnoticed.
    for (int n : {7, 9, 0}) {
        summary(QStringList(n, QStringLiteral("5")));
        c->RefreshIncomePanel();
        EXPECT_EQ(figures(c.get()), before) << n;
        EXPECT_EQ(c->LbProfit->text(), QStringLiteral("-19.00")) << n;
    }
}

// The month's figures show whole inside the page at a narrow and a wide window: the section lies
// within the page's width, every caption and figure (the widest the book may give) within its
// cell, no two of the footer's captions and figures overlap.
TEST_F(InvestingCenterTest, TheMonthsFiguresShowWholeInANarrowAndAWideWindow)
{
    // Kind 8 is an investment kind, which makes the month's section appear.
    std::unique_ptr<TStdAcct> acct = NewAcctOfType(8);
    acct->Name = QStringLiteral("证券甲");
    acct->CurrType = 1;
    ASSERT_TRUE(acct->Save());
    reloadCaches();
    // The same wide negative number in every line gives the longest figures and, in the total, one
    // that is wider still.
    summary(QStringList(8, QStringLiteral("-12345678.91")));
    for (int width : {600, 1280}) {
        SCOPED_TRACE(width);
        auto c = makeCenter<TInvestingCenterFm>(width, 700);
        ASSERT_FALSE(c->MpSY->isHidden());
        const QString out = qEnvironmentVariable("LARKSPEND_GRAB_DIR");
        if (!out.isEmpty())
            c->grab().save(out + QStringLiteral("/investing-center-%1.png").arg(width));
        // The viewport is the common ancestor: all rectangles are mapped to it, so their edges can
        // be compared with the page's width.
        QWidget *page = c->ScrollBox->viewport();
        const QRect section(c->MpSY->mapTo(page, QPoint(0, 0)), c->MpSY->size());
        EXPECT_GE(section.left(), 0);
        // QRect::right() is the last pixel inside, hence width - 1.
        EXPECT_LE(section.right(), page->width() - 1) << "page " << page->width();
        QTreeWidget *grid = c->dxTreeListSY;
        const QRect gridInPage(grid->mapTo(page, QPoint(0, 0)), grid->size());
        EXPECT_LE(gridInPage.right(), page->width() - 1);
        int columns = 0;
        for (int col = 0; col < grid->columnCount(); ++col) {
            // Hidden columns take no width, so the sum is what the grid really needs and must fit
            // its viewport without scrolling.
            columns += grid->header()->isSectionHidden(col) ? 0 : grid->columnWidth(col);
            for (int row = 0; row < grid->topLevelItemCount(); ++row) {
                const QString text = grid->topLevelItem(row)->text(col);
                if (text.isEmpty())
                    continue;
                // A text in a hidden column would be lost to the reader, so it fails even if it
                // would fit.
                EXPECT_FALSE(grid->header()->isSectionHidden(col)) << qPrintable(text);
                // A figure on one line; a caption on as many lines as its row holds.
                const QRect cell(0, 0, grid->columnWidth(col) - 4, grid->visualItemRect(grid->topLevelItem(row)).height());
                // Odd columns are figures and are measured on a single line. Captions are wrapped
                // at the cell's width, so a caption too long for its row shows as too much height.
                const QRect needed = col % 2 ? grid->fontMetrics().boundingRect(text)
                                             : grid->fontMetrics().boundingRect(cell, Qt::AlignLeft | Qt::TextWordWrap, text);
                EXPECT_LE(needed.width(), cell.width()) << qPrintable(text);
                EXPECT_LE(needed.height(), cell.height()) << qPrintable(text);
            }
        }
        EXPECT_LE(columns, grid->viewport()->width());
        QWidget *footer = c->PnlSYlFooter;
        const QRect footerInPage(footer->mapTo(page, QPoint(0, 0)), footer->size());
        EXPECT_LE(footerInPage.right(), page->width() - 1);
        QList<QLabel *> labels;
        for (const char *name : {"lbActuCaption", "LbActu", "lbPALCaption", "LbPAL", "lbProfitCaption", "LbProfit"})
            labels << footer->findChild<QLabel *>(QString::fromLatin1(name));
        for (int i = 0; i < labels.size(); ++i) {
            QLabel *l = labels.at(i);
            // findChild gives null for a missing name. Checking here, before use, also covers the
            // inner loop, which looks only at labels already passed.
            ASSERT_NE(l, nullptr) << i;
            // geometry() is relative to the label's parent, so this compares like with like for
            // labels placed directly in the footer.
            EXPECT_TRUE(footer->rect().contains(l->geometry())) << qPrintable(l->objectName());
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width()) << qPrintable(l->objectName());
            // Looking only at earlier labels takes each of the 15 pairs once.
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(l->geometry().intersects(labels.at(j)->geometry()))
                    << qPrintable(l->objectName()) << " over " << qPrintable(labels.at(j)->objectName());
        }
        // 8 x -12,345,678.91, which proves that the widths above were measured with the wide
        // figures in place.
        EXPECT_EQ(c->LbProfit->text(), QStringLiteral("-98,765,431.28"));
    }
}

TEST_F(InvestingCenterTest, AnEmptyPortfolioShrinksToItsHeaderAndSaysNoData)
{
    const int stock = addAccount(QStringLiteral("证券甲"), 8);
    const int wallet = addAccount(QStringLiteral("钱包"), 1);
    addLine(wallet, 1, 1000, today()); // cash outside the investment accounts is no investment
    reloadCaches();
    auto c = makeCenter<TInvestingCenterFm>();
    // The account exists, so the section is shown even though it has nothing to draw.
    ASSERT_FALSE(c->mpProperty->isHidden());
    EXPECT_EQ(c->ChartProperty->PointCount(), 0);
    EXPECT_TRUE(c->ChartProperty->Title().contains(QStringLiteral("无数据")));
    // The header and 32 pixels for the title that says there is no data.
    EXPECT_EQ(c->mpProperty->height(), c->mpProperty->HeaderHeight() + 32);
    EXPECT_EQ(c->mpProperty->y(), c->MpSY->y() + c->MpSY->height() + 8);

    // Cash in a stock account is the one slice "证券资金" and the section takes its full height.
    addLine(stock, 1, 1000, today());
    reloadCaches();
    // The existing page is refreshed, so the section has to grow back from its shrunken height.
    c->RefreshData();
    pump();
    ASSERT_EQ(c->ChartProperty->PointCount(), 1);
    // value(0) gives an empty string when there is no mark, so the check fails instead of reading
    // past the end.
    EXPECT_TRUE(c->ChartProperty->MarkTexts().value(0).startsWith(QStringLiteral("证券资金")));
    EXPECT_EQ(c->mpProperty->height(), 220);
    EXPECT_TRUE(c->mpProperty->Title().startsWith(QStringLiteral("投资组合图 - ")));
}

TEST_F(InvestingCenterTest, ThePieHoldsTheGroupsOfTheDistributionWithTheSecuritiesCash)
{
    const int stock = addAccount(QStringLiteral("证券甲"), 8);
    const int funds = addAccount(QStringLiteral("基金乙"), 10);
    const int hidden = addAccount(QStringLiteral("旧账户"), 8);
    // The flag is set straight in the book and takes effect with the reload further down.
    exec(QStringLiteral("update TBStdAcct set HideFlag=1 where ID=%1").arg(hidden));
    const int a = addInvestment(3, QStringLiteral("甲股份"));
    const int b = addInvestment(4, QStringLiteral("乙基金"));
    const int sold = addInvestment(3, QStringLiteral("已卖出"));
    const int away = addInvestment(3, QStringLiteral("隐藏持有"));
    // 100 x 12.5 = 1250 for the security; the fund gives 200 x 1.5 = 300.
    addPrice(a, 12.5);
    addPrice(b, 1.5);
    addPrice(sold, 9);
    addPrice(away, 9);
    addLine(stock, a, 100, today());
    addLine(funds, b, 200, today());
    addLine(stock, sold, 100, today());
    // Bought and sold in equal amount: the holding is 0, so its price of 9 adds nothing.
    addLine(stock, sold, -100, today());
    // Would add 100 x 9 = 900 if hidden accounts were counted.
    addLine(hidden, away, 100, today());
    addLine(hidden, 1, 7000, today()); // a hidden account's cash neither
    // The odd 0.8 tells cutting from rounding: the slice must be 5000, not 5001.
    addLine(stock, 1, 5000.8, today());
    reloadCaches();

    TStringValueList rows;
    AcctObjBalance->GetInvestDistribution(rows, 1);
    QStringList labels;
    for (const TStringValue &r : std::as_const(rows))
        labels << r.Text;
    // The distribution lists all eight groups in a fixed order, including those worth nothing;
    // leaving those out is the chart's part.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("其它投资"), QStringLiteral("上市基金"), QStringLiteral("股票"),
                                   QStringLiteral("上市股票"), QStringLiteral("基金"), QStringLiteral("国债"),
                                   QStringLiteral("外汇投资"), QStringLiteral("证券资金")}));

    TLsChart chart;
    // An old title is set first to show that filling the chart clears it.
    chart.SetTitle(QStringLiteral("旧标题"));
    FillInvestPieChart(&chart);
    EXPECT_TRUE(chart.Title().isEmpty());
    // The security (1250), the fund (300) and the cash cut to whole units (5000), in list order.
    const double total = 1250 + 300 + 5000;
    QStringList expected;
    // The expected labels are taken from the rows above zero. Only the second and third are pinned
    // by name below, so the test leaves open which stock group holds the security.
    for (const TStringValue &r : std::as_const(rows))
        if (r.Value > 0)
            expected << r.Text;
    ASSERT_EQ(expected.size(), 3);
    EXPECT_EQ(expected.at(1), QStringLiteral("基金"));
    EXPECT_EQ(expected.at(2), QStringLiteral("证券资金"));
    const QStringList marks = chart.MarkTexts();
    // The size is asserted because the loop below reads three marks by index.
    ASSERT_EQ(marks.size(), 3) << qPrintable(marks.join(QLatin1Char('|')));
    const double shares[] = {1250, 300, 5000};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(marks.at(i).startsWith(expected.at(i))) << qPrintable(marks.at(i));
        // Of 6550 in all, the shares are about 19.1, 4.6 and 76.3 percent. The chart's own
        // formatting is used, so the test does not depend on the number of digits.
        EXPECT_TRUE(marks.at(i).contains(chart.FormatPercent(shares[i] / total * 100))) << qPrintable(marks.at(i));
    }
}

TEST_F(InvestingCenterTest, AGroupWorthLessThanOneUnitGivesNoSlice)
{
    const int stock = addAccount(QStringLiteral("证券甲"), 8);
    // 0.9 cut to whole units is 0, and a group at 0 gets no slice, although the account is not
    // empty.
    addLine(stock, 1, 0.9, today());
    reloadCaches();
    TLsChart chart;
    FillInvestPieChart(&chart);
    EXPECT_EQ(chart.PointCount(), 0);
}

} // namespace
} // namespace investing_center_test
