#include "tvCalendar.h"

#include "CnCalendar.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

namespace {

QColor fromBgr(int Value)
{
    const int v = Value < 0 ? -Value : Value;
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// Cuts a text to at most MaxBytes bytes of GBK (two bytes a Chinese character) without splitting one.
QString calendarCutBytes(const QString &Text, int MaxBytes)
{
    int bytes = 0;
    for (int i = 0; i < Text.size(); ++i) {
        bytes += Text.at(i).unicode() < 0x80 ? 1 : 2;
        if (bytes > MaxBytes)
            return Text.left(i);
    }
    return Text;
}

} // namespace

TtvCalendar::TtvCalendar(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    FCalendarDate = FDisplayDate = today();
    UpdateCalendar();
}

QDate TtvCalendar::today() const
{
    return TodaySource ? TodaySource() : QDate::currentDate();
}

void TtvCalendar::SetCalendarDate(TDateTime Value)
{
    const QDate d = jetdate::toDate(Value);
    if (d.isValid())
        SetCalendarDate(d);
}

void TtvCalendar::SetCalendarDate(const QDate &Value)
{
    if (!Value.isValid())
        return;
    const bool monthChanged = Value.year() != FDisplayDate.year() || Value.month() != FDisplayDate.month();
    FCalendarDate = FDisplayDate = Value;
    UpdateCalendar();
    if (monthChanged)
        MonthChange();
    Change();
}

void TtvCalendar::SetDay(int Value)
{
    if (Value < 1 || Value > DaysThisMonth() || Value == Day())
        return;
    SetCalendarDate(QDate(Year(), Month(), Value));
}

void TtvCalendar::SetMonth(int Value)
{
    if (Value < 1 || Value > 12 || Value == Month())
        return;
    SetCalendarDate(QDate(Year(), Value, qMin(Day(), DaysPerMonth(Year(), Value))));
}

void TtvCalendar::SetYear(int Value)
{
    if (Value < 1 || Value == Year() || Value > 9999)
        return;
    SetCalendarDate(QDate(Value, Month(), qMin(Day(), DaysPerMonth(Value, Month()))));
}

void TtvCalendar::SetUseCurrentDate(bool Value)
{
    if (Value == FUseCurrentDate)
        return;
    FUseCurrentDate = Value;
    if (Value)
        SetCalendarDate(today());
}

void TtvCalendar::SetStartOfWeek(int Value)
{
    if (Value < 0 || Value > 6 || Value == FStartOfWeek)
        return;
    FStartOfWeek = Value;
    UpdateCalendar();
}

int TtvCalendar::DaysPerMonth(int AYear, int AMonth) const
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (AMonth < 1 || AMonth > 12)
        return 0;
    return days[AMonth - 1] + (AMonth == 2 && QDate::isLeapYear(AYear) ? 1 : 0);
}

void TtvCalendar::UpdateCalendar()
{
    FUpdating = true;
    const QDate first(Year(), Month(), 1);
    const int dayOfWeek = first.dayOfWeek() % 7 + 1; // 1 Sunday .. 7 Saturday
    const int a = (dayOfWeek + 7 - FStartOfWeek) % 7;
    FMonthOffset = a == 0 ? -5 : 2 - a;
    FRowCount = DaysThisMonth() - FMonthOffset + 1 > 35 ? 7 : 6;
    FColWidth = qMax(1, (width() - 6 * GridLineWidth()) / 7);
    FRowHeight = qMax(1, (height() - (FRowCount - 1) * GridLineWidth()) / FRowCount);
    const int cell = Day() - FMonthOffset;
    FCol = cell % 7;
    FRow = cell / 7 + 1;
    FUpdating = false;
    update();
}

QRect TtvCalendar::CellRect(int ACol, int ARow) const
{
    return QRect(ACol * (FColWidth + GridLineWidth()), ARow * (FRowHeight + GridLineWidth()), FColWidth, FRowHeight);
}

QString TtvCalendar::GetCellText(int ACol, int ARow) const
{
    if (ARow == 0) {
        // The short names of a Chinese system whatever the machine's locale ("周日"). Qt counts
        // Monday 1 .. Sunday 7; the column's weekday counts Sunday 0.
        const int weekday = (ACol + FStartOfWeek) % 7;
        return QLocale(QLocale::Chinese, QLocale::China).dayName(weekday == 0 ? 7 : weekday, QLocale::ShortFormat);
    }
    const int n = ACol + FMonthOffset + 7 * (ARow - 1);
    const int days = DaysThisMonth();
    if (n > days)
        return QStringLiteral("+") + QString::number(n - days);
    if (n >= 1)
        return QString::number(n);
    const QDate previous = QDate(Year(), Month(), 1).addMonths(-1);
    return QStringLiteral("-") + QString::number(n + DaysPerMonth(previous.year(), previous.month()));
}

