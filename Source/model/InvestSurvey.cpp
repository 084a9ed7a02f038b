#include "InvestSurvey.h"

#include "AcctObjBalance.h"
#include "BondCalc.h"
#include "PriceMemory.h"
#include "DealtPrice.h"
#include "StatisticFormat.h"

#include "DBAccess.h"
#include "ErrProcess.h"
#include "JetConnection.h"
#include "TransType.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <utility>

const std::array<QString, 12> SecuTypeNames = {
    QStringLiteral("证券指数"), QStringLiteral("深A股"), QStringLiteral("沪A股"),  QStringLiteral("深债券"),
    QStringLiteral("沪债券"),   QStringLiteral("深基金"), QStringLiteral("沪基金"), QStringLiteral("深B股"),
    QStringLiteral("沪B股"),    QStringLiteral("港股"),   QStringLiteral("纳斯达克"), QStringLiteral("其它")};

QString SecuTypeName(int SecuType)
{
    return SecuType >= 0 && SecuType < int(SecuTypeNames.size()) ? SecuTypeNames[size_t(SecuType)] : QString();
}

namespace {

constexpr int KindSecurities = 3;
constexpr int KindFunds = 4;
constexpr int KindBonds = 5;

using statisticfmt::fillArgs;
using statisticfmt::sqlDate;

// The set's security-account kind or account currency as SQL: one integer, or NULL (no account
// matches) for anything else.
QString secuTypeValue(const QString &Filter)
{
    int value = 0;
    return TextToInt(Filter, value) ? QString::number(value) : QStringLiteral("NULL");
}

// A number as the reports print it: up to 15 significant digits, no trailing zeros.
QString investSurveyFloatText(double Value)
{
    if (Value == 0)
        return QStringLiteral("0");
    return QString::number(Value, 'g', 15);
}

QString pad(int Value, int Width)
{
    QString r;
    PadLeftChar(QLatin1Char('0'), QString::number(Value), Width, r);
    return r;
}

// A date of a report line: empty before 1980 (unset dates).
QString lineDate(TDateTime Date)
{
    static const TDateTime earliest = jetdate::encodeDate(1980, 1, 1);
    if (Date < earliest || !jetdate::isValidDate(Date))
        return QString();
    return jetdate::toDate(Date).toString(QStringLiteral("yyyy-MM-dd"));
}

// A money or quantity column in units, rounded to the four places the book keeps.
double units(TLsQuery *Query, const char *Field)
{
    return Currency::fromDouble(Query->FieldByName(QLatin1String(Field))->AsFloat()).toDouble();
}

double investSurveyRate(int From, int To) { return PriceMemory ? PriceMemory->GetRate(From, To) : 1.0; }

bool isListedBond(int SecuType) { return SecuType == 3 || SecuType == 4; }

// The securities survey: per stock account and security, the quantities in and out, the money put
// in and taken out, the realised income in the period and the holding and its cost at its end. The
// stock accounts' lines are read through the account and date index and summed once per account
// and security, and the names are joined to those sums; a line's transaction is looked up only in
// the period; the object's kind is checked once per sum, not once per line. Grouping by s.AcctID,
// with "+0" on it in the join, makes the plan start from the accounts rather than walk every line of
// the book in account order. The first and second place
// holders take the survey's fees and interest (the holding list never shows them: both empty
// there); holdSecuSQL appends the order.
const char HoldSecuSQL[] =
    "SELECT g.AcctID,c.Name AS AcctName,c.CurrType AS AcctCurr,g.TransObjectID,g.InQuant,g.OutQuant,g.InvestSum,g.WithdrawSum,"
    "g.RealizedIncome,g.HoldQuant,g.HoldCost%s,b.SecuType,b.SecuCode as BondCode,b.SecuCode+b.SecuName AS BondName FROM (((SELECT "
    "s.AcctID,a.TransObjectID,Sum(iif(a.Transdate>=#%s#,iif(a.Amount>0,a.Amount,0),0)) AS InQuant,Sum(iif(a.Transdate>=#%s#,"
    "iif(a.Amount<0,a.Amount,0),0)) AS OutQuant,Sum(iif(a.Transdate>=#%s#,iif(a.ESum<0,a.ESum,0),0)) AS InvestSum,"
    "Sum(iif(a.Transdate>=#%s#,iif(a.ESum>0,a.ESum,0),0)) AS WithdrawSum,Sum(iif(a.Transdate>=#%s#,iif(a.ESum>0 or "
    "d.TransType=65,a.ESum+a.Cost,0),0)) AS RealizedIncome,Sum(a.Amount) AS HoldQuant,Sum(a.Cost) AS HoldCost%s FROM (((TbSecurityAcct "
    "AS s INNER JOIN TBStdAcct AS f ON f.ID=s.AcctID) INNER JOIN TBStatement AS a ON a.AcctID=s.AcctID+0) INNER JOIN TBSecurities AS "
    "k ON k.TransObjID=a.TransObjectID) LEFT JOIN TBTransaction AS d "
    "ON (d.ID=a.TransID and a.Transdate>=#%s#) WHERE s.SecuAcctType=%s and f.hideflag%s and s.AcctID %s in (%s) and "
    "a.Transdate<=#%s# and a.TransObjectID %s in (%s) GROUP BY s.AcctID,a.TransObjectID) AS g INNER JOIN "
    "TBStdAcct AS c ON c.ID=g.AcctID) INNER JOIN TBSecurities AS b ON b.TransObjID=g.TransObjectID) INNER JOIN TBStdTransObject AS o "
    "ON o.TransObjID=g.TransObjectID WHERE o.ObjectTypeID=3";

const char FundsSQL[] =
    " SELECT a.AcctID,c.Name AS AcctName,c.CurrType AS AcctCurr,a.TransObjectID, Sum(iif(a.Transdate>=#%s#,iif([a.Amount]>0,[a.Amount],0),0)) AS InQuant, "
    "Sum(iif(a.Transdate>=#%s#,iif([a.Amount]<0,[a.Amount],0),0)) AS OutQuant, Sum(iif(a.Transdate>=#%s#,IIf(a.ESum<0,[a.ESum],0),0)) AS InvestSum, "
    "Sum(iif(a.Transdate>=#%s#,IIf(a.ESum>0,[a.ESum],0),0)) AS WithdrawSum, Sum(iif(a.Transdate>=#%s#,iif(a.ESum>0,a.ESum+a.cost,iif(d.TransType=32,a.cost,0)),0)) AS RealizedIncome, "
    "Sum(iif(a.Transdate>=#%s#,d.TotalFee,0)) as TFee, Sum(iif((a.Transdate>=#%s#) and (d.TransType in (18,26,31)),d.Sum2,0)) AS Interest, "
    "Sum([a.Amount]) AS HoldQuant,Sum([a.Cost]) AS HoldCost, b.Code as BondCode,b.Code+b.ShortName AS BondName FROM (([select * from TBStdAcct  "
    "where ID %s in (%s)  and hideflag%s and AcctType=10]. AS c LEFT JOIN TBStatement AS a ON a.AcctId=c.ID) LEFT JOIN [select TBOpenfund.*,"
    "TBStdTransObject.ObjectTypeId from TBOpenfund Left join TBStdTransObject on TBStdTransObject.TransObjID=TBOpenfund.TransObjID]. AS b ON "
    "b.TransObjID=a.TransObjectID) Left join TBTransaction as d on a.TransID=d.ID WHERE b.ObjectTypeId=4 and c.CurrType = %s and a.Transdate<=#%s# "
    "and a.TransObjectID %s In (%s)";

const char BondsSQL[] =
    " SELECT a.AcctID,c.Name AS AcctName,c.CurrType AS AcctCurr,a.TransObjectID, Sum(iif(a.Transdate>=#%s#,iif([a.Amount]>0,[a.Amount],0),0)) AS InQuant, "
    "Sum(iif(a.Transdate>=#%s#,iif([a.Amount]<0,[a.Amount],0),0)) AS OutQuant, Sum(iif(a.Transdate>=#%s#,IIf(a.ESum<0,[a.ESum],0),0)) AS InvestSum, "
    "Sum(iif(a.Transdate>=#%s#,IIf(a.ESum>0,[a.ESum],0),0)) AS WithdrawSum, Sum(iif(a.Transdate>=#%s#,iif(a.ESum>0 ,a.ESum+a.cost,0),0)) AS RealizedIncome, "
    "Sum(iif(a.Transdate>=#%s#,d.TotalFee,0)) as TFee, Sum(iif((a.Transdate>=#%s#) and (d.TransType in (18,26,31)),d.Sum2,0)) AS Interest, "
    "Sum([a.Amount]) AS HoldQuant,Sum([a.Cost]) AS HoldCost, b.EndDate AS MatureDay,b.PayDate1 AS PayDay1,b.PayDate2 AS PayDay2,b.DebtName AS BondName "
    "FROM (([select * from TBStdAcct where ID %s in (%s)  and TBStdAcct.hideflag%s and AcctType=9]. AS c  LEFT JOIN TBStatement AS a ON a.AcctId=c.ID) "
    "LEFT JOIN [select TBDebtObject.*,TBStdTransObject.ObjectTypeId from TBDebtObject Left join TBStdTransObject on "
    "TBStdTransObject.TransObjID=TBDebtObject.TransObjID]. AS b ON b.TransObjID=a.TransObjectID) Left join TBTransaction as d on a.TransID=d.ID "
    "WHERE b.ObjectTypeId=5 and c.CurrType = %s and a.Transdate<=#%s# and a.TransObjectID %s In (%s)";

// The latest closing price on or before a date of every code of one object type (3 securities,
// 4 funds), from the shared price history.
class ClosingPrices
{
public:
    ClosingPrices(int ObjType, TDateTime EndDate) : m_endDate(EndDate)
    {
        TLsQuery query;
        const QString sql = SqlFormat(
            "select a.secucode as secucode,a.price as price from TbSecuPrice as a inner join (select secucode as code,"
            "max(pricedate) as lastdate from TbSecuPrice where objtype=%d and pricedate<=#%s# group by secucode) as m "
            "on (a.secucode=m.code and a.pricedate=m.lastdate) where a.objtype=%d",
            ObjType, qUtf8Printable(sqlDate(EndDate)), ObjType);
        if (!query.OpenSQL(sql))
            return;
        for (query.First(); !query.Eof(); query.Next()) {
            const QString code = query.FieldByName(u"secucode")->AsString();
            if (!m_prices.contains(code))
                m_prices.insert(code, units(&query, "price"));
        }
        query.Close();
    }

