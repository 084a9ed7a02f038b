#include "RptAcctCapitalDetail.h"

#include "PeriodPresets.h"

#include "ProgressUnit.h"
#include "tvDatetimePicker.h"

#include "Book.h"
#include "BusiSetting.h"
#include "DBAccess.h"
#include "PriceMemory.h"
#include "ReportSet.h"
#include "Statistic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace reports {

namespace {

// Columns (units from the margin).
constexpr int ColAcct = 0, AcctWidth = 200;
constexpr int ColType = 90, TypeWidth = 110;
constexpr int ColCat = 200, CatWidth = 90;
constexpr int ColDate = 290, DateWidth = 76;
constexpr int ColDesc = 366, DescWidth = 130;
constexpr int ColIn = 496, ColOut = 586, AmountWidth = 90;
constexpr int ColCurr = 676, CurrWidth = 42;

QHash<int, QString> namesOf(const QString &Sql)
{
    QHash<int, QString> names;
    TLsQuery q;
    if (q.OpenSQL(Sql, jet::FetchMode::ForwardOnly))
        for (; !q.Eof(); q.Next())
            names.insert(q.FieldByName(u"id")->AsInteger(), q.FieldByName(u"name")->AsString());
    return names;
}

int baseCurrency() { return TheBusiSetting ? TheBusiSetting->GetBaseCurrency() : 1; }

TReportCell named(TReportCell Cell, const char *Name)
{
    Cell.Name = QString::fromLatin1(Name);
    return Cell;
}

TReportCell amountText(Currency Value, int Left, int Tag, const char *Name)
{
    return named(TextCell(FormatAmount(2, true, Value.toDouble()), Left, AmountWidth, Tag, Qt::AlignRight | Qt::AlignVCenter), Name);
}

TReportCell background(int Tag, const char *Name)
{
    return named(TextCell(QStringLiteral(" "), 0, TReportDoc::A4Width - 2 * TReportDoc::Margin, Tag), Name);
}

} // namespace

TRptAcctCapitalDetailFm::TRptAcctCapitalDetailFm(QWidget *parent) : TReportFormFm(parent)
{
    setWindowTitle(QStringLiteral("资金流量"));
    BuildStrip();
}

TRptAcctCapitalDetailFm::~TRptAcctCapitalDetailFm() = default;