QDate TtvCalendar::CellQDate(int ACol, int ARow) const
{
    if (ARow <= 0 || ARow >= FRowCount || ACol < 0 || ACol > 6)
        return {};
    const QString t = GetCellText(ACol, ARow);
    QDate month(Year(), Month(), 1);
    int day = t.toInt();
    if (t.startsWith(QLatin1Char('+'))) {
        month = month.addMonths(1);
        day = t.mid(1).toInt();
    } else if (t.startsWith(QLatin1Char('-'))) {
        month = month.addMonths(-1);
        day = t.mid(1).toInt();
    }
    return QDate(month.year(), month.month(), day);
}

TDateTime TtvCalendar::CellDate(int ACol, int ARow) const
{
    const QDate d = CellQDate(ACol, ARow);
    return d.isValid() ? jetdate::fromDate(d) : 0;
}

bool TtvCalendar::MouseToCell(int X, int Y, int &ACol, int &ARow) const
{
    ACol = ARow = -1;
    if (X < 0 || Y < 0)
        return false;
    const int c = X / (FColWidth + GridLineWidth());
    const int r = Y / (FRowHeight + GridLineWidth());
    if (c > 6 || r >= FRowCount)
        return false;
    ACol = c;
    ARow = r;
    return true;
}

void TtvCalendar::ChangeMonth(int Delta)
{
    const int d = FCalendarDate.day();
    const QDate first(Year(), Month(), 1);
    QDate target = Delta <= 0 ? first.addDays(Delta) : first.addDays(DaysThisMonth() - 1 + Delta);
    const int last = DaysPerMonth(target.year(), target.month());
    target = QDate(target.year(), target.month(), d < last ? d : last);
    SetCalendarDate(target);
}

bool TtvCalendar::SelectCell(int ACol, int ARow)
{
    if (ARow <= 0 || ARow >= FRowCount || ACol < 0 || ACol > 6)
        return false;
    if ((ReadOnly && !FUpdating) || FMouseHeld)
        return false;
    FCol = ACol;
    FRow = ARow;
    update();
    Click();
    return true;
}

bool TtvCalendar::IconFits() const
{
    return !NoteGlyph.isNull() && NoteGlyph.width() + 4 < FColWidth && NoteGlyph.height() + 4 < FRowHeight;
}

QRect TtvCalendar::IconRect(const QRect &Cell) const
{
    const int bottom = Cell.top() + Cell.height();
    return QRect(Cell.left() + 5, bottom - NoteGlyph.height() - 4, NoteGlyph.width(), NoteGlyph.height());
}

void TtvCalendar::Click()
{
    const QDate d = CellQDate(FCol, FRow);
    if (d.isValid()) {
        FCalendarDate = d;
        if (d.year() == Year() && d.month() == Month())
            FDisplayDate = d;
    }
    const TScheduleItem &item = ScheduleAt(FCol, FRow);
    if (IconFits() && item.NoteID > 0) {
        const QRect icon = IconRect(CellRect(FCol, FRow));
        const QPoint p = FLastPress;
        if (p.x() > icon.left() && p.x() < icon.left() + icon.width() && p.y() > icon.top() &&
            p.y() < icon.top() + icon.height())
            emit OnShowNote(item.NoteID);
    }
    emit OnClick();
    Change();
}

void TtvCalendar::MonthChange()
{
    for (TScheduleItem &item : FItems)
        item.Clear();
    emit OnMonthChange();
}

bool TtvCalendar::validIndex(int Index) const { return Index >= 0 && Index < Count() && Index < 42; }

void TtvCalendar::ClearSchedules()
{
    for (TScheduleItem &item : FItems)
        item.Clear();
    update();
}

void TtvCalendar::AddCellLine(int Index, const QString &Text, int Color)
{
    if (!validIndex(Index))
        return;
    FItems[Index].Lines << Text;
    FItems[Index].Colors << Color;
    update();
}