    // The price of a code (exactly as written); without one, the latest deal of the object on or
    // before the end date as it was quoted (Dealt then says so), else 100 for exchange-traded bonds
    // and 1 otherwise.
    double Lookup(int SecuType, const QString &Code, int Object, bool &Dealt) const
    {
        Dealt = false;
        const auto it = m_prices.constFind(Code);
        if (it != m_prices.constEnd())
            return it.value();
        if (const std::optional<TDealtPrice> dealt = LastDealtPrice(Object, m_endDate)) {
            Dealt = true;
            return dealt->Quoted;
        }
        return isListedBond(SecuType) ? 100.0 : 1.0;
    }

private:
    TDateTime m_endDate = 0;
    QHash<QString, double> m_prices;
};

void addInto(BondInvestRecord &To, const BondInvestRecord &From)
{
    To.InQuant += From.InQuant;
    To.OutQuant += From.OutQuant;
    To.RealizedIncome += From.RealizedIncome;
    To.HoldQuant += From.HoldQuant;
    To.TFee += From.TFee;
    To.MarketValue += From.MarketValue;
    To.FloatGain += From.FloatGain;
    To.HoldCost += From.HoldCost;
    To.Interest += From.Interest;
    To.InvestSum += From.InvestSum;
    To.WithdrawSum += From.WithdrawSum;
}

// Merges the entries of each object into its last one (which keeps its account fields). The result
// holds one entry per object, the object seen last first. Averages per 100 of face value for listed
// bonds and for treasury bonds (Kind 5).
std::vector<BondInvestRecord> mergeByObject(std::vector<BondInvestRecord> &List, int Kind)
{
    std::vector<BondInvestRecord> merged;
    while (!List.empty()) {
        BondInvestRecord entry = std::move(List.back());
        List.pop_back();
        for (const BondInvestRecord &earlier : List)
            if (earlier.TransObjectID == entry.TransObjectID)
                addInto(entry, earlier);
        std::erase_if(List, [&](const BondInvestRecord &r) { return r.TransObjectID == entry.TransObjectID; });
        entry.AvgCost = entry.HoldQuant != 0 ? entry.HoldCost / entry.HoldQuant : 0;
        if (isListedBond(entry.SecuType) || Kind == KindBonds)
            entry.AvgCost *= 100;
        merged.push_back(std::move(entry));
    }
    return merged;
}

// The price change against the average cost in per cent, cut (not rounded) to two decimals.
QString percentText(double Price, double AvgCost)
{
    if (AvgCost == 0)
        return QString();
    // Rounded to six places first, so that a quotient such as 1999.9999999998 counts as 2000.
    const double hundredths = std::round((Price - AvgCost) / AvgCost * 10000 * 1e6) / 1e6;
    return investSurveyFloatText(std::trunc(hundredths) / 100);
}

} // namespace

