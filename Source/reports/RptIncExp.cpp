#include "RptIncExp.h"

#include "ColorUnit.h"

#include "AssetSums.h"
#include "IncExpGraphList.h"
#include "PeriodPresets.h"
#include "ReportLimits.h"

#include "LsChart.h"
#include "ProgressUnit.h"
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
    auto *top = new QHBoxLayout;
    auto *bottom = new QHBoxLayout;
    grid->addLayout(top);
    grid->addLayout(bottom);
    CustomLayout->addWidget(strip, 1);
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

void TRptIncExpFm::LoadRows(bool ForChart, std::vector<RIncExpItem> &Rows)
{
    Rows.clear();
    TLsQuery q;
    TStatistic statistic(&q);
    QString sql;
    statistic.GetIncExpSQL(*ReportSet, false, sql);
    if (!q.OpenSQL(sql))
        return;
    const int total = q.RecordCount();
    if (total <= 0)
        return;
    const QHash<int, QString> accts = incExpNamesOf(QStringLiteral("select ID as id,Name as name from TBStdAcct"));
    const QHash<int, QString> persons = incExpNamesOf(QStringLiteral("select ID as id,Name as name from TBPerson"));
    const QHash<int, QString> categories = incExpNamesOf(QStringLiteral("select ID as id,CName as name from TBCategory"));
    // The amount range is a pair of numbers tested on the line's own amount, never query text.
    const TAmountRange range = TransAmountRange(*ReportSet);
    const int base = incExpBaseCurrency();
    QHash<int, double> rates;
    TRateBook rateBook;
    const bool progress = !ForChart;
    int done = 0;
    Rows.reserve(size_t(total));
    for (q.First(); !q.Eof(); q.Next(), ++done) {
        if (progress && done % 500 == 0)
            ShowProgress(total, done, QStringLiteral("准备报表数据..."));
        RIncExpItem r;
        r.Quant = q.FieldByName(u"Quant")->AsCurrency();
        if (r.Quant.isZero() || !range.Contains(std::abs(r.Quant.toDouble())))
            continue;
        r.TransID = q.FieldByName(u"TransID")->AsInteger();
        r.TransDate = std::floor(q.FieldByName(u"TransDate")->AsDateTime());
        r.AcctID = q.FieldByName(u"AcctID")->AsInteger();
        r.CategoryID = q.FieldByName(u"CategoryID")->AsInteger();
        r.CType = q.FieldByName(u"CType")->AsInteger();
        r.CName = q.FieldByName(u"CName")->AsString();
        r.FatherID = q.FieldByName(u"FatherID")->AsInteger();
        r.FatherCName = r.FatherID != 0 ? categories.value(r.FatherID) : r.CName;
        r.TransObjectID = q.FieldByName(u"TransObjectID")->AsInteger();
        r.PersonID = q.FieldByName(u"personID")->AsInteger();
        r.Person = persons.value(r.PersonID).trimmed();
        if (r.Person.isEmpty())
            r.Person = QStringLiteral("无");
        r.AcctName = accts.value(r.AcctID).trimmed();
        if (r.AcctName.isEmpty())
            r.AcctName = QStringLiteral("无");
        r.Description = q.FieldByName(u"Description")->AsString();
        if (ReportSet->GroupByDescri && r.Description.trimmed().isEmpty())
            r.Description = QStringLiteral("无");
        auto rate = rates.find(r.TransObjectID);
        if (rate == rates.end())
            rate = rates.insert(r.TransObjectID, rateBook.Rate(r.TransObjectID, base));
        r.LocalQuant = Currency::fromDouble(r.Quant.toDouble() * *rate);
        Rows.push_back(std::move(r));
    }
    m_missing = rateBook.Missing();
    if (progress)
        HideProgress();
}