void TtvCalendar::SetCellLines(int Index, const QStringList &Lines, const QList<int> &Colors)
{
    if (!validIndex(Index))
        return;
    TScheduleItem &item = FItems[Index];
    QStringList lines = Lines;
    QList<int> colors = Colors;
    while (colors.size() < lines.size())
        colors << 0;
    if (item.NoteID >= 1 && !item.Lines.isEmpty()) {
        lines.prepend(item.Lines.first());
        colors.prepend(item.Colors.value(0));
    }
    item.Lines = lines;
    item.Colors = colors.mid(0, lines.size());
    update();
}

void TtvCalendar::SetCellNote(int Index, int NoteID)
{
    if (!validIndex(Index))
        return;
    FItems[Index].NoteID = NoteID;
    update();
}

void TtvCalendar::GetCellLines(int ACol, int ARow, QStringList &Lines) const
{
    const TScheduleItem &item = ScheduleAt(ACol, ARow);
    Lines = item.Lines;
    if (item.NoteID >= 1 && !Lines.isEmpty())
        Lines.removeFirst();
}

QString TtvCalendar::GetCellNote(int ACol, int ARow) const
{
    const TScheduleItem &item = ScheduleAt(ACol, ARow);
    return item.NoteID > 0 && !item.Lines.isEmpty() ? item.Lines.first() : QString();
}

const TScheduleItem &TtvCalendar::ScheduleAt(int ACol, int ARow) const
{
    if (ACol < 0 || ACol > 6 || ARow < 1 || ARow >= FRowCount)
        return FItems[0];
    return FItems[ACol + 7 * (ARow - 1)];
}

void TtvCalendar::resizeEvent(QResizeEvent *)
{
    FColWidth = qMax(1, (width() - 6 * GridLineWidth()) / 7);
    FRowHeight = qMax(1, (height() - (FRowCount - 1) * GridLineWidth()) / FRowCount);
}

void TtvCalendar::mousePressEvent(QMouseEvent *e)
{
    FLastPress = e->position().toPoint();
    int c, r;
    if (MouseToCell(FLastPress.x(), FLastPress.y(), c, r) && (e->button() == Qt::LeftButton || e->button() == Qt::RightButton))
        SelectCell(c, r); // a right press selects the cell like a left one
    FMouseHeld = true;
    setFocus(Qt::MouseFocusReason);
}

void TtvCalendar::mouseReleaseEvent(QMouseEvent *)
{
    FMouseHeld = false;
}

void TtvCalendar::mouseDoubleClickEvent(QMouseEvent *e)
{
    FMouseHeld = false;
    FLastPress = e->position().toPoint();
    emit OnDblClick(FLastPress);
}

void TtvCalendar::mouseMoveEvent(QMouseEvent *e)
{
    FShowIconHint = false;
    int c, r;
    const QPoint p = e->position().toPoint();
    if (MouseToCell(p.x(), p.y(), c, r) && r >= 1 && IconFits()) {
        const QRect cell = CellRect(c, r);
        if (rect().contains(cell) && ScheduleAt(c, r).NoteID > 0) {
            const QRect icon = IconRect(cell);
            FShowIconHint = p.x() > icon.left() && p.x() < icon.left() + icon.width() && p.y() > icon.top() &&
                            p.y() < icon.top() + icon.height();
        }
    }
    QWidget::mouseMoveEvent(e);
}

void TtvCalendar::keyPressEvent(QKeyEvent *e)
{
    int c = FCol, r = FRow;
    switch (e->key()) {
    case Qt::Key_Left: --c; break;
    case Qt::Key_Right: ++c; break;
    case Qt::Key_Up: --r; break;
    case Qt::Key_Down: ++r; break;
    case Qt::Key_PageUp: PrevMonth(); return;
    case Qt::Key_PageDown: NextMonth(); return;
    default: QWidget::keyPressEvent(e); return;
    }
    if (c >= 0 && c <= 6 && r >= 1 && r < FRowCount)
        SelectCell(c, r);
}

void TtvCalendar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    for (int r = 0; r < FRowCount; ++r)
        for (int c = 0; c < 7; ++c) {
            const QRect cell = CellRect(c, r);
            if (r == 0)
                drawHeaderCell(p, c, cell);
            else
                drawDayCell(p, c, r, cell);
        }
}

void TtvCalendar::drawHeaderCell(QPainter &p, int ACol, const QRect &r)
{
    p.fillRect(r.adjusted(-1, -1, 1, 1), HeaderColor);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, GetCellText(ACol, 0));
    p.setPen(LineColor);
    if (ACol == 6)
        p.drawLine(r.right() + 1, r.top(), r.right() + 1, r.bottom());
    if (ACol == 0)
        p.drawLine(r.left(), r.top() - 1, r.left(), r.bottom() + 1);
}