TDateTime BondNextPayDay(TDateTime MatureDay, TDateTime PayDay1, TDateTime PayDay2, TDateTime Today)
{
    if (MatureDay == 0 || !(Today < MatureDay))
        return 0;
    const int year = jetdate::toDate(Today).year();
    auto thisYear = [year](TDateTime Day) -> TDateTime {
        if (Day == 0)
            return 0;
        const QDate d = jetdate::toDate(Day);
        // 29 February in a common year falls on the 28th.
        return jetdate::fromDate(QDate(year, d.month(), std::min(d.day(), QDate(year, d.month(), 1).daysInMonth())));
    };
    TDateTime p1 = thisYear(PayDay1);
    TDateTime p2 = thisYear(PayDay2);
    // One pay day set: it is the first, whichever of the two fields holds it.
    if (p1 == 0)
        std::swap(p1, p2);
    if (p1 == 0)
        return 0;
    if (p2 != 0 && p1 > p2)
        std::swap(p1, p2);
    if (Today < p1)
        return p1;
    if (p2 != 0 && Today < p2)
        return p2;
    const QDate first = jetdate::toDate(p1);
    return jetdate::fromDate(QDate(year + 1, first.month(), std::min(first.day(), QDate(year + 1, first.month(), 1).daysInMonth())));
}

