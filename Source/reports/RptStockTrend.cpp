/*
 * Draws the daily course of securities value, cash and their total, with two share indexes beside
 * them, converted to the base currency. Rebuild clears everything, then Gather works out the days
 * and the three money series, ReadIndexes fits the indexes to those days and Redraw puts the
 * ticked lines on the chart; each step needs the results of the one before. All series run
 * parallel to Dates, so one index means the same day in each. Ticking a box redraws from these
 * lists without reading the database, and moving the crosshair just changes the figures in the
 * legend. The period lives in the pickers and is mirrored in the page's own settings.
 */
#include "RptStockTrend.h"

#include "AssetSums.h"
#include "HoldingsKit.h"
#include "PeriodPresets.h"
#include "PeriodStrip.h"
#include "PrintGR.h"
#include "ReportForm.h"

#include "LsChart.h"
#include "tvDatetimePicker.h"
#include "WrapRowLayout.h"

#include "DBAccess.h"
#include "Currency.h"
#include "JetConnection.h"
#include "JetDate.h"
#include "ErrProcess.h"
#include "IniUnt.h"
#include "PriceMemory.h"
#include "ReportSet.h"
#include "StatisticFormat.h"

#include <QCategoryAxis>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QSet>
#include <QLabel>
#include <QLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace reports {

namespace {

// The colours of the five lines: total, market value, cash, Shanghai, Shenzhen.
const QColor TotalColor(255, 0, 0), ValueColor(0, 155, 0), CashColor(106, 102, 249), ShanghaiColor(232, 0, 232),
    ShenzhenColor(6, 17, 144);

// Rounds to two decimals, halves away from zero: 12.346 becomes 1234.6, then 1235, then 12.35.
double cents(double V) { return std::round(V * 100) / 100; }

QString stockTrendDayText(TDateTime Day) { return jetdate::toDate(Day).toString(QStringLiteral("yyyy-MM-dd")); }

// A year of days would put 366 labels and grid lines under the plot, overlapping one another, and
// laying them out took most of the time the page needs: about a dozen stay, evenly spaced from the
// first day. The points and the cursor keep every day.
void thinDayLabels(TLsChart *Chart)
{
    constexpr int MostLabels = 12;
    for (QAbstractAxis *axis : Chart->chart()->axes(Qt::Horizontal)) {
        auto *days = qobject_cast<QCategoryAxis *>(axis);
        // The chart may have labelled fewer days than it shows already (as many as fit).
        const QStringList labels = Chart->PageCategories();
        // Skips axes that are not category axes and leaves pages of up to twelve labels as they
        // are.
        if (!days || labels.size() <= MostLabels)
            continue;
        // Division rounded up, so that no more than twelve labels remain: 366 days give 377 / 12 =
        // 31 and labels at 0, 31 and so on to 341; 13 days give step 2 and seven labels.
        const qsizetype step = (labels.size() + MostLabels - 1) / MostLabels;
        // categoriesLabels returns a list of its own, so removing from the axis does not disturb
        // the loop.
        for (const QString &label : days->categoriesLabels())
            days->remove(label);
        // A label is placed at its day's index, the same x position as the day's point.
        for (qsizetype i = 0; i < labels.size(); i += step)
            days->append(labels[i].toHtmlEscaped(), double(i));
        // Set again because the range must reach the last point and not end at the last label
        // kept: 0 to 365 for 366 days.
        days->setRange(0, double(labels.size() - 1));
    }
}

} // namespace