void TRptAcctCapitalDetailFm::BuildStrip()
{
    auto *strip = new QWidget(PnSimpleCustom);
    strip->setObjectName(QStringLiteral("pnlStrip"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    CbDateSect = new QComboBox(strip);
    CbDateSect->setObjectName(QStringLiteral("CbDateSect"));
    for (const QString &name : DateSectNames)
        CbDateSect->addItem(name);
    row->addWidget(CbDateSect);
    row->addWidget(new QLabel(QStringLiteral("开始"), strip));
    edBeginDate = new TLsDatetimePicker(strip);
    edBeginDate->setObjectName(QStringLiteral("edBeginDate"));
    edBeginDate->setFixedWidth(120);
    row->addWidget(edBeginDate);
    row->addWidget(new QLabel(QStringLiteral("结束"), strip));
    edEndDate = new TLsDatetimePicker(strip);
    edEndDate->setObjectName(QStringLiteral("edEndDate"));
    edEndDate->setFixedWidth(120);
    row->addWidget(edEndDate);
    AcctGroupCk = new QCheckBox(QStringLiteral("按账户分组"), strip);
    AcctGroupCk->setObjectName(QStringLiteral("AcctGroupCk"));
    RzCBListChild = new QCheckBox(QStringLiteral("列明细"), strip);
    RzCBListChild->setObjectName(QStringLiteral("RzCBListChild"));
    ckbShowDescription = new QCheckBox(QStringLiteral("列说明"), strip);
    ckbShowDescription->setObjectName(QStringLiteral("ckbShowDescription"));
    for (QWidget *w : std::initializer_list<QWidget *>{AcctGroupCk, RzCBListChild, ckbShowDescription})
        row->addWidget(w);
    row->addStretch(1);
    CustomLayout->addWidget(strip, 1);

    connect(CbDateSect, &QComboBox::activated, this, &TRptAcctCapitalDetailFm::CbDateSectChange);
    auto dateEdited = [this](bool Begin) {
        if (m_loading || !ReportSet)
            return;
        if (Begin)
            ReportSet->SetBeginDate(edBeginDate->Date());
        else
            ReportSet->SetEndDate(edEndDate->Date());
        ReportSet->DateSectIndex = PeriodCustom;
        m_loading = true;
        CbDateSect->setCurrentIndex(PeriodCustom);
        m_loading = false;
        SaveSet();
    };
    edBeginDate->OnChange = [dateEdited](QObject *) { dateEdited(true); };
    edEndDate->OnChange = [dateEdited](QObject *) { dateEdited(false); };
    auto flag = [this](QCheckBox *Box, bool TReportSet::*Field) {
        connect(Box, &QCheckBox::toggled, this, [this, Field](bool On) {
            if (m_loading || !ReportSet)
                return;
            ReportSet.get()->*Field = On;
            SaveSet();
        });
    };
    flag(AcctGroupCk, &TReportSet::GroupByAcct);
    flag(RzCBListChild, &TReportSet::ListDetail);
    flag(ckbShowDescription, &TReportSet::Showdescribe);
}

QString TRptAcctCapitalDetailFm::GetTitle()
{
    const QString title = QStringLiteral("资金流量表");
    lbRPTCaption->setText(title);
    return title;
}

void TRptAcctCapitalDetailFm::SetDefaultOptions()
{
    TReportSet &s = *ReportSet;
    s.ReportIndex = 3;
    s.AcctSetString.clear();
    s.CategorySetStr.clear();
    s.ObjSetStr.clear();
    s.SecuTypeStr.clear();
    s.AcctTypeSetStr = QStringLiteral("1,2,3,4,8,9,10,12");
    s.AcctTypeSet = 0;
    for (int kind : {1, 2, 3, 4, 8, 9, 10, 12})
        s.AcctTypeSet |= quint16(1u << kind);
    s.DateSectIndex = PeriodAll;
    s.ListDetail = s.ListChild = s.Showdescribe = true;
    s.GroupByAcct = s.GroupByObj = s.GroupByCategory = s.GroupByPerson = false;
    s.DateOrderAscending = true;
    s.SumOrderAscending = false;
    s.ShowCategoryRange = s.ShowObjRange = s.ShowPersonRange = true;
    s.EnabledGroupByAcct = true;
    s.EnabledGroupByObj = s.EnabledGroupByCategory = s.EnabledGroupByPerson = false;
    s.ShowGroupDateSect = s.OrderByDate = s.OrderBySum = false;
    s.EnabledListDetail = s.EnabledListChild = false;
    HasChart = false;
}

void TRptAcctCapitalDetailFm::SaveSet()
{
    if (!m_loading && ReportSet)
        ReportSet->SaveToIni();
}

void TRptAcctCapitalDetailFm::showEvent(QShowEvent *event)
{
    OptionsChanged();
    TReportFormFm::showEvent(event);
}

void TRptAcctCapitalDetailFm::resizeEvent(QResizeEvent *event)
{
    TReportFormFm::resizeEvent(event);
    // The report sits in the middle of a wide preview.
    if (QScrollBar *bar = ReportView->findChild<QScrollBar *>(); bar && bar->orientation() == Qt::Horizontal)
        bar->setValue((bar->minimum() + bar->maximum()) / 2);
}

void TRptAcctCapitalDetailFm::OptionsChanged()
{
    if (!ReportSet)
        return;
    const TReportSet &s = *ReportSet;
    m_loading = true;
    edBeginDate->SetDate(s.GetBeginDate());
    edEndDate->SetDate(s.GetEndDate());
    CbDateSect->setCurrentIndex(std::clamp(int(s.DateSectIndex), 0, PeriodKinds - 1));
    RzCBListChild->setChecked(s.ListDetail);
    AcctGroupCk->setChecked(s.GroupByAcct);
    ckbShowDescription->setChecked(s.Showdescribe);
    m_loading = false;
}

void TRptAcctCapitalDetailFm::CbDateSectChange(int Index)
{
    if (!ReportSet)
        return;
    m_loading = true;
    SetPeriodPickers(Index, edBeginDate, edEndDate);
    m_loading = false;
    ReportSet->DateSectIndex = Index;
    ReportSet->SetBeginDate(edBeginDate->Date());
    ReportSet->SetEndDate(edEndDate->Date());
    SaveSet();
}

void TRptAcctCapitalDetailFm::LoadRows()
{
    m_rows.clear();
    TReportSet &s = *ReportSet;
    TLsQuery q;
    TStatistic statistic(&q);
    QString movements;
    statistic.GetAcctCapitalDetailSQL(s, movements);
    QString sql = QStringLiteral("select *,iif(Amount>=0,\"流入\",\"流出\")as Cashflow from (") + movements + QLatin1Char(')');
    if (!s.ListDetail) {
        if (s.GroupByAcct)
            sql = QStringLiteral("select acctid, Cashflow,sum(b.Amount) as Amount,max(b.categoryID) as categoryID ,"
                                 "max(b.TransDate) as TransDate,Transname ,TransObjectID,transType,AcctCurrType,AcctType,"
                                 "AcctTypeName, description from (")
                + sql
                + QStringLiteral(") b  group by acctid,Transname ,TransObjectID, transType,TransName,AcctCurrType,AcctType,"
                                 "AcctTypeName,Cashflow,description");
        else
            sql = QStringLiteral("select 0 as acctid,Cashflow, sum(b.Amount) as Amount,max(b.categoryID) as categoryID ,"
                                 "max(b.TransDate) as TransDate,Transname ,TransObjectID,transType,AcctCurrType,0 as "
                                 "AcctType,\"\" as AcctTypeName, description from (")
                + sql
                + QStringLiteral(") b  group by Transname ,TransObjectID, transType,TransName,AcctCurrType,Cashflow,description");
    }
    if (!q.OpenSQL(sql, jet::FetchMode::ForwardOnly))
        return;
    const QHash<int, QString> accts = namesOf(QStringLiteral("select ID as id,Name as name from TBStdAcct"));
    const QHash<int, QString> currencies = namesOf(QStringLiteral("select TransObjID as id,ChineseName as name from TBCurrency"));
    const QHash<int, QString> categories = namesOf(QStringLiteral("select ID as id,CName as name from TBCategory"));
    const int base = baseCurrency();
    QHash<std::pair<int, int>, double> rates;
    auto rate = [&](int From, int To) {
        if (From == To)
            return 1.0;
        auto it = rates.find({From, To});
        if (it == rates.end())
            it = rates.insert({From, To}, PriceMemory ? PriceMemory->GetRate(From, To) : 1.0);
        return *it;
    };
    for (; !q.Eof(); q.Next()) {
        TCapitalFlowRow r;
        r.AcctID = q.FieldByName(u"AcctID")->AsInteger();
        r.AcctType = q.FieldByName(u"AcctType")->AsInteger();
        r.TransObjectID = q.FieldByName(u"TransObjectID")->AsInteger();
        r.AcctCurrType = q.FieldByName(u"AcctCurrType")->AsInteger();
        r.TransType = q.FieldByName(u"transType")->AsInteger();
        r.CategoryID = q.FieldByName(u"categoryID")->AsInteger();
        r.TransDate = std::floor(q.FieldByName(u"TransDate")->AsDateTime());
        r.Amount = q.FieldByName(u"Amount")->AsCurrency();
        r.TransName = q.FieldByName(u"TransName")->AsString();
        r.Description = q.FieldByName(u"description")->AsString();
        r.AcctLocalAmount = Currency::fromDouble(r.Amount.toDouble() * rate(r.TransObjectID, r.AcctCurrType));
        r.BaseAmount = Currency::fromDouble(r.Amount.toDouble() * rate(r.TransObjectID, base));
        r.AcctName = accts.value(r.AcctID);
        r.ObjName = currencies.value(r.TransObjectID);
        r.AcctCurrName = currencies.value(r.AcctCurrType);
        r.CategoryName = categories.value(r.CategoryID);
        m_rows.push_back(std::move(r));
    }
    // By account with grouping; else inflows before outflows (an explicit key, not the text).
    // Within that, movements by date; summed kinds by kind and currency.
    const bool byAcct = s.GroupByAcct, detail = s.ListDetail;
    std::stable_sort(m_rows.begin(), m_rows.end(), [byAcct, detail](const TCapitalFlowRow &a, const TCapitalFlowRow &b) {
        const auto order = [detail](const TCapitalFlowRow &r) {
            return detail ? std::tuple(r.TransDate, 0, 0) : std::tuple(TDateTime(0), r.TransType, r.TransObjectID);
        };
        if (byAcct)
            return std::tuple(a.AcctType, a.AcctID, order(a)) < std::tuple(b.AcctType, b.AcctID, order(b));
        return std::tuple(a.Inflow() ? 0 : 1, a.AcctType, order(a)) < std::tuple(b.Inflow() ? 0 : 1, b.AcctType, order(b));
    });
}

void TRptAcctCapitalDetailFm::BuildReport()
{
    TReportFormFm::BuildReport();
    OptionsChanged();
    LoadRows();
    m_inAll = m_outAll = Currency();
    if (m_rows.empty()) {
        SetHasData(false);
        return;
    }
    ManualBuild();
    ShowReport();
}

void TRptAcctCapitalDetailFm::ManualBuild()
{
    const TReportSet &s = *ReportSet;
    const bool byAcct = s.GroupByAcct, detail = s.ListDetail, describe = s.ListDetail && s.Showdescribe;
    const int width = Report.ContentWidth();
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const QString baseName = TheBusiSetting ? TheBusiSetting->BaseCurrencyName : QString();

    TReportRow title;
    title.Height = 34;
    title.Cells << named(TextCell(ReportSet->GetReportTitle(), 0, width, BandTitle, Qt::AlignCenter, 16), "Memo2");
    Report.AddTitleRow(title);
    TReportRow area;
    area.Cells << named(TextCell(QStringLiteral("从%1到%2").arg(jetdate::formatDate(s.GetBeginDate()), jetdate::formatDate(s.GetEndDate())),
                                 0, width, BandPageHead, right),
                        "Memo5");
    Report.AddTitleRow(area);
    TReportRow head;
    head.Height = 24;
    head.Cells << background(BandHead, "Memo6");
    if (byAcct)
        head.Cells << named(TextCell(QStringLiteral("账户名称"), ColAcct, ColType - ColAcct, BandHead), "Memo7");
    head.Cells << named(TextCell(QStringLiteral("交易类型"), ColType, TypeWidth, BandHead), "Memo8");
    if (detail)
        head.Cells << named(TextCell(QStringLiteral("收支项目"), ColCat, CatWidth, BandHead), "Memo24")
                   << named(TextCell(QStringLiteral("交易日期"), ColDate, DateWidth, BandHead, Qt::AlignCenter), "Memo9");
    if (describe)
        head.Cells << named(TextCell(QStringLiteral("说明"), ColDesc, DescWidth, BandHead), "Memo31");
    head.Cells << named(TextCell(QStringLiteral("流入金额"), ColIn, AmountWidth, BandHead, right), "Memo10")
               << named(TextCell(QStringLiteral("流出金额"), ColOut, AmountWidth, BandHead, right), "Memo26")
               << named(TextCell(QStringLiteral("币种"), ColCurr, CurrWidth, BandHead, Qt::AlignCenter), "Memo11");
    Report.AddHeadRow(head);

    Currency groupIn, groupOut;
    const size_t n = m_rows.size();
    for (size_t i = 0; i < n; ++i) {
        const TCapitalFlowRow &r = m_rows[i];
        if (i % 1000 == 0 && n > 5000)
            ShowProgress(int(n), int(i), QStringLiteral("生成报表..."));
        if (byAcct && (i == 0 || r.AcctID != m_rows[i - 1].AcctID)) {
            groupIn = groupOut = Currency();
            TReportRow g;
            g.Cells << background(BandSubtotal, "Memo29")
                    << named(TextCell(r.AcctName, ColAcct, AcctWidth, BandSubtotal), "Memo1");
            Report.AddRow(g);
        }
        TReportRow d;
        d.Cells << background(BandDetail, "Memo30") << named(TextCell(r.TransName, ColType, TypeWidth), "Memo12");
        if (detail) {
            d.Cells << named(TextCell(r.CategoryName, ColCat, CatWidth), "Memo25")
                    << named(TextCell(jetdate::formatDate(r.TransDate), ColDate, DateWidth, BandDetail, Qt::AlignCenter), "Memo13");
        }
        if (describe)
            d.Cells << named(TextCell(r.Description, ColDesc, DescWidth), "md8");
        if (r.Inflow()) {
            groupIn += r.AcctLocalAmount;
            m_inAll += r.BaseAmount;
            d.Cells << amountText(r.Amount, ColIn, BandDetail, "Memo14");
        } else {
            groupOut -= r.AcctLocalAmount;
            m_outAll -= r.BaseAmount;
            d.Cells << amountText(-r.Amount, ColOut, BandDetail, "Memo27");
        }
        d.Cells << named(TextCell(r.ObjName, ColCurr, CurrWidth, BandDetail, Qt::AlignCenter), "Memo15");
        Report.AddRow(d);
        if (byAcct && (i + 1 == n || m_rows[i + 1].AcctID != r.AcctID)) {
            TReportRow f;
            f.Cells << background(BandSubtotal, "Memo16")
                    << named(TextCell(QStringLiteral("小计（按%1）").arg(r.AcctCurrName), ColType, ColIn - ColType, BandSubtotal), "Memo18")
                    << amountText(groupIn, ColIn, BandSubtotal, "Memo20") << amountText(groupOut, ColOut, BandSubtotal, "Memo22");
            Report.AddRow(f);
        }
    }
    HideProgress();
    TReportRow sum;
    sum.Height = 24;
    sum.Cells << background(BandTotal, "Memo17")
              << named(TextCell(QStringLiteral("合计（按%1）").arg(baseName), ColType, ColIn - ColType, BandTotal), "Memo19")
              << amountText(m_inAll, ColIn, BandTotal, "Memo21") << amountText(m_outAll, ColOut, BandTotal, "Memo23");
    Report.AddRow(sum);
}

} // namespace reports