TBondInvestSurvey::TBondInvestSurvey(TLsQuery *Query, TBondCalc *BondCalc) : TStatistic(Query), m_bondCalc(BondCalc) {}

TBondInvestSurvey::~TBondInvestSurvey() { delete m_ownBondCalc; }

TBondCalc *TBondInvestSurvey::FeeCalc()
{
    if (m_bondCalc)
        return m_bondCalc;
    if (!m_ownBondCalc)
        m_ownBondCalc = new TBondCalc;
    return m_ownBondCalc;
}

namespace {

// The text of HoldSecuSQL for Set (its filters prepared by Statistic), with the survey's fees and
// interest when Survey, ordered by account or by currency and kind first.
QString holdSecuSQL(const TStatistic &Statistic, TReportSet &Set, bool Survey)
{
    const QString begin = sqlDate(Set.GetBeginDate());
    QStringList args;
    args << (Survey ? QStringLiteral(",g.TFee,g.Interest") : QString());
    for (int i = 0; i < 5; ++i)
        args << begin;
    args << (Survey ? QStringLiteral(",Sum(iif(a.Transdate>=#%1#,d.TotalFee,0)) as TFee,Sum(iif((a.Transdate>=#%1#) and "
                                     "(d.TransType in (18,26,31)),d.Sum2,0)) AS Interest")
                          .arg(begin)
                    : QString());
    args << begin << secuTypeValue(Statistic.SecuTypeFilter) << (Set.ShowHidden ? QStringLiteral(">=0") : QStringLiteral("=0"))
         << Statistic.AcctNot << Statistic.AcctList << sqlDate(Set.GetEndDate()) << Statistic.ObjNot << Statistic.ObjList;
    return fillArgs(HoldSecuSQL, args)
        + (Set.GroupByAcct ? QStringLiteral(" ORDER BY g.AcctID,c.NAme,c.CurrType,b.SecuType,b.SecuCode,g.TransObjectID,b.SecuCode+b.SecuName")
                           : QStringLiteral(" ORDER BY c.CurrType,b.SecuType,b.SecuCode,g.TransObjectID,b.SecuCode+b.SecuName,g.AcctID,c.NAme"));
}

} // namespace

void TBondInvestSurvey::BuildSurveySQL(TReportSet &Set, QString &SQL)
{
    PrepareFilters(Set);
    const QString hidden = Set.ShowHidden ? QStringLiteral(">=0") : QStringLiteral("=0");
    const QString begin = sqlDate(Set.GetBeginDate());
    const QString end = sqlDate(Set.GetEndDate());
    const QString secuType = secuTypeValue(SecuTypeFilter);
    QStringList args;
    for (int i = 0; i < 7; ++i)
        args << begin;
    SQL.clear();
    switch (Set.InvestKind) {
    case KindSecurities:
        SQL = holdSecuSQL(*this, Set, true);
        break;
    case KindFunds:
        args << AcctNot << AcctList << hidden << secuType << end << ObjNot << ObjList;
        SQL = fillArgs(FundsSQL, args)
            + (Set.GroupByAcct ? QStringLiteral(" GROUP BY a.AcctID,c.NAme,c.CurrType,a.TransObjectID,b.Code,b.Code+b.ShortName")
                               : QStringLiteral(" GROUP BY c.CurrType,a.TransObjectID,b.Code,b.Code+b.ShortName,a.AcctID,c.NAme"));
        break;
    case KindBonds:
        args << AcctNot << AcctList << hidden << secuType << end << ObjNot << ObjList;
        SQL = fillArgs(BondsSQL, args)
            + (Set.GroupByAcct
                   ? QStringLiteral(" GROUP BY a.AcctID,c.NAme,c.CurrType,a.TransObjectID,b.DebtName,b.EndDate,b.PayDate1,b.PayDate2")
                   : QStringLiteral(" GROUP BY c.CurrType,a.TransObjectID,b.DebtName,b.EndDate,b.PayDate1,b.PayDate2,a.AcctID,c.NAme"));
        break;
    default:
        break;
    }
    KindText = QString::number(Set.InvestKind);
}