TRptStockTrendFM::TRptStockTrendFM(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("TRptStockTrendFM"));
    setWindowTitle(GetTitle());
    QWidget *bar = ToolBar();
    // The period and buttons share the toolbar; on a narrow page they wrap onto a second line.
    QHBoxLayout *strip = TWrapRowLayout::Install(bar);
    auto tool = [bar, strip](const char *Name, const QString &Text) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(Name));
        b->setText(Text);
        strip->addWidget(b);
        return b;
    };
    auto *label5 = new QLabel(QStringLiteral("证券账户"), bar);
    label5->setObjectName(QStringLiteral("Label5"));
    strip->addWidget(label5);
    AcctTypeCM = new QComboBox(bar);
    AcctTypeCM->setObjectName(QStringLiteral("AcctTypeCM"));
    AcctTypeCM->addItems({QStringLiteral("所有证券账户"), QStringLiteral("所有A股账户"), QStringLiteral("所有B股账户")});
    AcctTypeCM->setCurrentIndex(0);
    strip->addWidget(AcctTypeCM);
    const TPeriodControls period = AddPeriodControls(bar, strip, QStringList(DateSectNames.cbegin(), DateSectNames.cend()));
    CbDateSect = period.CbDateSect;
    edBeginDate = period.edBeginDate;
    edEndDate = period.edEndDate;
    Sprefurbish = tool("Sprefurbish", QStringLiteral("刷新"));
    SpeedButton1 = tool("SpeedButton1", QStringLiteral("如何做"));
    strip->addStretch(1);

    QWidget *client = ClientArea();
    auto *column = qobject_cast<QVBoxLayout *>(client->layout());
    // Uses the client area's column layout if it has one; a widget can hold just one layout.
    if (!column)
        column = new QVBoxLayout(client);
    auto *titleRow = new QHBoxLayout;
    Panel2 = new QLabel(QStringLiteral("市 值 大 势 分 析 图"), client);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAlignment(Qt::AlignCenter);
    QFont big = Panel2->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    Panel2->setFont(big);
    UpBtn = new QToolButton(client);
    UpBtn->setObjectName(QStringLiteral("UpBtn"));
    UpBtn->setArrowType(Qt::UpArrow);
    DownBtn = new QToolButton(client);
    DownBtn->setObjectName(QStringLiteral("DownBtn"));
    DownBtn->setArrowType(Qt::DownArrow);
    titleRow->addWidget(Panel2, 1);
    titleRow->addWidget(UpBtn);
    titleRow->addWidget(DownBtn);
    column->addLayout(titleRow);

    auto *body = new QHBoxLayout;
    Chart1 = new TLsChart(client);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setBackgroundBrush(Qt::white);
    // The crosshair is what makes the chart report the day under the cursor, which the legend then
    // shows.
    Chart1->Crosshair = true;
    Chart1->LeftAxisTitle.clear();
    body->addWidget(Chart1, 1);
    auto *legend = new QWidget(client);
    legend->setObjectName(QStringLiteral("Panel3"));
    auto *grid = new QGridLayout(legend);
    // Adds one line's legend: swatch and check box in Row, the value label in Row + 1. An entry
    // thus takes two grid rows, which is why the calls go 0, 2, 4, 6, 8 and the date starts at row
    // 10. The box and the value label are returned for the members.
    auto entry = [&](int Row, const char *Box, const QString &Caption, const char *Swatch, const QColor &Colour, const char *Value) {
        auto *box = new QCheckBox(Caption, legend);
        box->setObjectName(QString::fromLatin1(Box));
        box->setChecked(true);
        auto *swatch = new QLabel(legend);
        swatch->setObjectName(QString::fromLatin1(Swatch));
        swatch->setFixedSize(14, 14);
        swatch->setStyleSheet(QStringLiteral("background:%1").arg(Colour.name()));
        auto *value = new QLabel(legend);
        value->setObjectName(QString::fromLatin1(Value));
        value->setMinimumWidth(90);
        value->setStyleSheet(QStringLiteral("color:%1").arg(Colour.name()));
        grid->addWidget(swatch, Row, 0);
        grid->addWidget(box, Row, 1);
        grid->addWidget(value, Row + 1, 1);
        // The figures are already in the lists, so a tick needs a redraw and no new read.
        connect(box, &QCheckBox::clicked, this, [this] { Redraw(); });
        return std::make_pair(box, value);
    };
    std::tie(CBzichan, Lbzichan) = entry(0, "CBzichan", QStringLiteral("资产总值"), "Label9", TotalColor, "Lbzichan");
    std::tie(CBshizhi, Lbshizhi) = entry(2, "CBshizhi", QStringLiteral("证券市值"), "Label11", ValueColor, "Lbshizhi");
    std::tie(CByue, Lbyue) = entry(4, "CByue", QStringLiteral("资金余额"), "Label10", CashColor, "Lbyue");
    std::tie(CBhuzhi, LbHuzhi) = entry(6, "CBhuzhi", QStringLiteral("沪 综 指"), "Label14", ShanghaiColor, "LbHuzhi");
    std::tie(CBshenzhi, Lbshenzhi) = entry(8, "CBshenzhi", QStringLiteral("深 成 指"), "Label15", ShenzhenColor, "Lbshenzhi");
    auto *dateCaption = new QLabel(QStringLiteral("日期"), legend);
    grid->addWidget(dateCaption, 10, 1);
    LbDate = new QLabel(legend);
    LbDate->setObjectName(QStringLiteral("LbDate"));
    grid->addWidget(LbDate, 11, 1);
    auto *currCaption = new QLabel(QStringLiteral("币种:"), legend);
    grid->addWidget(currCaption, 12, 1);
    Label3 = new QLabel(legend);
    Label3->setObjectName(QStringLiteral("Label3"));
    grid->addWidget(Label3, 13, 1);
    // The empty last row takes up spare height and keeps the legend at the top.
    grid->setRowStretch(14, 1);
    body->addWidget(legend);
    column->addLayout(body, 1);

    connect(CbDateSect, &QComboBox::activated, this, &TRptStockTrendFM::CbDateSectChange);
    edBeginDate->OnChange = [this](QObject *) { DateEdited(); };
    edEndDate->OnChange = [this](QObject *) { DateEdited(); };
    connect(Sprefurbish, &QToolButton::clicked, this, &TRptStockTrendFM::Rebuild);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { ShowHelp(); });
    connect(UpBtn, &QToolButton::clicked, this, &TRptStockTrendFM::UpBtnClick);
    connect(DownBtn, &QToolButton::clicked, this, &TRptStockTrendFM::DownBtnClick);
    connect(Chart1, &TLsChart::CrosshairMoved, this, [this](int Index) {
        // A negative index stands for no day; the legend then keeps the figures it shows.
        if (Index >= 0)
            ShowValues(Index);
    });
    // Comes last because it ends in ShowPeriod, which writes to the combo and the pickers made
    // above.
    LoadSettings();
}

