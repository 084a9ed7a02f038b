#include "Statistic.h"

#include "Book.h"
#include "DicTable.h"
#include "FillDropDown.h"
#include "PriceMemory.h"
#include "StatisticFormat.h"

#include "Currency.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

using statisticfmt::fillArgs;
using statisticfmt::sqlDate;

// The filter pair of one ID list: the list itself, "not" with a list that matches no real row
// when it holds no ID, and a list that matches nothing when it is no list of integers (x in (NULL)
// and x not in (NULL) both keep no row).
void filterPair(const QString &Text, const QString &Unset, QString &Not, QString &List)
{
    Not.clear();
    if (!NormalizeIDList(Text, List)) {
        List = QStringLiteral("NULL");
    } else if (List.isEmpty()) {
        Not = QStringLiteral("not");
        List = Unset;
    }
}

int statisticBaseCurrency() { return TheBusiSetting ? TheBusiSetting->GetBaseCurrency() : 1; }

double statisticRate(int From, int To) { return PriceMemory ? PriceMemory->GetRate(From, To) : 1.0; }

QString categoryName(int ID)
{
    if (ID == 0 || !DicTables)
        return QString();
    return DicTables->GetCategoryTable()->GetItemName(ID);
}

QString pad10(const QString &Text)
{
    QString r;
    PadLeftChar(QLatin1Char('0'), Text, 10, r);
    return r;
}

TDateTime lastDayOfPrevMonth(TDateTime Date)
{
    const QDate d = jetdate::toDate(Date);
    return jetdate::fromDate(QDate(d.year(), d.month(), 1).addDays(-1));
}

// The lines of the period are read through the date index first and everything else is looked up
// from them: "+0" on a.AcctID, a.TransObjectId and a.categoryID (the same integers) keeps their
// indexes out of the plan, which fixes the join order, so a year costs what its lines cost however
// many years, accounts or lines of one currency the book holds. The sums are those of the plain joins.
// The source and its filters are shared by the select per transaction line (select list, source,
// grouping) and the narrower sums per category key (GetCategoryIncExpSumSQL).
const char IncExpFromSQL[] =
    "FROM (((([select TBStdAcct.*,TBAcctType.Name as AcctTypeName from TBStdAcct left join TBAcctType on "
    "TBAcctType.ID=TBStdAcct.AcctType where TBStdAcct.ID %s in (%s) and TBStdAcct.hideflag=0  and TBStdAcct.AcctType %s in "
    "(%s) and TBStdAcct.CAcct=0]. AS c LEFT JOIN TBStatement AS a ON a.AcctID+0=c.Id) LEFT JOIN TBStdTransObject AS d ON "
    "d.TransObjID=a.TransObjectId+0) LEFT JOIN [select TBTransaction.*,TBTransType.Name as TransName from TBTransaction "
    "left join TBTransType on TBTransType.ID=TBTransaction.TransType]. AS e ON e.Id=a.TransID) LEFT JOIN TBStdTransObject "
    "AS g ON g.TransObjID=e.AssetID1) LEFT JOIN TBCategory AS f ON f.ID=a.categoryID WHERE iif(e.transType not in "
    "(37,38),f.Ctype in (1,2),a.categoryID>0) and a.Transdate>=#%s# and a.Transdate<=#%S# and d.ObjectTypeid=1 and "
    "d.TransObjID %s in (%s) and e.personId %s in (%s) and a.categoryID+0 %s in (%s)";

const char IncExpSelectSQL[] =
    "select h.*,iif(h.transType in (37,38),0,cateID) as CategoryID from ( SELECT "
    "e.transType,a.AcctID,a.TransObjectID,a.TransID,a.TransDate, Sum(a.Amount) AS Quant,iif(Quant>0,Quant,0) AS InQuant, "
    "iif(Quant<0,-Quant,0) AS OutQuant,abs(Quant) as absQuant,f.ID as cateID, e.personID,iif(e.TransType "
    "in(39,40),g.objName+ Trim(e.description), iif(Trim(e.description)<>'',Trim(e.description),'') ) as description, "
    "iif(e.TransType not in (37,38),f.Ctype,iif(e.TransType=37,2,1)) as CType, iif(e.TransType not in "
    "(37,38),f.CName,e.TransName) as CName, iif(e.TransType not in (37,38),iif(f.ID1=0,f.ID,f.ID1),0) AS FatherID ";

