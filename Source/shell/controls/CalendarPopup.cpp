#include "CalendarPopup.h"

#include <algorithm>

#include "LsBmpButton.h"
#include "tvUtils.h"

#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char *const MonthNames[] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                  "七月", "八月", "九月", "十月", "十一月", "十二月"};

QPixmap arrowPicture(bool Right, const QColor &Colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Colour);
    const QPointF left[] = {{10.5, 3.5}, {10.5, 12.5}, {5.0, 8.0}};
    const QPointF right[] = {{5.5, 3.5}, {5.5, 12.5}, {11.0, 8.0}};
    painter.drawPolygon(Right ? right : left, 3);
    return pixmap;
}

void colourWidget(QWidget *Widget, const QColor &Back, const QColor &Font)
{
    Widget->setAutoFillBackground(true);
    QPalette pal = Widget->palette();
    pal.setColor(QPalette::Window, Back);
    pal.setColor(QPalette::WindowText, Font);
    Widget->setPalette(pal);
}

QLabel *titleLabel(const QString &Name, const QString &Text, QWidget *Parent)
{
    auto *label = new QLabel(Text, Parent);
    label->setObjectName(Name);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// TArrowRepeat

TArrowRepeat::TArrowRepeat(QObject *parent) : QObject(parent)
{
    m_timer.setObjectName(QStringLiteral("Timer1"));
    connect(&m_timer, &QTimer::timeout, this, &TArrowRepeat::Tick);
}

void TArrowRepeat::Start(int Tag)
{
    m_tag = Tag;
    m_timer.start(FirstDelay);
}

void TArrowRepeat::Stop() { m_timer.stop(); }

void TArrowRepeat::Tick()
{
    if (!m_timer.isActive())
        return;
    if (m_timer.interval() != RepeatDelay)
        m_timer.start(RepeatDelay);
    emit Step(m_tag);
}

// ------------------------------------------------------------------------------------------------
// TCalendarPopup

TCalendarPopup::TCalendarPopup(const TLook &Look, QWidget *parent) : TPopupWindow(parent), m_look(Look)
{
    setFont(QFont(QStringLiteral("宋体"), 9));
    setFixedSize(Look.Width, Look.Height);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    // Title strip.
    m_title = new QWidget(this);
    m_title->setObjectName(QStringLiteral("RzPTop"));
    m_title->setFixedHeight(Look.TitleHeight);
    QFont titleFont = font();
    titleFont.setPixelSize(Look.TitleFontPixels);
    m_title->setFont(titleFont);
    auto *title = new QHBoxLayout(m_title);
    title->setContentsMargins(4, 0, 4, 0);
    title->setSpacing(2);
    if (Look.PictureArrows) {
        auto *left = new TLsBmpButton(m_title);
        left->setObjectName(QStringLiteral("LsBmpButton1"));
        left->SetPicture(arrowPicture(false, Qt::black));
        left->SetHotPicture(arrowPicture(false, QColor(0, 0, 160)));
        left->setFixedSize(16, 16);
        left->setCursor(Qt::PointingHandCursor);
        auto *right = new TLsBmpButton(m_title);
        right->setObjectName(QStringLiteral("LsBmpButton2"));
        right->SetPicture(arrowPicture(true, Qt::black));
        right->SetHotPicture(arrowPicture(true, QColor(0, 0, 160)));
        right->setFixedSize(16, 16);
        right->setCursor(Qt::PointingHandCursor);
        m_left = left;
        m_right = right;
    } else {
        auto *left = new QToolButton(m_title);
        left->setObjectName(QStringLiteral("RzShapeButton2"));
        left->setIcon(QIcon(arrowPicture(false, Look.TitleFontColor)));
        left->setAutoRaise(true);
        auto *right = new QToolButton(m_title);
        right->setObjectName(QStringLiteral("RzShapeButton1"));
        right->setIcon(QIcon(arrowPicture(true, Look.TitleFontColor)));
        right->setAutoRaise(true);
        m_left = left;
        m_right = right;
    }
    m_year = titleLabel(QStringLiteral("Labelyear"), QString(), m_title);
    m_yearSuffix = titleLabel(QStringLiteral("Label1"), QStringLiteral("年"), m_title);
    m_month = titleLabel(QStringLiteral("Labelm"), QString(), m_title);
    m_monthSuffix = titleLabel(QStringLiteral("Label2"), QStringLiteral("月"), m_title);
    title->addWidget(m_left);
    title->addStretch(1);
    title->addWidget(m_year);
    title->addWidget(m_yearSuffix);
    title->addSpacing(6);
    title->addWidget(m_month);
    title->addWidget(m_monthSuffix);
    title->addStretch(1);
    title->addWidget(m_right);
    m_yearEdit = new QSpinBox(m_title);
    m_yearEdit->setObjectName(QStringLiteral("RzEdtYear"));
    m_yearEdit->setRange(Look.MinYear, Look.MaxYear);
    m_yearEdit->setFixedSize(51, 17);
    m_yearEdit->setFont(font());
    m_yearEdit->hide();
    layout->addWidget(m_title);

    // Weekday strip.
    m_weekdays = new QWidget(this);
    m_weekdays->setObjectName(QStringLiteral("RzPanel1"));
    auto *weekdays = new QHBoxLayout(m_weekdays);
    weekdays->setContentsMargins(2, 1, 2, 1);
    weekdays->setSpacing(0);
    for (const char *day : {"日", "一", "二", "三", "四", "五", "六"}) {
        auto *label = new QLabel(QString::fromUtf8(day), m_weekdays);
        label->setAlignment(Qt::AlignCenter);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
        label->setPalette(pal);
        weekdays->addWidget(label, 1);
    }
    layout->addWidget(m_weekdays);

    // The month's days, with the neighbouring months' days; today framed (the calendar marks it).
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("RzCalendar1"));
    m_calendar->setNavigationBarVisible(false);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::NoHorizontalHeader);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setGridVisible(false);
    QTextCharFormat weekend;
    weekend.setForeground(Qt::black);
    m_calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    m_calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    QTextCharFormat today;
    today.setForeground(QColor(128, 0, 0));
    today.setFontWeight(QFont::Bold);
    m_calendar->setDateTextFormat(QDate::currentDate(), today);
    m_calendar->setDateRange(QDate(Look.MinYear, 1, 1), QDate(Look.MaxYear, 12, 31));
    layout->addWidget(m_calendar, 1);

    // Bottom strip.
    m_bottom = new QWidget(this);
    m_bottom->setObjectName(QStringLiteral("RzPanel3"));
    auto *bottom = new QHBoxLayout(m_bottom);
    bottom->setContentsMargins(4, 1, 4, 1);
    auto *todayButton = new QToolButton(m_bottom);
    todayButton->setObjectName(QStringLiteral("SpeedButton1"));
    todayButton->setText(QStringLiteral("今天"));
    todayButton->setAutoRaise(true);
    m_today = todayButton;
    m_now = new QLabel(m_bottom);
    m_now->setObjectName(QStringLiteral("Labelnow"));
    m_now->setText(jetdate::formatDate(jetdate::today()));
    bottom->addWidget(m_today);
    bottom->addWidget(m_now);
    bottom->addStretch(1);
    layout->addWidget(m_bottom);

    // Menus.
    m_monthMenu = new QMenu(this);
    m_monthMenu->setObjectName(QStringLiteral("pm1"));
    for (int m = 1; m <= 12; ++m) {
        QAction *action = m_monthMenu->addAction(QString::fromUtf8(MonthNames[m - 1]));
        action->setData(m);
        connect(action, &QAction::triggered, this, [this, m] { SetMonth(m); });
    }
    m_formMenu = new QMenu(this);
    m_formMenu->setObjectName(QStringLiteral("pm2"));
    connect(m_formMenu->addAction(QStringLiteral("转到今天")), &QAction::triggered, this, [this] { GoToToday(); });

    m_repeat = new TArrowRepeat(this);
    connect(m_repeat, &TArrowRepeat::Step, this, [this](int Tag) { StepByArrow(Tag, true); });
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, [this] { ShowMonth(); });
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] { ShowMonth(); });
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate &Day) { DayChosen(Day); });
    connect(m_today, &QAbstractButton::clicked, this, [this] { TodayPressed(); });
    connect(m_yearEdit, &QSpinBox::valueChanged, this, [this](int Year) {
        if (!m_yearEdit->isHidden())
            SetYear(Year);
    });

    for (QWidget *w : {m_left, m_right, static_cast<QWidget *>(m_year), static_cast<QWidget *>(m_yearSuffix),
                       static_cast<QWidget *>(m_month), static_cast<QWidget *>(m_monthSuffix), m_title, m_bottom})
        w->installEventFilter(this);
    for (QWidget *w : m_calendar->findChildren<QWidget *>())
        w->installEventFilter(this);

    SetColors(Qt::white, Qt::black, Look.TitleColor, Look.TitleFontColor);
    SetCalendarDate(QDate::currentDate());
}

