#include "RptDebtRights.h"

#include "AssetSums.h"
#include "PeriodPresets.h"
#include "ReportLimits.h"
#include "RptTotalAsset.h"

#include "ColorUnit.h"
#include "LsChart.h"

#include "DBAccess.h"
#include "ReportSet.h"
#include "Statistic.h"
#include "tvUtils.h"

#include <QCheckBox>
#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

// Sums of one balance query: per account in its currency, per account and person in the base currency.
struct TBalanceSums
{
    QHash<int, TAcctSum> Accts;
    QHash<QPair<int, int>, double> Persons;
};

void sumBalances(const QList<TBalanceRow> &Rows, TRateBook &Rates, int Base, TBalanceSums &Sums)
{
    for (const TBalanceRow &r : Rows) {
        TAcctSum &s = Sums.Accts[r.AcctId];
        if (s.AcctId == 0) {
            s.AcctId = r.AcctId;
            s.AcctName = r.AcctName;
            s.AType = r.AcctType;
            s.LocalCurr = r.LocalCurr;
        }
        const double quant = Rates.Convert(r.Bala, r.TransObjectID, s.LocalCurr);
        s.Quant = RoundAmount(s.Quant + quant);
        const QPair<int, int> key(r.AcctId, r.PersonID);
        Sums.Persons[key] = RoundAmount(Sums.Persons.value(key) + Rates.Convert(quant, s.LocalCurr, Base));
    }
    // Each account's and each person's sum to the cent, as printed: the footers add these.
    for (TAcctSum &s : Sums.Accts)
        s.Quant = RoundCents(s.Quant);
    for (double &v : Sums.Persons)
        v = RoundCents(v);
}

// Columns of the report.
constexpr int ColPerson = 0, DebtRightsColAcct = 110, DebtRightsColCurr = 260, ColOpen = 330, ColChange = 459, ColEnd = 588, DebtRightsAmountWidth = 130;

TReportRow rowOf(const QList<TReportCell> &Cells)
{
    TReportRow row;
    row.Cells = Cells;
    return row;
}

// A page opened for one account (its page ID) reports that account only, for the length of a build:
// the stored report set keeps the reader's own choice of accounts.
class TAcctScope
{
public:
    TAcctScope(TReportSet &Set, int AcctId)
        : m_set(Set), m_kept(Set.AcctSetString)
    {
        if (AcctId > 0)
            m_set.AcctSetString = QString::number(AcctId);
    }
    ~TAcctScope() { m_set.AcctSetString = m_kept; }

private:
    TReportSet &m_set;
    QString m_kept;
};

QString kindName(int Kind) { return Kind == 2 ? QStringLiteral("债务") : QStringLiteral("债权"); }

} // namespace

