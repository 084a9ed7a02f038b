// The monthly trend on the income and expense book: the months that have rows in calendar order,
// the three lines, the markers and the side panel of a single month, the axis maximum, and the
// crosshair at the plot's edges.
#include "IncExpFixture.h"
#include "AssetSums.h"
#include "RptIncExpTideFmUnit.h"
#include "UReportDateSelOptionFrame.h"

#include "ChartSidePanel.h"
#include "LsChart.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLineSeries>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>

namespace rptincexptide_test {
namespace {

using namespace reporttest;
using namespace incexptest;
using reports::TRptIncExpTideFm;

class RptIncExpTide : public IncExpBook
{
protected:
    TRptIncExpTideFm *newTide(TDateTime Begin, TDateTime End)
    {
        auto *page = newPage<TRptIncExpTideFm>();
        page->ReportSet->DateSectIndex = 11;
        page->ReportSet->SetBeginDate(Begin);
        page->ReportSet->SetEndDate(End);
        page->OptionsChanged(); // the frame shows the set, as after the options dialog
        page->show();
        page->RefreshData();
        pump();
        return page;
    }
    static QString label(TRptIncExpTideFm *Page, const char *Name)
    {
        auto *l = Page->findChild<QLabel *>(QString::fromLatin1(Name));
        return l ? l->text() : QStringLiteral("<none>");
    }
    static QList<double> points(TLsChart *Chart, int Series)
    {
        QList<double> values;
        const auto lines = Chart->chart()->series();
        if (auto *line = qobject_cast<QLineSeries *>(lines.value(Series)))
            for (const QPointF &p : line->points())
                values << p.y();
        return values;
    }
};

TEST_F(RptIncExpTide, OneMonthShowsMarkersAndFillsThePanelAtOnce)
{
    fixture();
    TRptIncExpTideFm *page = newTide(day(2024, 3, 1), day(2024, 3, 31));
    EXPECT_TRUE(page->RzTabControl->isHidden());
    EXPECT_EQ(page->RzTabControl->currentIndex(), 1);
    EXPECT_EQ(page->lbRPTCaption->text(), QStringLiteral("月收支走势图"));
    EXPECT_EQ(page->ReportSet->ReportTitle, QStringLiteral("月收支走势图"));
    EXPECT_EQ(page->Months(), QStringList{QStringLiteral("2024-03")});
    EXPECT_EQ(page->Bar->SeriesNames(), (QStringList{QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("节余")}));
    EXPECT_TRUE(page->Bar->PointsVisible());
    EXPECT_EQ(label(page, "Label7"), QStringLiteral("2024-03"));
    EXPECT_EQ(label(page, "Label4"), QStringLiteral("8000.00"));
    EXPECT_EQ(label(page, "Label5"), QStringLiteral("780.00"));
    EXPECT_EQ(label(page, "Label6"), QStringLiteral("7220.00"));
    EXPECT_DOUBLE_EQ(page->Bar->ValueAxisMax(), 8000 / 0.98);
    // The crosshair stays off with a single month.
    page->Bar->TrackPointer(page->Bar->PlotRect().center());
    EXPECT_TRUE(!page->Bar->IdxLine() || page->Bar->IdxLine()->isHidden());
    EXPECT_EQ(label(page, "Label7"), QStringLiteral("2024-03"));
    saveShot(page, QStringLiteral("tide-one"));
}

TEST_F(RptIncExpTide, MonthsInCalendarOrderWithNegativeBalanceAndTheCrosshairAtTheEdges)
{
    fixture();
    add(Cash, Salary, 1, day(2023, 3, 5), 1000);
    add(Cash, Travel, 2, day(2023, 3, 9), -1500); // expense above income
    add(Cash, Salary, 1, day(2023, 11, 5), 300);
    add(Cash, Salary, 1, day(2022, 1, 5), 999); // before the range
    TRptIncExpTideFm *page = newTide(day(2023, 1, 1), day(2024, 12, 31));
    // Months without rows are skipped; the same month of two years stays two points.
    EXPECT_EQ(page->Months(), (QStringList{QStringLiteral("2023-03"), QStringLiteral("2023-11"), QStringLiteral("2024-03")}));
    EXPECT_EQ(points(page->Bar, 0), (QList<double>{1000, 300, 8000}));
    EXPECT_EQ(points(page->Bar, 1), (QList<double>{1500, 0, 780}));
    EXPECT_EQ(points(page->Bar, 2), (QList<double>{-500, 300, 7220}));
    EXPECT_FALSE(page->Bar->PointsVisible());
    EXPECT_DOUBLE_EQ(page->Bar->ValueAxisMax(), 8000 / 0.98);
    EXPECT_LE(page->Bar->ValueAxisMin(), -500);
    EXPECT_EQ(label(page, "Label7"), QString());

    const QRectF plot = page->Bar->PlotRect();
    const double y = plot.center().y();
    page->Bar->TrackPointer(QPointF(plot.left(), y));
    EXPECT_EQ(label(page, "Label7"), QStringLiteral("2023-03"));
    EXPECT_EQ(label(page, "Label6"), QStringLiteral("-500.00"));
    ASSERT_TRUE(page->Bar->IdxLine());
    EXPECT_TRUE(page->Bar->IdxLine()->isVisible());
    page->Bar->TrackPointer(QPointF(plot.right(), y));
    EXPECT_EQ(label(page, "Label7"), QStringLiteral("2024-03"));
    EXPECT_EQ(label(page, "Label4"), QStringLiteral("8000.00"));
    page->Bar->TrackPointer(QPointF(plot.center().x(), y));
    EXPECT_EQ(label(page, "Label7"), QStringLiteral("2023-11"));
    page->Bar->TrackPointer(QPointF(plot.right() + 10, y));
    EXPECT_EQ(label(page, "Label7"), QString());
    EXPECT_FALSE(page->Bar->IdxLine()->isVisible());
    page->Bar->TrackPointer(QPointF(plot.left() + 2, y));
    saveShot(page, QStringLiteral("tide-months"));

    // The up button moves the axis up by a tenth of its range.
    const double top = page->Bar->ValueAxisMax(), bottom = page->Bar->ValueAxisMin();
    page->btnChartUp->click();
    EXPECT_DOUBLE_EQ(page->Bar->ValueAxisMax(), top + (top - bottom) * 0.1);
}

TEST_F(RptIncExpTide, RepeatedRefreshesDrawTheAxesOnce)
{
    fixture();
    add(Cash, Salary, 1, day(2023, 3, 5), 1000);
    TRptIncExpTideFm *page = newTide(day(2023, 1, 1), day(2024, 12, 31));
    // The visible texts of the chart reading the first month: the bottom axis's label.
    auto drawn = [page] {
        int texts = 0;
        for (QGraphicsItem *item : page->Bar->scene()->items())
            if (auto *text = dynamic_cast<QGraphicsTextItem *>(item);
                text && text->isVisible() && text->toPlainText() == QStringLiteral("2023-03"))
                ++texts;
        return texts;
    };
    EXPECT_EQ(drawn(), 1);
    // "刷新" pressed again and again before the event loop has run its deferred deletions (as when
    // the presses come faster than the loop gets back): the axes of the earlier builds are not drawn
    // under the new ones, which would darken their lines and thicken their labels.
    for (int press = 0; press < 5; ++press) {
        page->Sprefurbish->click();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(drawn(), 1);
    saveShot(page, QStringLiteral("tide-refreshed"));
}

TEST_F(RptIncExpTide, NoRowsLeavesAnEmptyChartWithoutWarning)
{
    TRptIncExpTideFm *page = newTide(day(2024, 1, 1), day(2024, 12, 31));
    EXPECT_TRUE(page->Months().isEmpty());
    EXPECT_EQ(page->Bar->PointCount(), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(page->HasData());
}

TEST_F(RptIncExpTide, RefreshTakesTheFramesMonthsAndStoresThem)
{
    fixture();
    TRptIncExpTideFm *page = newTide(day(2024, 1, 1), day(2024, 1, 31));
    EXPECT_TRUE(page->Months().isEmpty());
    page->ReportDateSelOption->cbMonthTypeEndMonth->setCurrentIndex(3); // to April
    EXPECT_EQ(page->ReportDateSelOption->GetPresetIndex(), 11);
    page->Sprefurbish->click();
    EXPECT_EQ(page->Months(), QStringList{QStringLiteral("2024-03")});
    EXPECT_EQ(page->ReportSet->GetEndDate(), day(2024, 4, 30));
    EXPECT_EQ(page->ReportSet->DateSectIndex, 11);
    TLsIniFile ini;
    ini.FileName = rptSetFile();
    EXPECT_TRUE(ini.ReadString(QStringLiteral("TRptIncExpTideFm"), QStringLiteral("EndDate"), QString()).startsWith(QStringLiteral("2024-04-30")));
}

TEST_F(RptIncExpTide, AMissingRateIsNamedOverTheChart)
{
    fixture();
    exec(QStringLiteral("delete from TBStdPrice where ObjectID=%1 or MessureObjectID=%1").arg(incexptest::Usd));
    reloadPrices();
    TRptIncExpTideFm *page = newTide(day(2024, 3, 1), day(2024, 3, 31));
    EXPECT_EQ(label(page, "Label5"), QStringLiteral("180.00")); // 100 dollars at 1
    EXPECT_EQ(page->Bar->Title(), QStringLiteral("缺少汇率：") + reports::CurrencyName(incexptest::Usd));
}

} // namespace
} // namespace rptincexptide_test
