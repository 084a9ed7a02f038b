#include "RptAssetTideFmUnit.h"

#include "ColorUnit.h"

#include "AssetSums.h"
#include "PeriodPresets.h"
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
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace reports {

namespace {

// "0.00": the value's exact decimal amount, rounded as every printed amount is.
QString figure(double Value) { return Currency::fromDouble(Value).toString(2); }

QString monthKey(const QDate &Day) { return Day.toString(QStringLiteral("yyyyMM")); }

// The last day of the month of a "yyyyMM" key.
TDateTime monthEnd(const QString &Key)
{
    const QDate first(Key.left(4).toInt(), Key.mid(4, 2).toInt(), 1);
    return jetdate::fromDate(first.addMonths(1).addDays(-1));
}

} // namespace

TRptAssetTideFm::TRptAssetTideFm(QWidget *parent)
    : TReportFormFm(parent)
{
    setWindowTitle(QStringLiteral("月资产变化走势图"));
    const TTrendChartBand band = BuildTrendChartBand(*this, QStringLiteral("月资产变化走势"),
                                                     {{QStringLiteral("资产"), QColor(0, 160, 0), QStringLiteral("Label4")},
                                                      {QStringLiteral("负债"), Qt::red, QStringLiteral("Label5")},
                                                      {QStringLiteral("净资产"), Qt::blue, QStringLiteral("Label6")}});
    ReportDateSelOption = band.Frame;
    pnlBar = band.Group;
    Bar = band.Chart;
    Panel4 = band.Panel;
    btnChartLeft = band.Left;
    btnChartRigth = band.Right;
    btnChartUp = band.Up;
    btnChartDown = band.Down;

    connect(Bar, &TLsChart::CrosshairMoved, this, &TRptAssetTideFm::ShowMonth);
    connect(btnChartLeft, &QToolButton::clicked, this, &TRptAssetTideFm::btnChartLeftClick);
    connect(btnChartRigth, &QToolButton::clicked, this, &TRptAssetTideFm::btnChartRigthClick);
    connect(btnChartUp, &QToolButton::clicked, this, &TRptAssetTideFm::btnChartUpClick);
    connect(btnChartDown, &QToolButton::clicked, this, &TRptAssetTideFm::btnChartDownClick);
    connect(sbOption, &QToolButton::pressed, this, &TRptAssetTideFm::TakeFramePeriod);
    ApplyTheme(); // the base applied it before the page made its panels and charts
}

TRptAssetTideFm::~TRptAssetTideFm() = default;

void TRptAssetTideFm::SetDefaultOptions()
{
    TReportSet &s = *ReportSet;
    s.ReportIndex = 1;
    s.AcctSetString.clear();
    s.CategorySetStr.clear();
    s.ObjSetStr.clear();
    s.SecuTypeStr.clear();
    s.AcctTypeSetStr = QStringLiteral("1,2,3,4,5,6,7,8,9,10,12,13");
    s.DateSectIndex = 1;
    TDateTime begin = 0, end = 0;
    GetPeriodDates(1, begin, end);
    s.SetBeginDate(begin);
    s.SetEndDate(end);
    s.GroupByObj = s.GroupByAcct = s.GroupByCategory = s.GroupByPerson = false;
    s.DateOrderAscending = s.SumOrderAscending = false;
    s.MonthSelect = true;
    s.ShowObjRange = true;
    s.ShowPersonRange = true;
    s.EnabledGroupByAcct = true;
    s.EnabledGroupByPerson = true;
    s.ShowCategoryRange = false;
    s.EnabledGroupByObj = false;
    s.EnabledGroupByCategory = false;
    s.OrderByDate = false;
    s.OrderBySum = false;
    s.ShowSumRange = false;
    HasChart = true;
}

void TRptAssetTideFm::LoadFrame()
{
    // Once the stored settings are read: the title is the page's own, the frame shows the set.
    if (m_frameLoaded)
        return;
    m_frameLoaded = true;
    ReportSet->SetReportTitle(GetTitle());
    OptionsChanged();
}

void TRptAssetTideFm::OptionsChanged()
{
    TReportFormFm::OptionsChanged();
    const TReportSet &s = *ReportSet;
    ReportDateSelOption->SetRangeBegin(s.GetBeginDate());
    ReportDateSelOption->SetRangeEnd(s.GetEndDate());
    ReportDateSelOption->SelectPreset(std::max(0, int(s.DateSectIndex)));
}

bool TRptAssetTideFm::PeriodAccepted()
{
    return ReportDateSelOption->AcceptRange() && TReportFormFm::PeriodAccepted();
}

void TRptAssetTideFm::TakeFramePeriod()
{
    // A range that runs backwards is refused on refresh; the set keeps the period it had.
    if (ReportDateSelOption->RangeReversed())
        return;
    LoadFrame();
    TReportSet &s = *ReportSet;
    const int preset = ReportDateSelOption->GetPresetIndex();
    const int oldPreset = s.DateSectIndex;
    const TDateTime oldBegin = s.GetBeginDate(), oldEnd = s.GetEndDate();
    if (preset >= 0)
        s.DateSectIndex = preset;
    s.SetBeginDate(ReportDateSelOption->GetRangeBegin());
    s.SetEndDate(ReportDateSelOption->GetRangeEnd());
    // Saving reads and compares the settings file key by key, as long as a build takes on a large
    // book's lines: once the page has stored its set, only a period it has not stored yet is saved
    // (the options dialog stores what it changes itself).
    if (!m_setStored || s.DateSectIndex != oldPreset || s.GetBeginDate() != oldBegin || s.GetEndDate() != oldEnd) {
        s.SaveToIni();
        m_setStored = !s.GetIniFile()->FileName.isEmpty();
    }
}

void TRptAssetTideFm::RefreshData()
{
    CreateReport();
    LoadFrame();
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

void TRptAssetTideFm::ApplyTheme()
{
    TReportFormFm::ApplyTheme();
    ThemeBorders({pnlBar});
}

double TRptAssetTideFm::RateOf(int From, int To)
{
    if (From == To || From <= 0 || To <= 0)
        return 1;
    const qint64 key = qint64(From) << 32 | quint32(To);
    auto it = m_rates.find(key);
    if (it == m_rates.end())
        it = m_rates.insert(key, m_rateBook.Rate(From, To));
    return *it;
}

double TRptAssetTideFm::PriceAt(int Object, int Type, int Currency, TDateTime Day)
{
    auto it = m_prices.find(Object);
    if (it == m_prices.end()) {
        // The whole history of the object, once a build.
        TPriceHistory history;
        TLsQuery q;
        QString sql;
        if (Type == 3)
            sql = QStringLiteral("select a.TransObjID as ObjectID,b.Price,b.ObjectQuant,b.PriceDate from TBSecurities  as a, TBSecuPrice as B  "
                                 "where b.SecuCode=a.SecuCode and B.ObjType = 3 and a.TransObjID = %1 order by b.PriceDate");
        else if (Type == 4)
            sql = QStringLiteral("select a.TransObjID as ObjectID,b.Price,b.ObjectQuant,b.PriceDate from TBOpenFund  as a, TBSecuPrice as B  "
                                 "where b.SecuCode=a.Code and B.ObjType = 4 and a.TransObjID = %1 order by b.PriceDate");
        else
            sql = QStringLiteral("select a.TransObjID as ObjectID,b.MessureObjectID,b.MessureQuant,b.ObjectQuant,b.PriceDate from "
                                 "TBStdTransObject as a ,TBStdPrice as B  where b.ObjectID=a.TransObjID and a.TransObjID = %1 "
                                 "order by b.PriceDate");
        if (q.OpenSQL(sql.arg(Object), jet::FetchMode::ForwardOnly)) {
            for (; !q.Eof(); q.Next()) {
                const double units = q.FieldByName(u"ObjectQuant")->AsFloat();
                if (units == 0)
                    continue; // no price can be read from it
                // The price of one unit: a listed bond's row is quoted per 100 of face value and
                // says so with ObjectQuant 100, as every writer of prices stores it.
                const double price =
                    (Type == 3 || Type == 4 ? q.FieldByName(u"Price")->AsFloat() : q.FieldByName(u"MessureQuant")->AsFloat()) / units;
                if (Type != 3 && Type != 4)
                    history.MeasureCurrency = q.FieldByName(u"MessureObjectID")->AsInteger();
                history.Points << TPricePoint{std::floor(q.FieldByName(u"PriceDate")->AsDateTime()), price};
            }
        }
        it = m_prices.insert(Object, history);
    }
    // The last price dated on or before the day.
    const QList<TPricePoint> &points = it->Points;
    auto after = std::upper_bound(points.begin(), points.end(), Day,
                                  [](TDateTime D, const TPricePoint &P) { return D < P.Date; });
    if (after == points.begin()) {
        // A security or fund not yet priced then is worth what it was last dealt at by then.
        if (Type != 3 && Type != 4)
            return 0;
        if (!it->DealsRead) {
            it->DealsRead = true;
            it->Deals = DealtPriceHistory(Object);
        }
        const QList<TDealtPrice> &deals = it->Deals;
        auto dealtAfter = std::upper_bound(deals.begin(), deals.end(), Day,
                                           [](TDateTime D, const TDealtPrice &P) { return D < std::floor(P.Date); });
        if (dealtAfter == deals.begin())
            return 0;
        m_rateBook.MarkDealt(Object);
        return std::prev(dealtAfter)->PerUnit * RateOf(std::prev(dealtAfter)->Currency, Currency);
    }
    const double price = std::prev(after)->Price;
    if (Type == 3 || Type == 4)
        return price;
    return price * RateOf(it->MeasureCurrency, Currency);
}

std::optional<QDate> TRptAssetTideFm::FirstTransactionDay()
{
    TLsQuery q;
    if (!q.OpenSQL(QStringLiteral("select min(TDate) as D from TBTransaction"), jet::FetchMode::ForwardOnly) || q.Eof()
        || q.FieldByName(u"D")->IsNull())
        return std::nullopt;
    const QDate first = jetdate::toDate(q.FieldByName(u"D")->AsDateTime());
    if (!first.isValid())
        return std::nullopt;
    return first;
}

void TRptAssetTideFm::BuildChart()
{
    TReportFormFm::BuildChart();
    TakeFramePeriod();
    m_months.clear();
    m_assets.clear();
    m_debts.clear();
    m_net.clear();
    Panel4->ClearValues();
    m_prices.clear();
    m_rates.clear();
    m_rateBook.Clear();

    TReportSet &s = *ReportSet;
    // The chart starts at the book's first transaction: months before it hold nothing, and a book
    // without transactions draws no month at all.
    const std::optional<QDate> firstDay = FirstTransactionDay();
    std::vector<TMonthBalanceRow> rows;
    QStringList keys;
    if (firstDay) {
        TStatistic statistic;
        statistic.GetMonthBalances(s, jetdate::fromDate(*firstDay), rows);
        // The months of the range from the first transaction's month on (none when the range ends
        // before it begins).
        const QDate asked = jetdate::toDate(s.GetBeginDate()), end = jetdate::toDate(s.GetEndDate());
        const QDate begin = asked.isValid() && asked > *firstDay ? asked : *firstDay;
        const int months = end.isValid() ? (end.year() - begin.year()) * 12 + end.month() - begin.month() + 1 : 0;
        for (int m = 0; m < months; ++m)
            keys << monthKey(QDate(begin.year(), begin.month(), 1).addMonths(m));
    }
    const int count = int(keys.size());

    // Every account's value at the end of every month as the balance sheet of that day prints it:
    // each holding's balance then, valued in the account's currency; the account's value to the
    // cent, converted into the base currency and taken to the cent. Assets and debts add those
    // figures, and the net worth is what they show apart.
    QList<TDateTime> ends;
    for (const QString &key : keys)
        ends << monthEnd(key);
    struct THolding
    {
        int Account = 0; // its place in the accounts
        int Object = 0, Type = 0;
        std::vector<double> Moved; // per month, what the rows of that month moved
    };
    QHash<std::pair<int, int>, int> holdingOf; // account, object: its place in the holdings
    std::vector<THolding> holdings;
    QHash<int, int> accountAt; // account: its place in the accounts
    std::vector<int> currencyOf; // per account, its currency
    for (const TMonthBalanceRow &row : rows) {
        const double quant = row.Bala;
        if (quant == 0)
            continue;
        // The first month at or after the row's (the keys are in order).
        const int first = int(std::lower_bound(keys.cbegin(), keys.cend(), QString::number(row.TransMonth)) - keys.cbegin());
        if (first >= count)
            continue;
        auto at = accountAt.constFind(row.AcctID);
        if (at == accountAt.cend()) {
            at = accountAt.insert(row.AcctID, int(currencyOf.size()));
            currencyOf.push_back(row.LocalCurr);
        }
        auto held = holdingOf.constFind({row.AcctID, row.TransObjectID});
        if (held == holdingOf.cend()) {
            held = holdingOf.insert({row.AcctID, row.TransObjectID}, int(holdings.size()));
            holdings.push_back(THolding{*at, row.TransObjectID, row.ObjectTypeID, std::vector<double>(size_t(count), 0)});
        }
        holdings[size_t(*held)].Moved[size_t(first)] += quant;
    }
    // Per account, per month: its value in its own currency, in ten-thousandths.
    std::vector<qint64> own(currencyOf.size() * size_t(count), 0);
    for (const THolding &h : holdings) {
        const int currency = currencyOf[size_t(h.Account)];
        // A currency is worth the same at every month's end (today's rates).
        const double rate = h.Type <= 1 ? RateOf(h.Object, currency) : 0;
        double balance = 0;
        for (int k = 0; k < count; ++k) {
            balance += h.Moved[size_t(k)];
            if (balance == 0)
                continue;
            const double unit = h.Type <= 1 ? rate : PriceAt(h.Object, h.Type, currency, ends[k]);
            own[size_t(h.Account) * size_t(count) + size_t(k)] += Currency::fromDouble(RoundAmount(balance * unit)).raw;
        }
    }
    QMap<QString, TAssetGraphItem> months;
    for (const QString &key : keys)
        months[key].Month = key;
    const int base = BaseCurrencyId();
    for (int k = 0; k < count; ++k) {
        TAssetGraphItem &item = months[keys[k]];
        for (size_t a = 0; a < currencyOf.size(); ++a) {
            const double value = RoundCents(Currency::fromRaw(own[a * size_t(count) + size_t(k)]).toDouble());
            if (value == 0)
                continue;
            const qint64 figure = Currency::fromDouble(CentsIn(value, RateOf(currencyOf[a], base))).raw;
            if (value > 0)
                item.Assets += figure;
            else
                item.Debts -= figure;
        }
    }
    double top = 0;
    for (TAssetGraphItem &item : months) {
        const Currency assets = Currency::fromRaw(item.Assets), debts = Currency::fromRaw(item.Debts);
        item.NetAssets = (assets - debts).raw;
        m_months << item.Month.left(4) + QLatin1Char('-') + item.Month.mid(4, 2);
        m_assets << assets.toDouble();
        m_debts << debts.toDouble();
        m_net << (assets - debts).toDouble();
        top = std::max({top, m_assets.last(), m_debts.last(), m_net.last()});
    }
    double bottom = 0;
    for (double v : m_net)
        bottom = std::min(bottom, v);
    Bar->AxisMax = top / 0.98;
    Bar->AxisMin = bottom < 0 ? bottom - (Bar->AxisMax - bottom) * 0.02 : 0;
    // A currency without a rate was counted at 1: the chart says which.
    Bar->SetTitle(MissingRatesText(m_rateBook).toHtmlEscaped());
    Bar->ShowLines(m_months,
                   {TLineSeriesData{QStringLiteral("资产"), QColor(0, 255, 0), m_assets, 2, TLineSeriesData::Diamond},
                    TLineSeriesData{QStringLiteral("负债"), QColor(255, 0, 0), m_debts, 2, TLineSeriesData::Diamond},
                    TLineSeriesData{QStringLiteral("净资产"), QColor(0, 0, 255), m_net, 2, TLineSeriesData::Circle}},
                   m_months.size() == 1);
    if (m_months.size() == 1)
        ShowMonth(0);
    m_prices.clear();
    m_rates.clear();
    // The set was saved as the build took the frame's period, and the build changes nothing in it:
    // a second save would only read the settings file again key by key.
}

void TRptAssetTideFm::ShowMonth(int Index)
{
    if (Index < 0 || Index >= m_months.size()) {
        Panel4->ClearValues();
        return;
    }
    Panel4->SetValues({m_months[Index], figure(m_assets[Index]), figure(m_debts[Index]), figure(m_net[Index])});
}

void TRptAssetTideFm::btnChartLeftClick() { Bar->PriorPage(); }
void TRptAssetTideFm::btnChartRigthClick() { Bar->NextPage(); }
void TRptAssetTideFm::btnChartUpClick() { Bar->ShiftValueAxis(0.1); }
void TRptAssetTideFm::btnChartDownClick() { Bar->ShiftValueAxis(-0.1); }

void TRptAssetTideFm::PrintChart()
{
    TReportFormFm::PrintChart();
    PrintChartTitled(Bar, GetTitle());
}

} // namespace reports