TRptDebtRightsFm::TRptDebtRightsFm(QWidget *parent)
    : TReportFormFm(parent)
{
    setObjectName(QStringLiteral("TRptDebtRightsFm"));
    ckDetail = new QCheckBox(QStringLiteral("列明细"), PnSimpleCustom);
    ckDetail->setObjectName(QStringLiteral("ckDetail"));
    ckAcct = new QCheckBox(QStringLiteral("按账户分组"), PnSimpleCustom);
    ckAcct->setObjectName(QStringLiteral("ckAcct"));
    CkPer = new QCheckBox(QStringLiteral("按人员分组"), PnSimpleCustom);
    CkPer->setObjectName(QStringLiteral("CkPer"));
    CbDesp = new QCheckBox(QStringLiteral("列说明"), PnSimpleCustom);
    CbDesp->setObjectName(QStringLiteral("CbDesp"));
    CustomLayout->insertWidget(1, ckDetail);
    CustomLayout->insertWidget(2, ckAcct);
    CustomLayout->insertWidget(3, CkPer);
    CustomLayout->insertWidget(4, CbDesp);
    connect(ckDetail, &QCheckBox::clicked, this, [this](bool On) {
        ReportSet->ListDetail = On;
        ReportSet->SaveToIni();
    });
    connect(CbDesp, &QCheckBox::clicked, this, [this](bool On) {
        ReportSet->Showdescribe = On;
        ReportSet->SaveToIni();
    });
    connect(ckAcct, &QCheckBox::clicked, this, [this](bool On) {
        ReportSet->GroupByAcct = On;
        ReportSet->SaveToIni();
    });
    connect(CkPer, &QCheckBox::clicked, this, [this](bool On) {
        ReportSet->GroupByPerson = On;
        ReportSet->SaveToIni();
    });
    connect(RzTabControl, &QTabBar::currentChanged, this, [this](int Index) {
        for (QCheckBox *box : {ckDetail, ckAcct, CkPer, CbDesp})
            box->setVisible(Index != 1);
    });

    auto makePanel = [this](const QString &Name, const QString &Title, QLabel *&TitleBar, TLsChart *&Pie, const QString &ChartName) {
        auto *panel = new QWidget(TabSheet2);
        panel->setObjectName(Name);
        auto *column = new QVBoxLayout(panel);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        TitleBar = new QLabel(Title, panel);
        TitleBar->setObjectName(Name + QStringLiteral("Title"));
        TitleBar->setMargin(3);
        Pie = new TLsChart(panel);
        Pie->setObjectName(ChartName);
        Pie->viewport()->installEventFilter(this);
        column->addWidget(TitleBar);
        column->addWidget(Pie, 1);
        TabSheet2->layout()->addWidget(panel);
        return panel;
    };
    pnlLend = makePanel(QStringLiteral("pnlLend"), QStringLiteral("债权"), pnlLendTitle, Chart, QStringLiteral("Chart"));
    pnlBorrow = makePanel(QStringLiteral("pnlBorrow"), QStringLiteral("债务"), pnlBorrowTitle, ChartBorrow, QStringLiteral("ChartBorrow"));
    TabSheet2->layout()->setContentsMargins(15, 4, 15, 4);
    TabSheet2->layout()->setSpacing(4);
    ApplyTheme(); // the base applied it before the pies existed
}

void TRptDebtRightsFm::ApplyTheme()
{
    TReportFormFm::ApplyTheme();
    if (!Chart || !ChartBorrow)
        return;
    const TChildFormTheme &theme = CurrentScheme().ChildForm;
    const QColor back = ToQColor(theme.ChartColor);
    for (TLsChart *pie : {Chart, ChartBorrow}) {
        pie->setBackgroundBrush(back);
        pie->chart()->setBackgroundBrush(back);
    }
    for (QLabel *bar : {pnlLendTitle, pnlBorrowTitle}) {
        bar->setAutoFillBackground(true);
        QPalette p = bar->palette();
        p.setColor(QPalette::Window, ToQColor(theme.ChartHeaderColor));
        p.setColor(QPalette::WindowText, ToQColor(theme.PanelHeaderFontColor));
        bar->setPalette(p);
    }
}

bool TRptDebtRightsFm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        TLsChart *pie = watched == Chart->viewport() ? Chart : watched == ChartBorrow->viewport() ? ChartBorrow : nullptr;
        if (pie && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // One pie fills the tab; a second click shows both again.
            QWidget *other = pie == Chart ? pnlBorrow : pnlLend;
            other->setVisible(!other->isVisible());
            return true;
        }
        if (pie && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            // A right click makes this pie the turning one and starts or stops the turning.
            m_rotating = pie;
            if (Timer2->isActive())
                Timer2->stop();
            else
                Timer2->start();
            return true;
        }
    }
    return TReportFormFm::eventFilter(watched, event);
}

