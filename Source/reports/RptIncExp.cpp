#include "RptIncExp.h"

#include "WrapRowLayout.h"

#include "ColorUnit.h"

#include "AssetSums.h"
#include "IncExpGraphList.h"
#include "PeriodPresets.h"
#include "ReportLimits.h"
#include "RowProgress.h"
#include "TextPlaces.h"

#include "LsChart.h"
#include "tvDatetimePicker.h"

#include "Book.h"
#include "BusiSetting.h"
#include "DBAccess.h"
#include "Gbk.h"
#include "PriceMemory.h"
#include "ReportSet.h"
#include "Statistic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QShowEvent>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace reports {

namespace {

const QColor IncomeColor(0, 128, 128);  // teal
const QColor ExpenseColor(255, 128, 64);
constexpr int IncExpBarsPerPage = 10;
constexpr int PieSlices = 8;

// Report units: the designed page has its table between 24 and 732; the document's cells are placed
// from its own margin, so every designed position is taken less the designed margin.
constexpr int DesignMargin = 24;
constexpr int RightEdge = 732;

QHash<int, QString> incExpNamesOf(const QString &Sql)
{
    QHash<int, QString> names;
    TLsQuery q;
    if (q.OpenSQL(Sql, jet::FetchMode::ForwardOnly))
        for (; !q.Eof(); q.Next())
            names.insert(q.FieldByName(u"id")->AsInteger(), q.FieldByName(u"name")->AsString());
    return names;
}

int incExpBaseCurrency() { return TheBusiSetting ? TheBusiSetting->GetBaseCurrency() : 1; }
QString incExpBaseCurrencyName() { return TheBusiSetting ? TheBusiSetting->BaseCurrencyName : QString(); }

// Brackets would read as report fields in the designed report; they are shown as the full-width ones.
QString cellText(QString Text)
{
    return Text.replace(QLatin1Char('['), QStringLiteral("【")).replace(QLatin1Char(']'), QStringLiteral("】"));
}

// What the report's printed rows are told apart by, as it is set.
TPrintedRowKeys printedRowKeys(const TReportSet &S)
{
    const int mode = std::clamp(S.ListCategory, 0, 2);
    TPrintedRowKeys keys;
    keys.Descriptions = S.GroupByDescri;
    keys.Accts = S.GroupByAcct;
    keys.Persons = S.GroupByPerson;
    keys.Parents = mode >= 1;
    keys.Children = mode == 2;
    return keys;
}

} // namespace

TRptIncExpFm::TRptIncExpFm(QWidget *parent)
    : TReportFormFm(parent)
{
    setWindowTitle(QStringLiteral("日常收支"));
    BuildStrip();
    BuildChartTab();
    ApplyTheme(); // the base applied it before the page made its panels and charts
}

TRptIncExpFm::~TRptIncExpFm() = default;

void TRptIncExpFm::BuildStrip()
{
    // Two rows beside "刷新": the period on top, the grouping, listing and ordering below.
    auto *strip = new QWidget(PnSimpleCustom);
    strip->setObjectName(QStringLiteral("pnlStrip"));
    auto *grid = new QVBoxLayout(strip);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    // Each row wraps on a narrow page rather than squeezing its controls over one another.
    auto *top = new TWrapRowLayout;
    auto *bottom = new TWrapRowLayout;
    grid->addLayout(top);
    grid->addLayout(bottom);
    CustomLayout->insertWidget(1, strip); // beside "刷新", as wide as it needs while the page allows
    QHBoxLayout *row = top;
    auto add = [&row](QWidget *w) { row->addWidget(w); };
    auto label = [&](const QString &Text) {
        auto *l = new QLabel(Text, strip);
        add(l);
        return l;
    };
    auto check = [&](const QString &Name, const QString &Text) {
        auto *c = new QCheckBox(Text, strip);
        c->setObjectName(Name);
        add(c);
        return c;
    };
    CbDateSect = new QComboBox(strip);
    CbDateSect->setObjectName(QStringLiteral("CbDateSect"));
    for (const QString &name : DateSectNames)
        CbDateSect->addItem(name);
    add(CbDateSect);
    label(QStringLiteral("开始"));
    edBeginDate = new TLsDatetimePicker(strip);
    edBeginDate->setObjectName(QStringLiteral("edBeginDate"));
    edBeginDate->setFixedWidth(120);
    add(edBeginDate);
    label(QStringLiteral("结束"));
    edEndDate = new TLsDatetimePicker(strip);
    edEndDate->setObjectName(QStringLiteral("edEndDate"));
    edEndDate->setFixedWidth(120);
    add(edEndDate);
    rzGpperchart = check(QStringLiteral("rzGpperchart"), QStringLiteral("按人员分组"));
    RzRBIn = new QRadioButton(QStringLiteral("显示收入"), strip);
    RzRBIn->setObjectName(QStringLiteral("RzRBIn"));
    RzRBout = new QRadioButton(QStringLiteral("显示支出"), strip);
    RzRBout->setObjectName(QStringLiteral("RzRBout"));
    RzRBout->setChecked(true);
    add(RzRBIn);
    add(RzRBout);
    top->addStretch(1);
    row = bottom;
    m_groupLabel = label(QStringLiteral("分组："));
    ckbGroupByDescri = check(QStringLiteral("ckbGroupByDescri"), QStringLiteral("说明"));
    CkAcct = check(QStringLiteral("CkAcct"), QStringLiteral("账户"));
    CkPerson = check(QStringLiteral("CkPerson"), QStringLiteral("人员"));
    m_listLabel = label(QStringLiteral("列表："));
    CbCategory = new QComboBox(strip);
    CbCategory->setObjectName(QStringLiteral("CbCategory"));
    CbCategory->addItems({QStringLiteral("不列项目"), QStringLiteral("列父项目"), QStringLiteral("列子项目")});
    CbCategory->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    add(CbCategory);
    ckbDetail = check(QStringLiteral("ckbDetail"), QStringLiteral("列明细"));
    ckbDescription = check(QStringLiteral("ckbDescription"), QStringLiteral("列说明"));
    lbOrder = label(QStringLiteral("排序："));
    ckbDate = check(QStringLiteral("ckbDate"), QStringLiteral("按日期"));
    ckbSum = check(QStringLiteral("ckbSum"), QStringLiteral("按金额"));
    bottom->addStretch(1);
    for (QWidget *w : std::initializer_list<QWidget *>{rzGpperchart, RzRBIn, RzRBout})
        w->setVisible(false);

    connect(CbDateSect, &QComboBox::activated, this, [this](int Index) {
        if (m_loadingStrip)
            return;
        m_loadingStrip = true;
        SetPeriodPickers(Index, edBeginDate, edEndDate);
        m_loadingStrip = false;
        ReportSet->DateSectIndex = Index;
        ReportSet->SetBeginDate(edBeginDate->Date());
        ReportSet->SetEndDate(edEndDate->Date());
        SaveSet();
    });
    auto dateEdited = [this] {
        if (m_loadingStrip || edBeginDate->Date() == 0 || edEndDate->Date() == 0)
            return;
        ReportSet->DateSectIndex = 11;
        CbDateSect->setCurrentIndex(11);
        ReportSet->SetBeginDate(edBeginDate->Date());
        ReportSet->SetEndDate(edEndDate->Date());
        SaveSet();
    };
    edBeginDate->OnChange = [dateEdited](QObject *) { dateEdited(); };
    edEndDate->OnChange = [dateEdited](QObject *) { dateEdited(); };
    auto flag = [this](QCheckBox *Box, bool TReportSet::*Field) {
        connect(Box, &QCheckBox::toggled, this, [this, Field](bool On) {
            if (m_loadingStrip)
                return;
            ReportSet.get()->*Field = On;
            SaveSet();
        });
    };
    flag(ckbGroupByDescri, &TReportSet::GroupByDescri);
    flag(CkAcct, &TReportSet::GroupByAcct);
    flag(CkPerson, &TReportSet::GroupByPerson);
    flag(ckbDate, &TReportSet::OrderByDate);
    flag(ckbSum, &TReportSet::OrderBySum);
    connect(CbCategory, &QComboBox::activated, this, [this](int Index) {
        ReportSet->ListCategory = Index;
        SaveSet();
    });
    connect(ckbDetail, &QCheckBox::toggled, this, [this](bool On) {
        if (m_loadingStrip)
            return;
        ReportSet->ListDetail = On;
        ckbDate->setEnabled(On);
        ckbSum->setEnabled(On);
        if (!On)
            ckbDescription->setChecked(false);
        SaveSet();
    });
    connect(ckbDescription, &QCheckBox::toggled, this, [this](bool On) {
        if (m_loadingStrip)
            return;
        ReportSet->Showdescribe = On;
        if (On)
            ckbDetail->setChecked(true);
        SaveSet();
    });
    // The chart choices are not stored: they rebuild the charts at once.
    auto chartChoice = [this] {
        SprefurbishClick();
        pnlPie->setTitle(RzRBIn->isChecked() ? QStringLiteral("收入对比饼图") : QStringLiteral("支出对比饼图"));
    };
    connect(rzGpperchart, &QCheckBox::clicked, this, chartChoice);
    connect(RzRBIn, &QRadioButton::clicked, this, chartChoice);
    connect(RzRBout, &QRadioButton::clicked, this, chartChoice);
    connect(sbOption, &QToolButton::pressed, this, [this] {
        // The orderings follow "列明细" when the options dialog opens.
        ReportSet->OrderByDate = ReportSet->ListDetail;
        ReportSet->OrderBySum = ReportSet->ListDetail;
        SaveSet();
    });
    connect(RzTabControl, &QTabBar::currentChanged, this, [this](int Index) {
        const bool chart = Index == 1;
        for (QWidget *w : std::initializer_list<QWidget *>{lbOrder, ckbDate, ckbSum})
            w->setVisible(!chart);
        for (QWidget *w : std::initializer_list<QWidget *>{rzGpperchart, RzRBIn, RzRBout})
            w->setVisible(chart);
    });
}