// Saves the page's settings when they have a file. Exceptions are caught and logged here, since
// one that left a destructor would end the program.
TRptStockTrendFM::~TRptStockTrendFM()
{
    if (ReportSet && !ReportSet->GetIniFile()->FileName.isEmpty()) {
        try {
            ReportSet->SaveToIni();
        } catch (const std::exception &e) {
            TErrProcess::WriteExceptionLog(e, GetTitle());
        }
    }
}

void TRptStockTrendFM::LoadSettings()
{
    ReportSet = std::make_unique<TReportSet>();
    const QString book = CurrentBookFileName();
    TReportSet &s = *ReportSet;
    s.SetBook(book);
    s.Section = QStringLiteral("TRptStockTrendFM");
    // Defaults are set before the file is read: preset 1 and the thirty days up to today. They
    // stand when there is no file or the section has no lines.
    s.DateSectIndex = 1;
    const TDateTime today = ReportToday();
    s.SetBeginDate(today - 30);
    s.SetEndDate(today);
    TLsIniFile *ini = s.GetIniFile();
    if (!ini->FileName.isEmpty() && QFileInfo::exists(ini->FileName) && ini->ReadSectionLines(s.Section) > 0) {
        try {
            s.LoadFromIni();
        } catch (const std::exception &e) {
            // Unreadable settings are logged and do not keep the page from opening.
            TErrProcess::WriteExceptionLog(e, QStringLiteral("读取报表设置 ") + s.Section);
        }
    }
    ShowPeriod();
}

// Brings the stored period into the controls. A custom period is shown as stored, while a preset
// is worked out anew and its dates are written back to the settings, so that settings and pickers
// agree.
void TRptStockTrendFM::ShowPeriod()
{
    TReportSet &s = *ReportSet;
    m_loading = true;
    // Keeps an index from the settings inside the list; anything below it becomes 0, anything
    // above it the last entry.
    const int index = std::clamp(s.DateSectIndex, 0, int(DateSectNames.size()) - 1);
    CbDateSect->setCurrentIndex(index);
    if (index == PeriodCustom) {
        edBeginDate->SetDate(s.GetBeginDate());
        edEndDate->SetDate(s.GetEndDate());
    } else {
        SetPeriodPickers(index, edBeginDate, edEndDate);
        s.SetBeginDate(edBeginDate->Date());
        s.SetEndDate(edEndDate->Date());
    }
    m_loading = false;
}

void TRptStockTrendFM::CbDateSectChange(int Index)
{
    ChoosePeriodPreset(*ReportSet, Index, edBeginDate, edEndDate, m_loading);
}

