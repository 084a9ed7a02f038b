/*
 * Compares the market value of securities with their cost for one currency at one end date, as
 * paged bars and as a pie. RefreshData fills the currency list and the first date, brings the
 * chart tab forward and lets the base class refresh. BuildChart then leads to BuildCharts, which
 * reads the records once and draws both charts from them. A click on one chart hides or shows the
 * other, and printing follows what is visible. The picker named edBeginDate holds the end date of
 * the settings.
 */
#include "RptSecuritcontrast.h"

#include "ColorUnit.h"

#include "PeriodPresets.h"

#include "LsChart.h"
#include "tvDatetimePicker.h"

#include "AcctObjBalance.h"
#include "DBAccess.h"
#include "ReportSet.h"

#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

// A click on a chart reported to the page, without taking the chart's own mouse handling.
class ClickFilter : public QObject
{
public:
    // The parent owns the filter, so the page deletes it together with itself and the callback's
    // captured page pointer does not outlive it.
    ClickFilter(QObject *Parent, std::function<void()> OnClick) : QObject(Parent), m_onClick(std::move(OnClick)) {}

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        // The type is tested first; the cast to a mouse event holds only for such an event.
        if (Event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton)
            m_onClick();
        // False passes the event on, so the chart still handles the press itself.
        return false;
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

TRptSecuritcontrastfm::TRptSecuritcontrastfm(QWidget *parent) : TReportFormFm(parent)
{
    setObjectName(QStringLiteral("TRptSecuritcontrastfm"));
    auto *strip = new QWidget(PnSimpleCustom);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    Label3 = new QLabel(QStringLiteral("股票币种"), strip);
    Label3->setObjectName(QStringLiteral("Label3"));
    AcctTypeCM = new QComboBox(strip);
    AcctTypeCM->setObjectName(QStringLiteral("AcctTypeCM"));
    AcctTypeCM->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Label1 = new QLabel(QStringLiteral("期末日期"), strip);
    Label1->setObjectName(QStringLiteral("Label1"));
    edBeginDate = new TLsDatetimePicker(strip);
    edBeginDate->setObjectName(QStringLiteral("edBeginDate"));
    row->addWidget(Label3);
    row->addWidget(AcctTypeCM);
    row->addWidget(Label1);
    row->addWidget(edBeginDate);
    CustomLayout->insertWidget(1, strip);
    sbOption->setEnabled(false);

    auto *column = qobject_cast<QVBoxLayout *>(TabSheet2->layout());
    // Makes a panel with a title label on top and returns the label through TitleBar. The panel's
    // layout is a QVBoxLayout, which the cast for the arrow buttons below relies on. The label's
    // object name is the panel's name plus "Title", for example pnlBarTitle.
    auto makePanel = [this](const QString &Name, const QString &Title, QLabel *&TitleBar) {
        auto *panel = new QWidget(TabSheet2);
        panel->setObjectName(Name);
        auto *layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        TitleBar = new QLabel(Title, panel);
        TitleBar->setObjectName(Name + QStringLiteral("Title"));
        TitleBar->setMargin(3);
        layout->addWidget(TitleBar);
        return panel;
    };
    pnlBar = makePanel(QStringLiteral("pnlBar"), QStringLiteral("市值、成本比较图"), pnlBarTitle);
    auto *nav = new QHBoxLayout;
    auto button = [&](const QString &Name, Qt::ArrowType Arrow) {
        auto *b = new QToolButton(pnlBar);
        b->setObjectName(Name);
        b->setArrowType(Arrow);
        nav->addWidget(b);
        return b;
    };
    btnChartUp = button(QStringLiteral("btnChartUp"), Qt::UpArrow);
    btnChartDown = button(QStringLiteral("btnChartDown"), Qt::DownArrow);
    btnChartLeft = button(QStringLiteral("btnChartLeft"), Qt::LeftArrow);
    btnChartRigth = button(QStringLiteral("btnChartRigth"), Qt::RightArrow);
    nav->addStretch(1);
    qobject_cast<QVBoxLayout *>(pnlBar->layout())->addLayout(nav);
    Bar = new TLsChart(pnlBar);
    Bar->setObjectName(QStringLiteral("Bar"));
    Bar->setBackgroundBrush(Qt::white);
    // With ten securities a page, 23 of them make pages of 10, 10 and 3; the left and right arrows
    // turn these pages.
    Bar->PageSize = 10;
    Bar->LeftAxisTitle.clear();
    pnlBar->layout()->addWidget(Bar);
    pnlPie = makePanel(QStringLiteral("pnlPie"), QStringLiteral("市值构成图"), pnlPieTitle);
    Pie = new TLsChart(pnlPie);
    Pie->setObjectName(QStringLiteral("Pie"));
    Pie->setBackgroundBrush(Qt::white);
    pnlPie->layout()->addWidget(Pie);
    column->addWidget(pnlBar, 1);
    column->addWidget(pnlPie, 1);

    connect(btnChartUp, &QToolButton::clicked, this, [this] { Bar->ShiftValueAxis(0.1); });
    connect(btnChartDown, &QToolButton::clicked, this, [this] { Bar->ShiftValueAxis(-0.1); });
    connect(btnChartLeft, &QToolButton::clicked, this, [this] { Bar->PriorPage(); });
    connect(btnChartRigth, &QToolButton::clicked, this, [this] { Bar->NextPage(); });
    // The filter sits on the viewport because Qt delivers a scrolling view's mouse events there.
    Bar->viewport()->installEventFilter(new ClickFilter(this, [this] { BarClick(); }));
    Pie->viewport()->installEventFilter(new ClickFilter(this, [this] { PieClick(); }));
    edBeginDate->OnChange = [this](QObject *) {
        // A picker without a date leaves the stored end date unchanged.
        if (edBeginDate->Date() == 0)
            return;
        ReportSet->SetEndDate(edBeginDate->Date());
        ReportSet->SaveToIni();
    };
    ApplyTheme(); // the base applied it before the page made its panels and charts
}

void TRptSecuritcontrastfm::SetDefaultOptions() { ReportSet->ReportIndex = 20; }

void TRptSecuritcontrastfm::RefreshData()
{
    CreateReport();
    // Remembers the currency by its id, since the list is refilled below and its positions may
    // shift. With nothing chosen yet it looks for id 1.
    const int remembered = AcctTypeCM->currentIndex() >= 0 ? AcctTypeCM->currentData().toInt() : 1;
    {
        const QSignalBlocker blocker(AcctTypeCM);
        AcctTypeCM->clear();
        TLsQuery q;
        if (q.OpenSQL(QStringLiteral("select TransObjID, ChineseName from TBCurrency order by TransObjID"), jet::FetchMode::ForwardOnly))
            for (; !q.Eof(); q.Next())
                AcctTypeCM->addItem(q.FieldByName(u"ChineseName")->AsString(), q.FieldByName(u"TransObjID")->AsInteger());
        // Falls back in steps: the remembered currency, then the first entry, then -1 for an empty
        // list, on which BuildCharts draws nothing.
        const int at = AcctTypeCM->findData(remembered);
        AcctTypeCM->setCurrentIndex(at >= 0 ? at : AcctTypeCM->count() > 0 ? 0 : -1);
    }
    if (!m_endPicked) {
        // A new page starts on today; the date the user picks then holds while the page lives.
        m_endPicked = true;
        edBeginDate->SetDate(ReportToday());
        ReportSet->SetEndDate(ReportToday());
    }
    {
        // The tab is chosen with its signals held back, so the page belonging to it is set by hand
        // right after.
        const QSignalBlocker blocker(RzTabControl);
        RzTabControl->setCurrentIndex(1);
    }
    PageControl->setCurrentWidget(TabSheet2);
    TReportFormFm::RefreshData();
    RzTabControl->setVisible(false);
    // Done after the base refresh, so that hiding these buttons and the tab bar has the last word.
    for (QToolButton *b : {SPZoom, SpZoomIn, SpZoomout, Spnext, SpPre, sbtnExportToExcel, sbtnPrint})
        b->setVisible(false);
    SetCaptionText(GetTitle());
}

void TRptSecuritcontrastfm::BuildChart()
{
    TReportFormFm::BuildChart();
    BuildCharts();
}

// Clears both charts before any early return, so a missing currency or balance object leaves them
// empty instead of showing old figures.
void TRptSecuritcontrastfm::BuildCharts()
{
    Bar->Clear();
    Pie->Clear();
    Pie->SetTitle(QString());
    if (AcctTypeCM->currentIndex() < 0 || !AcctObjBalance)
        return;
    const int curr = AcctTypeCM->currentData().toInt();
    TCostPriceList records;
    AcctObjBalance->GetSecuCostValues(records, curr, ReportSet->GetEndDate());
    // The bars: value beside cost for every security with a cost.
    QStringList names;
    QList<double> values, costs;
    for (const TCostPriceRec &r : std::as_const(records)) {
        // A security without a positive cost gets no bars, but it stays in the records and can
        // still appear in the pie.
        if (r.Cost <= 0)
            continue;
        names << r.Name;
        values << r.Value;
        costs << r.Cost;
    }
    Bar->FirstPage();
    if (!names.isEmpty())
        Bar->ShowBars(names, {TBarSeriesData{QStringLiteral("市值"), QColor(Qt::green), values},
                              TBarSeriesData{QStringLiteral("成本"), QColor(65, 105, 225), costs}});
    // The pie: the seven largest values, the rest as "其它".
    std::stable_sort(records.begin(), records.end(),
                     [](const TCostPriceRec &a, const TCostPriceRec &b) { return std::fabs(a.Value) < std::fabs(b.Value); });
    QList<TChartPoint> slices;
    qint64 other = 0; // ten-thousandths
    // One name longer than ten characters among the single slices turns the marks off for the
    // whole pie.
    bool marks = true;
    int n = 0;
    // The records were sorted by rising absolute value, so walking them backwards starts with the
    // largest. Of nine records, n = 0 to 6 are tried as slices and n = 7 and 8 go into the rest.
    for (auto it = records.crbegin(); it != records.crend(); ++it, ++n) {
        if (n < 7) {
            // A value of zero or less gets no slice but still uses up one of the seven places, so
            // fewer than seven slices may appear.
            if (it->Value > 0) {
                slices << TChartPoint{it->Name, it->Value};
                if (it->Name.size() > 10)
                    marks = false;
            }
        } else {
            // Summed as whole numbers to avoid floating-point drift: 1.25 adds 12500. Negative
            // values lower the sum, and the rest is drawn only when it ends above zero.
            other += std::llround(it->Value * 10000);
        }
    }
    if (other > 0)
        slices << TChartPoint{QStringLiteral("其它"), other / 10000.0};
    if (!slices.isEmpty())
        Pie->ShowSlices(slices, marks);
}

// Toggles the other chart, never the clicked one. A hidden chart cannot be clicked, so clicks
// alone leave at least one chart on the page.
void TRptSecuritcontrastfm::BarClick()
{
    // One chart fills the page; a second click brings the other back.
    pnlPie->setVisible(!pnlPie->isVisible());
}

void TRptSecuritcontrastfm::PieClick() { pnlBar->setVisible(!pnlBar->isVisible()); }

void TRptSecuritcontrastfm::PrintChart()
{
    // Each visible chart is printed on its own under its panel's title; a chart hidden by a click
    // is left out.
    if (pnlBar->isVisible())
        PrintChartTitled(Bar, pnlBarTitle->text());
    if (pnlPie->isVisible())
        PrintChartTitled(Pie, pnlPieTitle->text());
}

// While the base constructor runs, a virtual call reaches the base version, so this one first runs
// at the end of the page's own constructor, when both panels exist.
void TRptSecuritcontrastfm::ApplyTheme()
{
    TReportFormFm::ApplyTheme();
    ThemeBorders({pnlBar, pnlPie});
}

} // namespace reports