void TBondInvestSurvey::FillRecords(int Kind, FillMode Mode, std::vector<BondInvestRecord> &List, TDateTime EndDate)
{
    if (Kind != KindSecurities && Kind != KindFunds && Kind != KindBonds)
        return;
    std::unique_ptr<ClosingPrices> prices;
    if (Kind != KindBonds)
        prices = std::make_unique<ClosingPrices>(Kind, EndDate);
    const TDateTime today = Today != 0 ? Today : jetdate::today();
    for (Query->First(); !Query->Eof(); Query->Next()) {
        BondInvestRecord e;
        e.InQuant = units(Query, "InQuant");
        e.OutQuant = units(Query, "OutQuant");
        e.HoldQuant = units(Query, "HoldQuant");
        if (e.HoldQuant == 0 && e.InQuant == 0 && e.OutQuant == 0)
            continue;
        e.TransObjectID = Query->FieldByName(u"TransObjectID")->AsInteger();
        e.BondName = Query->FieldByName(u"BondName")->AsString();
        if (Mode == FillMode::Holding)
            e.BondName = e.BondName.trimmed();
        e.AcctID = Query->FieldByName(u"AcctID")->AsInteger();
        e.AcctName = Query->FieldByName(u"AcctName")->AsString();
        e.HoldCost = units(Query, "HoldCost");
        e.InvestSum = units(Query, "InvestSum");
        e.WithdrawSum = units(Query, "WithdrawSum");
        e.RealizedIncome = units(Query, "RealizedIncome");
        e.AcctCurr = Query->FieldByName(u"AcctCurr")->AsInteger();
        e.AvgCost = e.HoldQuant != 0 ? e.HoldCost / e.HoldQuant : 0;
        switch (Kind) {
        case KindSecurities:
            e.BondCode = Query->FieldByName(u"BondCode")->AsString();
            e.SecuType = Query->FieldByName(u"SecuType")->AsInteger();
            e.Price = prices->Lookup(e.SecuType, e.BondCode, e.TransObjectID, e.PriceDealt);
            e.BreakEvenPrice = e.HoldQuant != 0 ? FeeCalc()->CalcBreakEvenPrice(e.TransObjectID, 0, e.HoldQuant, e.AvgCost) : 0;
            e.MarketValue = e.HoldQuant != 0 ? e.HoldQuant * e.Price : 0;
            if (isListedBond(e.SecuType)) {
                e.AvgCost *= 100;
                e.MarketValue /= 100;
            }
            e.SecuTypeName = SecuTypeName(e.SecuType);
            break;
        case KindFunds:
            e.BondCode = Query->FieldByName(u"BondCode")->AsString();
            e.Price = prices->Lookup(0, e.BondCode, e.TransObjectID, e.PriceDealt);
            e.SecuType = 0;
            e.MarketValue = e.HoldQuant != 0 ? e.HoldQuant * e.Price : 0;
            break;
        case KindBonds: {
            e.SecuType = 0;
            const double r = investSurveyRate(e.TransObjectID, e.AcctCurr);
            e.Price = r * 100;
            e.AvgCost *= 100;
            e.MarketValue = e.HoldQuant != 0 ? e.HoldQuant * r : 0;
            const jet::Field *mature = Query->FieldByName(u"MatureDay");
            e.MatureDay = mature->IsNull() ? 0 : mature->AsDateTime();
            const jet::Field *pay1 = Query->FieldByName(u"PayDay1");
            const jet::Field *pay2 = Query->FieldByName(u"PayDay2");
            e.NextPayDay = BondNextPayDay(e.MatureDay, pay1->IsNull() ? 0 : pay1->AsDateTime(),
                                          pay2->IsNull() ? 0 : pay2->AsDateTime(), today);
            break;
        }
        }
        e.FloatGain = e.MarketValue - e.HoldCost;
        // Fees and interest are sums over the period: a holding untouched in it shows 0, one that
        // only received interest shows that interest.
        if (Mode == FillMode::Survey) {
            e.TFee = units(Query, "TFee");
            e.Interest = units(Query, "Interest");
        }
        List.push_back(std::move(e));
    }
}

void TBondInvestSurvey::GetSurveyItems(TReportSet &Set, std::vector<BondInvestRecord> &List)
{
    FreeBondInvestRecords(List);
    Query->Close();
    Query->SetFiltered(false);
    QString sql;
    BuildSurveySQL(Set, sql);
    if (sql.isEmpty() || !Query->OpenSQL(sql))
        return;
    FillRecords(Set.InvestKind, FillMode::Survey, List, Set.GetEndDate());
    Query->Close();
}