void TRptStockTrendFM::DateEdited()
{
    TakeTypedPeriod(*ReportSet, CbDateSect, edBeginDate, edEndDate, m_loading);
}

void TRptStockTrendFM::RefreshData()
{
    TChildForm::RefreshData();
    // A preset means today's period: worked out again at each build.
    ShowPeriod();
    Rebuild();
}

// Can run at any time, as it drops all earlier results first. On failure or with no days the page
// stays cleared and both axis buttons stay off.
void TRptStockTrendFM::Rebuild()
{
    for (QLabel *l : {Lbzichan, Lbshizhi, Lbyue, LbHuzhi, Lbshenzhi, LbDate, Label3})
        l->clear();
    Chart1->Clear();
    // Drops the limits of the previous chart; Redraw sets new ones when there is something to
    // draw.
    Chart1->AxisMin = Chart1->AxisMax = 0;
    Dates.clear();
    MarketValues.clear();
    Cash.clear();
    Totals.clear();
    Shanghai.clear();
    Shenzhen.clear();
    ShanghaiScale = ShenzhenScale = 0;
    UpBtn->setEnabled(false);
    DownBtn->setEnabled(false);
    if (!Gather() || Dates.isEmpty())
        return;
    // Needs the days and the totals from Gather, because the index lines are scaled to the total.
    ReadIndexes();
    Redraw();
    // A single day makes no line, so there is nothing to shift.
    const bool moving = Dates.size() >= 2;
    UpBtn->setEnabled(moving);
    DownBtn->setEnabled(moving);
}