void TRptDebtRightsFm::SetDefaultOptions()
{
    HasChart = true;
    ReportSet->ReportIndex = 12;
    ReportSet->AcctTypeSetStr = QStringLiteral("1,2,3,4,5,6,7,8,9,10,12,13");
    ReportSet->AcctSetString.clear();
    ReportSet->CategorySetStr.clear();
    ReportSet->ObjSetStr.clear();
    ReportSet->SecuTypeStr.clear();
    ReportSet->DateSectIndex = 0;
    const QDate today = jetdate::toDate(ReportToday());
    ReportSet->SetBeginDate(jetdate::fromDate(QDate(today.year(), today.month(), 1)));
    ReportSet->SetEndDate(ReportToday());
    ReportSet->GroupByPerson = true;
    ReportSet->GroupByAcct = false;
    ReportSet->Showdescribe = false;
    ReportSet->ListDetail = false;
    ReportSet->EnabledListDetail = true;
    ReportSet->EnabledGroupByAcct = true;
    ReportSet->EnabledGroupByPerson = true;
    ReportSet->ShowObjRange = true;
    ReportSet->ShowPersonRange = true;
    ReportSet->ShowSumRange = true;
}

void TRptDebtRightsFm::OptionsChanged()
{
    ckDetail->setChecked(ReportSet->ListDetail);
    ckAcct->setChecked(ReportSet->GroupByAcct);
    CkPer->setChecked(ReportSet->GroupByPerson);
    CbDesp->setChecked(ReportSet->Showdescribe);
}

void TRptDebtRightsFm::RefreshData()
{
    OptionsChanged();
    TReportFormFm::RefreshData();
}

void TRptDebtRightsFm::BuildChart()
{
    TReportFormFm::BuildChart();
    const TAcctScope scope(*ReportSet, PageId);
    FillAssetChart(Chart, 1, false, ReportSet.get());
    FillAssetChart(ChartBorrow, 2, false, ReportSet.get());
    pnlLendTitle->setText(Chart->Title());
    pnlBorrowTitle->setText(ChartBorrow->Title());
}

void TRptDebtRightsFm::PrintChart()
{
    if (pnlLend->isVisible())
        PrintChartTitled(Chart, pnlLendTitle->text());
    if (pnlBorrow->isVisible())
        PrintChartTitled(ChartBorrow, pnlBorrowTitle->text());
}