void TRptIncExpFm::BuildChartTab()
{
    auto *column = qobject_cast<QVBoxLayout *>(TabSheet2->layout());
    if (!column)
        column = new QVBoxLayout(TabSheet2);
    pnlBar = new QGroupBox(QStringLiteral("收支对比柱图"), TabSheet2);
    pnlBar->setObjectName(QStringLiteral("pnlBar"));
    auto *barLayout = new QVBoxLayout(pnlBar);
    auto *nav = new QHBoxLayout;
    auto button = [&](const QString &Name, Qt::ArrowType Arrow) {
        auto *b = new QToolButton(pnlBar);
        b->setObjectName(Name);
        b->setArrowType(Arrow);
        nav->addWidget(b);
        return b;
    };
    btnChartLeft = button(QStringLiteral("btnChartLeft"), Qt::LeftArrow);
    btnChartRigth = button(QStringLiteral("btnChartRigth"), Qt::RightArrow);
    btnChartUp = button(QStringLiteral("btnChartUp"), Qt::UpArrow);
    btnChartDown = button(QStringLiteral("btnChartDown"), Qt::DownArrow);
    nav->addStretch(1);
    barLayout->addLayout(nav);
    Bar = new TLsChart(pnlBar);
    Bar->setObjectName(QStringLiteral("Bar"));
    barLayout->addWidget(Bar, 1);
    column->addWidget(pnlBar, 1);

    pnlPie = new QGroupBox(QStringLiteral("支出对比饼图"), TabSheet2);
    pnlPie->setObjectName(QStringLiteral("pnlPie"));
    auto *pieLayout = new QHBoxLayout(pnlPie);
    Pie = new TLsChart(pnlPie);
    Pie->setObjectName(QStringLiteral("Pie"));
    pieLayout->addWidget(Pie, 1);
    auto *totals = new QWidget(pnlPie);
    totals->setObjectName(QStringLiteral("pnlTotals"));
    auto *totalsLayout = new QVBoxLayout(totals);
    auto total = [&](const QString &Name, const QString &Key, const QColor &Color) {
        auto *row = new QHBoxLayout;
        auto *key = new QLabel(totals);
        key->setFixedSize(14, 14);
        key->setStyleSheet(QStringLiteral("background:%1").arg(Color.name()));
        row->addWidget(key);
        row->addWidget(new QLabel(Key, totals));
        auto *value = new QLabel(QStringLiteral("0.00"), totals);
        value->setObjectName(Name);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(110);
        row->addWidget(value);
        totalsLayout->addLayout(row);
        return value;
    };
    lbTotalIncome = total(QStringLiteral("lbTotalIncome"), QStringLiteral("总收入"), IncomeColor);
    lbTotalExpense = total(QStringLiteral("lbTotalExpense"), QStringLiteral("总支出"), QColor(255, 102, 0));
    lbTotalBalance = total(QStringLiteral("lbTotalBalance"), QStringLiteral("总差额"), Qt::yellow);
    totalsLayout->addStretch(1);
    pieLayout->addWidget(totals);
    column->addWidget(pnlPie, 1);

    Bar->viewport()->installEventFilter(this);
    Pie->viewport()->installEventFilter(this);
    connect(btnChartLeft, &QToolButton::clicked, this, &TRptIncExpFm::btnChartLeftClick);
    connect(btnChartRigth, &QToolButton::clicked, this, &TRptIncExpFm::btnChartRigthClick);
    connect(btnChartUp, &QToolButton::clicked, this, &TRptIncExpFm::btnChartUpClick);
    connect(btnChartDown, &QToolButton::clicked, this, &TRptIncExpFm::btnChartDownClick);
}

bool TRptIncExpFm::eventFilter(QObject *watched, QEvent *event)
{
    // A left click on a chart lets it fill the tab; the next brings the other back.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == Bar->viewport())
            pnlPie->setVisible(!pnlPie->isVisible());
        else if (watched == Pie->viewport())
            pnlBar->setVisible(!pnlBar->isVisible());
    }
    return TReportFormFm::eventFilter(watched, event);
}

