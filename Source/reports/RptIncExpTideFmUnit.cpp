#include "RptIncExpTideFmUnit.h"

#include "ColorUnit.h"

#include "AssetSums.h"
#include "IncExpGraphList.h"
#include "PeriodPresets.h"
#include "RowProgress.h"
#include "TrendChartBand.h"
#include "UReportDateSelOptionFrame.h"

#include "ChartSidePanel.h"
#include "LsChart.h"

#include "Currency.h"
#include "DBAccess.h"
#include "ReportSet.h"
#include "Statistic.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace reports {

namespace {

// "0.00": the value's exact decimal amount, rounded as every printed amount is.
QString incExpTideFigure(double Value) { return Currency::fromDouble(Value).toString(2); }

} // namespace

TRptIncExpTideFm::TRptIncExpTideFm(QWidget *parent)
    : TReportFormFm(parent)
{
    setWindowTitle(QStringLiteral("月收支走势图"));
    const TTrendChartBand band = BuildTrendChartBand(*this, QStringLiteral("月收支走势图"),
                                                     {{QStringLiteral("收入"), QColor(0, 160, 0), QStringLiteral("Label4")},
                                                      {QStringLiteral("支出"), Qt::red, QStringLiteral("Label5")},
                                                      {QStringLiteral("节余"), Qt::blue, QStringLiteral("Label6")}});
    ReportDateSelOption = band.Frame;
    pnlBar = band.Group;
    Bar = band.Chart;
    Panel4 = band.Panel;
    btnChartLeft = band.Left;
    btnChartRigth = band.Right;
    btnChartUp = band.Up;
    btnChartDown = band.Down;

    connect(Bar, &TLsChart::CrosshairMoved, this, &TRptIncExpTideFm::ShowMonth);
    connect(btnChartLeft, &QToolButton::clicked, this, &TRptIncExpTideFm::btnChartLeftClick);
    connect(btnChartRigth, &QToolButton::clicked, this, &TRptIncExpTideFm::btnChartRigthClick);
    connect(btnChartUp, &QToolButton::clicked, this, &TRptIncExpTideFm::btnChartUpClick);
    connect(btnChartDown, &QToolButton::clicked, this, &TRptIncExpTideFm::btnChartDownClick);
    // The frame's period goes into the report set before the options dialog opens.
    connect(sbOption, &QToolButton::pressed, this, &TRptIncExpTideFm::TakeFramePeriod);
    ApplyTheme(); // the base applied it before the page made its panels and charts
}

TRptIncExpTideFm::~TRptIncExpTideFm() = default;

void TRptIncExpTideFm::SetDefaultOptions()
{
    TReportSet &s = *ReportSet;
    s.ReportIndex = 1;
    s.AcctTypeSetStr = QStringLiteral("1,2,3,4,5");
    s.AcctSetString.clear();
    s.CategorySetStr.clear();
    s.ObjSetStr.clear();
    s.DateSectIndex = 1;
    TDateTime begin = 0, end = 0;
    GetPeriodDates(1, begin, end);
    s.SetBeginDate(begin);
    s.SetEndDate(end);
    s.GroupByCategory = true;
    s.ListChild = true; // the months as the reports print them listing every category
    s.GroupByObj = s.GroupByAcct = s.GroupByPerson = s.GroupByDescri = false;
    s.Showdescribe = false;
    s.DateOrderAscending = true;
    s.SumOrderAscending = false;
    s.MonthSelect = true;
    s.ShowObjRange = true;
    s.ShowPersonRange = true;
    s.ShowCategoryRange = true;
    s.ShowSumRange = false;
    s.EnabledGroupByAcct = true;
    s.EnabledGroupByCategory = true;
    s.EnabledGroupByPerson = true;
    s.EnabledGroupByObj = false;
    s.OrderByDate = true;
    s.OrderBySum = true;
    s.ShowGroupDateSect = false;
    // Only the chart tab exists; the report title is the page's own.
    HasChart = true;
}