void TRptDebtRightsFm::BuildReport()
{
    TReportFormFm::BuildReport();
    Lines.clear();
    TReportSet &set = *ReportSet;
    const TAcctScope scope(set, PageId);
    const bool byAcct = set.GroupByAcct, byPerson = set.GroupByPerson, details = set.ListDetail,
               withNotes = set.Showdescribe;
    const int base = BaseCurrencyId();
    TRateBook rates;
    // The period's lines per account and person, when they are listed.
    struct TDetail
    {
        TDateTime Day = 0;
        QString Name, Note;
        double Quant = 0, Fee = 0;
    };
    QHash<QPair<int, int>, QList<TDetail>> detailsOf;
    TBalanceSums end, period;
    QHash<int, int> accounts;
    {
        TLsQuery q;
        TStatistic statistic(&q);
        // The balances to the end and over the period from one read of the lines. Any failure ends
        // the build: a partial list of debts would be a wrong one.
        TBalanceRows balances;
        if (!statistic.ReadBalances(set, TBalanceRows::UpTo | TBalanceRows::Period, balances) || !FillAssetAccounts(set, accounts)) {
            ShowErrorBox(QStringLiteral("读取账户余额失败，无法生成报表。"));
            SetHasData(false);
            return;
        }
        sumBalances(balances.UpToRows, rates, base, end);
        sumBalances(balances.PeriodRows, rates, base, period);
        QString detailSql;
        statistic.GetDebtTransSQL(set, detailSql);
        if (details && !q.OpenSQL(detailSql, jet::FetchMode::ForwardOnly)) {
            ShowErrorBox(QStringLiteral("读取交易明细失败，无法生成报表。"));
            SetHasData(false);
            return;
        }
        if (details) {
            for (; !q.Eof(); q.Next()) {
                const QPair<int, int> key(q.FieldByName(u"acctid")->AsInteger(), byPerson ? q.FieldByName(u"PersonID")->AsInteger() : 0);
                detailsOf[key] << TDetail{q.FieldByName(u"TransDate")->AsDateTime(), q.FieldByName(u"TransName")->AsString(),
                                          q.FieldByName(u"Description")->AsString(), q.FieldByName(u"quant")->AsFloat(),
                                          q.FieldByName(u"fee")->AsFloat()};
            }
            for (QList<TDetail> &list : detailsOf)
                std::stable_sort(list.begin(), list.end(), [](const TDetail &a, const TDetail &b) { return a.Day < b.Day; });
        }
    }
    const TAmountRange range = AcctAmountRange(set);
    for (const TAcctSum &a : std::as_const(end.Accts)) {
        // Every account in debt at the end, and every loan account with a balance.
        const bool listed = a.AType == 6 ? a.Quant != 0 : a.Quant < 0;
        if (!listed || !accounts.contains(a.AcctId))
            continue;
        const double change = period.Accts.value(a.AcctId).Quant;
        if (!range.Contains(change))
            continue;
        TDebtLine line;
        line.AcctKind = a.Quant < 0 ? 2 : 1;
        line.AcctId = a.AcctId;
        line.AcctName = a.AcctName;
        line.AType = a.AType;
        line.LocalCurr = a.LocalCurr;
        if (!byPerson) {
            line.Change = change;
            line.End = a.Quant;
            // The account's figures (to the cent) converted and taken to the cent once.
            const double rate = rates.Rate(a.LocalCurr, base);
            line.BaseChange = CentsIn(change, rate);
            line.BaseEnd = CentsIn(a.Quant, rate);
            Lines << line;
            continue;
        }
        for (auto it = end.Persons.cbegin(); it != end.Persons.cend(); ++it) {
            if (it.key().first != a.AcctId)
                continue;
            TDebtLine p = line;
            p.PersonId = it.key().second;
            p.BaseEnd = p.End = it.value();
            p.BaseChange = p.Change = period.Persons.value(it.key());
            if (p.End != 0 || p.Change != 0)
                Lines << p;
        }
    }
    if (Lines.isEmpty()) {
        SetHasData(false);
        return;
    }
    std::stable_sort(Lines.begin(), Lines.end(), [byPerson](const TDebtLine &a, const TDebtLine &b) {
        if (a.AcctKind != b.AcctKind)
            return a.AcctKind < b.AcctKind;
        if (byPerson && a.PersonId != b.PersonId)
            return a.PersonId < b.PersonId;
        return a.AcctId < b.AcctId;
    });

    const QString baseName = CurrencyName(base);
    const int width = Report.ContentWidth();
    TReportRow title = rowOf({TextCell(set.GetReportTitle(), 0, width, BandTitle, Qt::AlignCenter, 16)});
    title.Height = 34;
    Report.AddTitleRow(title);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    QList<TReportCell> heads;
    if (byPerson)
        heads << TextCell(QStringLiteral("人员"), ColPerson, 110, BandHead);
    if (byAcct || details)
        heads << TextCell(QStringLiteral("账户"), DebtRightsColAcct, 150, BandHead);
    heads << TextCell(QStringLiteral("币种"), DebtRightsColCurr, 70, BandHead) << TextCell(QStringLiteral("期初余额"), ColOpen, DebtRightsAmountWidth, BandHead, right)
          << TextCell(QStringLiteral("本期差额"), ColChange, DebtRightsAmountWidth, BandHead, right)
          << TextCell(QStringLiteral("期末余额"), ColEnd, DebtRightsAmountWidth, BandHead, right);
    Report.AddHeadRow(rowOf(heads));

    // Opening, change and closing; the opening is always the closing less the change.
    auto sums = [&](const QString &Label, int LabelLeft, const QString &Curr, double Change, double End, int Tag, bool Frame) {
        QList<TReportCell> cells{TextCell(Label, LabelLeft, DebtRightsColCurr - LabelLeft, Tag), TextCell(Curr, DebtRightsColCurr, 70, Tag)};
        for (const auto &[value, left] : {std::pair{RoundAmount(End - Change), ColOpen}, std::pair{Change, ColChange}, std::pair{End, ColEnd}}) {
            TReportCell c = AmountCell(value, left, DebtRightsAmountWidth, Tag);
            c.Border = Frame;
            cells << c;
        }
        Report.AddRow(rowOf(cells));
    };

    qsizetype i = 0;
    while (i < Lines.size()) {
        const int kind = Lines[i].AcctKind;
        Report.AddRow(rowOf({TextCell(kindName(kind), ColPerson, 110, BandSubtotal)}));
        double kindChange = 0, kindEnd = 0;
        while (i < Lines.size() && Lines[i].AcctKind == kind) {
            const int person = Lines[i].PersonId;
            if (byPerson && (byAcct || details))
                Report.AddRow(rowOf({TextCell(PersonName(person), ColPerson, 110)}));
            double personChange = 0, personEnd = 0;
            while (i < Lines.size() && Lines[i].AcctKind == kind && (!byPerson || Lines[i].PersonId == person)) {
                const TDebtLine &l = Lines[i];
                if (details) {
                    Report.AddRow(rowOf({TextCell(l.AcctName, DebtRightsColAcct, 150, BandSubtotal)}));
                    QList<TReportCell> head{TextCell(QStringLiteral("日期"), DebtRightsColAcct, 80, BandHead),
                                            TextCell(QStringLiteral("活动"), DebtRightsColAcct + 80, 140, BandHead),
                                            TextCell(QStringLiteral("本金增减"), ColOpen, DebtRightsAmountWidth, BandHead, right),
                                            TextCell(QStringLiteral("利息收付"), ColChange, DebtRightsAmountWidth, BandHead, right)};
                    if (withNotes)
                        head << TextCell(QStringLiteral("说明"), ColEnd + 10, DebtRightsAmountWidth - 10, BandHead);
                    Report.AddRow(rowOf(head));
                    for (const TDetail &d : detailsOf.value(qMakePair(l.AcctId, l.PersonId))) {
                        QList<TReportCell> cells{TextCell(jetdate::formatDate(d.Day), DebtRightsColAcct, 80),
                                                 TextCell(d.Name, DebtRightsColAcct + 80, 140), AmountCell(d.Quant, ColOpen, DebtRightsAmountWidth),
                                                 AmountCell(d.Fee, ColChange, DebtRightsAmountWidth)};
                        if (withNotes)
                            cells << TextCell(d.Note, ColEnd + 10, DebtRightsAmountWidth - 10);
                        Report.AddRow(rowOf(cells));
                    }
                }
                if (byAcct || details)
                    sums(l.AcctName, DebtRightsColAcct, byPerson ? baseName : CurrencyName(l.LocalCurr), l.Change, l.End, BandDetail,
                         details);
                personChange = RoundAmount(personChange + l.BaseChange);
                personEnd = RoundAmount(personEnd + l.BaseEnd);
                ++i;
            }
            if (byPerson && (byAcct || details || personChange != 0))
                sums(PersonName(person), ColPerson, baseName, personChange, personEnd, BandDetail, byAcct || details);
            kindChange = RoundAmount(kindChange + personChange);
            kindEnd = RoundAmount(kindEnd + personEnd);
        }
        sums(kindName(kind) + QStringLiteral("本金合计"), ColPerson, baseName, kindChange, kindEnd, BandSubtotal, true);
    }
    if (const QString note = MissingRatesText(rates); !note.isEmpty())
        Report.AddRow(rowOf({TextCell(note, 0, width)}));
    ShowReport();
}

} // namespace reports