void TRptIncExpFm::showEvent(QShowEvent *event)
{
    OptionsChanged();
    TReportFormFm::showEvent(event);
}

void TRptIncExpFm::SaveSet()
{
    if (!m_loadingStrip)
        ReportSet->SaveToIni();
}

void TRptIncExpFm::ApplyTheme()
{
    TReportFormFm::ApplyTheme();
    ThemeBorders({pnlBar, pnlPie});
    // The totals box beside the pie in the page colour.
    if (QWidget *totals = findChild<QWidget *>(QStringLiteral("pnlTotals"))) {
        totals->setAutoFillBackground(true);
        QPalette p = totals->palette();
        p.setColor(QPalette::Window, ToQColor(CurrentScheme().ChildForm.BGColor));
        totals->setPalette(p);
    }
}

void TRptIncExpFm::SetDefaultOptions()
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
    s.ListDetail = true;
    s.Showdescribe = true;
    s.GroupByObj = s.GroupByAcct = s.GroupByCategory = s.GroupByPerson = s.GroupByDescri = false;
    s.OrderByDate = true;
    s.DateOrderAscending = true;
    s.OrderBySum = false;
    s.SumOrderAscending = false;
    s.ShowObjRange = true;
    s.ShowPersonRange = true;
    s.ShowCategoryRange = true;
    s.ShowSumRange = true;
    s.EnabledGroupByAcct = true;
    s.EnabledGroupByCategory = true;
    s.EnabledGroupByPerson = true;
    s.EnabledGroupByObj = false;
    s.ShowGroupDateSect = false;
    HasChart = true;
}

void TRptIncExpFm::OptionsChanged()
{
    m_loadingStrip = true;
    const TReportSet &s = *ReportSet;
    edBeginDate->SetDate(s.GetBeginDate());
    edEndDate->SetDate(s.GetEndDate());
    CbDateSect->setCurrentIndex(s.DateSectIndex);
    ckbDetail->setChecked(s.ListDetail);
    ckbDescription->setChecked(s.Showdescribe);
    ckbGroupByDescri->setChecked(s.GroupByDescri);
    CkAcct->setChecked(s.GroupByAcct);
    CkPerson->setChecked(s.GroupByPerson);
    CbCategory->setCurrentIndex(std::clamp(s.ListCategory, 0, 2));
    ckbDate->setChecked(s.OrderByDate);
    ckbSum->setChecked(s.OrderBySum);
    ckbDate->setEnabled(s.ListDetail);
    ckbSum->setEnabled(s.ListDetail);
    m_loadingStrip = false;
}

QString TIncExpLines::AcctName(int ID) const
{
    const QString name = Accts.value(ID).trimmed();
    return name.isEmpty() ? QStringLiteral("无") : name;
}

QString TIncExpLines::PersonName(int ID) const
{
    const QString name = Persons.value(ID).trimmed();
    return name.isEmpty() ? QStringLiteral("无") : name;
}

QString TIncExpLines::FatherCName(const RIncExpItem &Row) const
{
    return Row.FatherID != 0 ? Categories.value(Row.FatherID) : Texts.at(Row.CName);
}

void TRptIncExpFm::WalkLines(unsigned Walk, const std::function<void(RIncExpItem &, const TIncExpLineSum &)> &Take,
                             const QString &Progress)
{
    m_missing.clear();
    // The amount range is a pair of numbers tested on the line's own amount, never query text.
    const TAmountRange range = TransAmountRange(*ReportSet);
    const int base = incExpBaseCurrency();
    TRateBook rateBook;
    TWalkRates rates(rateBook, base);
    RIncExpItem r;
    std::optional<TRowProgress> progress;
    if (!Progress.isEmpty())
        progress.emplace(Progress);
    int done = 0;
    // The lines by account, currency, day, transaction and category: the page's sort keeps that order
    // among equals.
    TStatistic statistic;
    if (progress) // the lines read, then the rows handed on: one count that only grows
        statistic.OnLinesRead = [&](int Read) { progress->Step(done = Read); };
    // Rows summed ahead add up to what their rows give only where each row counts whatever its
    // amount and is converted exactly: no amount range, the base currency.
    if (range.Enabled)
        Walk &= ~unsigned(IncExpWalkTotals);
    statistic.SummedObjects = [base](int Object) { return Object == base; };
    statistic.WalkIncExpLines(
        *ReportSet, false,
        [&](const TIncExpLineSum &Line) {
            if (progress)
                progress->Step(done++); // the count is not known while the rows stream in
            r.Quant = Currency::fromRaw(Line.Sum);
            // A summed row whose rows cancel out stands for rows that are listed.
            if ((r.Quant.isZero() && Line.NonZeroLines == 0) || !range.Contains(std::abs(r.Quant.toDouble())))
                return;
            r.TransID = int(Line.TransID);
            r.Day = int(std::floor(Line.TransDate));
            r.AcctID = Line.AcctID;
            r.CategoryID = Line.CategoryID;
            r.CType = qint8(Line.CType);
            r.FatherID = Line.ParentID;
            r.TransObjectID = Line.TransObjectID;
            r.PersonID = Line.PersonID;
            r.LocalQuant = ConvertCurrency(r.Quant, rates.Of(r.TransObjectID));
            Take(r, Line);
        },
        IncExpWalkSelectOrder | Walk);
    m_missing = rateBook.Missing();
}

void TRptIncExpFm::ReadLines(bool WithDescription, bool WithPersons, const std::function<void(TReadLine &)> &Take,
                             const QString &Progress)
{
    TReadLine line;
    WalkLines(
        WithDescription ? IncExpWalkDescriptions : WithPersons ? IncExpWalkSums : IncExpWalkNoPersons,
        [&](RIncExpItem &Item, const TIncExpLineSum &Line) {
            line.Item = Item;
            line.CName = *Line.Name;
            if (WithDescription)
                line.Description = *Line.Description;
            Take(line);
        },
        Progress);
}

