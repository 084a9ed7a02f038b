#include "RptExchangeDetail.h"

#include "AssetSums.h"
#include "HoldingsKit.h"
#include "PeriodPresets.h"
#include "PeriodStrip.h"

#include "tvDatetimePicker.h"

#include "DBAccess.h"
#include "ErrProcess.h"
#include "ReportSet.h"
#include "Statistic.h"
#include "tvUtils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPrintPreviewWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace reports {

namespace {

struct ExchangeDetailTColumn
{
    const char *Head;
    int Width;
};
constexpr std::array<ExchangeDetailTColumn, 8> Columns{{{"账户", 110},
                                          {"交易日期", 80},
                                          {"交易类型", 90},
                                          {"买入货币", 80},
                                          {"买入量", 95},
                                          {"卖出货币", 80},
                                          {"卖出量", 95},
                                          {"兑换价", 85}}};

// "#,##0.##" or "#,##0.####": thousands separators, up to Decimals decimals, no trailing zeros.
QString shortText(double Value, int Decimals)
{
    QString text = PatternText(Value, Decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

struct TDealing
{
    int Acct = 0;
    QString AcctName;
    TDateTime Date = 0;
    QString TransName;
    int InCurr = 0, OutCurr = 0;
    bool HasIn = false, HasOut = false;
    double InSum = 0, OutSum = 0, Price = 0;
};

} // namespace

TRptExchangeDetailFm::TRptExchangeDetailFm(QWidget *parent) : TReportFormFm(parent)
{
    setObjectName(QStringLiteral("TRptExchangeDetailFm"));
    Panel = new QWidget(PnSimpleCustom);
    Panel->setObjectName(QStringLiteral("Panel"));
    auto *row = new QHBoxLayout(Panel);
    row->setContentsMargins(0, 0, 0, 0);
    const TPeriodControls period = AddPeriodControls(Panel, row, QStringList(DateSectNames.cbegin(), DateSectNames.cend()));
    CbDateSect = period.CbDateSect;
    edBeginDate = period.edBeginDate;
    edEndDate = period.edEndDate;
    CustomLayout->insertWidget(1, Panel);
    connect(CbDateSect, &QComboBox::activated, this, &TRptExchangeDetailFm::CbDateSectChange);
    edBeginDate->OnChange = [this](QObject *) { DateEdited(); };
    edEndDate->OnChange = [this](QObject *) { DateEdited(); };
}

void TRptExchangeDetailFm::SetDefaultOptions()
{
    HasChart = false;
    TReportSet &s = *ReportSet;
    s.ReportIndex = 10;
    s.GroupByAcct = true;
    s.AcctTypeSet = quint16(1u << 12);
    s.ShowObjRange = true;
    s.DateSectIndex = PeriodThisMonth;
    TDateTime begin = 0, end = 0;
    GetPeriodDates(PeriodThisMonth, begin, end);
    s.SetBeginDate(begin);
    s.SetEndDate(end);
}

void TRptExchangeDetailFm::OptionsChanged()
{
    m_loading = true;
    const TReportSet &s = *ReportSet;
    ShowPeriod(s, CbDateSect, edBeginDate, edEndDate);
    m_loading = false;
}

void TRptExchangeDetailFm::CbDateSectChange(int Index)
{
    ChoosePeriodPreset(*ReportSet, Index, edBeginDate, edEndDate, m_loading);
}

void TRptExchangeDetailFm::DateEdited()
{
    TakeTypedPeriod(*ReportSet, CbDateSect, edBeginDate, edEndDate, m_loading);
}

void TRptExchangeDetailFm::BuildReport()
{
    TReportFormFm::BuildReport();
    TReportSet &set = *ReportSet;
    QList<TDealing> rows;
    bool opened = false;
    try {
        TLsQuery q;
        TStatistic statistic(&q);
        QString sql;
        statistic.GetExchangeDetailSQL(set, sql);
        opened = q.OpenSQL(sql, jet::FetchMode::ForwardOnly);
        // The columns are found once, not on every row.
        const jet::Field *acct = opened ? q.FieldByName(u"AcctId") : nullptr, *acctName = q.FieldByName(u"AcctName"),
                         *date = q.FieldByName(u"TDate"), *transName = q.FieldByName(u"Transname"),
                         *inCurr = q.FieldByName(u"InCurrId"), *inSum = q.FieldByName(u"InSum"),
                         *outCurr = q.FieldByName(u"OutCurrID"), *outSum = q.FieldByName(u"OutSum"),
                         *price = q.FieldByName(u"Price");
        for (; opened && !q.Eof(); q.Next()) {
            TDealing d;
            d.Acct = acct->AsInteger();
            d.AcctName = acctName->AsString();
            d.Date = date->AsDateTime();
            d.TransName = transName->AsString();
            d.HasIn = !inCurr->IsNull();
            d.InCurr = inCurr->AsInteger();
            d.InSum = RoundAmount(inSum->AsFloat());
            d.HasOut = !outCurr->IsNull();
            d.OutCurr = outCurr->AsInteger();
            d.OutSum = RoundAmount(outSum->AsFloat());
            d.Price = price->AsFloat();
            rows << d;
        }
    } catch (const std::exception &e) {
        // A failed query is written to the log and said, never a silent empty page.
        TErrProcess::WriteExceptionLog(e, GetTitle());
        opened = false;
    }
    if (!opened) {
        ShowErrorBox(QStringLiteral("读取外汇交易明细失败，无法生成报表。"));
        Report.Clear();
        ReportView->updatePreview();
        SetHasData(false);
        return;
    }
    if (rows.isEmpty()) {
        SetHasData(false);
        return;
    }
    std::stable_sort(rows.begin(), rows.end(), [](const TDealing &a, const TDealing &b) {
        return a.Acct != b.Acct ? a.Acct < b.Acct : a.Date < b.Date;
    });

    // The rows are kept small and made when a page is shown: a group's head (its account's name) and
    // its dealings; every name is looked up now, not while a page is painted.
    TNameBook names;
    auto currencies = std::make_shared<QHash<int, QString>>();
    auto heads = std::make_shared<QHash<int, QString>>(); // the account of each group
    auto entries = std::make_shared<std::vector<int>>();  // a dealing's index, or -1 - index for its group's head
    entries->reserve(size_t(rows.size()) + 16);
    int acct = -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const TDealing &d = rows[i];
        if (d.Acct != acct) {
            acct = d.Acct;
            heads->insert(acct, d.AcctName.isEmpty() ? names.Acct(d.Acct) : d.AcctName);
            entries->push_back(-1 - int(i));
        }
        for (const auto &[has, curr] : {std::pair{d.HasIn, d.InCurr}, std::pair{d.HasOut, d.OutCurr}})
            if (has && !currencies->contains(curr))
                currencies->insert(curr, names.Currency(curr));
        entries->push_back(int(i));
    }
    std::array<int, 8> lefts{};
    int left = 0;
    for (size_t c = 0; c < Columns.size(); ++c) {
        lefts[c] = left;
        left += Columns[c].Width;
    }
    const int width = Report.ContentWidth();
    Report.AddTitleRow(MakeRow({TextCell(set.GetReportTitle(), 0, width, BandTitle, Qt::AlignCenter, 16)}, 34));
    Report.AddTitleRow(MakeRow({TextCell(PeriodText(set.GetBeginDate(), set.GetEndDate()), 0, width, BandPageHead,
                                         Qt::AlignCenter)}));
    QList<TReportCell> headCells;
    for (size_t c = 0; c < Columns.size(); ++c) {
        const bool number = c == 4 || c == 6 || c == 7;
        headCells << TextCell(QString::fromUtf8(Columns[c].Head), lefts[c], Columns[c].Width, BandHead,
                              number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    }
    Report.AddHeadRow(MakeRow(headCells));
    auto dealings = std::make_shared<QList<TDealing>>(std::move(rows));
    auto make = [dealings, currencies, heads, entries, lefts](qsizetype Index) {
        auto text = [&](int Col, const QString &Text, int Tag = BandDetail) {
            return TextCell(Text, lefts[size_t(Col)], Columns[size_t(Col)].Width, Tag);
        };
        auto number = [&](int Col, const QString &Text) {
            return NumberCell(Text, lefts[size_t(Col)], Columns[size_t(Col)].Width);
        };
        const int e = (*entries)[size_t(Index)];
        if (e < 0)
            return MakeRow({text(0, heads->value((*dealings)[-1 - e].Acct), BandSubtotal)});
        const TDealing &d = (*dealings)[e];
        QList<TReportCell> cells{text(1, jetdate::toDate(d.Date).toString(QStringLiteral("yyyy-MM-dd"))), text(2, d.TransName)};
        if (d.HasIn)
            cells << text(3, currencies->value(d.InCurr)) << number(4, shortText(d.InSum, 2));
        if (d.HasOut)
            cells << text(5, currencies->value(d.OutCurr)) << number(6, shortText(std::fabs(d.OutSum), 2));
        cells << number(7, shortText(std::fabs(d.Price), 4));
        return MakeRow(cells);
    };
    Report.SetRowSource(std::make_shared<TRowsOnDemand>(qsizetype(entries->size()), [](qsizetype) { return 20; }, make));
    ShowReport();
}

} // namespace reports