void TtvCalendar::drawDayCell(QPainter &p, int ACol, int ARow, const QRect &r)
{
    const QDate date = CellQDate(ACol, ARow);
    const QString t = GetCellText(ACol, ARow);
    const bool inMonth = !t.startsWith(QLatin1Char('+')) && !t.startsWith(QLatin1Char('-'));
    const QDate now = today();
    const bool isToday = date.isValid() && date == now && inMonth;
    QColor background = isToday ? TodayColor : (inMonth ? CellColor : CellColor2);
    const int saturday = 6 - FStartOfWeek, sunday = (7 - FStartOfWeek) % 7;
    const QColor weekdayColor = (ACol == saturday || ACol == sunday) ? QColor(0xBF, 0, 0) : QColor(Qt::black);
    p.fillRect(r, background);
    const bool selected = ACol == FCol && ARow == FRow;
    if (selected)
        p.fillRect(QRect(QPoint(r.left() + 2, r.top() + 2), QPoint(r.right() - 4, r.bottom() - 4)), HighlightColor);

    QFont bold = font();
    bold.setBold(true);
    QFont regular = font();
    regular.setBold(false);
    const int right = r.left() + r.width();

    p.setFont(bold);
    p.setPen(weekdayColor);
    const QString number = inMonth ? t : t.mid(1);
    const QFontMetrics boldMetrics(bold);
    p.drawText(right - boldMetrics.horizontalAdvance(number) - 4, r.top() + 2 + boldMetrics.ascent(), number);

    p.setFont(regular);
    const QFontMetrics metrics(regular);
    if (date.isValid() && date.year() >= cncalendar::FirstYear && date.year() <= cncalendar::LastYear) {
        quint16 ly = 0, lm = 0, ld = 0;
        const quint16 term = cncalendar::SolarToLunar(date.year(), date.month(), date.day(), ly, lm, ld);
        QString lunar;
        if (term > 0) {
            p.setPen(QColor(0, 0x80, 0));
            lunar = cncalendar::SolarTermName(date.year(), date.month(), date.day());
        } else {
            p.setPen(weekdayColor);
            lunar = ld == 1 ? cncalendar::LunarMonthName(lm, true) : cncalendar::LunarDayName(ld);
        }
        p.drawText(r.left() + 2, r.top() + 2 + metrics.ascent(), lunar);
    }

    const TScheduleItem &item = ScheduleAt(ACol, ARow);
    const bool hasNote = item.NoteID >= 1;
    const int iconTop = r.top() + r.height() - NoteGlyph.height() - 4;
    for (int i = hasNote ? 1 : 0; i < item.Lines.size(); ++i) {
        const int y = hasNote ? r.top() + 14 * i : r.top() + 14 * i + 14;
        if (y + metrics.height() >= iconTop)
            break;
        const int color = item.Colors.value(i);
        QFont f = regular;
        f.setStrikeOut(color < 0);
        p.setFont(f);
        p.setPen(fromBgr(color));
        p.drawText(QRect(r.left() + 4, y, r.width() - 6, metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                   item.Lines.at(i));
    }
    p.setFont(regular);
    if (IconFits() && item.NoteID > 0) {
        p.drawPixmap(r.left() + 5, iconTop, NoteGlyph);
        p.setPen(Qt::black);
        const QString note = calendarCutBytes(item.Lines.value(0).trimmed().simplified(), 80);
        const int x = r.left() + NoteGlyph.width() + 7;
        p.drawText(QRect(x, iconTop + 2, right - x - 2, metrics.height()), Qt::AlignLeft | Qt::AlignTop, note);
    }

    p.setPen(LineColor);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(-1, -1, 0, 0));
    if (isToday) {
        p.setPen(Qt::red);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    const bool focusHere = selected || (!hasFocus() && date.isValid() && date.day() == Day() && inMonth &&
                                        date.month() == FCalendarDate.month());
    if (focusHere)
        drawFocus(p, r);
}

void TtvCalendar::drawFocus(QPainter &p, const QRect &r)
{
    const int L = r.left() + 1, T = r.top() + 1, R = r.left() + r.width() - 1, B = r.top() + r.height() - 1;
    p.setPen(Qt::black);
    p.drawLine(L, T, R - 3, T);
    p.drawLine(L, T, L, B - 3);
    for (int i = 0; i < 4; ++i) {
        p.drawLine(R - 3 + i, T + i, R - 3 + i, B);
        p.drawLine(L + i, B - 3 + i, R, B - 3 + i);
    }
}