namespace {

// The walk holds each of its texts once: a text is found by its address, and by its content (in the
// report's text list) only the first time that address is met, since two addresses may hold one text.
class TWalkTextPlaces
{
public:
    // Blank: the text an empty or blank text shows (none: the text itself).
    TWalkTextPlaces(TTextPlaces &Places, const QString &Blank = {}) : m_places(Places), m_blank(Blank) {}
    int operator()(const QString *Text)
    {
        if (Text == m_last)
            return m_lastPlace;
        auto it = m_placeOf.constFind(Text);
        if (it == m_placeOf.cend())
            it = m_placeOf.insert(Text, m_places(!m_blank.isEmpty() && Text->trimmed().isEmpty() ? m_blank : *Text));
        m_last = Text;
        return m_lastPlace = *it;
    }

private:
    TTextPlaces &m_places;
    QString m_blank;
    QHash<const QString *, int> m_placeOf;
    const QString *m_last = nullptr;
    int m_lastPlace = 0;
};

// The groups of the lines read, found by their printed row's key: open addressing over a table
// of a power of two, each key hashed by multiplying. Every line read is looked up (most lines
// differ in category from the one before), where a general hash of six numbers cost as much as the
// rest of the line's work.
class TGroupIndex
{
public:
    using TKey = TPrintedIncExp::TRow;
    static constexpr quint32 None = 0xffffffffu;
    TGroupIndex() { resize(64); }
    quint32 size() const { return m_count; }
    // The group of Key; a new one numbered size() when there is none (New set).
    quint32 FindOrAdd(const TKey &Key, bool &New)
    {
        size_t at = slotOf(Key);
        for (; m_groups[at] != None; at = (at + 1) & m_mask)
            if (m_keys[at] == Key) {
                New = false;
                return m_groups[at];
            }
        New = true;
        m_keys[at] = Key;
        m_groups[at] = m_count++;
        if (size_t(m_count) * 2 > m_groups.size())
            resize(m_groups.size() * 2);
        return m_count - 1;
    }

private:
    size_t slotOf(const TKey &Key) const
    {
        quint64 h = 0;
        for (int k : Key)
            h = (h ^ quint32(k)) * 0x9E3779B97F4A7C15ull;
        return size_t(h >> 32) & m_mask;
    }
    void resize(size_t Slots)
    {
        std::vector<TKey> keys(Slots);
        std::vector<quint32> groups(Slots, None);
        m_mask = Slots - 1;
        for (size_t i = 0; i < m_groups.size(); ++i)
            if (m_groups[i] != None) {
                size_t at = slotOf(m_keys[i]);
                while (groups[at] != None)
                    at = (at + 1) & m_mask;
                keys[at] = m_keys[i];
                groups[at] = m_groups[i];
            }
        m_keys.swap(keys);
        m_groups.swap(groups);
    }

    std::vector<TKey> m_keys;
    std::vector<quint32> m_groups; // None: a free slot
    size_t m_mask = 0;
    quint32 m_count = 0;
};

// Order (places of rows) re-ordered stably by Key of each place, every key below Count: a counting sort.
void stableByKey(std::vector<quint32> &Order, const std::vector<quint32> &Key, size_t Count)
{
    std::vector<quint32> start(Count + 1, 0);
    for (quint32 p : Order)
        ++start[Key[p] + 1];
    for (size_t k = 1; k <= Count; ++k)
        start[k] += start[k - 1];
    std::vector<quint32> sorted(Order.size());
    for (quint32 p : Order)
        sorted[start[Key[p]]++] = p;
    Order.swap(sorted);
}

// The rows sorted as the report prints them: the groups outermost first (description, account,
// person), then the kind and the category levels, then the detail orderings (with details), rows
// equal in all of them in the order they were read. Group gives each row's group (with details; its
// keys, numbered from 0 in the order the groups were first read, below Groups); without details
// every row is a group of its own.
void sortRows(TIncExpLines &Lines, const TReportSet &S, const std::vector<quint32> &Group, size_t Groups)
{
    std::vector<RIncExpItem> &rows = Lines.Rows;
    const int mode = std::clamp(S.ListCategory, 0, 2);
    // Descriptions are compared as texts: by their rank among the texts.
    std::vector<int> rank;
    if (S.GroupByDescri) {
        std::vector<int> order(size_t(Lines.Texts.size()));
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        const QStringList &texts = Lines.Texts;
        std::sort(order.begin(), order.end(), [&](int a, int b) { return texts.at(a) < texts.at(b); });
        rank.resize(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            rank[size_t(order[i])] = int(i);
    }
    auto groupLess = [&](const RIncExpItem &a, const RIncExpItem &b) {
        if (S.GroupByDescri && a.Description != b.Description)
            return rank[size_t(a.Description)] < rank[size_t(b.Description)];
        if (S.GroupByAcct && a.AcctID != b.AcctID)
            return a.AcctID < b.AcctID;
        if (S.GroupByPerson && a.PersonID != b.PersonID)
            return a.PersonID < b.PersonID;
        if (a.CType != b.CType)
            return a.CType < b.CType;
        if (mode >= 1 && a.FatherID != b.FatherID)
            return a.FatherID < b.FatherID;
        if (mode == 2 && a.CategoryID != b.CategoryID)
            return a.CategoryID < b.CategoryID;
        return false;
    };
    if (!S.ListDetail) {
        std::stable_sort(rows.begin(), rows.end(), groupLess);
        return;
    }
    // The few groups are sorted by their first rows; the rows then go by the rank of their group
    // (and before that by day), each a counting sort, which keeps the order they were read in.
    const size_t n = rows.size();
    std::vector<quint32> first(Groups, quint32(n));
    for (size_t i = n; i-- > 0;)
        first[Group[i]] = quint32(i);
    std::vector<quint32> groups(Groups);
    for (size_t g = 0; g < Groups; ++g)
        groups[g] = quint32(g);
    std::sort(groups.begin(), groups.end(), [&](quint32 a, quint32 b) { return groupLess(rows[first[a]], rows[first[b]]); });
    std::vector<quint32> groupRank(Groups);
    for (size_t g = 0; g < Groups; ++g)
        groupRank[groups[g]] = quint32(g);
    std::vector<quint32> order(n), key(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = quint32(i);
    const bool byDate = S.OrderByDate, bySum = S.OrderBySum;
    if (byDate && n > 0) {
        const auto [lo, hi] = std::minmax_element(rows.begin(), rows.end(),
                                                  [](const RIncExpItem &a, const RIncExpItem &b) { return a.Day < b.Day; });
        const qint64 span = qint64(hi->Day) - lo->Day + 1;
        for (size_t i = 0; i < n; ++i)
            key[i] = quint32(S.DateOrderAscending ? qint64(rows[i].Day) - lo->Day : qint64(hi->Day) - rows[i].Day);
        if (span <= qint64(n) * 4 + 65536)
            stableByKey(order, key, size_t(span));
        else // days far apart (a date typed wrong): no table of every day between
            std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return key[a] < key[b]; });
    }
    for (size_t i = 0; i < n; ++i)
        key[i] = groupRank[Group[i]];
    stableByKey(order, key, Groups);
    if (bySum) {
        // Rows of one group (and day) by amount: each such run sorted on its own.
        auto sameRun = [&](quint32 a, quint32 b) { return key[a] == key[b] && (!byDate || rows[a].Day == rows[b].Day); };
        for (size_t from = 0; from < n;) {
            size_t to = from + 1;
            while (to < n && sameRun(order[from], order[to]))
                ++to;
            if (to - from > 1)
                std::stable_sort(order.begin() + qsizetype(from), order.begin() + qsizetype(to), [&](quint32 a, quint32 b) {
                    return S.SumOrderAscending ? rows[a].Quant < rows[b].Quant : rows[a].Quant > rows[b].Quant;
                });
            from = to;
        }
    }
    // The rows moved into their places along the cycles of the order, without a second copy of them.
    for (size_t i = 0; i < n; ++i) {
        if (order[i] == i)
            continue;
        const RIncExpItem held = rows[i];
        size_t to = i;
        for (size_t from = order[to]; from != i; from = order[to]) {
            rows[to] = rows[from];
            order[to] = quint32(to);
            to = from;
        }
        rows[to] = held;
        order[to] = quint32(to);
    }
}

} // namespace