const char IncExpGroupSQL[] =
    " GROUP BY a.AcctID,a.TransObjectID,a.TransDate,a.TransID,f.ID, e.TransType,e.personID,iif(e.TransType "
    "in(39,40),g.objName+ Trim( e.description ),  iif(Trim(e.description)<>'',Trim(e.description),'') ),e.TransName, "
    "iif(e.TransType not in (37,38),f.Ctype,iif(e.TransType=37,2,1)), iif(e.TransType not in (37,38),f.CName,e.TransName), "
    "iif(e.TransType not in (37,38),iif(f.ID1=0,f.ID,f.ID1),0)) as h";

} // namespace

Currency ConvertCurrency(Currency Amount, double Rate)
{
    return Rate == 1.0 ? Amount : Currency::fromDouble(Amount.toDouble() * Rate); // RoundCurrency's rounding
}

TStatistic::TStatistic(TLsQuery *Query) : TBaseListQ(Query) {}

TStatistic::~TStatistic() = default;

void TStatistic::PrepareFilters(TReportSet &Set)
{
    SecuTypeFilter = Set.SecuTypeStr;
    filterPair(Set.AcctSetString, QStringLiteral("0"), AcctNot, AcctList);
    if (!Set.AcctTypeSetStr.trimmed().isEmpty()) {
        filterPair(Set.AcctTypeSetStr, QStringLiteral("-1"), KindNot, KindList);
    } else if (Set.AcctTypeSet != 0) {
        QStringList kinds;
        for (int k = 1; k <= 13; ++k)
            if (Set.AcctTypeSet & (1u << k))
                kinds << QString::number(k);
        KindNot.clear();
        // Only kinds 0, 14 or 15: a list that keeps nothing rather than an empty "in ()".
        KindList = kinds.isEmpty() ? QStringLiteral("NULL") : kinds.join(QLatin1Char(','));
    } else {
        KindNot = QStringLiteral("not");
        KindList = QStringLiteral("-1");
    }
    filterPair(Set.ObjSetStr, QStringLiteral("-1"), ObjNot, ObjList);
    filterPair(Set.CategorySetStr, QStringLiteral("-1"), CateNot, CateList);
    filterPair(Set.PersonSetStr, QStringLiteral("-1"), PersonNot, PersonList);
}

void TStatistic::GetIncExpSQL(TReportSet &Set, bool SecondPeriod, QString &SQL)
{
    PrepareFilters(Set);
    const TDateTime begin = SecondPeriod ? Set.GetBeginDate2() : Set.GetBeginDate();
    const TDateTime end = SecondPeriod ? Set.GetEndDate2() : Set.GetEndDate();
    static const QByteArray text = QByteArray(IncExpSelectSQL) + IncExpFromSQL + IncExpGroupSQL;
    SQL = fillArgs(text.constData(), {AcctNot, AcctList, KindNot, KindList, sqlDate(begin), sqlDate(end), ObjNot,
                                      ObjList, PersonNot, PersonList, CateNot, CateList});
}

void TStatistic::GetAcctIncExpSQL(int AcctID, QString &SQL, TDateTime BeginDate, TDateTime EndDate)
{
    TReportSet set;
    set.AcctSetString = QString::number(AcctID);
    set.AcctTypeSetStr = QStringLiteral("1,2,3,4");
    set.AcctTypeSet = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4);
    set.DateSectIndex = 0;
    set.InvestKind = 1;
    set.SetBeginDate(BeginDate);
    set.SetEndDate(EndDate);
    GetIncExpSQL(set, false, SQL);
}