void TRptIncExpFm::BuildReport()
{
    TReportFormFm::BuildReport();
    LoadRows(false, m_rows);
    const TReportSet &s = *ReportSet;
    // Groups outermost first, then the kind and the category levels, then the detail orderings.
    const int mode = std::clamp(s.ListCategory, 0, 2);
    const bool byDate = s.ListDetail && s.OrderByDate, bySum = s.ListDetail && s.OrderBySum;
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const RIncExpItem &a, const RIncExpItem &b) {
        if (s.GroupByDescri && a.Description != b.Description)
            return a.Description < b.Description;
        if (s.GroupByAcct && a.AcctID != b.AcctID)
            return a.AcctID < b.AcctID;
        if (s.GroupByPerson && a.PersonID != b.PersonID)
            return a.PersonID < b.PersonID;
        if (a.CType != b.CType)
            return a.CType < b.CType;
        if (mode >= 1 && a.FatherID != b.FatherID)
            return a.FatherID < b.FatherID;
        if (mode == 2 && a.CategoryID != b.CategoryID)
            return a.CategoryID < b.CategoryID;
        if (byDate && a.TransDate != b.TransDate)
            return s.DateOrderAscending ? a.TransDate < b.TransDate : a.TransDate > b.TransDate;
        if (bySum && a.Quant != b.Quant)
            return s.SumOrderAscending ? a.Quant < b.Quant : a.Quant > b.Quant;
        return false;
    });
    SetHasData(!m_rows.empty());
    if (m_rows.empty())
        return;
    ManualBuild();
    ShowReport();
}