void TRptIncExpTideFm::LoadFrame()
{
    // Once the stored settings are read: the title is the page's own, the frame shows the set.
    if (m_frameLoaded)
        return;
    m_frameLoaded = true;
    ReportSet->SetReportTitle(GetTitle());
    OptionsChanged();
}

void TRptIncExpTideFm::OptionsChanged()
{
    TReportFormFm::OptionsChanged();
    const TReportSet &s = *ReportSet;
    ReportDateSelOption->SelectPreset(std::max(0, int(s.DateSectIndex)));
    ReportDateSelOption->SetRangeBegin(s.GetBeginDate());
    ReportDateSelOption->SetRangeEnd(s.GetEndDate());
}

bool TRptIncExpTideFm::PeriodAccepted()
{
    return ReportDateSelOption->AcceptRange() && TReportFormFm::PeriodAccepted();
}

void TRptIncExpTideFm::TakeFramePeriod()
{
    // A range that runs backwards is refused on refresh; the set keeps the period it had.
    if (ReportDateSelOption->RangeReversed())
        return;
    LoadFrame();
    TReportSet &s = *ReportSet;
    const int preset = ReportDateSelOption->GetPresetIndex();
    if (preset >= 0)
        s.DateSectIndex = preset;
    s.SetBeginDate(ReportDateSelOption->GetRangeBegin());
    s.SetEndDate(ReportDateSelOption->GetRangeEnd());
    s.SaveToIni();
}

void TRptIncExpTideFm::RefreshData()
{
    CreateReport();
    LoadFrame();
    // The chart tab, built by the base's refresh; the tab strip stays hidden.
    {
        const QSignalBlocker blocker(RzTabControl);
        RzTabControl->setCurrentIndex(1);
    }
    PageControl->setCurrentWidget(TabSheet2);
    TReportFormFm::RefreshData();
    RzTabControl->setVisible(false);
    // The buttons of the report tab have nothing to act on.
    for (QToolButton *b : {SPZoom, SpZoomIn, SpZoomout, Spnext, SpPre, sbtnExportToExcel, sbtnPrint})
        b->setVisible(false);
    SetCaptionText(GetTitle());
}

void TRptIncExpTideFm::ApplyTheme()
{
    TReportFormFm::ApplyTheme();
    ThemeBorders({pnlBar});
}