void TStatistic::GetCategoryIncExpSQL(TReportSet &Set, bool SecondPeriod, QString &SQL)
{
    QString prefix, suffix;
    if (Set.ListChild && Set.GroupByPerson) {
        prefix = QStringLiteral("select ctype,personid,Fatherid,CategoryID, Acctid,max(cname) as ccname, sum(quant) as Cquant from (");
        suffix = QStringLiteral("group by personid,ctype,Fatherid,CategoryID,Acctid ");
    } else if (Set.ListChild) {
        prefix = QStringLiteral("select ctype,Fatherid,CategoryID, Acctid,max(cname) as ccname, sum(quant) as Cquant from (");
        suffix = QStringLiteral("group by ctype,Fatherid,CategoryID,Acctid ");
    } else if (Set.GroupByPerson) {
        prefix = QStringLiteral("select ctype,personid,Fatherid,Fatherid as CategoryID, Acctid,max(cname) as ccname, sum(quant) as Cquant from (");
        suffix = QStringLiteral("group by personid ,ctype,Fatherid,Acctid ");
    } else {
        prefix = QStringLiteral("select ctype,Fatherid,Fatherid as CategoryID, Acctid,max(cname) as ccname, sum(quant) as Cquant from (");
        suffix = QStringLiteral("group by ctype,Fatherid,Acctid ");
    }
    QString inner;
    GetIncExpSQL(Set, SecondPeriod, inner);
    SQL = prefix + inner + QStringLiteral(") as incexp ") + suffix;
}

void TStatistic::GetCategoryIncExpSumSQL(TReportSet &Set, bool SecondPeriod, QString &SQL)
{
    // The same lines and the same keys as GetCategoryIncExpSQL, summed per key in one step: the
    // lines are never grouped per transaction and description first, which was most of the work.
    static const char CType[] = "iif(e.TransType not in (37,38),f.Ctype,iif(e.TransType=37,2,1))";
    static const char Father[] = "iif(e.TransType not in (37,38),iif(f.ID1=0,f.ID,f.ID1),0)";
    static const char Category[] = "iif(e.transType in (37,38),0,f.ID)";
    static const char CName[] = "iif(e.TransType not in (37,38),f.CName,e.TransName)";
    const char *category = Set.ListChild ? Category : Father;
    const QString person = Set.GroupByPerson ? QStringLiteral("e.personID as personid,") : QString();
    const QString personKey = Set.GroupByPerson ? QStringLiteral("e.personID,") : QString();
    PrepareFilters(Set);
    const TDateTime begin = SecondPeriod ? Set.GetBeginDate2() : Set.GetBeginDate();
    const TDateTime end = SecondPeriod ? Set.GetEndDate2() : Set.GetEndDate();
    const QString select = QStringLiteral("select %1 as ctype,%2%3 as Fatherid,%4 as CategoryID,a.AcctID as Acctid,"
                                          "max(%5) as ccname,sum(a.Amount) as Cquant ")
                               .arg(QLatin1String(CType), person, QLatin1String(Father), QLatin1String(category),
                                    QLatin1String(CName));
    const QString group = QStringLiteral(" group by %1%2,%3,%4,a.AcctID")
                              .arg(personKey, QLatin1String(CType), QLatin1String(Father),
                                   QLatin1String(Set.ListChild ? Category : Father));
    SQL = select
        + fillArgs(IncExpFromSQL, {AcctNot, AcctList, KindNot, KindList, sqlDate(begin), sqlDate(end), ObjNot, ObjList,
                                   PersonNot, PersonList, CateNot, CateList})
        + group;
}