// Fills Dates, MarketValues, Cash and Totals. It returns false when the period is unusable, no
// account matches or a read fails, and true with empty Dates when no priced day has a holding;
// Rebuild stops in both cases.
bool TRptStockTrendFM::Gather()
{
    // The period as date values from the pickers, never as their text.
    const TDateTime begin = edBeginDate->Date(), end = edEndDate->Date();
    // A picker at 0 has no date, and a begin after the end gives no period.
    if (begin == 0 || end == 0 || begin > end)
        return false;
    TLsQuery q;
    // An account without a linked cash account (CAcct 0) serves as its own, so its id is returned
    // in both columns.
    QString sql = QStringLiteral("SELECT a.Acctid,iif(b.CAcct=0,a.Acctid,b.CAcct) as CAcct From TBSecurityAcct as a,TBStdAcct as b WHERE a.acctid=b.id");
    if (AcctTypeCM->currentIndex() == 1)
        sql += QStringLiteral(" and a.secuaccttype in (1)");
    else if (AcctTypeCM->currentIndex() == 2)
        sql += QStringLiteral(" and a.secuaccttype in (2,3)");
    QStringList stockAccts, cashAccts;
    if (!q.OpenSQL(sql, jet::FetchMode::ForwardOnly))
        return false;
    for (; !q.Eof(); q.Next()) {
        stockAccts << QString::number(q.FieldByName(u"Acctid")->AsInteger());
        const QString c = QString::number(q.FieldByName(u"CAcct")->AsInteger());
        // Several securities accounts may share one cash account; listing it once keeps its cash
        // from being counted repeatedly.
        if (!cashAccts.contains(c))
            cashAccts << c;
    }
    q.Close();
    if (stockAccts.isEmpty())
        return false;
    const int base = BaseCurrencyId();
    Label3->setText(QStringLiteral("折算成") + CurrencyName(base));
    TRateBook rates;

    // The holdings' lines (securities only) and the cash accounts' lines in their own currency, from
    // one walk of the accounts' lines in the account and date index. A line before the period
    // counts on the first day: holdings summed per account and security, yuan cash as one sum of
    // whole ten-thousandths (what adding them one by one gives); the rest is kept in date order.
    struct THoldLine
    {
        TDateTime Date;
        int Acct, Object, Curr;
        double Amount;
    };
    struct TCashLine
    {
        TDateTime Date;
        int Curr;
        double Amount;
    };
    QList<THoldLine> lines;
    std::vector<TCashLine> cashLines;
    qint64 cashBefore = 0; // ten-thousandths of the base currency
    {
        // Going through a plain date strips any time of day, so both bounds are whole days.
        const double from = jetdate::fromDate(jetdate::toDate(begin)), to = jetdate::fromDate(jetdate::toDate(end));
        if (!CurrentConnection)
            return false;
        jet::Connection *db = CurrentConnection->GetConnection();
        // Declared outside the try and refilled before each statement, so the handler below logs
        // the one that was running.
        QString sql;
        try {
            // A security listed twice counts twice, as a join to the list does.
            QHash<int, int> securities;
            sql = QStringLiteral("SELECT TransObjID FROM TBSecurities");
            {
                jet::Statement st = db->prepare(sql);
                while (st.step())
                    if (!st.columnIsNull(0))
                        ++securities[int(st.columnInt(0))];
            }
            // Joins both lists without repeats, as an account can be a securities account and its
            // own cash account at once.
            QStringList walked = stockAccts;
            for (const QString &c : std::as_const(cashAccts))
                if (!walked.contains(c))
                    walked << c;
            const QSet<QString> stockSet(stockAccts.cbegin(), stockAccts.cend()), cashSet(cashAccts.cbegin(), cashAccts.cend());
            struct TWalkAcct
            {
                // An account may have both roles. CurrKnown is false for an empty CurrType, and
                // such an account then adds no cash.
                bool Stock = false, Cash = false, CurrKnown = false;
                int Curr = 0;
            };
            QHash<int, TWalkAcct> walkAccts;
            sql = QStringLiteral("SELECT ID, CurrType FROM TBStdAcct WHERE ID IN (%1)").arg(walked.join(QLatin1Char(',')));
            {
                jet::Statement st = db->prepare(sql);
                while (st.step()) {
                    const int id = int(st.columnInt(0));
                    const QString key = QString::number(id);
                    walkAccts.insert(id, {stockSet.contains(key), cashSet.contains(key), !st.columnIsNull(1), int(st.columnInt(1))});
                }
            }
            std::map<std::pair<int, int>, qint64> heldBefore; // account, security: ten-thousandths
            // The query has no date condition: lines before the period are needed for the opening
            // amounts, and those after it are dropped in the loop.
            sql = QStringLiteral("SELECT AcctID, TransDate, TransObjectID, Amount FROM TBStatement WHERE AcctID IN (%1)")
                      .arg(walked.join(QLatin1Char(',')));
            jet::Statement st = db->prepare(sql);
            int lastAcct = 0;
            // Remembers the account of the line before, so a run of lines for one account needs
            // one lookup. The pointer into walkAccts holds because that hash is not changed during
            // the walk.
            const TWalkAcct *acct = nullptr;
            while (st.step()) {
                // A line without a date or without an object cannot be placed and is left out.
                if (st.columnIsNull(1) || st.columnIsNull(2))
                    continue;
                const int acctID = int(st.columnInt(0));
                if (!acct || acctID != lastAcct) {
                    const auto found = walkAccts.constFind(acctID);
                    acct = found == walkAccts.cend() ? nullptr : &*found;
                    lastAcct = acctID;
                    if (!acct)
                        continue;
                }
                const double date = st.columnDouble(1);
                if (date > to)
                    continue;
                const int object = int(st.columnInt(2));
                // Holdings count only for objects in the securities list. The raw amount is in
                // ten-thousandths and is multiplied by the number of listings: 100 units listed
                // twice give 1000000 * 2 = 2000000, that is 200.
                if (acct->Stock) {
                    const auto listed = securities.constFind(object);
                    if (listed != securities.cend()) {
                        const qint64 raw = Currency::fromDouble(st.columnDouble(3)).raw * *listed;
                        if (date < from)
                            heldBefore[{acctID, object}] += raw;
                        else
                            lines << THoldLine{date, acctID, object, acct->Curr, Currency::fromRaw(raw).toDouble()};
                    }
                }
                // Cash is a line whose object is the account's own currency. This is a separate
                // test, not an else, because one account can have both roles.
                if (acct->Cash && acct->CurrKnown && object == acct->Curr) {
                    // Only the base currency can be summed ahead of the period. Other currencies
                    // are converted and rounded line by line later, and one early sum could round
                    // differently.
                    if (date < from && acct->Curr == base)
                        cashBefore += Currency::fromDouble(st.columnDouble(3)).raw;
                    else
                        cashLines.push_back({date, acct->Curr, st.columnDouble(3)});
                }
            }
            // The walk need not deliver the lines by date, while the day loop below takes them in
            // that order. The stable sort keeps lines of the same date in the order they were
            // read.
            std::stable_sort(lines.begin(), lines.end(), [](const THoldLine &A, const THoldLine &B) { return A.Date < B.Date; });
            QList<THoldLine> before;
            // Opening holdings get date 0 and go in front of the sorted lines, so the first priced
            // day takes them in before anything else.
            for (const auto &[key, raw] : heldBefore)
                before << THoldLine{0, key.first, key.second, walkAccts.value(key.first).Curr, Currency::fromRaw(raw).toDouble()};
            lines = before + lines;
            std::stable_sort(cashLines.begin(), cashLines.end(), [](const TCashLine &A, const TCashLine &B) { return A.Date < B.Date; });
        } catch (const std::exception &e) {
            TErrProcess::WriteExceptionLog(e, sql);
            return false;
        }
    }
    // Price divided by ObjectQuant gives the price of one unit. The order by date matters, because
    // the loop below recognises a new day by the change of PriceDate.
    if (!q.OpenSQL(QStringLiteral("SELECT a.TransObjID,b.PriceDate,b.Price/b.ObjectQuant as Price FROM TBSecurities AS a, TBSecuPrice AS b "
                                  "WHERE a.SecuCode=b.SecuCode AND b.ObjType=3 AND b.PriceDate>=#%1# AND b.PriceDate<=#%2# "
                                  "ORDER BY b.PriceDate")
                       .arg(statisticfmt::sqlDate(begin), statisticfmt::sqlDate(end)),
                   jet::FetchMode::ForwardOnly))
        return false;
    // Quantity held per object and account so far.
    QHash<int, QHash<int, std::pair<double, int>>> held; // object -> account -> (quantity, currency)
    // The first line not yet added to held. It only moves forward, so the lines are walked once
    // over all days.
    qsizetype next = 0;
    TDateTime day = -1;
    double value = 0;
    // Set when the day prices at least one security that some account has lines for, even if its
    // quantity has come back to zero. Days without one get no point on the chart.
    bool anyHolding = false;
    // Closes the day under way and appends its date and value together, which keeps the two lists
    // the same length.
    auto finishDay = [&] {
        if (day >= 0 && anyHolding) {
            Dates << day;
            MarketValues << cents(value);
        }
    };
    for (; !q.Eof(); q.Next()) {
        // Cuts off the time of day, so prices of one date fall into one group.
        const TDateTime priceDay = std::floor(q.FieldByName(u"PriceDate")->AsDateTime());
        if (priceDay != day) {
            finishDay();
            day = priceDay;
            value = 0;
            anyHolding = false;
            // Takes in every line up to and including this day before any price of the day is
            // valued, so a purchase counts on its own day. Lines dated between two priced days
            // enter on the later one.
            for (; next < lines.size() && std::floor(lines[next].Date) <= day; ++next) {
                // The first access creates an entry with quantity 0, to which the amount is added.
                auto &h = held[lines[next].Object][lines[next].Acct];
                h.first += lines[next].Amount;
                h.second = lines[next].Curr;
            }
        }
        const auto it = held.constFind(q.FieldByName(u"TransObjID")->AsInteger());
        if (it == held.constEnd())
            continue;
        const double price = q.FieldByName(u"Price")->AsFloat();
        // Values the security account by account, since each account has its own currency. The
        // product is rounded, converted to the base currency, and the sum is rounded again: 200
        // units at 10.5 add the converted 2100.
        for (auto a = it->cbegin(); a != it->cend(); ++a) {
            anyHolding = true;
            value = RoundAmount(value + rates.Convert(RoundAmount(price * a.value().first), a.value().second, base));
        }
    }
    // The last day has no following day to close it, so it is closed here.
    finishDay();
    q.Close();
    if (Dates.isEmpty())
        return true;

    // The cash of the accounts' cash accounts, a running sum over the days, each line rounded to
    // ten-thousandths as it is added. The lines before the period in the base currency come as one
    // sum of whole ten-thousandths, which is what adding them one by one gives; the rest one by one.
    Cash = QList<double>(Dates.size(), 0.0);
    // The copy gives Totals its length; the loops below overwrite each day with value plus cash.
    Totals = MarketValues;
    // Back from ten-thousandths to money: 1000000 becomes 100.
    double running = double(cashBefore) / 10000.0;
    qsizetype d = 0;
    const TDateTime lastDay = jetdate::fromDate(jetdate::toDate(Dates.last()));
    for (const TCashLine &line : cashLines) {
        // The lines are in date order, so the first one past the last charted day ends the walk.
        if (line.Date > lastDay || d >= Dates.size())
            break;
        const TDateTime when = std::floor(line.Date);
        // Writes the running sum to the days before this line's date and then adds the line. With
        // days 10, 11, 12, a start of 100 and a line of 50 on day 11, day 10 gets 100, and the
        // loop after this one gives 150 to days 11 and 12.
        for (; d < Dates.size() && when > Dates[d]; ++d) {
            Cash[d] = cents(running);
            Totals[d] = cents(MarketValues[d] + Cash[d]);
        }
        running = RoundAmount(running + rates.Convert(line.Amount, line.Curr, base));
    }
    // Days from the last line onwards keep the final sum.
    for (; d < Dates.size(); ++d) {
        Cash[d] = cents(running);
        Totals[d] = cents(MarketValues[d] + Cash[d]);
    }
    return true;
}