void TCalendarPopup::SetColors(const QColor &Back, const QColor &BackFont, const QColor &Title, const QColor &TitleFont)
{
    colourWidget(this, Back, BackFont);
    colourWidget(m_title, Title, TitleFont);
    for (QLabel *label : {m_year, m_yearSuffix, m_month, m_monthSuffix})
        colourWidget(label, Title, TitleFont);
    colourWidget(m_weekdays, Back, QColor(0, 0, 128));
    colourWidget(m_bottom, Back, BackFont);
    QPalette pal = m_calendar->palette();
    pal.setColor(QPalette::Base, Back);
    pal.setColor(QPalette::AlternateBase, Back);
    pal.setColor(QPalette::Text, BackFont);
    m_calendar->setPalette(pal);
}

QDate TCalendarPopup::CalendarDate() const { return m_calendar->selectedDate(); }

bool TCalendarPopup::SetCalendarDate(const QDate &Date)
{
    if (!Date.isValid() || Date.year() < m_look.MinYear || Date.year() > m_look.MaxYear)
        return false;
    m_calendar->setSelectedDate(Date);
    m_calendar->setCurrentPage(Date.year(), Date.month());
    ShowMonth();
    return true;
}

bool TCalendarPopup::StepMonths(int Months) { return SetCalendarDate(CalendarDate().addMonths(Months)); }