void TRptIncExpFm::LoadRows()
{
    auto lines = std::make_shared<TIncExpLines>();
    const TReportSet &s = *ReportSet;
    const bool detail = s.ListDetail;
    // Descriptions are read only where the report shows them: as groups, or beside the listed lines.
    const bool descriptions = s.GroupByDescri || (detail && s.Showdescribe);
    TTextPlaces intern(lines->Texts); // each text once: the rows hold their places in the list
    TWalkTextPlaces names(intern);
    TWalkTextPlaces descriptionTexts(intern, s.GroupByDescri ? QStringLiteral("无") : QString());
    const int noDescription = intern(QString());
    std::vector<RIncExpItem> &rows = lines->Rows;
    // With details each row's group; without, the groups are the rows, each line summed into its own.
    std::vector<quint32> groupOf;
    TGroupIndex groups;
    const TPrintedRowKeys keys = printedRowKeys(s);
    TPrintedIncExp::TRow lastKey{};
    quint32 lastGroup = 0;
    bool hasLast = false;
    // Persons are read where the report shows them: as groups, or beside the listed lines.
    const bool persons = s.GroupByPerson || detail;
    // The summed report adds its rows up per group, which no row's day or transaction enters: the
    // lines the book's checkpoint covers may come summed.
    WalkLines(
        descriptions ? IncExpWalkDescriptions : persons ? IncExpWalkSums : IncExpWalkNoPersons | (detail ? 0u : unsigned(IncExpWalkTotals)),
        [&](RIncExpItem &Item, const TIncExpLineSum &Line) {
            Item.Description = descriptions ? descriptionTexts(Line.Description) : noDescription;
            const TPrintedIncExp::TRow key = PrintedRowOf(keys, Item.CType, Item.FatherID, Item.CategoryID, Item.AcctID,
                                                          Item.PersonID, Item.Description);
            if (!hasLast || key != lastKey) {
                bool added = false;
                lastGroup = groups.FindOrAdd(key, added);
                lastKey = key;
                hasLast = true;
                if (added && !detail) {
                    // A group's row is its first line: its names are looked up once.
                    Item.CName = names(Line.Name);
                    rows.push_back(Item);
                    return;
                }
            }
            if (detail) {
                Item.CName = names(Line.Name);
                rows.push_back(Item);
                groupOf.push_back(lastGroup);
            } else {
                rows[lastGroup].LocalQuant += Item.LocalQuant;
            }
        },
        QStringLiteral("准备报表数据..."));
    rows.shrink_to_fit();
    sortRows(*lines, s, groupOf, groups.size());
    lines->Accts = incExpNamesOf(QStringLiteral("select ID as id,Name as name from TBStdAcct"));
    lines->Persons = incExpNamesOf(QStringLiteral("select ID as id,Name as name from TBPerson"));
    lines->Categories = incExpNamesOf(QStringLiteral("select ID as id,CName as name from TBCategory"));
    lines->Currencies = incExpNamesOf(QStringLiteral("select TransObjID as id,ChineseName as name from TBCurrency"));
    m_lines = std::move(lines);
}

void TRptIncExpFm::BuildReport()
{
    TReportFormFm::BuildReport();
    LoadRows();
    const std::vector<RIncExpItem> &rows = m_lines->Rows;
    SetHasData(!rows.empty());
    if (rows.empty())
        return;
    ManualBuild();
    ShowReport();
}

namespace {

// What a printed row of the daily report shows: a group row, a line, a parent's total or one of the
// closing rows, with the line it stands for and the place of its sum.
struct TIncExpEntry
{
    enum Kind : quint8 { Descr, Acct, Person, IncExpKind, Parent, Child, Detail, ParentTotal, Income, Expense, Total, Note };
    quint8 What;
    int Row;  // the line (the group's first line for a group row, the parent's first for its total)
    int Sum;  // the place of the sum in the sums
};

// Where the columns and the group names of the daily report go.
struct TIncExpColumns
{
    enum { cAcct, cPerson, cCategory, cDate, cDescr, cAmount, cCurr, cCount };
    int width[cCount];
    int left[cCount];
    bool shown[cCount];
    int descrIndent = 0, acctIndent = 0, personIndent = 0, kindIndent = 0, parentIndent = 0, childIndent = 0;
    int nameRight = 0;
};

} // namespace