void TBondInvestSurvey::GetSurveyLines(TReportSet &Set, QStringList *Lines, int /*Reserved*/)
{
    if (!Lines)
        return;
    std::vector<BondInvestRecord> list;
    GetSurveyItems(Set, list);
    const int kind = Set.InvestKind;
    if (!Set.GroupByAcct)
        list = mergeByObject(list, kind);
    const QLatin1Char comma(',');
    for (const BondInvestRecord &e : list) {
        const QString acctPart = pad(e.AcctID, 5) + comma + e.AcctName + comma;
        const QString kindPart = pad(e.SecuType, 7) + comma + e.SecuTypeName + comma;
        QString line = Set.GroupByAcct ? acctPart + kindPart : kindPart + acctPart;
        line += pad(e.TransObjectID, 10) + comma + e.BondCode + comma + QStringLiteral("    ") + e.BondName + comma;
        for (double v : {e.InQuant, std::fabs(e.OutQuant), e.RealizedIncome, e.HoldQuant,
                         kind == KindBonds ? e.TFee : e.AvgCost, e.MarketValue, e.FloatGain})
            line += investSurveyFloatText(v) + comma;
        if (kind == KindBonds)
            line += lineDate(e.NextPayDay) + comma + investSurveyFloatText(e.Interest) + comma + lineDate(e.MatureDay) + comma;
        else
            line += investSurveyFloatText(e.Price) + comma + investSurveyFloatText(e.HoldCost) + comma + percentText(e.Price, e.AvgCost) + comma;
        line += investSurveyFloatText(std::fabs(e.InvestSum) - e.WithdrawSum) + comma + investSurveyFloatText(e.WithdrawSum) + comma
            + investSurveyFloatText(std::fabs(e.InvestSum)) + comma + QString::number(e.AcctCurr) + comma;
        Lines->append(line);
    }
    SortStringsByText(*Lines);
}

void TBondInvestSurvey::GetHoldSecuList(TReportSet &Set, std::vector<BondInvestRecord> &List)
{
    FreeBondInvestRecords(List);
    Query->Close();
    Query->SetFiltered(false);
    // The rows of the securities survey, whatever the set's InvestKind.
    PrepareFilters(Set);
    const QString sql = holdSecuSQL(*this, Set, false);
    KindText = QString::number(KindSecurities);
    if (!Query->OpenSQL(sql))
        return;
    FillRecords(KindSecurities, FillMode::Holding, List, Set.GetEndDate());
    Query->Close();
    if (!Set.GroupByAcct) {
        List = mergeByObject(List, KindSecurities);
        std::reverse(List.begin(), List.end());
    }
}

void TBondInvestSurvey::GetAcctCashFlow(TReportSet &Set, int AcctID, Currency &Deposited, Currency &Withdrawn,
                                        Currency &Balance)
{
    Query->Close();
    Query->SetFiltered(false);
    const QString cash = SqlFormat("select Sum([Amount]) as Bala from TBStatement where Transdate<=#%s# and AcctID=%d and "
                                   "TransObjectID=(select CurrType from TBStdAcct where ID=%d and hideflag=0)",
                                   qUtf8Printable(sqlDate(Set.GetEndDate())), AcctID, AcctID);
    auto sum = [this](const QString &SQL) {
        QString text;
        Query->GetSQLValue(SQL, QStringLiteral("Bala"), text);
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        return ok ? Currency::fromDouble(value) : Currency();
    };
    auto period = [&](const char *Sign) {
        return cash + SqlFormat(" and Transdate>=#%s# and [Amount]%s0 and TransID in (select Id from TBTransaction where Transtype<=10)",
                                qUtf8Printable(sqlDate(Set.GetBeginDate())), Sign);
    };
    Balance = sum(cash);
    Deposited = sum(period(">"));
    Withdrawn = sum(period("<"));
}

TCurrencyInvest::TCurrencyInvest(TLsQuery *Query) : TStatistic(Query) {}