bool TCalendarPopup::SetMonth(int Month) { return StepMonths(Month - CalendarDate().month()); }

bool TCalendarPopup::SetYear(int Year)
{
    // On calendar dates, not day counts: the month pages reach back to year 1, before the first
    // day a stored date may hold. 29 February becomes the 28th in a common year, as ChangeYear does.
    if (Year < 1 || Year > 9999)
        return false;
    const QDate shown = CalendarDate();
    const int day = std::min(shown.day(), QDate(Year, shown.month(), 1).daysInMonth());
    return SetCalendarDate(QDate(Year, shown.month(), day));
}

void TCalendarPopup::GoToToday() { SetCalendarDate(QDate::currentDate()); }

void TCalendarPopup::ShowMonth()
{
    const QDate shown = CalendarDate();
    m_year->setText(QString::number(shown.year()));
    m_month->setText(QString::number(shown.month()));
}

void TCalendarPopup::StepByArrow(int Tag, bool Repeating)
{
    if (!StepMonths(Tag == 0 ? 1 : -1) && Repeating)
        m_repeat->Stop();
}

void TCalendarPopup::ShowYearEdit()
{
    m_yearEdit->blockSignals(true);
    m_yearEdit->setValue(CalendarDate().year());
    m_yearEdit->blockSignals(false);
    m_yearEdit->move(m_year->x() - 4, (m_title->height() - m_yearEdit->height()) / 2);
    m_yearEdit->show();
    m_yearEdit->raise();
    m_yearEdit->setFocus();
    m_yearEdit->selectAll();
}

void TCalendarPopup::HideYearEdit() { m_yearEdit->hide(); }

void TCalendarPopup::DayChosen(const QDate &Day) { Choose(jetdate::fromDate(Day)); }

void TCalendarPopup::Choose(TDateTime Date)
{
    m_chosen = Date;
    CloseWith(mrOk);
}

void TCalendarPopup::contextMenuEvent(QContextMenuEvent *event) { m_formMenu->popup(event->globalPos()); }

bool TCalendarPopup::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == m_left || watched == m_right) {
            m_repeat->Start(watched == m_right ? 0 : 1);
            return false;
        }
        if (watched == m_month || watched == m_monthSuffix) {
            HideYearEdit();
            // The menu is a popup of its own above this one: its clicks do not close this popup.
            m_monthMenu->popup(m_month->mapToGlobal(QPoint(0, m_month->height())));
            return true;
        }
        if (watched == m_year || watched == m_yearSuffix) {
            ShowYearEdit();
            return true;
        }
        // Any other press on the title, the days or the bottom strip puts the year edit away.
        if (watched == m_title || watched == m_bottom || m_calendar->isAncestorOf(static_cast<QWidget *>(watched)))
            HideYearEdit();
    }
    if (type == QEvent::MouseButtonRelease && (watched == m_left || watched == m_right)
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const bool wasActive = m_repeat->Active();
        m_repeat->Stop();
        auto *widget = static_cast<QWidget *>(watched);
        if (wasActive && widget->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
            StepByArrow(watched == m_right ? 0 : 1, false); // the click itself
        return false;
    }
    return TPopupWindow::eventFilter(watched, event);
}
