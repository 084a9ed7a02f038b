#include "PeriodPresets.h"

#include "FillDropDown.h"
#include "ReportSet.h"
#include "tvDatetimePicker.h"

#include <QDate>

#include <cmath>

namespace reports {

std::function<TDateTime()> &ReportTodaySource()
{
    static std::function<TDateTime()> source;
    return source;
}

TDateTime ReportToday()
{
    const auto &source = ReportTodaySource();
    return source ? std::floor(source()) : jetdate::today();
}

bool RangeReversed(TDateTime Begin, TDateTime End) { return std::floor(Begin) > std::floor(End); }

QString ReversedRangeText(bool Months)
{
    return Months ? QStringLiteral("开始月份不能晚于结束月份！") : QStringLiteral("开始日期不能晚于结束日期！");
}

} // namespace reports

namespace {

TDateTime day(const QDate &Date) { return jetdate::fromDate(Date); }

QDate quarterStart(const QDate &Date) { return QDate(Date.year(), (Date.month() - 1) / 3 * 3 + 1, 1); }

// Puts a picker's change handler aside for the life of the object.
class DetachedChange
{
public:
    explicit DetachedChange(TLsDatetimePicker *Picker) : m_picker(Picker)
    {
        if (m_picker)
            std::swap(m_saved, m_picker->OnChange);
    }
    ~DetachedChange()
    {
        if (m_picker)
            m_picker->OnChange = std::move(m_saved);
    }
    DetachedChange(const DetachedChange &) = delete;
    DetachedChange &operator=(const DetachedChange &) = delete;

private:
    TLsDatetimePicker *m_picker;
    std::function<void(QObject *)> m_saved;
};

} // namespace

void GetPeriodDates(int Kind, TDateTime &BeginDate, TDateTime &EndDate)
{
    const QDate today = jetdate::toDate(reports::ReportToday());
    const QDate month(today.year(), today.month(), 1);
    const QDate quarter = quarterStart(today);
    const QDate year(today.year(), 1, 1);
    QDate begin, end;
    switch (Kind) {
    case 0:
        BeginDate = GetFirstTransDate();
        EndDate = GetLastTransDate();
        return;
    case 2: begin = quarter; end = quarter.addMonths(3).addDays(-1); break;
    case 3: begin = year; end = QDate(today.year(), 12, 31); break;
    case 4: begin = month; end = today; break;
    case 5: begin = quarter; end = today; break;
    case 6: begin = year; end = today; break;
    case 7: begin = month.addMonths(-1); end = month.addDays(-1); break;
    case 8:
        // The quarter of the day 70 days before the first of this month: always the previous one.
        begin = quarterStart(month.addDays(-70));
        end = begin.addMonths(3).addDays(-1);
        break;
    case 9: begin = QDate(today.year() - 1, 1, 1); end = QDate(today.year() - 1, 12, 31); break;
    case 10:
        begin = today.month() == 2 && today.day() == 29 ? QDate(today.year() - 1, 2, 28)
                                                          : QDate(today.year() - 1, today.month(), today.day());
        end = today;
        break;
    case 12: begin = today; end = today; break;
    default: // 1, and 11 or an unknown kind
        begin = month;
        end = month.addMonths(1).addDays(-1);
        break;
    }
    BeginDate = day(begin);
    EndDate = day(end);
}

bool WorkOutPresetDates(TReportSet &Set)
{
    const int kind = Set.DateSectIndex;
    if (kind < 0 || kind >= reports::PeriodKinds || kind == reports::PeriodCustom)
        return false;
    TDateTime begin = 0, end = 0;
    GetPeriodDates(kind, begin, end);
    Set.SetBeginDate(begin);
    Set.SetEndDate(end);
    return true;
}

void SetPeriodPickers(int Kind, TLsDatetimePicker *BeginPicker, TLsDatetimePicker *EndPicker)
{
    if (Kind < 0 || Kind >= reports::PeriodKinds || Kind == reports::PeriodCustom)
        return;
    TDateTime begin = 0, end = 0;
    GetPeriodDates(Kind, begin, end);
    DetachedChange b(BeginPicker), e(EndPicker);
    if (BeginPicker)
        BeginPicker->SetDate(begin);
    if (EndPicker)
        EndPicker->SetDate(end);
}