// Gives both index lists one value per charted day and works out the factor that brings each index
// to the height of the total. Dates must not be empty, as its last day bounds the query.
void TRptStockTrendFM::ReadIndexes()
{
    auto read = [this](const QString &Code, QList<double> &Values, double &Scale) {
        Values = QList<double>(Dates.size(), 0.0);
        Scale = 0;
        QList<std::pair<TDateTime, double>> rows;
        TLsQuery q;
        // There is no lower date bound, so that a first day without a price of its own can take
        // the latest earlier one.
        if (q.OpenSQL(QStringLiteral("SELECT PriceDate,Price from TBSecuPrice where SecuCode ='%1' and PriceDate<=#%2# order by PriceDate ASC")
                          .arg(Code, statisticfmt::sqlDate(Dates.last())),
                      jet::FetchMode::ForwardOnly))
            for (; !q.Eof(); q.Next())
                rows << std::make_pair(std::floor(q.FieldByName(u"PriceDate")->AsDateTime()), q.FieldByName(u"Price")->AsFloat());
        // Walked once: the latest row on or before each day.
        qsizetype r = 0;
        // Carried over days without a price; days before the first row stay 0.
        double last = 0;
        for (qsizetype i = 0; i < Dates.size(); ++i) {
            for (; r < rows.size() && rows[r].first <= Dates[i]; ++r)
                last = rows[r].second;
            Values[i] = last;
        }
        // The first day with a usable index fixes the scale, so the index line meets the total
        // there. A total of 50000 at an index of 2500 gives 20, and a later 2600 is drawn at
        // 52000. Without such a day the scale stays 0.
        for (qsizetype i = 0; i < Dates.size(); ++i)
            if (std::fabs(Values[i]) > 0.001) {
                Scale = Totals[i] / Values[i];
                break;
            }
    };
    read(QStringLiteral("399001"), Shenzhen, ShenzhenScale);
    read(QStringLiteral("1A0001"), Shanghai, ShanghaiScale);
}