void TRptIncExpFm::ManualBuild()
{
    const TReportSet &s = *ReportSet;
    const int mode = std::clamp(s.ListCategory, 0, 2);
    const bool detail = s.ListDetail;

    // Columns: account, person, category, date, description, amount, currency.
    enum { cAcct, cPerson, cCategory, cDate, cDescr, cAmount, cCurr, cCount };
    const int defaults[cCount] = {109, 66, 105, detail ? 77 : 0, 134, 75, 56};
    int width[cCount];
    std::copy(std::begin(defaults), std::end(defaults), width);
    bool shown[cCount] = {detail, detail, detail && mode == 0, detail, detail && s.Showdescribe, true, true};
    int pool = 20;
    if (s.GroupByAcct) {
        shown[cAcct] = false, width[cAcct] = 0, pool += 60;
    }
    if (s.GroupByPerson) {
        shown[cPerson] = false, width[cPerson] = 0, pool += 30;
    }
    if (mode != 0) {
        shown[cCategory] = false, width[cCategory] = 0, pool += 60;
    }
    if (s.GroupByDescri) {
        shown[cDescr] = false, width[cDescr] = 0, pool += 60;
    }
    int sum = 0;
    for (int w : width)
        sum += w;
    if (sum == width[cAmount] + width[cCurr]) {
        const int amount = width[cAmount], curr = width[cCurr];
        width[cAmount] += int(std::lround(double(amount) / (sum + 133) * pool));
        width[cCurr] += int(std::lround(double(curr) / (sum + 133) * pool));
    } else {
        for (int &w : width)
            w += int(std::lround(double(w) / sum * pool));
    }
    int left[cCount];
    int edge = RightEdge - DesignMargin;
    left[cCurr] = edge - width[cCurr] - (detail ? 0 : 30);
    left[cAmount] = left[cCurr] - width[cAmount] - (detail ? 0 : 30);
    for (int c = cDescr; c >= cAcct; --c)
        left[c] = left[c + 1] - width[c];
    if (shown[cDescr])
        width[cDescr] -= s.GroupByPerson ? 12 : s.GroupByAcct ? 4 : 0;

    // Indents of the group levels.
    const int base = detail ? 5 : 45, step = detail ? 20 : 35;
    int level = base;
    const int descrIndent = s.GroupByDescri ? (level += step) : level;
    const int acctIndent = s.GroupByAcct ? (level += step) : level;
    const int personIndent = s.GroupByPerson ? (level += step) : level;
    const int kindIndent = level + step;
    const int parentIndent = kindIndent + 2 * step, childIndent = kindIndent + 3 * step;
    const int nameRight = shown[cAcct] ? left[cAcct] : left[cAmount];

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
    const char *heads[cCount] = {"账户", "收支人", "收支项目", "日期", "说明", "金额", "币种"};
    for (int c = 0; c < cCount; ++c) {
        if (!shown[c])
            continue;
        const Qt::Alignment align = c == cAmount ? Qt::AlignRight | Qt::AlignVCenter
                                    : (c == cDate || c == cCurr) ? Qt::AlignCenter
                                                                 : Qt::AlignLeft | Qt::AlignVCenter;
        head.Cells << TextCell(QString::fromUtf8(heads[c]), left[c], width[c], BandHead, align);
    }
    for (TReportCell &c : head.Cells)
        c.Name = QStringLiteral("hd");
    Report.AddHeadRow(head);

    const QString baseName = incExpBaseCurrencyName();
    const QHash<int, QString> currencies = incExpNamesOf(QStringLiteral("select TransObjID as id,ChineseName as name from TBCurrency"));
    auto amountCell = [&](Currency Value, int Tag) {
        TReportCell c = AmountCell(Value.toDouble(), left[cAmount], width[cAmount], Tag);
        c.Name = QStringLiteral("md7");
        return c;
    };
    auto groupRow = [&](const QString &Name, int Indent, Currency Sum, int Tag) {
        TReportRow row;
        row.Height = 24;
        TReportCell name = TextCell(cellText(Name), Indent, std::max(20, nameRight - Indent), Tag);
        name.Name = QStringLiteral("md1");
        row.Cells << name << amountCell(Sum, Tag);
        TReportCell curr = TextCell(baseName, left[cCurr], width[cCurr], Tag, Qt::AlignCenter);
        curr.Name = QStringLiteral("md8");
        row.Cells << curr;
        Report.AddRow(row);
    };

    // Group keys from the outermost: a change at one level prints that level and every one below.
    const size_t n = m_rows.size();
    auto sameAt = [&](const RIncExpItem &a, const RIncExpItem &b, int Level) {
        // Levels: 0 description, 1 account, 2 person, 3 kind, 4 parent, 5 category.
        if (s.GroupByDescri && a.Description != b.Description)
            return false;
        if (Level >= 1 && s.GroupByAcct && a.AcctID != b.AcctID)
            return false;
        if (Level >= 2 && s.GroupByPerson && a.Person != b.Person)
            return false;
        if (Level >= 3 && a.CType != b.CType)
            return false;
        if (Level >= 4 && a.FatherID != b.FatherID)
            return false;
        if (Level >= 5 && a.CategoryID != b.CategoryID)
            return false;
        return true;
    };
    // The sum of the run of rows from First that share its keys down to Level.
    auto runSum = [&](size_t First, int Level, bool OwnCategoryOnly = false) {
        Currency total;
        for (size_t j = First; j < n && sameAt(m_rows[j], m_rows[First], Level); ++j)
            if (!OwnCategoryOnly || m_rows[j].CategoryID == m_rows[j].FatherID)
                total += m_rows[j].LocalQuant;
        return total;
    };
    // Start of the run the row belongs to at Level, for the subtotals of group rows printed late.
    Currency income, expense;
    int childrenPrinted = 0;
    size_t parentStart = 0;
    auto closeParent = [&](size_t Last) {
        if (mode == 2 && childrenPrinted > 0)
            groupRow(m_rows[Last].FatherCName + QStringLiteral("合计"), parentIndent, runSum(parentStart, 4), BandSubtotal);
        childrenPrinted = 0;
    };
    for (size_t i = 0; i < n; ++i) {
        if (i % 500 == 0)
            ShowProgress(int(n), int(i), QStringLiteral("生成报表..."));
        const RIncExpItem &r = m_rows[i];
        int from = 0; // the outermost level that changes
        if (i > 0) {
            from = 6;
            for (int level = 0; level <= 5; ++level)
                if (!sameAt(r, m_rows[i - 1], level)) {
                    from = level;
                    break;
                }
        }
        if (i > 0 && from <= 4)
            closeParent(i - 1);
        if (from <= 0 && s.GroupByDescri)
            groupRow(r.Description, descrIndent, runSum(i, 0), BandSubtotal);
        if (from <= 1 && s.GroupByAcct)
            groupRow(r.AcctName, acctIndent, runSum(i, 1), BandDetail);
        if (from <= 2 && s.GroupByPerson)
            groupRow(r.Person, personIndent, runSum(i, 2), BandDetail);
        if (from <= 3)
            groupRow(r.CType == 1 ? QStringLiteral("收入") : QStringLiteral("支出"), kindIndent, runSum(i, 3), BandDetail);
        if (mode >= 1 && from <= 4) {
            parentStart = i;
            groupRow(r.FatherCName, parentIndent, runSum(i, 4, mode == 2), BandDetail);
        }
        if (mode == 2 && from <= 5 && r.CategoryID != r.FatherID) {
            groupRow(r.CName, childIndent, runSum(i, 5), BandDetail);
            ++childrenPrinted;
        }
        if (detail) {
            TReportRow row;
            row.Height = 24;
            auto cell = [&](int Column, const QString &Text, Qt::Alignment Align, const char *Name) {
                if (!shown[Column] || Text.trimmed().isEmpty())
                    return;
                TReportCell c = TextCell(cellText(Text), left[Column], width[Column], BandDetail, Align);
                c.Name = QString::fromLatin1(Name);
                row.Cells << c;
            };
            cell(cAcct, r.AcctName, Qt::AlignLeft | Qt::AlignVCenter, "md2");
            cell(cPerson, r.Person, Qt::AlignLeft | Qt::AlignVCenter, "md3");
            cell(cCategory, r.CName, Qt::AlignLeft | Qt::AlignVCenter, "md4");
            cell(cDate, jetdate::formatDate(r.TransDate), Qt::AlignCenter, "md5");
            cell(cDescr, r.Description, Qt::AlignLeft | Qt::AlignVCenter, "md6");
            row.Cells << amountCell(r.Quant, BandDetail);
            cell(cCurr, currencies.value(r.TransObjectID), Qt::AlignCenter, "md8");
            Report.AddRow(row);
        }
    }
    closeParent(n - 1);
    HideProgress();
    // Income and expense are told apart by the kind of the row's category.
    for (const RIncExpItem &r : m_rows)
        (r.CType == 1 ? income : expense) += r.LocalQuant;
    auto closing = [&](const QString &Name, Currency Sum, int Tag, bool Rule) {
        TReportRow row;
        row.Height = 24;
        TReportCell name = TextCell(Name, kindIndent, std::max(20, nameRight - kindIndent), Tag);
        name.Name = QStringLiteral("md1");
        name.Border = Rule;
        row.Cells << name << amountCell(Sum, Tag);
        TReportCell curr = TextCell(baseName, left[cCurr], width[cCurr], Tag, Qt::AlignCenter);
        curr.Name = QStringLiteral("md8");
        row.Cells << curr;
        Report.AddRow(row);
    };
    closing(QStringLiteral("收入小计:"), income, BandSubtotal, false);
    closing(QStringLiteral("支出小计:"), expense, BandSubtotal, false);
    closing(QStringLiteral("合计:"), income + expense, BandTotal, false);
    if (!m_missing.isEmpty()) {
        // A currency without a rate was counted at 1: the report says which.
        TReportRow note;
        note.Cells << TextCell(MissingRatesText(m_missing), 0, Report.ContentWidth());
        Report.AddRow(note);
    }
}