void TStatistic::GetCompareIncExp(std::vector<TCompareIncExpEntry> &List, TReportSet &Set)
{
    List.clear();
    const int base = statisticBaseCurrency();
    QHash<QString, size_t> index; // key -> entry
    const auto rateOf = [base](int Object) { return statisticRate(Object, base); };
    // The entry of a row's type, parent and category (and name, which a row without a category
    // brings): the rows of many accounts and currencies share one, whose key text is made once.
    using TRowKey = std::tuple<int, int, int, QString>;
    std::map<TRowKey, size_t> entryOfRow;
    // Each line converted on its own, the sums exact in ten-thousandths (the entries' sums are
    // given in units at the end).
    std::vector<std::pair<qint64, qint64>> sums;
    for (int period = 0; period < 2; ++period) {
        std::vector<TCategoryIncExpSum> rows;
        if (!ReadCategoryIncExpSums(Set, period == 1, rows, false, rateOf))
            continue;
        for (const TCategoryIncExpSum &row : rows) {
            const qint64 value = row.Converted;
            TRowKey rowKey{row.CType, row.ParentID, row.CategoryID, row.CategoryID != 0 ? QString() : row.CName};
            const auto known = entryOfRow.find(rowKey);
            if (known != entryOfRow.end()) {
                auto &sum = sums[known->second];
                (period == 0 ? sum.first : sum.second) += value;
                continue;
            }
            QString name = row.CategoryID != 0 ? categoryName(row.CategoryID) : row.CName;
            if (row.CategoryID != row.ParentID)
                name = QStringLiteral("    ") + name;
            const QString key = QString::number(row.CType) + QLatin1Char(',') + pad10(QString::number(row.ParentID))
                + QLatin1Char(',') + pad10(QString::number(row.CategoryID)) + QLatin1Char(',') + name + QLatin1Char(',');
            auto it = index.find(key);
            entryOfRow.emplace(std::move(rowKey), it == index.end() ? List.size() : *it);
            if (it == index.end()) {
                TCompareIncExpEntry entry;
                entry.Key = key;
                entry.CType = row.CType;
                entry.ParentID = row.ParentID;
                entry.CategoryID = row.CategoryID;
                entry.Name = name;
                index.insert(key, List.size());
                List.push_back(entry);
                sums.emplace_back(period == 0 ? value : 0, period == 0 ? 0 : value);
            } else {
                auto &sum = sums[*it];
                (period == 0 ? sum.first : sum.second) += value;
            }
        }
    }
    for (size_t i = 0; i < List.size(); ++i) {
        List[i].FirstSum = Currency::fromRaw(sums[i].first).toDouble();
        List[i].SecondSum = Currency::fromRaw(sums[i].second).toDouble();
    }
    std::stable_sort(List.begin(), List.end(), [](const TCompareIncExpEntry &a, const TCompareIncExpEntry &b) {
        return QString::localeAwareCompare(a.Key.toLower(), b.Key.toLower()) < 0;
    });
}

TDateTime TStatistic::AdjustedEndDate(int Preset, TDateTime EndDate, TDateTime Today)
{
    if (Today == 0)
        Today = jetdate::today();
    switch (Preset) {
    case 1:
    case 4:
    case 5:
    case 6:
        return Today;
    case 10:
        return lastDayOfPrevMonth(EndDate);
    case 11: {
        // Only the months before today's are whole: a range that reaches into today's month (or
        // beyond) ends with the month before it; an earlier range ends with its own last month.
        const QDate end = jetdate::toDate(EndDate);
        const QDate now = jetdate::toDate(Today);
        if (!end.isValid() || !now.isValid())
            return EndDate;
        if (QDate(end.year(), end.month(), 1) >= QDate(now.year(), now.month(), 1))
            return lastDayOfPrevMonth(Today);
        return jetdate::fromDate(QDate(end.year(), end.month(), end.daysInMonth()));
    }
    default:
        return EndDate;
    }
}

void TStatistic::AdjustEndDate(TReportSet &Set, TDateTime Today)
{
    Set.SetEndDate(AdjustedEndDate(Set.DateSectIndex, Set.GetEndDate(), Today));
}