namespace {

// What an exchange account holds of a currency, in exact ten-thousandths: before the period, at
// its end, and bought, sold, put in and taken out in it.
struct TCurrencySums
{
    qint64 Begin = 0, Hold = 0, Buy = 0, Sell = 0, In = 0, Out = 0;
};
struct TCurrencyAcctSums
{
    int ID = 0;
    QString Name;
    std::map<int, TCurrencySums> Objects; // by currency ID
};

// A line of the period into the sums of its kind of transaction (none without its transaction).
void addPeriodLine(TCurrencySums &Sums, qint64 Amount, bool HasKind, int Kind)
{
    if (!HasKind)
        return; // a line without its transaction is neither bought nor moved
    const bool exchange = Kind == TTT_CurrExchange;
    if (Amount > 0)
        (exchange ? Sums.Buy : Sums.In) += Amount;
    else if (Amount < 0)
        (exchange ? Sums.Sell : Sums.Out) += Amount;
}

// Each account's lines up to the period's end, from its account and date index; a line's kind of
// transaction only matters in the period, so the headers of the lines before it are not looked up.
const char CurrencyLinesSQL[] =
    "SELECT a.TransObjectID, a.Amount, a.TransDate, b.TransType FROM TBStatement AS a LEFT JOIN TBTransaction AS b ON "
    "(b.ID=a.TransID AND a.TransDate>=?2) WHERE a.AcctID=?1 AND a.TransDate<=?3 ORDER BY a.TransDate";

void readCurrencyLines(jet::Connection &Db, double Begin, double End, std::vector<TCurrencyAcctSums> &Accounts)
{
    for (TCurrencyAcctSums &acct : Accounts) {
        jet::Statement st = Db.prepare(QString::fromLatin1(CurrencyLinesSQL));
        st.bindInt(1, acct.ID);
        st.bindDouble(2, Begin);
        st.bindDouble(3, End);
        int lastObject = 0;
        TCurrencySums *sums = nullptr;
        while (st.step()) {
            if (st.columnIsNull(0))
                continue; // no currency joins a line without an object
            const int object = int(st.columnInt(0));
            if (!sums || object != lastObject) {
                sums = &acct.Objects[object];
                lastObject = object;
            }
            if (st.columnIsNull(1))
                continue; // adds to no sum
            const qint64 amount = Currency::fromDouble(st.columnDouble(1)).raw;
            sums->Hold += amount;
            if (st.columnDouble(2) < Begin) {
                sums->Begin += amount;
                continue;
            }
            addPeriodLine(*sums, amount, !st.columnIsNull(3), int(st.columnInt(3)));
        }
    }
}

// The same sums from the balance cache and the lines from the period's first day on: an account's
// balance of a currency over all dates is the cache's (the sum of its lines that have a transaction,
// the right's line of a warrant given up counted 0); the balance at the period's end is that, less
// the lines after the period that the cache counts and with the period's lines it does not count;
// the balance before the period is the one at its end less the period's lines. Each account's lines
// from the period's first day on, with whether they fall in the period (a date SQL finds after it,
// text among them, does not) and whether the cache counts them.
const char CurrencyPeriodLinesSQL[] =
    "SELECT a.TransObjectID, a.Amount, a.TransDate<=?3, b.TransType, b.ID IS NOT NULL AND NOT (typeof(b.TransType)='integer' "
    "AND b.TransType=65 AND typeof(a.CategoryID)='integer' AND a.CategoryID=23) FROM TBStatement AS a LEFT JOIN "
    "TBTransaction AS b ON b.ID=a.TransID WHERE a.AcctID=?1 AND a.TransDate>=?2";

void readCurrencyFromCache(jet::Connection &Db, double Begin, double End, std::vector<TCurrencyAcctSums> &Accounts)
{
    std::map<int, std::map<int, qint64>> held; // account, currency: over all dates
    {
        TAcctObjBalanceItemList items;
        AcctObjBalance->CopyItemsTo(items);
        for (const auto &[key, item] : items)
            held[item->AcctID][item->TransObjectID] = Currency::fromDouble(item->LastSum).raw;
    }
    for (TCurrencyAcctSums &acct : Accounts) {
        std::map<int, qint64> period; // the period's lines, by currency
        for (const auto &[object, sum] : held[acct.ID])
            acct.Objects[object].Hold = sum;
        jet::Statement st = Db.prepare(QString::fromLatin1(CurrencyPeriodLinesSQL));
        st.bindInt(1, acct.ID);
        st.bindDouble(2, Begin);
        st.bindDouble(3, End);
        while (st.step()) {
            if (st.columnIsNull(0) || st.columnIsNull(1))
                continue; // no currency joins a line without an object; no amount adds to no sum
            const int object = int(st.columnInt(0));
            const qint64 amount = Currency::fromDouble(st.columnDouble(1)).raw;
            const bool counted = st.columnInt(4) != 0; // in the cache's balance
            TCurrencySums &sums = acct.Objects[object];
            if (st.columnInt(2) == 0) { // after the period
                if (counted)
                    sums.Hold -= amount;
                continue;
            }
            if (!counted)
                sums.Hold += amount;
            period[object] += amount;
            addPeriodLine(sums, amount, !st.columnIsNull(3), int(st.columnInt(3)));
        }
        for (auto &[object, sums] : acct.Objects)
            sums.Begin = sums.Hold - period[object];
    }
}

} // namespace