void TRptIncExpFm::BuildChart()
{
    TReportFormFm::BuildChart();
    std::vector<RIncExpItem> rows;
    LoadRows(true, rows);
    const bool byPerson = rzGpperchart->isChecked();

    TIncExpGraphList bars;
    for (const RIncExpItem &r : rows) {
        if (byPerson) {
            TIncExpGraphItem &b = bars.FindOrAddByID(r.PersonID);
            b.ID = r.PersonID;
            b.Caption = r.Person;
            b.Add(r.LocalQuant);
        } else {
            const QString month = jetdate::toDate(r.TransDate).toString(QStringLiteral("yyyy-MM"));
            TIncExpGraphItem &b = bars.FindOrAddByCaption(month);
            b.Caption = month;
            b.Add(r.LocalQuant);
        }
    }
    bars.SortByCaption();
    m_barCategories.clear();
    m_barIncome.clear();
    m_barExpense.clear();
    for (int i = 0; i < bars.Count(); ++i) {
        m_barCategories << bars[i].Caption;
        m_barIncome << bars[i].IncomeSum.toDouble();
        m_barExpense << bars[i].ExpenseSum.toDouble();
    }
    m_barPage = 0;
    Bar->AxisMin = Bar->AxisMax = 0;
    ShowBarPage();

    TIncExpGraphList pie;
    for (const RIncExpItem &r : rows) {
        TIncExpGraphItem &b = byPerson ? pie.FindOrAddByID(r.PersonID) : pie.FindOrAddByIDAndCaption(r.CategoryID, r.CName);
        if (byPerson) {
            b.ID = r.PersonID;
            b.Caption = r.Person;
        }
        b.Add(r.LocalQuant);
    }
    const bool income = RzRBIn->isChecked();
    if (income)
        pie.SortByIncome();
    else
        pie.SortByExpense();
    QList<TChartPoint> slices;
    double other = 0, totalIncome = 0, totalExpense = 0;
    for (int i = pie.Count() - 1; i >= 0; --i) {
        const double v = (income ? pie[i].IncomeSum : pie[i].ExpenseSum).toDouble();
        totalIncome += pie[i].IncomeSum.toDouble();
        totalExpense += pie[i].ExpenseSum.toDouble();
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