void TRptStockTrendFM::Redraw()
{
    Chart1->Clear();
    if (Dates.isEmpty())
        return;
    QStringList labels;
    for (TDateTime d : std::as_const(Dates)) {
        const QString text = stockTrendDayText(d);
        // Cuts the year off: "2024-03-15" becomes "03-15". A single day keeps its full date.
        labels << (Dates.size() == 1 ? text : text.mid(5, 5));
    }
    QList<TLineSeriesData> series;
    // An index ticked alone is drawn in its own points; beside any other line it is scaled to the
    // total so that both fit one axis.
    const bool onlyShanghai = CBhuzhi->isChecked() && !CBzichan->isChecked() && !CBshizhi->isChecked() && !CByue->isChecked()
                              && !CBshenzhi->isChecked();
    const bool onlyShenzhen = CBshenzhi->isChecked() && !CBzichan->isChecked() && !CBshizhi->isChecked() && !CByue->isChecked()
                              && !CBhuzhi->isChecked();
    if (CBzichan->isChecked())
        series << TLineSeriesData{QStringLiteral("资产总值"), TotalColor, Totals, 2};
    if (CBshizhi->isChecked())
        series << TLineSeriesData{QStringLiteral("证券市值"), ValueColor, MarketValues, 1};
    if (CByue->isChecked())
        series << TLineSeriesData{QStringLiteral("资金余额"), CashColor, Cash, 1};
    auto index = [&](const QList<double> &Raw, double Scale, bool Only) {
        QList<double> v;
        for (double x : Raw)
            v << cents(Only ? x : x * Scale);
        return v;
    };
    // The indexes are drawn as lines only, which takes two days; the legend can still show their
    // figures for one.
    if (CBhuzhi->isChecked() && Dates.size() >= 2)
        series << TLineSeriesData{QStringLiteral("沪指"), ShanghaiColor, index(Shanghai, ShanghaiScale, onlyShanghai), 1};
    if (CBshenzhi->isChecked() && Dates.size() >= 2)
        series << TLineSeriesData{QStringLiteral("深指"), ShenzhenColor, index(Shenzhen, ShenzhenScale, onlyShenzhen), 1};
    // The value axis over every line drawn, widened by a tenth at both ends.
    double lo = 0, hi = 0;
    // Both limits start at 0, so the axis includes zero whatever the lines hold. Values from 20000
    // to 50000 give 0 to 50000, a margin of 5000 and an axis from -5000 to 55000.
    for (const TLineSeriesData &s : std::as_const(series))
        for (double v : s.Values) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    const double margin = (hi - lo) / 10;
    Chart1->AxisMin = lo - margin;
    Chart1->AxisMax = hi + margin;
    Chart1->ShowLines(labels, series, false);
    // Must follow ShowLines, since it rewrites the labels of the axis that the chart has just
    // built.
    thinDayLabels(Chart1);
    Lbzichan->setVisible(CBzichan->isChecked());
    Lbshizhi->setVisible(CBshizhi->isChecked());
    Lbyue->setVisible(CByue->isChecked());
    LbHuzhi->setVisible(CBhuzhi->isChecked());
    Lbshenzhi->setVisible(CBshenzhi->isChecked());
    LbDate->setVisible(!series.isEmpty() || CBhuzhi->isChecked() || CBshenzhi->isChecked());
    // Until the crosshair moves, the legend shows the last day.
    ShowValues(int(Dates.size()) - 1);
}