void TRptIncExpFm::ManualBuild()
{
    const TReportSet &s = *ReportSet;
    const int mode = std::clamp(s.ListCategory, 0, 2);
    const bool detail = s.ListDetail;

    // Columns: account, person, category, date, description, amount, currency.
    auto columns = std::make_shared<TIncExpColumns>();
    TIncExpColumns &col = *columns;
    using C = TIncExpColumns;
    const int defaults[C::cCount] = {109, 66, 105, detail ? 77 : 0, 134, 75, 56};
    int *width = col.width;
    int *left = col.left;
    bool *shown = col.shown;
    std::copy(std::begin(defaults), std::end(defaults), width);
    const bool shownAt[C::cCount] = {detail, detail, detail && mode == 0, detail, detail && s.Showdescribe, true, true};
    std::copy(std::begin(shownAt), std::end(shownAt), shown);
    int pool = 20;
    if (s.GroupByAcct) {
        shown[C::cAcct] = false, width[C::cAcct] = 0, pool += 60;
    }
    if (s.GroupByPerson) {
        shown[C::cPerson] = false, width[C::cPerson] = 0, pool += 30;
    }
    if (mode != 0) {
        shown[C::cCategory] = false, width[C::cCategory] = 0, pool += 60;
    }
    if (s.GroupByDescri) {
        shown[C::cDescr] = false, width[C::cDescr] = 0, pool += 60;
    }
    int sum = 0;
    for (int c = 0; c < C::cCount; ++c)
        sum += width[c];
    if (sum == width[C::cAmount] + width[C::cCurr]) {
        const int amount = width[C::cAmount], curr = width[C::cCurr];
        width[C::cAmount] += int(std::lround(double(amount) / (sum + 133) * pool));
        width[C::cCurr] += int(std::lround(double(curr) / (sum + 133) * pool));
    } else {
        for (int c = 0; c < C::cCount; ++c)
            width[c] += int(std::lround(double(width[c]) / sum * pool));
    }
    int edge = RightEdge - DesignMargin;
    left[C::cCurr] = edge - width[C::cCurr] - (detail ? 0 : 30);
    left[C::cAmount] = left[C::cCurr] - width[C::cAmount] - (detail ? 0 : 30);
    for (int c = C::cDescr; c >= C::cAcct; --c)
        left[c] = left[c + 1] - width[c];
    if (shown[C::cDescr])
        width[C::cDescr] -= s.GroupByPerson ? 12 : s.GroupByAcct ? 4 : 0;

    // Indents of the group levels.
    const int base = detail ? 5 : 45, step = detail ? 20 : 35;
    int level = base;
    col.descrIndent = s.GroupByDescri ? (level += step) : level;
    col.acctIndent = s.GroupByAcct ? (level += step) : level;
    col.personIndent = s.GroupByPerson ? (level += step) : level;
    col.kindIndent = level + step;
    col.parentIndent = col.kindIndent + 2 * step;
    col.childIndent = col.kindIndent + 3 * step;
    col.nameRight = shown[C::cAcct] ? left[C::cAcct] : left[C::cAmount];

    // Title, period and column heads.
    TReportRow title;
    title.Height = 34;
    title.Cells << TextCell(cellText(ReportSet->GetReportTitle()), 0, Report.ContentWidth(), BandTitle, Qt::AlignCenter, 16);
    Report.AddTitleRow(title);
    TReportRow period;
    period.Cells << TextCell(QStringLiteral("从%1到%2").arg(jetdate::formatDate(s.GetBeginDate()), jetdate::formatDate(s.GetEndDate())),
                             0, RightEdge - DesignMargin, BandPageHead, Qt::AlignRight | Qt::AlignVCenter);
    Report.AddTitleRow(period);
    TReportRow head;
    head.Height = 24;
    QStringList groups;
    if (s.GroupByDescri)
        groups << QStringLiteral("说明");
    if (s.GroupByAcct)
        groups << QStringLiteral("账户");
    if (s.GroupByPerson)
        groups << QStringLiteral("人员");
    if (mode != 0)
        groups << QStringLiteral("收支项目");
    if (!groups.isEmpty())
        head.Cells << TextCell(groups.join(QLatin1Char('/')), detail ? 10 : 45, 150, BandHead);
    const char *heads[C::cCount] = {"账户", "收支人", "收支项目", "日期", "说明", "金额", "币种"};
    for (int c = 0; c < C::cCount; ++c) {
        if (!shown[c])
            continue;
        const Qt::Alignment align = c == C::cAmount ? Qt::AlignRight | Qt::AlignVCenter
                                    : (c == C::cDate || c == C::cCurr) ? Qt::AlignCenter
                                                                       : Qt::AlignLeft | Qt::AlignVCenter;
        head.Cells << TextCell(QString::fromUtf8(heads[c]), left[c], width[c], BandHead, align);
    }
    for (TReportCell &c : head.Cells)
        c.Name = QStringLiteral("hd");
    Report.AddHeadRow(head);

    // The printed rows, with every group's sum worked out in the same pass: a group row's sum is
    // added up while its lines follow it.
    const std::shared_ptr<const TIncExpLines> lines = m_lines;
    const std::vector<RIncExpItem> &rows = lines->Rows;
    auto entries = std::make_shared<std::vector<TIncExpEntry>>();
    auto sums = std::make_shared<std::vector<Currency>>();
    // Levels: 0 description, 1 account, 2 person, 3 kind, 4 parent, 5 category.
    auto sameAt = [&](const RIncExpItem &a, const RIncExpItem &b, int Level) {
        if (s.GroupByDescri && a.Description != b.Description)
            return false;
        if (Level >= 1 && s.GroupByAcct && a.AcctID != b.AcctID)
            return false;
        if (Level >= 2 && s.GroupByPerson && a.PersonID != b.PersonID)
            return false;
        if (Level >= 3 && a.CType != b.CType)
            return false;
        if (Level >= 4 && a.FatherID != b.FatherID)
            return false;
        if (Level >= 5 && a.CategoryID != b.CategoryID)
            return false;
        return true;
    };
    // The open sum of every level (-1: none), the parent's own and whole sums apart.
    int open[6] = {-1, -1, -1, -1, -1, -1};
    int wholeParent = -1, childrenPrinted = 0;
    // The sum each sum is printed within (-1: none), and the kind of each kind's sum: the printed
    // totals are worked out from the printed rows at the end.
    std::vector<int> outer;
    std::vector<std::pair<int, int>> kindSums;
    auto newSum = [&](int Outer) {
        sums->push_back(Currency());
        outer.push_back(Outer);
        return int(sums->size()) - 1;
    };
    // The innermost open sum outside Level.
    auto openOutside = [&](int Level) {
        for (int l = Level - 1; l >= 0; --l)
            if (open[l] >= 0)
                return open[l];
        return -1;
    };
    auto add = [&](quint8 What, int Row, int Sum) { entries->push_back(TIncExpEntry{What, Row, Sum}); };
    auto closeParent = [&](int Last) {
        if (mode == 2 && childrenPrinted > 0)
            add(TIncExpEntry::ParentTotal, Last, wholeParent);
        childrenPrinted = 0;
    };
    const int n = int(rows.size());
    TRowProgress progress(QStringLiteral("生成报表..."), 65536);
    entries->reserve(size_t(n) * (detail ? 1 : 0) + 64);
    for (int i = 0; i < n; ++i) {
        progress.Step(i, n);
        const RIncExpItem &r = rows[size_t(i)];
        int from = 0; // the outermost level that changes
        if (i > 0) {
            from = 6;
            for (int level = 0; level <= 5; ++level)
                if (!sameAt(r, rows[size_t(i) - 1], level)) {
                    from = level;
                    break;
                }
        }
        if (i > 0 && from <= 4)
            closeParent(i - 1);
        for (int level = std::max(from, 0); level <= 5; ++level)
            open[level] = -1;
        if (from <= 0 && s.GroupByDescri)
            add(TIncExpEntry::Descr, i, open[0] = newSum(-1));
        if (from <= 1 && s.GroupByAcct)
            add(TIncExpEntry::Acct, i, open[1] = newSum(openOutside(1)));
        if (from <= 2 && s.GroupByPerson)
            add(TIncExpEntry::Person, i, open[2] = newSum(openOutside(2)));
        if (from <= 3) {
            add(TIncExpEntry::IncExpKind, i, open[3] = newSum(openOutside(3)));
            kindSums.emplace_back(open[3], r.CType);
        }
        if (mode >= 1 && from <= 4) {
            // With children the parent's own row and its children are printed within its total.
            wholeParent = newSum(open[3]);
            add(TIncExpEntry::Parent, i, open[4] = mode == 2 ? newSum(wholeParent) : wholeParent);
        }
        if (mode == 2 && from <= 5 && r.CategoryID != r.FatherID) {
            add(TIncExpEntry::Child, i, open[5] = newSum(wholeParent));
            ++childrenPrinted;
        }
        if (detail)
            add(TIncExpEntry::Detail, i, -1);
        for (int level = 0; level <= 3; ++level)
            if (open[level] >= 0)
                (*sums)[size_t(open[level])] += r.LocalQuant;
        if (open[4] >= 0) {
            if (mode != 2 || r.CategoryID == r.FatherID)
                (*sums)[size_t(open[4])] += r.LocalQuant;
            if (mode == 2)
                (*sums)[size_t(wholeParent)] += r.LocalQuant;
        }
        if (open[5] >= 0)
            (*sums)[size_t(open[5])] += r.LocalQuant;
    }
    closeParent(n - 1);
    // The figures as they print: a sum with nothing printed within it to the cent, every other the
    // sum of the printed figures within it (each is made after the sum it is printed within), and
    // the income and expense totals the sums of their kinds' rows.
    std::vector<char> hasInner(sums->size(), 0);
    for (int o : outer)
        if (o >= 0)
            hasInner[size_t(o)] = 1;
    std::vector<Currency> inner(sums->size());
    for (size_t k = sums->size(); k-- > 0;) {
        Currency &sum = (*sums)[k];
        sum = hasInner[k] ? inner[k] : RoundCents(sum);
        if (outer[k] >= 0)
            inner[size_t(outer[k])] += sum;
    }
    // Income and expense are told apart by the kind of the rows' category.
    Currency income, expense;
    for (const auto &[kindSum, kind] : kindSums)
        (kind == 1 ? income : expense) += (*sums)[size_t(kindSum)];
    const int incomeSum = newSum(-1), expenseSum = newSum(-1), totalSum = newSum(-1);
    (*sums)[size_t(incomeSum)] = income;
    (*sums)[size_t(expenseSum)] = expense;
    (*sums)[size_t(totalSum)] = income + expense;
    add(TIncExpEntry::Income, n - 1, incomeSum);
    add(TIncExpEntry::Expense, n - 1, expenseSum);
    add(TIncExpEntry::Total, n - 1, totalSum);
    // A currency without a rate was counted at 1: the report says which.
    const QString missing = m_missing.isEmpty() ? QString() : MissingRatesText(m_missing);
    if (!missing.isEmpty())
        add(TIncExpEntry::Note, n - 1, -1);
    entries->shrink_to_fit();

    const QString baseName = incExpBaseCurrencyName();
    const int contentWidth = Report.ContentWidth();
    auto make = [lines, entries, sums, columns, baseName, missing, contentWidth](qsizetype Index) {
        const TIncExpEntry &e = (*entries)[size_t(Index)];
        const TIncExpColumns &col = *columns;
        const RIncExpItem &r = lines->Rows[size_t(e.Row)];
        TReportRow row;
        row.Height = e.What == TIncExpEntry::Note ? 20 : 24;
        auto amountCell = [&](Currency Value, int Tag) {
            TReportCell c = AmountCell(Value.toDouble(), col.left[C::cAmount], col.width[C::cAmount], Tag);
            c.Name = QStringLiteral("md7");
            return c;
        };
        auto named = [&](const QString &Name, int Indent, int Tag, bool Rule = false) {
            TReportCell name = TextCell(Name, Indent, std::max(20, col.nameRight - Indent), Tag);
            name.Name = QStringLiteral("md1");
            name.Border = Rule;
            row.Cells << name << amountCell((*sums)[size_t(e.Sum)], Tag);
            TReportCell curr = TextCell(baseName, col.left[C::cCurr], col.width[C::cCurr], Tag, Qt::AlignCenter);
            curr.Name = QStringLiteral("md8");
            row.Cells << curr;
        };
        switch (e.What) {
        case TIncExpEntry::Descr: named(cellText(lines->Texts.at(r.Description)), col.descrIndent, BandSubtotal); break;
        case TIncExpEntry::Acct: named(cellText(lines->AcctName(r.AcctID)), col.acctIndent, BandDetail); break;
        case TIncExpEntry::Person: named(cellText(lines->PersonName(r.PersonID)), col.personIndent, BandDetail); break;
        case TIncExpEntry::IncExpKind:
            named(r.CType == 1 ? QStringLiteral("收入") : QStringLiteral("支出"), col.kindIndent, BandDetail);
            break;
        case TIncExpEntry::Parent: named(cellText(lines->FatherCName(r)), col.parentIndent, BandDetail); break;
        case TIncExpEntry::Child: named(cellText(lines->Texts.at(r.CName)), col.childIndent, BandDetail); break;
        case TIncExpEntry::ParentTotal:
            named(cellText(lines->FatherCName(r) + QStringLiteral("合计")), col.parentIndent, BandSubtotal);
            break;
        case TIncExpEntry::Income: named(QStringLiteral("收入小计:"), col.kindIndent, BandSubtotal); break;
        case TIncExpEntry::Expense: named(QStringLiteral("支出小计:"), col.kindIndent, BandSubtotal); break;
        case TIncExpEntry::Total: named(QStringLiteral("合计:"), col.kindIndent, BandTotal); break;
        case TIncExpEntry::Note: row.Cells << TextCell(missing, 0, contentWidth); break;
        default: {
            auto cell = [&](int Column, const QString &Text, Qt::Alignment Align, const char *Name) {
                if (!col.shown[Column] || Text.trimmed().isEmpty())
                    return;
                TReportCell c = TextCell(cellText(Text), col.left[Column], col.width[Column], BandDetail, Align);
                c.Name = QString::fromLatin1(Name);
                row.Cells << c;
            };
            cell(C::cAcct, lines->AcctName(r.AcctID), Qt::AlignLeft | Qt::AlignVCenter, "md2");
            cell(C::cPerson, lines->PersonName(r.PersonID), Qt::AlignLeft | Qt::AlignVCenter, "md3");
            cell(C::cCategory, lines->Texts.at(r.CName), Qt::AlignLeft | Qt::AlignVCenter, "md4");
            cell(C::cDate, jetdate::formatDate(r.Day), Qt::AlignCenter, "md5");
            cell(C::cDescr, lines->Texts.at(r.Description), Qt::AlignLeft | Qt::AlignVCenter, "md6");
            row.Cells << amountCell(r.Quant, BandDetail);
            cell(C::cCurr, lines->Currencies.value(r.TransObjectID), Qt::AlignCenter, "md8");
            break;
        }
        }
        return row;
    };
    auto height = [entries](qsizetype Index) { return (*entries)[size_t(Index)].What == TIncExpEntry::Note ? 20 : 24; };
    Report.SetRowSource(std::make_shared<TRowsOnDemand>(qsizetype(entries->size()), height, make));
}