void TStatistic::GetMonthIncExp(std::vector<TMonthIncExpEntry> &List, TReportSet &Set, TDateTime Today)
{
    List.clear();
    const int base = statisticBaseCurrency();
    // The averages run over the adjusted range; the caller's set keeps the dates it had.
    const TDateTime ownEnd = Set.GetEndDate();
    struct RestoreEnd
    {
        TReportSet &Set;
        TDateTime End;
        ~RestoreEnd() { Set.SetEndDate(End); }
    } restore{Set, ownEnd};
    AdjustEndDate(Set, Today);
    QHash<QString, size_t> index;
    std::vector<qint64> sums; // per entry, ten-thousandths of the base currency
    std::vector<TCategoryIncExpSum> rows;
    ReadCategoryIncExpSums(Set, false, rows, false, [base](int Object) { return statisticRate(Object, base); });
    // The entry of a row's person, type, parent, category and name: the rows of many accounts and
    // currencies share one, whose key text is made once.
    using TRowKey = std::tuple<int, int, int, int, QString>;
    std::map<TRowKey, size_t> entryOfRow;
    for (const TCategoryIncExpSum &row : rows) {
        // Lines in two currencies can cancel in the row's plain sum but not in its converted one.
        if (row.Sum == 0 && row.Converted == 0)
            continue;
        const qint64 value = row.Converted;
        TRowKey rowKey{Set.GroupByPerson ? row.PersonID : 0, row.CType, row.ParentID, row.CategoryID, row.CName};
        const auto known = entryOfRow.find(rowKey);
        if (known != entryOfRow.end()) {
            sums[known->second] += value;
            continue;
        }
        QString name = categoryName(row.CategoryID);
        if (name.isEmpty())
            name = row.CName;
        const QString father = pad10(QString::number(row.ParentID));
        const QString category = pad10(QString::number(row.CategoryID));
        if (father != category)
            name = QStringLiteral("    ") + name;
        const QString person = Set.GroupByPerson ? pad10(QString::number(row.PersonID)) : QStringLiteral("0");
        const QString key = person + QLatin1Char(',') + QString::number(row.CType) + QLatin1Char(',') + father
            + QLatin1Char(',') + category + QLatin1Char(',') + name + QLatin1Char(',');
        auto it = index.find(key);
        entryOfRow.emplace(std::move(rowKey), it == index.end() ? List.size() : *it);
        if (it == index.end()) {
            TMonthIncExpEntry entry;
            entry.Key = key;
            entry.PersonID = row.PersonID;
            entry.CType = row.CType;
            entry.ParentID = row.ParentID;
            entry.CategoryID = row.CategoryID;
            entry.Name = name;
            index.insert(key, List.size());
            List.push_back(entry);
            sums.push_back(value);
        } else {
            sums[*it] += value;
        }
    }
    const QDate b = jetdate::toDate(Set.GetBeginDate());
    const QDate e = jetdate::toDate(Set.GetEndDate());
    const int months = (e.year() - b.year()) * 12 + e.month() - b.month() + 1;
    for (size_t i = 0; i < List.size(); ++i) {
        // The key's whole sum cut to hundredths once (integer division truncates toward zero).
        List[i].Value = sums[i] / 100;
        // A period that ends before it begins has no months to share the sums; keep them whole.
        if (months > 0)
            List[i].Value /= months;
    }
}

void SumInBaseCurrency(TBaseQuery *Query, const QString &AmountField1, const QString &AmountField2,
                       const QString &CurrField1, const QString &CurrField2, double &Sum1, double &Sum2)
{
    Sum1 = 0;
    Sum2 = 0;
    const int base = statisticBaseCurrency();
    for (Query->First(); !Query->Eof(); Query->Next()) {
        if (!AmountField1.isEmpty())
            Sum1 += statisticRate(Query->FieldByName(CurrField1)->AsInteger(), base) * Query->FieldByName(AmountField1)->AsFloat();
        if (!AmountField2.isEmpty())
            Sum2 += statisticRate(Query->FieldByName(CurrField2)->AsInteger(), base) * Query->FieldByName(AmountField2)->AsFloat();
    }
}

void PadLeftChar(QChar Ch, const QString &Text, int Width, QString &Result)
{
    Result = Text;
    if (Result.size() < Width)
        Result.prepend(QString(Width - Result.size(), Ch));
}

void SortStringsByText(QStringList &Strings)
{
    QStringList placed;
    for (const QString &s : Strings) {
        const QByteArray sb = s.toUtf8();
        qsizetype at = placed.size();
        for (qsizetype i = 0; i < placed.size(); ++i)
            if (placed[i].toUtf8() >= sb) {
                at = i;
                break;
            }
        placed.insert(at, s);
    }
    Strings = placed;
}

bool PeriodWholeDays(const TReportSet &Set, bool SecondPeriod, double &Begin, double &End)
{
    const QDate begin = jetdate::toDate(SecondPeriod ? Set.GetBeginDate2() : Set.GetBeginDate());
    const QDate end = jetdate::toDate(SecondPeriod ? Set.GetEndDate2() : Set.GetEndDate());
    if (!begin.isValid() || !end.isValid())
        return false;
    Begin = jetdate::fromDate(begin);
    End = jetdate::fromDate(end);
    return true;
}