// Writes one day's figures beside the ticked lines. The indexes appear in their own points here,
// not in the scaled values that the chart draws. An index outside the days changes nothing.
void TRptStockTrendFM::ShowValues(int Index)
{
    if (Index < 0 || Index >= Dates.size())
        return;
    auto put = [Index](QCheckBox *Box, QLabel *Label, const QList<double> &Values) {
        // Unticked lines keep their old text, which is hidden; ticking a box goes through Redraw
        // and fills it again.
        if (Box->isChecked() && Index < Values.size())
            Label->setText(QString::asprintf("%.2f", Values[Index]));
    };
    put(CBzichan, Lbzichan, Totals);
    put(CBshizhi, Lbshizhi, MarketValues);
    put(CByue, Lbyue, Cash);
    put(CBhuzhi, LbHuzhi, Shanghai);
    put(CBshenzhi, Lbshenzhi, Shenzhen);
    if (CBzichan->isChecked() || CBshizhi->isChecked() || CByue->isChecked() || CBhuzhi->isChecked() || CBshenzhi->isChecked())
        LbDate->setText(stockTrendDayText(Dates[Index]));
}

void TRptStockTrendFM::UpBtnClick()
{
    // The same condition that enables the button, so a direct call on a chart without a line does
    // nothing either.
    if (Dates.size() >= 2)
        Chart1->ShiftValueAxis(0.1);
}

void TRptStockTrendFM::DownBtnClick()
{
    if (Dates.size() >= 2)
        Chart1->ShiftValueAxis(-0.1);
}

// Prints the chart in landscape under the page's heading. The printer and the chart are both
// altered for this and are put back on success and failure alike.
void TRptStockTrendFM::PrintPage()
{
    // The program's printer (a PDF file's while the page prints into one), turned for the chart only.
    QPrinter *printer = Printer();
    const QPageLayout::Orientation before = printer->pageLayout().orientation();
    printer->setPageOrientation(QPageLayout::Landscape);
    // The chart's own title is kept here while the page's heading stands in for it on paper.
    const QString title = Chart1->Title();
    Chart1->SetTitle(Panel2->text());
    QPainter painter;
    const bool printed = painter.begin(printer);
    if (printed) {
        Chart1->render(&painter);
        // Ending the painter finishes the print job, and it comes before the orientation is turned
        // back.
        painter.end();
    }
    Chart1->SetTitle(title);
    printer->setPageOrientation(before);
    // Reported last, when the title and the orientation have been restored.
    if (!printed)
        PrinterFailed();
}

} // namespace reports