void TRptIncExpFm::BuildChart()
{
    TReportFormFm::BuildChart();
    const bool byPerson = rzGpperchart->isChecked();
    const QHash<int, QString> persons = incExpNamesOf(QStringLiteral("select ID as id,Name as name from TBPerson"));
    auto personName = [&](int ID) {
        const QString name = persons.value(ID).trimmed();
        return name.isEmpty() ? QStringLiteral("无") : name;
    };
    // Each line goes into its month's (or person's) bar and its category's (or person's) slice as it
    // is read; a month's caption is made once.
    TIncExpGraphList bars, pie;
    QHash<int, QString> monthCaption;
    // The bars' and the period's income and expense as the report prints its totals for its
    // setting: each line in the printed row it is added into (its description, account and
    // person as far as the report groups by them, its kind, and its parent or category as far as
    // the report lists them), income and expense told apart by the category's kind.
    const TReportSet &s = *ReportSet;
    // Descriptions by their text ("无" for a blank one), as the report groups them.
    QHash<QString, int> textKey;
    const TPrintedRowKeys keys = printedRowKeys(s);
    auto rowOf = [&](const TReadLine &Line) {
        const RIncExpItem &r = Line.Item;
        int description = 0;
        if (s.GroupByDescri) {
            const QString text = Line.Description.trimmed().isEmpty() ? QStringLiteral("无") : Line.Description;
            description = *textKey.insert(text, textKey.value(text, int(textKey.size())));
        }
        return PrintedRowOf(keys, r.CType, r.FatherID, r.CategoryID, r.AcctID, r.PersonID, description);
    };
    QHash<const TIncExpGraphItem *, TPrintedIncExp> printedBars;
    TPrintedIncExp printed;
    ReadLines(s.GroupByDescri, byPerson || s.GroupByPerson,
              [&](TReadLine &Line) {
                  const RIncExpItem &r = Line.Item;
                  const TPrintedIncExp::TRow row = rowOf(Line);
                  const bool spent = r.CType != 1;
                  printed.AddToRow(spent, row, r.LocalQuant);
                  if (byPerson) {
                      TIncExpGraphItem &b = bars.FindOrAddByID(r.PersonID);
                      b.ID = r.PersonID;
                      b.Caption = personName(r.PersonID);
                      b.Add(r.LocalQuant);
                      printedBars[&b].AddToRow(spent, row, r.LocalQuant);
                      TIncExpGraphItem &p = pie.FindOrAddByID(r.PersonID);
                      p.ID = r.PersonID;
                      p.Caption = b.Caption;
                      p.Add(r.LocalQuant);
                      return;
                  }
                  const QDate day = jetdate::toDate(r.Day);
                  const int key = day.year() * 100 + day.month();
                  auto caption = monthCaption.find(key);
                  if (caption == monthCaption.end())
                      caption = monthCaption.insert(key, day.toString(QStringLiteral("yyyy-MM")));
                  TIncExpGraphItem &b = bars.FindOrAddByCaption(*caption);
                  b.Caption = *caption;
                  b.Add(r.LocalQuant);
                  printedBars[&b].AddToRow(spent, row, r.LocalQuant);
                  pie.FindOrAddByIDAndCaption(r.CategoryID, Line.CName).Add(r.LocalQuant);
              },
              QString());
    bars.SortByCaption();
    m_barCategories.clear();
    m_barIncome.clear();
    m_barExpense.clear();
    for (int i = 0; i < bars.Count(); ++i) {
        m_barCategories << bars[i].Caption;
        const TPrintedIncExp &bar = printedBars[&bars[i]];
        m_barIncome << bar.Income().toDouble();
        m_barExpense << bar.Expense().toDouble();
    }
    m_barPage = 0;
    Bar->AxisMin = Bar->AxisMax = 0;
    ShowBarPage();

    const bool income = RzRBIn->isChecked();
    if (income)
        pie.SortByIncome();
    else
        pie.SortByExpense();
    QList<TChartPoint> slices;
    double other = 0;
    const double totalIncome = printed.Income().toDouble(), totalExpense = printed.Expense().toDouble();
    for (int i = pie.Count() - 1; i >= 0; --i) {
        const double v = (income ? pie[i].IncomeSum : pie[i].ExpenseSum).toDouble();
        if (v <= 0)
            continue;
        if (slices.size() < PieSlices) {
            slices << TChartPoint{pie[i].Caption, v};
            if (gbk::byteLength(pie[i].Caption) >= 11)
                m_pieMarksHidden = true;
        } else {
            other += v;
        }
    }
    if (other > 0)
        slices << TChartPoint{QStringLiteral("其它"), other};
    Pie->Clear();
    Pie->SetTitle(income ? QStringLiteral("收入对比饼图") : QStringLiteral("支出对比饼图"));
    if (slices.isEmpty())
        Pie->ShowNoData();
    else
        Pie->ShowSlices(slices, !m_pieMarksHidden);
    lbTotalIncome->setText(FormatAmount(2, true, totalIncome));
    lbTotalExpense->setText(FormatAmount(2, true, totalExpense));
    const double balance = totalIncome - totalExpense;
    lbTotalBalance->setText((balance < 0 ? QStringLiteral("-") : QString()) + FormatAmount(2, true, std::abs(balance)));
}