void TRptIncExpTideFm::BuildChart()
{
    TReportFormFm::BuildChart();
    // Refresh (button or F5) and a rebuild after the options dialog take the frame's months; after
    // the dialog the frame already shows the set's period.
    TakeFramePeriod();
    m_months.clear();
    m_income.clear();
    m_expense.clear();
    m_balance.clear();
    Panel4->ClearValues();

    TStatistic statistic;
    TIncExpGraphList months;
    TRateBook rates;
    const int base = BaseCurrencyId();
    TWalkRates rateOf(rates, base);
    // Each month's income and expense as the daily report and the yearly overview print them set as
    // the page is: each line in the row it is printed in (its kind, then its parent, its category,
    // its account and its person as far as the page groups by them), income and expense told apart
    // by the category's kind (a refund into an expense category lessens the expense).
    struct TMonthBucket
    {
        TIncExpGraphItem *Item = nullptr;
        TPrintedIncExp *Printed = nullptr;
    };
    std::unordered_map<const TIncExpGraphItem *, TPrintedIncExp> printed;
    // A day's month bucket is looked up once (the lines of a month share few days, and lines of
    // one day mostly come one after the other); a month's caption is made once.
    std::unordered_map<int, TMonthBucket> bucketOfDay, bucketOfMonth;
    int lastDay = 0;
    TMonthBucket last;
    const TReportSet &s = *ReportSet;
    TPrintedRowKeys keys;
    keys.Accts = s.GroupByAcct;
    keys.Persons = s.GroupByPerson;
    keys.Parents = s.GroupByCategory;
    keys.Children = s.GroupByCategory && s.ListChild;
    // The lines read, then the rows handed on: one count that only grows.
    TRowProgress progress(QStringLiteral("准备报表数据..."));
    int done = 0;
    statistic.OnLinesRead = [&](int Read) { progress.Step(done = Read); };
    statistic.WalkIncExpLines(*ReportSet, false, [&](const TIncExpLineSum &Line) {
        progress.Step(done++);
        const int day = int(std::floor(Line.TransDate));
        if (!last.Item || day != lastDay) {
            auto bucket = bucketOfDay.find(day);
            if (bucket == bucketOfDay.end()) {
                const QDate date = jetdate::toDate(day);
                TMonthBucket &month = bucketOfMonth[date.year() * 100 + date.month()];
                if (!month.Item) {
                    const QString caption = date.toString(QStringLiteral("yyyy-MM"));
                    month.Item = &months.FindOrAddByCaption(caption);
                    month.Item->Caption = caption;
                    month.Printed = &printed[month.Item];
                }
                bucket = bucketOfDay.emplace(day, month).first;
            }
            lastDay = day;
            last = bucket->second;
        }
        const Currency local = ConvertCurrency(Currency::fromRaw(Line.Sum), rateOf.Of(Line.TransObjectID));
        last.Item->Add(local, true);
        last.Printed->AddToRow(Line.CType != 1,
                               PrintedRowOf(keys, Line.CType, Line.ParentID, Line.CategoryID, Line.AcctID, Line.PersonID),
                               local);
    }, s.GroupByPerson ? IncExpWalkSums : IncExpWalkNoPersons);
    progress.Finish();
    m_missing = rates.Missing();
    months.SortByCaption();
    double top = 0, bottom = 0;
    for (int i = 0; i < months.Count(); ++i) {
        // Income and expense as the daily report prints the month's; the balance is what they show apart.
        const TPrintedIncExp &month = printed[&months[i]];
        const Currency income = month.Income(), expense = month.Expense();
        m_months << months[i].Caption;
        m_income << income.toDouble();
        m_expense << expense.toDouble();
        m_balance << (income - expense).toDouble();
        top = std::max({top, m_income.last(), m_expense.last(), m_balance.last()});
        bottom = std::min(bottom, m_balance.last());
    }
    // The axis maximum is the largest figure ÷ 0.98; below 0 the axis reaches the lowest balance.
    Bar->AxisMax = top / 0.98;
    Bar->AxisMin = bottom < 0 ? bottom - (Bar->AxisMax - bottom) * 0.02 : 0;
    // A currency without a rate was counted at 1: the chart says which.
    Bar->SetTitle(m_missing.isEmpty() ? QString() : MissingRatesText(m_missing).toHtmlEscaped());
    Bar->ShowLines(m_months,
                   {TLineSeriesData{QStringLiteral("收入"), QColor(0, 255, 0), m_income, 2, TLineSeriesData::Diamond},
                    TLineSeriesData{QStringLiteral("支出"), QColor(255, 0, 0), m_expense, 2, TLineSeriesData::Diamond},
                    TLineSeriesData{QStringLiteral("节余"), QColor(0, 0, 255), m_balance, 2, TLineSeriesData::Circle}},
                   m_months.size() == 1);
    if (m_months.size() == 1)
        ShowMonth(0);
}

void TRptIncExpTideFm::ShowMonth(int Index)
{
    if (Index < 0 || Index >= m_months.size()) {
        Panel4->ClearValues();
        return;
    }
    Panel4->SetValues({m_months[Index], incExpTideFigure(m_income[Index]), incExpTideFigure(m_expense[Index]), incExpTideFigure(m_balance[Index])});
}

void TRptIncExpTideFm::btnChartLeftClick() { Bar->PriorPage(); }
void TRptIncExpTideFm::btnChartRigthClick() { Bar->NextPage(); }
void TRptIncExpTideFm::btnChartUpClick() { Bar->ShiftValueAxis(0.1); }
void TRptIncExpTideFm::btnChartDownClick() { Bar->ShiftValueAxis(-0.1); }

void TRptIncExpTideFm::PrintChart()
{
    TReportFormFm::PrintChart();
    PrintChartTitled(Bar, GetTitle());
}

} // namespace reports