void TCurrencyInvest::GetInvestItems(TReportSet &Set, std::vector<CurrencyRecord> &List, TCurrencyBalances Balances)
{
    FreeCurrencyRecords(List);
    Query->Close();
    Query->SetFiltered(false);
    PrepareFilters(Set);
    TDBConnect *connection = Query->GetConnection();
    double begin = 0, end = 0;
    if (!connection || !PeriodWholeDays(Set, false, begin, end))
        return;
    jet::Connection *db = connection->GetConnection();

    std::vector<TCurrencyAcctSums> accounts;
    QString sql;
    try {
        sql = QStringLiteral("SELECT ID, Name FROM TBStdAcct WHERE AcctType=12 AND HideFlag=0 AND ID %1 IN (%2) ORDER BY ID")
                  .arg(AcctNot, AcctList);
        {
            jet::Statement st = db->prepare(sql);
            while (st.step())
                accounts.push_back({int(st.columnInt(0)), st.columnText(1), {}});
        }
        if (Balances == TCurrencyBalances::FromCache && AcctObjBalance) {
            sql = QString::fromLatin1(CurrencyPeriodLinesSQL);
            readCurrencyFromCache(*db, begin, end, accounts);
        } else {
            sql = QString::fromLatin1(CurrencyLinesSQL);
            readCurrencyLines(*db, begin, end, accounts);
        }
        // The names of the currencies met, each once; an object outside the set or without its
        // row gives no entry.
        sql = QStringLiteral("SELECT ObjName FROM TBStdTransObject WHERE TransObjID=?1 AND TransObjID %1 IN (%2)").arg(ObjNot, ObjList);
        QHash<int, std::optional<QString>> names;
        auto nameOf = [&](int Object) -> const std::optional<QString> & {
            auto it = names.find(Object);
            if (it == names.end()) {
                jet::Statement st = db->prepare(sql);
                st.bindInt(1, Object);
                it = names.insert(Object, st.step() ? std::optional<QString>(st.columnText(0)) : std::nullopt);
            }
            return *it;
        };
        for (const TCurrencyAcctSums &acct : accounts) {
            for (const auto &[object, sums] : acct.Objects) {
                if (sums.Hold == 0 && sums.In == 0 && sums.Out == 0 && sums.Buy == 0 && sums.Sell == 0)
                    continue;
                const std::optional<QString> &name = nameOf(object);
                if (!name)
                    continue;
                auto toUnits = [](qint64 Raw) { return Currency::fromRaw(Raw).toDouble(); };
                CurrencyRecord e;
                e.AcctID = acct.ID;
                e.AcctName = acct.Name;
                e.TransObjectID = object;
                e.ObjName = *name;
                e.HoldSum = toUnits(sums.Hold);
                e.InSum = toUnits(sums.In);
                e.OutSum = toUnits(sums.Out);
                e.BuySum = toUnits(sums.Buy);
                e.SellSum = toUnits(sums.Sell);
                e.BeginSum = toUnits(sums.Begin);
                const double r = investSurveyRate(e.TransObjectID, 2);
                e.BeginValue = r * e.BeginSum;
                e.InValue = r * e.InSum;
                e.OutValue = r * e.OutSum;
                e.HoldValue = r * e.HoldSum;
                e.Result = e.HoldValue - e.BeginValue - e.InValue - e.OutValue;
                List.push_back(std::move(e));
            }
        }
    } catch (const std::exception &e) {
        TErrProcess::WriteExceptionLog(e, sql);
        List.clear();
    }
}

Currency TCurrencyInvest::GetInvestTotal(TReportSet &Set, std::vector<CurrencyRecord> &List, TCurrencyBalances Balances)
{
    GetInvestItems(Set, List, Balances);
    Currency total;
    for (const CurrencyRecord &e : List)
        total += Currency::fromDouble(e.Result);
    return total;
}

void TCurrencyInvest::GetInvestLines(TReportSet &Set, QStringList &Lines)
{
    std::vector<CurrencyRecord> list;
    GetInvestItems(Set, list);
    Lines.clear();
    const QLatin1Char comma(',');
    for (const CurrencyRecord &e : list) {
        QString line = pad(e.AcctID, 5) + comma + e.AcctName + comma + pad(e.TransObjectID, 10) + comma + e.ObjName.trimmed() + comma;
        for (double v : {e.BeginSum, std::fabs(e.BuySum), std::fabs(e.InSum), std::fabs(e.SellSum), std::fabs(e.OutSum), e.HoldSum,
                         e.BeginValue, e.InValue, e.OutValue, e.HoldValue, e.Result})
            line += investSurveyFloatText(v) + comma;
        Lines.append(line);
    }
    SortStringsByText(Lines);
}