int TRptIncExpFm::BarPageCount() const
{
    return std::max(1, int((m_barCategories.size() + IncExpBarsPerPage - 1) / IncExpBarsPerPage));
}

void TRptIncExpFm::ShowBarPage()
{
    const int first = m_barPage * IncExpBarsPerPage;
    const int count = std::min<int>(IncExpBarsPerPage, int(m_barCategories.size()) - first);
    Bar->Clear();
    Bar->SetTitle(QString());
    if (count <= 0) {
        Bar->ShowNoData();
        return;
    }
    Bar->ShowBars(m_barCategories.mid(first, count), {TBarSeriesData{QStringLiteral("收入"), IncomeColor, m_barIncome.mid(first, count)},
                                                      TBarSeriesData{QStringLiteral("支出"), ExpenseColor, m_barExpense.mid(first, count)}});
    if (BarPageCount() > 1)
        Bar->SetTitle(TLsChart::PageCaption(m_barPage + 1, BarPageCount()));
}

void TRptIncExpFm::btnChartLeftClick()
{
    if (m_barPage > 0) {
        --m_barPage;
        ShowBarPage();
    }
}

void TRptIncExpFm::btnChartRigthClick()
{
    if (m_barPage + 1 < BarPageCount()) {
        ++m_barPage;
        ShowBarPage();
    }
}

void TRptIncExpFm::ShiftBarAxis(double Share)
{
    double lo = Bar->AxisMin, hi = Bar->AxisMax;
    if (lo == 0 && hi == 0) {
        const int first = m_barPage * IncExpBarsPerPage;
        for (int i = first; i < std::min<int>(first + IncExpBarsPerPage, int(m_barIncome.size())); ++i)
            hi = std::max({hi, m_barIncome[i], m_barExpense[i]});
        if (hi <= 0)
            return;
    }
    const double shift = (hi - lo) * Share;
    Bar->AxisMin = lo + shift;
    Bar->AxisMax = hi + shift;
    ShowBarPage();
}

void TRptIncExpFm::btnChartUpClick() { ShiftBarAxis(0.1); }
void TRptIncExpFm::btnChartDownClick() { ShiftBarAxis(-0.1); }

void TRptIncExpFm::PrintChart()
{
    TReportFormFm::PrintChart();
    if (pnlBar->isVisible())
        PrintChartTitled(Bar, pnlBar->title());
    if (pnlPie->isVisible())
        PrintChartTitled(Pie, pnlPie->title());
}

} // namespace reports
